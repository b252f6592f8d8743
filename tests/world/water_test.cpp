// The simple water: its record with VEL and WAV, the bob worked out per frame that lifts
// its plane and contacts whether it was drawn or not, the shadow level from the eye's
// height above it, the drift, a water without a mesh, and its draw.

#include "world/water/water.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "tests/world/scene_object_rig.h"
#include "tests/world/spy_device.h"
#include "tests/world/water_rig.h"

namespace world {
namespace {

using testrig::modelOf;

// The odd spaces and tabs matter: the writer's output is compared with this text character by
// character, while the reader only splits it into tokens.
constexpr const char* kRecord =
    "ALPHA 1 0 0  \tsheet.x  \tPOS 0 5 0  \tOR 0 0 0  \tSC 1 1 1  \tTER 0 0  \tMISC 0 0 1  \tVEL 4 0 2  \tWAV 2 0.05 \t";

// A 40 x 20 sheet around the origin whose texture repeats 8 times along x and 4 along z.
class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<d3dx::MeshVertex> vertices{{{-20, 0, -10}, {0, 1, 0}, {0, 0}},
                                               {{20, 0, -10}, {0, 1, 0}, {8, 0}},
                                               {{20, 0, 10}, {0, 1, 0}, {8, 4}},
                                               {{-20, 0, 10}, {0, 1, 0}, {0, 4}}};
        std::vector<d3dx::MeshMaterial> materials(1);
        materials[0].diffuse = {1, 1, 1, 1};
        // Both triangles run clockwise seen from above, which matches the upward normals and keeps
        // the sheet's upper side visible under the usual culling.
        ASSERT_EQ(mesh::buildMesh(sheet, *rig.device, textures, vertices, std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2},
                                  materials, sys::ContentFolder()),
                  S_OK);
        scene.addMesh("sheet.x", *sheet);
    }
    // The scene pointer is set by hand, because these waters are never added to a scene.
    // selectShadowLod() takes no argument and gets the eye through it.
    void readOk(Water& w, const std::string& text = kRecord) {
        sys::TokenReader in(text);
        std::string error;
        ASSERT_EQ(w.readObjectRecord(in, scene, error), S_OK) << error;
        w.scene = &scene;
    }
    // Lowers a 2 x 20 x 2 box hull at the origin until its bottom is at bottomY and returns how
    // many contacts the water reports. Only the count matters here, so the call's own result is
    // dropped.
    int contactsOf(Water& w, float bottomY) {
        std::unique_ptr<CollisionModel> hull = modelOf({{false, {-1, bottomY, -1}, {1, bottomY + 20, 1}}});
        CollisionContacts out;
        (void)w.waterContacts(out, *hull);
        return out.count;
    }

    testrig::SpyRig rig;
    testrig::NoTextures textures;
    testrig::WaterScene scene;
    // The scene holds just a raw pointer to this mesh, which the fixture owns. Being declared
    // after the rig, the mesh is destroyed before the device it was built on.
    std::unique_ptr<mesh::Mesh> sheet;
    Water water;
};

TEST_F(WaterTest, RecordPlacesTheSurfaceAndWritesBackTheSameText) {
    EXPECT_EQ(water.type, ObjectType::Water);
    EXPECT_FALSE(water.terFlag);
    // A water refuses collision even with an object of its own kind, here itself.
    EXPECT_FALSE(water.canCollideWith(water));
    readOk(water);
    EXPECT_EQ(water.mesh, sheet.get());
    EXPECT_EQ(water.velocity, (d3dx::Vector3{4, 0, 2}));
    EXPECT_FLOAT_EQ(water.waveAmplitudeM, 2.0f);
    EXPECT_FLOAT_EQ(water.surfaceHeight(), 5.0f);
    // At position 0 in x and z and scale 1, the rectangle equals the extent of the sheet's
    // vertices.
    const WaterRectangle rect = water.waterRectangle();
    EXPECT_FLOAT_EQ(rect.minX, -20);
    EXPECT_FLOAT_EQ(rect.maxX, 20);
    EXPECT_FLOAT_EQ(rect.minZ, -10);
    EXPECT_FLOAT_EQ(rect.maxZ, 10);
    EXPECT_FLOAT_EQ(water.textureExtents().maxU, 8.0f);
    EXPECT_FLOAT_EQ(water.textureExtents().maxV, 4.0f);

    RecordWriter out;
    water.writeObjectRecord(out);
    // The writer puts the TYPE words in front, and the reader expects them to be consumed already;
    // so kRecord holds only the rest.
    EXPECT_EQ(out.text(), std::string("TYPE WATER  \t") + kRecord);
}

