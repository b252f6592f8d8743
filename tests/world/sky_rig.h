#pragma once
// Skies under test: the states the skies switch, as each mesh draw saw them, read back
// from the recording device's log, and reading a sky record as the landscape loader
// hands it over (type word and name already taken).

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/sys/token_reader.h"
#include "tests/world/scene_object_rig.h"
#include "tests/world/sky_object_rig.h"
#include "world/objects/scene_object.h"
#include "world/sky/sky_object.h"

namespace world::testrig {

// The states the skies switch, as each indexed draw saw them.
struct SkyDrawState {
    std::uint32_t lighting = 1, fog = 1, zWrite = 1, cull = gfx::cull::Ccw;
    std::uint32_t addressU = gfx::address::Wrap, addressV = gfx::address::Wrap;
    std::uint32_t textureTransformFlags = gfx::ttff::Disable;
    // setTransform(Texture0) calls made so far.
    int textureTransformSets = 0;

    bool operator==(const SkyDrawState&) const = default;
};

inline void PrintTo(const SkyDrawState& s, std::ostream* os) {
    *os << "{lighting " << s.lighting << ", fog " << s.fog << ", zWrite " << s.zWrite << ", cull " << s.cull
        << ", address " << s.addressU << "/" << s.addressV << ", ttff " << s.textureTransformFlags
        << ", texture transform sets " << s.textureTransformSets << "}";
}

// The device's states now (texture transform sets counted as none).
inline SkyDrawState currentSkyState(const gfx::RecordingDevice& device) {
    SkyDrawState s;
    auto rs = [&device](gfx::RenderState which) {
        std::uint32_t v = 0;
        EXPECT_EQ(device.getRenderState(which, v), S_OK);
        return v;
    };
    auto ts = [&device](gfx::StageState which) {
        std::uint32_t v = 0;
        EXPECT_EQ(device.getTextureStageState(0, which, v), S_OK);
        return v;
    };
    s.lighting = rs(gfx::RenderState::Lighting);
    s.fog = rs(gfx::RenderState::FogEnable);
    s.zWrite = rs(gfx::RenderState::ZWriteEnable);
    s.cull = rs(gfx::RenderState::CullMode);
    s.addressU = ts(gfx::StageState::AddressU);
    s.addressV = ts(gfx::StageState::AddressV);
    s.textureTransformFlags = ts(gfx::StageState::TextureTransformFlags);
    return s;
}

// Replays the log from `start`, the states as they stood when the log was cleared.
inline std::vector<SkyDrawState> skyDrawStates(const gfx::RecordingDevice& device, SkyDrawState start) {
    std::vector<SkyDrawState> out;
    SkyDrawState current = start;
    for (const std::string& call : device.calls()) {
        unsigned v = 0;
        char name[64] = {};
        if (std::sscanf(call.c_str(), "setRenderState(%63[^,], %u)", name, &v) == 2) {
            const std::string n = name;
            if (n == "Lighting") current.lighting = v;
            if (n == "FogEnable") current.fog = v;
            if (n == "ZWriteEnable") current.zWrite = v;
            if (n == "CullMode") current.cull = v;
        } else if (std::sscanf(call.c_str(), "setTextureStageState(0, %63[^,], %u)", name, &v) == 2) {
            const std::string n = name;
            if (n == "AddressU") current.addressU = v;
            if (n == "AddressV") current.addressV = v;
            if (n == "TextureTransformFlags") current.textureTransformFlags = v;
        } else if (call == "setTransform(Texture0)") {
            ++current.textureTransformSets;
        } else if (call.rfind("drawIndexedPrimitive(", 0) == 0) {
            out.push_back(current);
        }
    }
    return out;
}

// The record from its first group on.
inline Status readSkyRecord(SceneObject& sky, const std::string& text, FakeScene& scene, std::string& error) {
    sys::TokenReader in(text);
    return sky.readObjectRecord(in, scene, error);
}

// A sky on the draw rig, its textures named through `textures`.
struct SkyRig {
    DrawRig draw;
    AskedTextures textures;
    FakeScene scene;
    SkyGraphics graphics() { return SkyGraphics{*draw.device, textures}; }

    // The states each mesh draw of `drawing` saw.
    template <class Drawing>
    std::vector<SkyDrawState> statesOfDraws(Drawing drawing) {
        const SkyDrawState before = currentSkyState(*draw.device);
        draw.device->clearCalls();
        drawing();
        return skyDrawStates(*draw.device, before);
    }
    d3dx::Matrix transform(gfx::TransformState which) const {
        d3dx::Matrix m{};
        EXPECT_EQ(draw.device->getTransform(which, m), S_OK);
        return m;
    }
};

// A sky of one kind on its own rig, filled from records that must load.
template <class Sky>
class SkyFixture : public ::testing::Test {
protected:
    void read(const std::string& text) {
        std::string error;
        ASSERT_EQ(readSkyRecord(sky, text, rig.scene, error), S_OK) << error;
    }

    SkyRig rig;
    Sky sky{rig.graphics()};
};

// The unnormalised normal of the triangle as the device's culling sees it: it points
// toward a viewer who sees the corners clockwise, which the frame's culling keeps.
inline d3dx::Vector3 faceNormal(d3dx::Vector3 a, d3dx::Vector3 b, d3dx::Vector3 c) {
    const d3dx::Vector3 u = b - a, v = c - a;
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

}  // namespace world::testrig
