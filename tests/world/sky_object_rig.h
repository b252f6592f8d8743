#pragma once
// Helpers for the sky objects' tests: a texture source that remembers what was asked of
// it, the states in force at each mesh draw read back from the recording device's log,
// and a view frustum from an eye and a target.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"
#include "tests/world/scene_object_rig.h"
#include "world/culling/cull_tree_frustum.h"

namespace world::testrig {

// Hands out no textures and keeps every name it was asked for.
struct AskedTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string& name) override {
        names.push_back(name);
        return nullptr;
    }
    void releaseCachedTexture(gfx::Texture*) override {}
    std::vector<std::string> names;
};

// The render states, texture-stage states of stage 0, light switches and material in
// force at one draw, keyed by their names in the device's log ("Lighting",
// "stage0.AddressU", "light0", "material").
using DrawStates = std::map<std::string, std::string>;

inline std::vector<DrawStates> statesAtDraws(const gfx::RecordingDevice& device, DrawStates current = {}) {
    std::vector<DrawStates> out;
    for (const std::string& call : device.calls()) {
        char name[64] = {};
        unsigned value = 0;
        unsigned index = 0;
        if (std::sscanf(call.c_str(), "setRenderState(%63[^,], %u)", name, &value) == 2) {
            current[name] = std::to_string(value);
        } else if (std::sscanf(call.c_str(), "setTextureStageState(0, %63[^,], %u)", name, &value) == 2) {
            current[std::string("stage0.") + name] = std::to_string(value);
        } else if (std::sscanf(call.c_str(), "lightEnable(%u, %u)", &index, &value) == 2) {
            current["light" + std::to_string(index)] = std::to_string(value);
        } else if (call.rfind("setMaterial(", 0) == 0) {
            current["material"] = call;
        } else if (call.rfind("drawIndexedPrimitive(", 0) == 0) {
            out.push_back(current);
        }
    }
    return out;
}

// The frustum of a 90-degree view from `eye` toward `target`, far plane at 2000.
inline CullFrustum frustumLooking(DrawRig& rig, d3dx::Vector3 eye, d3dx::Vector3 target) {
    EXPECT_EQ(rig.states->setView(d3dx::matrixLookAtLH(eye, target, {0, 1, 0})), S_OK);
    EXPECT_EQ(rig.states->setProjection(d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 20000.0f)), S_OK);
    rig.states->updateFrustumFar(2000.0f);
    return CullFrustum(rig.states->frustumPlanes());
}

inline d3dx::Vector3 rowOf(const d3dx::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace world::testrig