TEST_F(WaterTest, ARecordCutShortIsRefusedAndKeepsTheDefaults) {
    // WAV has its amplitude but no frequency, so the fault is in the very last value.
    sys::TokenReader in("ALPHA 1 0 0 sheet.x POS 0 5 0 OR 0 0 0 SC 1 1 1 TER 0 0 MISC 0 0 1 VEL 4 0 2 WAV 2");
    std::string error;
    EXPECT_EQ(water.readObjectRecord(in, scene, error), E_FAIL);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(water.mesh, nullptr);
    // The record had already given VEL 4 0 2, an amplitude of 2 and a mesh name. Seeing the
    // defaults shows that nothing is stored until the whole record has been read.
    EXPECT_EQ(water.velocity, (d3dx::Vector3{5, 0, 5}));
    EXPECT_FLOAT_EQ(water.waveAmplitudeM, 3.0f);
    EXPECT_FLOAT_EQ(water.waveFrequencyHz, 0.05f);
}

struct BobCase {
    const char* name;
    float seconds;
    float lift;
};

class WaterBobTest : public WaterTest, public ::testing::WithParamInterface<BobCase> {};

// Amplitude 2 at 0.05 Hz, from the lowest point: a full period is 20 s.
TEST_P(WaterBobTest, TheLiftFollowsTheBobAndContactsFollowTheLiftWithoutADraw) {
    readOk(water);
    // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number does
    // not lose a step: 15 s gives 150.5, cut to 150 frames of 0.1 s.
    const int frames = static_cast<int>(GetParam().seconds * 10.0f + 0.5f);
    for (int i = 0; i < frames; ++i) water.animate(0.1f);
    // The expected lifts fit 1 - cos(2 pi * 0.05 * t): 0 at the start, 1 after 5 s, 2 after 10 s.
    // The amplitude is thus the whole rise from lowest to highest point, and the lift does not go
    // below the record's level.
    EXPECT_NEAR(water.liftM, GetParam().lift, 1e-3f);
    EXPECT_NEAR(water.surfaceHeight(), 5.0f + GetParam().lift, 1e-3f);
    // A hull whose bottom lies just under the lifted surface is touched; just above, not.
    EXPECT_EQ(contactsOf(water, 5.0f + GetParam().lift - 0.01f), 4);
    // Together with the check above this pins the contact level to within 0.01. The hull is 20
    // high, so when it dips in, just its four bottom corners are under water, hence the 4.
    EXPECT_EQ(contactsOf(water, 5.0f + GetParam().lift + 0.01f), 0);
}

