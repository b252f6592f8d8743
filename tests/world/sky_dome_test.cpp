// The sky dome: its mesh for a ring and segment count (counts, apex, rim, closed rings,
// faces turned inward, texture coordinates), its record read and written, and the
// states its draws set and put back.

#include "world/sky/sky_dome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/world/sky_rig.h"

namespace world {
namespace {

using testrig::SkyDrawState;

// One dome to build and the counts it must give. Vertices are the apex plus rings * segments. The
// first and last vertex of a ring share a place, so a ring has segments - 1 gaps: one triangle
// each around the apex and two in each later ring. For 4 rings of 41 that is 4 * 41 + 1 = 165
// vertices and 3 * 40 + 3 * 6 * 40 = 840 indices.
struct DomeShape {
    const char* name;
    float radius, height;
    int rings, segments;
    std::size_t vertices, indices;
};

class SkyDomeShapeTest : public ::testing::TestWithParam<DomeShape> {
protected:
    testrig::SkyRig rig;
    SkyDome dome{rig.graphics()};
};

TEST_P(SkyDomeShapeTest, BuildsAClosedDomeFacingInward) {
    const DomeShape& c = GetParam();
    // std::to_string writes six decimals, so the standard shape reads "SIZE 10000.000000
    // 3000.000000". The texture scale of 1 and offset of 0 leave the coordinates as the mesh
    // builder makes them, which the checks below need.
    const std::string record = "SIZE " + std::to_string(c.radius) + " " + std::to_string(c.height) + "  \tRES " +
                               std::to_string(c.rings) + " " + std::to_string(c.segments) + " \tTEX 1 0  \t";
    std::string error;
    ASSERT_EQ(testrig::readSkyRecord(dome, record, rig.scene, error), S_OK) << error;
    ASSERT_NE(dome.mesh, nullptr);
    const d3dx::Mesh& m = dome.mesh->meshInterface();
    const auto vertices = m.vertices();
    const auto indices = m.indices();
    ASSERT_EQ(vertices.size(), c.vertices);
    ASSERT_EQ(indices.size(), c.indices);

    EXPECT_EQ(vertices[0].position, (d3dx::Vector3{0, c.height, 0}));
    EXPECT_FLOAT_EQ(vertices[0].texCoord.x, 0.5f);
    EXPECT_FLOAT_EQ(vertices[0].texCoord.y, 0.5f);
    const auto m_ = static_cast<std::size_t>(c.segments);
    for (std::size_t j = 0; j < m_; ++j) {
        SCOPED_TRACE("rim vertex " + std::to_string(j));
        // Vertex 0 is the apex and the rings follow from the top down, so the rim is the last
        // block: for 4 rings of 41 it starts at 1 + 3 * 41 = 124 and ends at 164.
        const d3dx::MeshVertex& v = vertices[1 + (c.rings - 1) * m_ + j];
        EXPECT_EQ(v.position.y, 0.0f);
        // The tolerance grows with the radius because float error does: 0.1 at a radius of 10000.
        EXPECT_NEAR(std::hypot(v.position.x, v.position.z), c.radius, c.radius * 1e-5f);
        // The rim falls on the circle that just fits inside the texture, centred on the apex's
        // (0.5, 0.5).
        EXPECT_NEAR(std::hypot(v.texCoord.x - 0.5f, v.texCoord.y - 0.5f), 0.5f, 1e-5f);
    }
    for (int i = 0; i < c.rings; ++i) {
        // Ring i fills vertices 1 + i * m_ to i * m_ + m_, so with 41 segments ring 0 is 1 to 41.
        // Both ends of that range must be the same point.
        const d3dx::Vector3 first = vertices[1 + i * m_].position;
        const d3dx::Vector3 last = vertices[i * m_ + m_].position;
        EXPECT_LT(d3dx::vec3Length(first - last), c.radius * 1e-4f) << "ring " << i << " is not closed";
    }
    // Every face is wound clockwise as seen from the axis below the apex, so the frame's
    // counter-clockwise culling keeps the faces seen from inside.
    const d3dx::Vector3 inside{0, -1, 0};
    for (std::size_t f = 0; f < indices.size(); f += 3) {
        // The three asserts stop the test before a bad index is used to subscript the vertices.
        ASSERT_LT(indices[f], vertices.size());
        ASSERT_LT(indices[f + 1], vertices.size());
        ASSERT_LT(indices[f + 2], vertices.size());
        const d3dx::Vector3 a = vertices[indices[f]].position;
        // The cross product's length is twice the face's area, so the cutoff for an empty face
        // below scales with the square of the radius.
        const d3dx::Vector3 n =
            testrig::faceNormal(a, vertices[indices[f + 1]].position, vertices[indices[f + 2]].position);
        // The faces of a two-segment ring have no area: its vertices all fall on one point.
        if (d3dx::vec3Length(n) < 1e-6f * c.radius * c.radius) continue;
        // The point lies one unit under the rim plane and not on it, because the faces of the flat
        // dome lie in y = 0 and would give a dot product of zero with a point in that plane.
        EXPECT_GT(d3dx::vec3Dot(n, inside - a), 0.0f) << "face " << f / 3 << " faces outward";
    }
    EXPECT_EQ(dome.boundCentre, (d3dx::Vector3{}));
    // The bound follows the radius alone: the shape 4000 high and 1000 wide still expects 1000.
    EXPECT_FLOAT_EQ(dome.boundRadius, c.radius);
    EXPECT_FLOAT_EQ(dome.boundRadiusSq, c.radius * c.radius);
    EXPECT_EQ(dome.worldMatrix, d3dx::matrixIdentity());
}

// In the largest shape 3 * 21845 + 1 = 65536 vertices make 65535 the highest index, the top of the
// 16-bit range.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SkyDomeShapeTest,
    ::testing::Values(DomeShape{"standard", 10000, 3000, 4, 41, 165, 840},
                      DomeShape{"one_ring", 500, 200, 1, 9, 10, 24},
                      DomeShape{"flat", 800, 0, 3, 17, 52, 48 + 2 * 6 * 16},
                      DomeShape{"two_segments", 100, 50, 2, 2, 5, 3 + 6},
                      DomeShape{"taller_than_wide", 1000, 4000, 6, 25, 151, 72 + 5 * 6 * 24},
                      // 16-bit indices reach the last vertex.
                      DomeShape{"largest", 9000, 2000, 3, 21845, 65536, 65532 + 2 * 6 * 21844}),
    [](const auto& info) { return std::string(info.param.name); });

using SkyDomeTest = testrig::SkyFixture<SkyDome>;

TEST_F(SkyDomeTest, StartsAsAnUncollidableShadowlessVisibleDomeWithoutAMesh) {
    EXPECT_EQ(sky.type, ObjectType::SkyDome);
    EXPECT_FALSE(sky.collidable);
    EXPECT_FALSE(sky.receivesShadows);
    EXPECT_FALSE(sky.castsShadows);
    EXPECT_TRUE(sky.visible);
    EXPECT_EQ(sky.domeRadius, 10000.0f);
    EXPECT_EQ(sky.domeHeight, 3000.0f);
    EXPECT_EQ(sky.domeRings, 4);
    EXPECT_EQ(sky.domeSegments, 41);
    EXPECT_EQ(sky.mesh, nullptr);
    EXPECT_EQ(sky.worldMatrix, d3dx::matrixIdentity());

    // Without a mesh nothing is drawn and no state is touched.
    rig.draw.device->clearCalls();
    sky.drawGeometry(*rig.draw.layer);
    sky.drawReflected(*rig.draw.layer, d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(rig.draw.device->calls().empty());
}

TEST_F(SkyDomeTest, TakesItsOneTextureFromTheRecordsFolderAndRecomputesNormals) {
    read("SIZE 10000 3000  \tRES 4 41 \tTEX 1 0  \t");
    ASSERT_NE(sky.mesh, nullptr);
    // The rig's texture source records the name and returns null, so the mesh has to be built even
    // when its texture is not found.
    EXPECT_EQ(rig.textures.names, std::vector<std::string>{"dome.qxi"});
    ASSERT_EQ(sky.mesh->materialCount(), 1);
    const d3dx::MeshMaterial& material = sky.mesh->meshMaterials()[0];
    EXPECT_EQ(material.diffuse.r, 1.0f);
    EXPECT_EQ(material.diffuse.a, 1.0f);
    EXPECT_EQ(material.specular.r, 0.0f);
    EXPECT_EQ(material.emissive.r, 0.0f);
    EXPECT_EQ(material.power, 50.0f);
    // The face normals replace the upward ones: a rim vertex's normal leans inward.
    const auto vertices = sky.mesh->meshInterface().vertices();
    // Vertex 1 + 3 * 41 + 10 = 134 is in the fourth ring of 41, the rim, away from the seam at the
    // ring's ends.
    const d3dx::MeshVertex& rim = vertices[1 + 3 * 41 + 10];
    // A rim position has y = 0 and so points straight out from the axis; a negative dot product
    // means the normal points back toward it.
    EXPECT_LT(d3dx::vec3Dot(rim.normal, rim.position), 0.0f);
    EXPECT_NEAR(d3dx::vec3Length(rim.normal), 1.0f, 1e-5f);

    // A second record replaces the mesh: one of its own shape, built with its texture
    // looked up again.
    ASSERT_EQ(sky.mesh->vertexCount(), 165);
    read("SIZE 500 100  \tRES 2 5 \tTEX 1 0  \t");
    ASSERT_NE(sky.mesh, nullptr);
    // Two rings of five and the apex: 2 * 5 + 1 = 11.
    EXPECT_EQ(sky.mesh->vertexCount(), 11);
    EXPECT_EQ(rig.textures.names, (std::vector<std::string>{"dome.qxi", "dome.qxi"}));
    EXPECT_FLOAT_EQ(sky.boundRadius, 500.0f);
}

TEST(SkyDomeTextureMatrix, ScalesAndShiftsBothCoordinates) {
    const d3dx::Matrix m = domeTextureMatrix(3.0f, 0.25f);
    // Two-element coordinates reach the transform as (u, v, 1, 0).
    const d3dx::Vector4 out = d3dx::vec4Transform({0.5f, 2.0f, 1.0f, 0.0f}, m);
    // With 0 as the fourth component, a shift stored as an ordinary translation would be lost; it
    // has to be picked up by the third component, which is 1. Here u becomes 1.75 and v becomes
    // 6.25.
    EXPECT_FLOAT_EQ(out.x, 3.0f * 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(out.y, 3.0f * 2.0f + 0.25f);
}

TEST_F(SkyDomeTest, DrawsUnlitUnfoggedWithoutDepthWritesAndPutsEveryStateBack) {
    read("SIZE 10000 3000  \tRES 4 41 \tTEX 2 0.5  \t");
    const auto draws = rig.statesOfDraws([&] { sky.drawGeometry(*rig.draw.layer); });

    using namespace gfx;
    // The last value counts texture matrix sets up to the draw. Putting the identity back comes
    // after the draw, so it must not show up here.
    const SkyDrawState domeDraw{0, 0, 0, cull::Ccw, address::Mirror, address::Mirror, ttff::Count2, 1};
    EXPECT_EQ(draws, std::vector{domeDraw});
    // The frame's states again, the texture transform among them.
    EXPECT_EQ(testrig::currentSkyState(*rig.draw.device), SkyDrawState{});
    EXPECT_EQ(rig.transform(textureTransform(0)), d3dx::matrixIdentity());
    EXPECT_EQ(rig.transform(TransformState::World), d3dx::matrixIdentity());
}

TEST_F(SkyDomeTest, DrawsMirroredWithDepthWritesAndTheReflectionPassCulling) {
    read("SIZE 10000 3000  \tRES 4 41 \tTEX 2 0.5  \t");
    // Mirroring reverses the winding of the faces, so the reflection pass culls the other way. The
    // dome must draw with the mode it finds and leave it in force.
    ASSERT_EQ(rig.draw.states->setCullMode(gfx::cull::Cw), S_OK);
    // The plane is y = 20, so a height y is mirrored to 40 - y.
    const d3dx::Plane water{0, 1, 0, -20};
    const auto draws = rig.statesOfDraws([&] { sky.drawReflected(*rig.draw.layer, water); });

    using namespace gfx;
    const SkyDrawState domeDraw{0, 0, 1, cull::Cw, address::Mirror, address::Mirror, ttff::Count2, 1};
    EXPECT_EQ(draws, std::vector{domeDraw});
    // A depth write state of 1 at the draw could also come from switching it off and on again; the
    // log shows that it is not set at all.
    EXPECT_TRUE(rig.draw.device->callsStartingWith("setRenderState(ZWriteEnable").empty());
    SkyDrawState frame;
    frame.cull = cull::Cw;
    EXPECT_EQ(testrig::currentSkyState(*rig.draw.device), frame);
    EXPECT_EQ(rig.transform(textureTransform(0)), d3dx::matrixIdentity());
    // The world transform is the one thing left changed: the mirror matrix still stands after the
    // draw.
    EXPECT_EQ(rig.transform(TransformState::World), d3dx::matrixReflect(water));
}

}  // namespace
}  // namespace world
