// The sky box: its six faces (place, winding, upright pictures, inset coordinates,
// textures), and the states its draws set and put back.

#include "world/sky/sky_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/world/sky_rig.h"

namespace world {
namespace {

using testrig::SkyDrawState;

using SkyBoxTest = testrig::SkyFixture<SkyBox>;

// Per face: the axis it lies across and the side it lies on.
struct FacePlace {
    int axis;
    float side;
};
constexpr FacePlace kPlaces[kSkyBoxFaces] = {{1, 1}, {1, -1}, {2, 1}, {2, -1}, {0, -1}, {0, 1}};

float component(d3dx::Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

TEST_F(SkyBoxTest, BuildsSixInwardSquaresAtTheBoxSize) {
    read("SIZE 5000  \t");
    EXPECT_EQ(sky.boundCentre, (d3dx::Vector3{}));
    EXPECT_FLOAT_EQ(sky.boundRadius, 5000.0f * std::numbers::sqrt2_v<float>);
    EXPECT_FLOAT_EQ(sky.boundRadiusSq, 2.0f * 5000.0f * 5000.0f);
    EXPECT_EQ(sky.worldMatrix, d3dx::matrixIdentity());
    EXPECT_EQ(rig.textures.names, (std::vector<std::string>{"pos_y.bmp", "neg_y.bmp", "pos_z.bmp", "neg_z.bmp",
                                                            "neg_x.bmp", "pos_x.bmp"}));
    const float low = 1.0f / 1024.0f, high = 1.0f - 1.0f / 1024.0f;
    for (int f = 0; f < kSkyBoxFaces; ++f) {
        SCOPED_TRACE(SkyBox::faceTexture(static_cast<SkyBox::Face>(f)));
        ASSERT_NE(sky.boxFaces[f], nullptr);
        const d3dx::Mesh& m = sky.boxFaces[f]->meshInterface();
        const auto vertices = m.vertices();
        const auto indices = m.indices();
        ASSERT_EQ(vertices.size(), 4u);
        ASSERT_EQ(indices.size(), 6u);
        for (const d3dx::MeshVertex& v : vertices) {
            EXPECT_EQ(component(v.position, kPlaces[f].axis), 5000.0f * kPlaces[f].side);
            for (int a = 0; a < 3; ++a) EXPECT_EQ(std::abs(component(v.position, a)), 5000.0f);
            EXPECT_TRUE(v.texCoord.x == low || v.texCoord.x == high) << v.texCoord.x;
            EXPECT_TRUE(v.texCoord.y == low || v.texCoord.y == high) << v.texCoord.y;
            // The stored normal points into the sky.
            EXPECT_EQ(component(v.normal, kPlaces[f].axis), -kPlaces[f].side);
        }
        // Wound clockwise as seen from the centre: the frame's culling keeps them.
        for (std::size_t t = 0; t < 6; t += 3) {
            const d3dx::Vector3 a = vertices[indices[t]].position;
            const d3dx::Vector3 n =
                testrig::faceNormal(a, vertices[indices[t + 1]].position, vertices[indices[t + 2]].position);
            EXPECT_GT(d3dx::vec3Dot(n, -a), 0.0f) << "triangle " << t / 3 << " faces outward";
        }
        if (kPlaces[f].axis == 1) continue;
        // A side picture stands upright, unmirrored, to a viewer at the centre facing it:
        // v grows downward and u toward the viewer's right.
        const FacePlace p = kPlaces[f];
        const d3dx::Vector3 forward{p.axis == 0 ? p.side : 0.0f, 0.0f, p.axis == 2 ? p.side : 0.0f};
        const d3dx::Vector3 right{forward.z, 0.0f, -forward.x};  // up x forward, left-handed
        for (const d3dx::MeshVertex& v : vertices) {
            EXPECT_EQ(v.texCoord.y == low, v.position.y > 0.0f);
            EXPECT_EQ(v.texCoord.x == high, d3dx::vec3Dot(v.position, right) > 0.0f);
        }
    }
}

TEST_F(SkyBoxTest, DrawsEachFaceUnlitUnfoggedClampedWithoutDepthWritesAndPutsStatesBack) {
    read("SIZE 5000  \t");
    const auto draws = rig.statesOfDraws([&] { sky.drawGeometry(*rig.draw.layer); });

    using namespace gfx;
    const SkyDrawState faceDraw{0, 0, 0, cull::Ccw, address::Clamp, address::Clamp, ttff::Disable, 0};
    EXPECT_EQ(draws, std::vector<SkyDrawState>(kSkyBoxFaces, faceDraw));
    EXPECT_EQ(testrig::currentSkyState(*rig.draw.device), SkyDrawState{});
    EXPECT_EQ(rig.transform(TransformState::World), d3dx::matrixIdentity());
}

TEST_F(SkyBoxTest, DrawsMirroredLeavingDepthWritesAndCullingAlone) {
    read("SIZE 5000  \t");
    // A face that could not be built is left out of the draws.
    sky.boxFaces[SkyBox::NegY].reset();
    ASSERT_EQ(rig.draw.states->setCullMode(gfx::cull::Cw), S_OK);
    const d3dx::Plane water{0, 1, 0, -20};
    const auto draws = rig.statesOfDraws([&] { sky.drawReflected(*rig.draw.layer, water); });

    using namespace gfx;
    const SkyDrawState faceDraw{0, 0, 1, cull::Cw, address::Clamp, address::Clamp, ttff::Disable, 0};
    EXPECT_EQ(draws, std::vector<SkyDrawState>(kSkyBoxFaces - 1, faceDraw));
    EXPECT_TRUE(rig.draw.device->callsStartingWith("setRenderState(ZWriteEnable").empty());
    SkyDrawState frame;
    frame.cull = cull::Cw;
    EXPECT_EQ(testrig::currentSkyState(*rig.draw.device), frame);
    EXPECT_EQ(rig.transform(TransformState::World), d3dx::matrixReflect(water));
}

}  // namespace
}  // namespace world