INSTANTIATE_TEST_SUITE_P(Bobs, WaterBobTest,
                         ::testing::Values(BobCase{"fresh", 0.0f, 0.0f}, BobCase{"quarter_period", 5.0f, 1.0f},
                                           BobCase{"half_period", 10.0f, 2.0f},
                                           BobCase{"three_quarters", 15.0f, 1.0f},
                                           BobCase{"full_period", 20.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LodCase {
    const char* name;
    // Seconds of bobbing first (10 s: lifted by the full amplitude of 2).
    float bobSeconds;
    // The eye's height above the record's level of 5.
    float eyeAboveRecordM;
    std::int32_t lod;
};

class WaterShadowLevelTest : public WaterTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(WaterShadowLevelTest, TheEyesHeightAboveTheSurfaceChoosesTheLevel) {
    readOk(water);
    const int frames = static_cast<int>(GetParam().bobSeconds * 10.0f + 0.5f);
    for (int i = 0; i < frames; ++i) water.animate(0.1f);
    // The eye is about 854 away horizontally, beyond the last limit of 250, so the cases would all
    // give -1 if anything but height were measured.
    scene.eye = {300, 5.0f + GetParam().eyeAboveRecordM, -800};
    water.selectShadowLod();
    EXPECT_EQ(water.shadowLod, GetParam().lod);
}

// A limit belongs to the level above it: 64 gives 1, 100 gives 2, 175 gives 3, and from 250 on
// there is no level, written as -1. An eye under the surface counts as near and gets 0.
INSTANTIATE_TEST_SUITE_P(Heights, WaterShadowLevelTest,
                         ::testing::Values(LodCase{"low", 0, 10.0f, 0}, LodCase{"at_64", 0, 64.0f, 1},
                                           LodCase{"below_100", 0, 99.5f, 1}, LodCase{"at_100", 0, 100.0f, 2},
                                           LodCase{"at_175", 0, 175.0f, 3}, LodCase{"below_250", 0, 249.5f, 3},
                                           LodCase{"at_250", 0, 250.0f, -1}, LodCase{"below_the_surface", 0, -3.0f, 0},
                                           // 65 above the record's level is 63 above the lifted surface.
                                           LodCase{"counted_from_the_lifted_surface", 10, 65.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaterTest, TheTextureDriftsAgainstTheReflectiveWatersInV) {
    readOk(water);
    // 8 units over 40 m in u and 4 over 20 m in v: 0.2 per metre; VEL (4, 0, 2).
    water.animate(1.0f);
    EXPECT_NEAR(water.scroll().x, 0.8f, 1e-5f);
    // 2 * 0.2 = 0.4 with the sign turned: v runs against the velocity while u runs with it.
    EXPECT_NEAR(water.scroll().y, -0.4f, 1e-5f);
    water.updateDistanceKey({1e6f, 0, 0});
    // The key stays 0 even for an eye a million units away, so distance does not change where the
    // water falls in an order by this key.
    EXPECT_FLOAT_EQ(water.distanceKey, 0.0f);
}

TEST_F(WaterTest, WithoutAMeshEverythingIsZeroAndNothingTouches) {
    Water none;
    readOk(none, "ALPHA 0 0 0 NULL POS 0 5 0 OR 0 0 0 SC 1 1 1 TER 0 0 MISC 0 0 1 VEL 4 0 2 WAV 2 0.05");
    EXPECT_EQ(none.mesh, nullptr);
    EXPECT_FLOAT_EQ(none.textureExtents().maxU, 0.0f);
    EXPECT_FLOAT_EQ(none.waterRectangle().maxX, 0.0f);
    none.animate(1.0f);
    // Repeats per metre would be 0 divided by 0 here; the scroll must stay 0 and not become NaN.
    EXPECT_FLOAT_EQ(none.scroll().x, 0.0f);
    // The hull spans -100 to -80, far below the record's level of 5, so a water with any surface
    // there could have touched it.
    EXPECT_EQ(contactsOf(none, -100.0f), 0);
    rig.device->draws.clear();
    none.visible = true;
    // Having nothing to draw counts as success, so draw() returns true without a device draw.
    EXPECT_TRUE(none.draw(*rig.layer));
    EXPECT_TRUE(rig.device->draws.empty());
}

TEST_F(WaterTest, DrawsUnlitAndRaisedByTheLiftThenPutsItAllBack) {
    readOk(water);
    for (int i = 0; i < 50; ++i) water.animate(0.1f);  // a quarter period: lifted by 1
    // Copied after bobbing: worldMatrix holds the resting place, and the lift is added for the
    // length of the draw. Stored in the matrix, it would pile up from frame to frame.
    const d3dx::Matrix resting = water.worldMatrix;
    rig.device->draws.clear();
    water.drawGeometry(*rig.layer);
    ASSERT_EQ(rig.device->draws.size(), 1u);
    const gfx::DeviceState& d = rig.device->draws[0];
    EXPECT_EQ(d.rs(gfx::RenderState::Lighting), 0u);
    EXPECT_EQ(d.rs(gfx::RenderState::AlphaBlendEnable), 1u);
    EXPECT_NEAR(testrig::worldAt(d).m[3][1], resting.m[3][1] + 1.0f, 1e-3f);
    // The scroll matrix takes effect only while this flag is on, so both are checked, and the flag
    // must be off again afterwards or later draws would have their textures shifted.
    EXPECT_EQ(d.ts(0, gfx::StageState::TextureTransformFlags), gfx::ttff::Count2);
    EXPECT_EQ(d.transform(gfx::textureTransform(0)), scrollMatrix(water.scroll()));

    EXPECT_EQ(water.worldMatrix, resting);
    EXPECT_EQ(rig.rs(gfx::RenderState::Lighting), 1u);
    EXPECT_EQ(rig.rs(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.ts(0, gfx::StageState::TextureTransformFlags), gfx::ttff::Disable);
    rig.device->draws.clear();
    water.drawReflected(*rig.layer, water.waterPlane());
    // The water takes no part in a reflection, not even one in its own plane.
    EXPECT_TRUE(rig.device->draws.empty());
}

}  // namespace
}  // namespace world
