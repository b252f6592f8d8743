// The records of both skies written and read back, hostile records refused without a
// change, and the culling and distance rules that keep a sky always drawn.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/world/sky_rig.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/sky/sky_box.h"
#include "world/sky/sky_dome.h"

namespace world {
namespace {

class SkyRecordTest : public ::testing::Test {
protected:
    // Clears the message first, so that text left by an earlier read cannot satisfy a check on a
    // later one. The text starts at the record's first group, without the type words.
    Status read(SceneObject& sky, const std::string& text) {
        error.clear();
        return testrig::readSkyRecord(sky, text, rig.scene, error);
    }
    std::string written(const SceneObject& sky) const {
        RecordWriter out;
        sky.writeObjectRecord(out);
        return out.text();
    }
    // What the loader hands over: the record after its type word and type name.
    static std::string afterTypeName(const std::string& record) {
        // Skips two tokens, "TYPE" and the type name, and returns the rest, so that a written
        // record can be given straight back to read().
        sys::TokenReader in(record);
        EXPECT_TRUE(in.skip() && in.skip());
        return record.substr(in.position());
    }

    testrig::SkyRig rig;
    std::string error;
};

TEST_F(SkyRecordTest, DomeRecordWritesInItsStoredLayoutAndReadsBack) {
    SkyDome dome(rig.graphics());
    // These fractions are exact in binary, so the text and the float comparisons below can ask for
    // equality. All six values also differ from a new dome's size and resolution or from a plain
    // scale of 1 and offset of 0.
    ASSERT_EQ(read(dome, "SIZE 12000.5 2500  \tRES 6 33 \tTEX 2.5 -0.125  \t"), S_OK) << error;
    const std::string text = written(dome);
    // The spaces and tabs, the trailing ones included, are part of the stored layout and are
    // compared too.
    EXPECT_EQ(text, "TYPE SKY_DOME  \tSIZE 12000.5 2500  \tRES 6 33 \tTEX 2.5 -0.125  \t");

    SkyDome copy(rig.graphics());
    ASSERT_EQ(read(copy, afterTypeName(text)), S_OK) << error;
    EXPECT_EQ(copy.domeRadius, 12000.5f);
    EXPECT_EQ(copy.domeHeight, 2500.0f);
    EXPECT_EQ(copy.domeRings, 6);
    EXPECT_EQ(copy.domeSegments, 33);
    EXPECT_EQ(copy.domeTexScale, 2.5f);
    EXPECT_EQ(copy.domeTexOffset, -0.125f);
    ASSERT_NE(copy.mesh, nullptr);
    // The mesh follows the record that was read: 6 * 33 + 1 = 199 vertices, not the 165 of the
    // default 4 by 41.
    EXPECT_EQ(copy.mesh->vertexCount(), 6 * 33 + 1);

    copy.writesRecord = false;
    EXPECT_EQ(written(copy), "");
}

TEST_F(SkyRecordTest, BoxRecordWritesInItsStoredLayoutAndReadsBack) {
    SkyBox box(rig.graphics());
    ASSERT_EQ(read(box, "SIZE 7500.25  \t"), S_OK) << error;
    const std::string text = written(box);
    EXPECT_EQ(text, "TYPE SKY_BOX  \tSIZE 7500.25  \t");

    SkyBox copy(rig.graphics());
    ASSERT_EQ(read(copy, afterTypeName(text)), S_OK) << error;
    EXPECT_EQ(copy.boxSize, 7500.25f);
    for (const auto& face : copy.boxFaces) EXPECT_NE(face, nullptr);
}

enum class Sky { Dome, Box };

struct HostileRecord {
    const char* name;
    Sky sky;
    const char* text;
};

// Takes read() and the rig from the record fixture and the record to refuse from the parameter.
class SkyHostileRecordTest : public SkyRecordTest, public ::testing::WithParamInterface<HostileRecord> {};

TEST_P(SkyHostileRecordTest, IsRefusedAndChangesNothing) {
    const HostileRecord& c = GetParam();
    if (c.sky == Sky::Dome) {
        SkyDome dome(rig.graphics());
        // A good record goes in first so that there is something to keep. Its size and resolution
        // are not the defaults, so a refusal that reset the dome to them would fail as well.
        ASSERT_EQ(read(dome, "SIZE 9000 2000  \tRES 3 21 \tTEX 2 0.5  \t"), S_OK) << error;
        // The pointer is compared later, as the dome must keep this very mesh and not swap it for
        // another of the same shape.
        const mesh::Mesh* kept = dome.mesh;
        EXPECT_EQ(read(dome, c.text), E_FAIL);
        EXPECT_NE(error.find("SKY_DOME record"), std::string::npos) << error;
        EXPECT_EQ(dome.domeRadius, 9000.0f);
        EXPECT_EQ(dome.domeHeight, 2000.0f);
        EXPECT_EQ(dome.domeRings, 3);
        EXPECT_EQ(dome.domeSegments, 21);
        EXPECT_EQ(dome.domeTexScale, 2.0f);
        EXPECT_EQ(dome.domeTexOffset, 0.5f);
        EXPECT_EQ(dome.mesh, kept);
        EXPECT_FLOAT_EQ(dome.boundRadius, 9000.0f);
    } else {
        SkyBox box(rig.graphics());
        ASSERT_EQ(read(box, "SIZE 5000  \t"), S_OK) << error;
        const mesh::Mesh* kept = box.boxFaces[0].get();
        EXPECT_EQ(read(box, c.text), E_FAIL);
        EXPECT_NE(error.find("SKY_BOX record"), std::string::npos) << error;
        EXPECT_EQ(box.boxSize, 5000.0f);
        EXPECT_EQ(box.boxFaces[0].get(), kept);
        // The box's squared bound is twice its squared size: 2 * 5000 * 5000 = 50000000.
        EXPECT_FLOAT_EQ(box.boundRadiusSq, 2.0f * 5000.0f * 5000.0f);
    }
}

// The numeric cases sit just past a limit or well beyond it. 4 * 16384 + 1 = 65537 vertices is one
// too many for 16-bit indices, and 2147483647 squared overflows an int if the count is multiplied
// before it is checked. 1e39 is above the largest float, about 3.4e38. One segment leaves no gap
// to span with a face. A height of zero is allowed, as the flat dome shows, so the zero case is
// refused for its radius.
INSTANTIATE_TEST_SUITE_P(
    Records, SkyHostileRecordTest,
    ::testing::Values(HostileRecord{"dome_empty", Sky::Dome, ""},
                      HostileRecord{"dome_ends_in_res", Sky::Dome, "SIZE 10000 3000  \tRES 4"},
                      HostileRecord{"dome_ends_before_tex", Sky::Dome, "SIZE 10000 3000  \tRES 4 41 \t"},
                      HostileRecord{"dome_word_for_rings", Sky::Dome, "SIZE 1000 300 RES four 41 TEX 1 0"},
                      HostileRecord{"dome_nan_radius", Sky::Dome, "SIZE nan 3000 RES 4 41 TEX 1 0"},
                      HostileRecord{"dome_infinite_scale", Sky::Dome, "SIZE 1000 300 RES 4 41 TEX inf 0"},
                      HostileRecord{"dome_radius_beyond_float", Sky::Dome, "SIZE 1e39 300 RES 4 41 TEX 1 0"},
                      HostileRecord{"dome_rings_beyond_int", Sky::Dome, "SIZE 1000 300 RES 99999999999 4 TEX 1 0"},
                      HostileRecord{"dome_no_rings", Sky::Dome, "SIZE 1000 300 RES 0 41 TEX 1 0"},
                      HostileRecord{"dome_negative_rings", Sky::Dome, "SIZE 1000 300 RES -4 41 TEX 1 0"},
                      HostileRecord{"dome_one_segment", Sky::Dome, "SIZE 1000 300 RES 4 1 TEX 1 0"},
                      // One vertex more than 16-bit indices reach.
                      HostileRecord{"dome_vertices_beyond_indices", Sky::Dome, "SIZE 1000 300 RES 4 16384 TEX 1 0"},
                      HostileRecord{"dome_product_beyond_int", Sky::Dome,
                                    "SIZE 1000 300 RES 2147483647 2147483647 TEX 1 0"},
                      HostileRecord{"dome_zero_radius", Sky::Dome, "SIZE 0 0 RES 4 41 TEX 1 0"},
                      HostileRecord{"dome_negative_radius", Sky::Dome, "SIZE -1000 300 RES 4 41 TEX 1 0"},
                      HostileRecord{"dome_negative_height", Sky::Dome, "SIZE 1000 -300 RES 4 41 TEX 1 0"},
                      HostileRecord{"box_empty", Sky::Box, ""},
                      HostileRecord{"box_word_for_size", Sky::Box, "SIZE big"},
                      HostileRecord{"box_nan_size", Sky::Box, "SIZE nan"},
                      HostileRecord{"box_zero_size", Sky::Box, "SIZE 0"},
                      HostileRecord{"box_negative_size", Sky::Box, "SIZE -5000"}),
    [](const auto& info) { return std::string(info.param.name); });

// One kind of sky: how to make it, a record it accepts, and the distance key it must hold. The
// factory returns the base type, so the test reaches the culling methods through SceneObject as a
// scene would.
struct SkyKind {
    const char* name;
    std::function<std::unique_ptr<SceneObject>(SkyGraphics)> make;
    const char* record;
    float distanceKey;
};

class SkyAlwaysDrawnTest : public SkyRecordTest, public ::testing::WithParamInterface<SkyKind> {};

TEST_P(SkyAlwaysDrawnTest, StaysVisibleAndKeepsItsDistanceKeyWhateverTheView) {
    const SkyKind& c = GetParam();
    std::unique_ptr<SceneObject> sky = c.make(rig.graphics());
    ASSERT_EQ(read(*sky, c.record), S_OK) << error;
    // The sky needs its scene before the calls below, since the ratio set on the next line belongs
    // to the scene.
    sky->scene = &rig.scene;
    rig.scene.ratio = 1.0f;  // would hide any ordinary object at these distances

    // A frustum that has everything far behind its first plane.
    std::array<d3dx::Plane, 6> planes{};
    // A point's signed distance to this plane is x - 1e9, so a sphere of a few thousand units
    // around the origin lies wholly on the negative side. An ordinary sphere test would cull it.
    planes[0] = {1, 0, 0, -1e9f};
    const CullFrustum nothingInView(planes);
    // Starts from hidden, so that the cull has to switch the sky on and cannot pass by leaving the
    // flag alone.
    sky->visible = false;
    sky->frustumCull(nothingInView);
    EXPECT_TRUE(sky->visible);
    EXPECT_FALSE(sky->viewCulled);
    sky->reflectionCull(nothingInView, d3dx::matrixReflect({0, 1, 0, 0}), d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(sky->reflectionVisible);
    EXPECT_FALSE(sky->reflectionCulled);

    // The eye at the origin, inside the sky's extent, and far outside it. A key measured from the
    // eye would differ each time.
    const d3dx::Vector3 eyes[] = {{}, {4000, 150, -9000}, {1e6f, 1e6f, 1e6f}};
    for (const d3dx::Vector3 eye : eyes) {
        sky->updateDistanceKey(eye);
        // The key is the square of the record's first size: 8000 squared is 64000000 for the dome
        // and 5000 squared is 25000000 for the box, half of the box's squared bound. Both are
        // exact as floats, so equality is a fair test.
        EXPECT_EQ(sky->distanceKey, c.distanceKey);
        EXPECT_TRUE(sky->visible);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Skies, SkyAlwaysDrawnTest,
    ::testing::Values(SkyKind{"dome", [](SkyGraphics g) { return std::make_unique<SkyDome>(g); },
                              "SIZE 8000 2000  \tRES 4 41 \tTEX 1 0  \t", 8000.0f * 8000.0f},
                      SkyKind{"box", [](SkyGraphics g) { return std::make_unique<SkyBox>(g); }, "SIZE 5000  \t",
                              5000.0f * 5000.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
