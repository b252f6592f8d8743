// The reflective water: its grid, its record and the records it refuses or builds nothing
// from, the contacts of models below its surface, splashes, the drifting texture, the
// ripple simulation and the bump texture, what its draws draw with, and the Scene reaching
// it through the water interface.

#include "world/water/reflective_water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "engine/sys/rand15.h"
#include "platform/audio/null_audio_device.h"
#include "tests/support/temp_folder.h"
#include "tests/world/scene_rig.h"
#include "tests/world/spy_device.h"
#include "tests/world/water_rig.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/particles/particle.h"
#include "world/water/water_bump_texture.h"
#include "world/water/water_contacts.h"

namespace world {
namespace {

using testrig::modelOf;
using testrig::ShapePlace;
using testrig::textureAt;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A 200 x 100 water at level 2 around (10, -30), 5 x 3 vertices.
std::string recordWith(const std::string& res = "5 3", const std::string& dim = "200 100",
                       const std::string& style = "0") {
    // The blanks and tabs, down to the closing tab, are those the water writes back, and one test
    // compares the two texts character by character. Reading is looser: other records here
    // separate the groups with single blanks.
    return "DIM " + dim + "  \tPOS 10 2 -30  \tRES " + res + "  \tBUMP 16 8 2 3  \tTEX 10 5  \tVEL 5 0 5  \tSTY " +
           style + "  \tREFL 0.5 \tREFR 0.25 \tTRA 0.75 \tSPD 0.5 \t";
}

class ReflectiveWaterTest : public ::testing::Test {
protected:
    // Reading a record builds meshes and takes textures, so the texture source needs its device
    // before any test reads one.
    void SetUp() override {
        scene.settings.reflectionSize = 256;
        textures.device = rig.device;
    }
    Status read(ReflectiveWater& water, const std::string& text, std::string& error) {
        sys::TokenReader in(text);
        return water.readObjectRecord(in, scene, error);
    }
    // A failed ASSERT leaves only this helper, and the test goes on with whatever the water then
    // holds.
    void readOk(const std::string& text) {
        std::string error;
        ASSERT_EQ(read(water, text, error), S_OK) << error;
    }

    // The order of the members matters: the water is built from the device, the textures and the
    // address of the context, so it is declared last and destroyed first.
    testrig::SpyRig rig;
    image::DeviceContext context = rig.renderer.deviceContext();
    testrig::CountingTextures textures{};
    testrig::WaterScene scene;
    ReflectiveWater water{*rig.device, textures, &context};
};

TEST(WaterGrid, VerticesSpanTheRectangleInWorldXAndZWithTheTextureRepeats) {
    // Three columns over a width of 20 step by 10 around x 100: 90, 100, 110. Two rows over a
    // depth of 10 lie at -50 - 5 and -50 + 5. Heights stay 0, as the world matrix adds the level.
    const WaterGridShape shape{3, 2, 20, 10, 100, -50, 4, 2};
    std::vector<d3dx::MeshVertex> v;
    std::vector<std::uint16_t> i;
    buildWaterGridArrays(shape, v, i);
    ASSERT_EQ(v.size(), 6u);
    const d3dx::Vector3 positions[6] = {{90, 0, -55}, {100, 0, -55}, {110, 0, -55},
                                        {90, 0, -45}, {100, 0, -45}, {110, 0, -45}};
    // u climbs from 0 to its 4 repeats across the columns, while v starts at 10 on the first row
    // and falls by its 2 repeats to 8 on the last.
    const d3dx::Vector2 uvs[6] = {{0, 10}, {2, 10}, {4, 10}, {0, 8}, {2, 8}, {4, 8}};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(v[k].position, positions[k]) << k;
        EXPECT_EQ(v[k].texCoord, uvs[k]) << k;
    }
    // Each cell gives two triangles: the first has the corners 0, 1, 3 and 4 and gives 0-3-4 and
    // 0-4-1. The order is clockwise seen from above, which in a left-handed world makes the faces
    // point up.
    EXPECT_EQ(i, (std::vector<std::uint16_t>{0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2}));
}

struct BuildableCase {
    const char* name;
    WaterGridShape shape;
    bool buildable;
};

class WaterGridBuildableTest : public ::testing::TestWithParam<BuildableCase> {};

// buildWaterGridArrays turns down the same shapes and leaves the arrays empty, so a refused shape
// never yields half a grid.
TEST_P(WaterGridBuildableTest, OnlyGridsOfTwoOrMoreVerticesEachWayWithinSixteenBitIndicesAndExtentBuild) {
    EXPECT_EQ(waterGridBuildable(GetParam().shape), GetParam().buildable);
    std::vector<d3dx::MeshVertex> v;
    std::vector<std::uint16_t> i;
    buildWaterGridArrays(GetParam().shape, v, i);
    EXPECT_EQ(v.empty(), !GetParam().buildable);
}

// 256 x 256 is 65536 vertices with 65535 as the highest index, the last a 16-bit index can hold.
// 65536 x 65536 is 2 to the power of 32, which comes out as 0 in 32 bits and would pass for small.
// With a single column there are no cells to fill.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaterGridBuildableTest,
    ::testing::Values(BuildableCase{"two_by_two", {2, 2, 1, 1, 0, 0, 1, 1}, true},
                      BuildableCase{"one_column", {1, 5, 10, 10, 0, 0, 1, 1}, false},
                      BuildableCase{"negative_rows", {5, -3, 10, 10, 0, 0, 1, 1}, false},
                      BuildableCase{"exactly_65536", {256, 256, 10, 10, 0, 0, 1, 1}, true},
                      BuildableCase{"300_by_300", {300, 300, 10, 10, 0, 0, 1, 1}, false},
                      BuildableCase{"product_overflowing_32_bits", {65536, 65536, 10, 10, 0, 0, 1, 1}, false},
                      BuildableCase{"zero_width", {5, 5, 0, 10, 0, 0, 1, 1}, false},
                      BuildableCase{"negative_depth", {5, 5, 10, -1, 0, 0, 1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, StartsAsABlendedShadowlessWaterOfTheDefaultValues) {
    EXPECT_EQ(water.type, ObjectType::WaterRef);
    EXPECT_TRUE(water.alphaBlend);
    EXPECT_FALSE(water.terFlag);
    EXPECT_FALSE(water.castsShadows);
    EXPECT_FALSE(water.canCollideWith(water));
    const ReflectiveWaterRecord& r = water.values();
    EXPECT_EQ(r.velocity, (d3dx::Vector3{5, 0, 5}));
    EXPECT_FLOAT_EQ(r.bumpSpin, 0.05f);
    EXPECT_EQ(r.bumpWidth, 16);
    EXPECT_EQ(r.style, 0);
    EXPECT_EQ(water.mesh, nullptr);
}

TEST_F(ReflectiveWaterTest, RecordBuildsTheGridAtItsLevelAndWritesBackTheSameText) {
    readOk(recordWith());
    ASSERT_NE(water.mesh, nullptr);
    // 5 x 3 vertices make 4 x 2 cells of two triangles each.
    EXPECT_EQ(water.mesh->vertexCount(), 15);
    EXPECT_EQ(water.mesh->faceCount(), 16);
    EXPECT_EQ(textures.taken, 2) << "the water texture and the splash texture";
    EXPECT_FLOAT_EQ(water.level(), 2.0f);
    const d3dx::Plane plane = water.waterPlane();
    EXPECT_EQ((d3dx::Vector4{plane.a, plane.b, plane.c, plane.d}), (d3dx::Vector4{0, 1, 0, -2}));
    EXPECT_EQ(water.worldMatrix, d3dx::matrixTranslation(0, 2, 0)) << "the grid already lies at world x and z";
    const WaterRectangle rect = water.waterRectangle();
    // Half the size on each side of the centre: 10 - 100 to 10 + 100 in x, -30 - 50 to -30 + 50 in
    // z.
    EXPECT_FLOAT_EQ(rect.minX, -90);
    EXPECT_FLOAT_EQ(rect.maxX, 110);
    EXPECT_FLOAT_EQ(rect.minZ, -80);
    EXPECT_FLOAT_EQ(rect.maxZ, 20);
    EXPECT_EQ(water.boundCentre, (d3dx::Vector3{10, 2, -30}));
    EXPECT_EQ(water.textureExtents().maxU, 10.0f);
    // v runs down from 10 by the 5 repeats, so its least value is 5.
    EXPECT_EQ(water.textureExtents().minV, 5.0f);
    ASSERT_NE(water.splashEmitter(), nullptr);
    EXPECT_EQ(water.splashEmitter()->scene, &scene);
    EXPECT_FLOAT_EQ(water.splashEmitter()->slowing, 0.05f);
    EXPECT_FALSE(water.splashEmitter()->windDrift);
    EXPECT_EQ(water.scene, &scene);

    RecordWriter out;
    water.writeObjectRecord(out);
    EXPECT_EQ(out.text(), "TYPE WATER_REF  \t" + recordWith());
    water.updateDistanceKey({0, 0, 0});
    EXPECT_FLOAT_EQ(water.distanceKey, kReflectiveWaterDistanceKey);
}

struct HostileCase {
    const char* name;
    std::string text;
    // Says whether the record reads without error. An accepted record can still describe a grid
    // that cannot be built, and both kinds have to leave the water empty.
    bool accepted;
};

class ReflectiveWaterHostileTest : public ReflectiveWaterTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ReflectiveWaterHostileTest, BuildsNothingDrawsNothingAndTouchesNothing) {
    // Turned on so that a missing bump texture can only come from the missing grid. The reflection
    // set further down does the same for the missing draws.
    scene.settings.wavyReflections = true;
    std::string error;
    const Status s = read(water, GetParam().text, error);
    EXPECT_EQ(!failed(s), GetParam().accepted) << error;
    if (!GetParam().accepted) {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(water.splashEmitter(), nullptr) << "a refused record changes nothing";
        // Zero columns show that values are taken over only once the whole record has been read:
        // in the record that breaks off inside BUMP, the 5 of RES had already gone by.
        EXPECT_EQ(water.values().columns, 0);
        EXPECT_EQ(water.values().velocity, (d3dx::Vector3{5, 0, 5}));
    }
    EXPECT_EQ(water.mesh, nullptr);
    EXPECT_EQ(water.bumpTexture(), nullptr);
    water.animate(0.5f);
    water.setReflectionTexture(textures.getCachedTexture({}, "reflection"));
    rig.device->draws.clear();
    water.frustumCull(CullFrustum{});
    water.drawGeometry(*rig.layer);
    EXPECT_FALSE(water.visible);
    EXPECT_TRUE(rig.device->draws.empty());
    // This box lies wholly under level 2 and inside the rectangle of the usual record, so a water
    // with a grid would report it.
    std::unique_ptr<CollisionModel> sunk = modelOf({{false, {0, -5, -30}, {2, -3, -28}}});
    CollisionContacts contacts;
    EXPECT_FALSE(water.waterContacts(contacts, *sunk));
    EXPECT_EQ(contacts.count, 0);
}

// -4 x -4 has a positive product of 16, so each side has to be checked by itself. 1e40 is beyond
// the largest float, about 3.4e38, and gives no finite size. A size that is merely zero or
// negative is read and only stops the grid, whereas text that ends early, overflows or has a
// fraction where a whole number belongs refuses the record.
INSTANTIATE_TEST_SUITE_P(
    Records, ReflectiveWaterHostileTest,
    ::testing::Values(HostileCase{"res_one", recordWith("1 5"), true},
                      HostileCase{"res_300_by_300", recordWith("300 300"), true},
                      HostileCase{"res_negative", recordWith("-4 -4"), true},
                      HostileCase{"dim_zero", recordWith("5 3", "0 0"), true},
                      HostileCase{"dim_negative", recordWith("5 3", "-200 100"), true},
                      HostileCase{"cut_short", "DIM 200 100 POS 10 2 -30 RES 5 3 BUMP 16 16", false},
                      HostileCase{"empty", "", false},
                      HostileCase{"not_finite", "DIM 200 1e40 POS 10 2 -30 RES 5 3 BUMP 16 8 2 3 TEX 10 5 VEL 5 0 5 "
                                                "STY 0 REFL 0.5 REFR 0.25 TRA 0.75 SPD 0.5",
                                  false},
                      HostileCase{"resolution_not_integer", "DIM 200 100 POS 10 2 -30 RES 5.5 3 BUMP 16 8 2 3 TEX 10 5 "
                                                            "VEL 5 0 5 STY 0 REFL 0.5 REFR 0.25 TRA 0.75 SPD 0.5",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, BumpTexturesAreMadeOnlyForWavyReflectionsOfAFittingSize) {
    readOk(recordWith());
    EXPECT_EQ(water.bumpTexture(), nullptr) << "wavy reflections are off";

    // The bump texture is made while a record is read, so the setting goes on before the next
    // waters read theirs.
    scene.settings.wavyReflections = true;
    ReflectiveWater turning{*rig.device, textures, &context};
    std::string error;
    ASSERT_EQ(read(turning, recordWith(), error), S_OK);
    ASSERT_NE(turning.bumpTexture(), nullptr);
    gfx::SurfaceDesc desc;
    ASSERT_EQ(turning.bumpTexture()->levelDesc(0, desc), S_OK);
    EXPECT_EQ(desc.format, gfx::Format::V8U8);
    EXPECT_EQ(desc.width, 16u);
    EXPECT_EQ(desc.height, 8u);
    // 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1: the chain goes on until the longer side is 1.
    EXPECT_EQ(turning.bumpTexture()->levelCount(), 5u);

    // Style 1 takes the texture's size from RES and not from the 16 x 8 of BUMP, because each
    // texel holds one vertex's normal.
    ReflectiveWater rippling{*rig.device, textures, &context};
    ASSERT_EQ(read(rippling, recordWith("5 3", "200 100", "1"), error), S_OK);
    ASSERT_NE(rippling.bumpTexture(), nullptr);
    ASSERT_EQ(rippling.bumpTexture()->levelDesc(0, desc), S_OK);
    EXPECT_EQ(desc.width, 5u) << "one texel per grid vertex";
    EXPECT_EQ(desc.height, 3u);

    ReflectiveWater plain{*rig.device, textures, &context};
    ASSERT_EQ(read(plain, recordWith("5 3", "200 100", "2"), error), S_OK);
    EXPECT_EQ(plain.bumpTexture(), nullptr);

    ReflectiveWater huge{*rig.device, textures, &context};
    // An oversized BUMP costs only the bump texture; the record is accepted and the 2 x 2 grid is
    // built.
    ASSERT_EQ(read(huge, "DIM 10 10 POS 0 0 0 RES 2 2 BUMP 100000 100000 1 1 TEX 1 1 VEL 0 0 0 STY 0 REFL 1 REFR 1 "
                         "TRA 1 SPD 1", error), S_OK);
    EXPECT_NE(huge.mesh, nullptr);
    EXPECT_EQ(huge.bumpTexture(), nullptr);

    ReflectiveWater blind{*rig.device, textures, nullptr};
    ASSERT_EQ(read(blind, recordWith(), error), S_OK);
    EXPECT_EQ(blind.bumpTexture(), nullptr) << "without the device's answers no bump texture";
}

TEST(WaterBumpTexture, TheDeviceMustTakeSignedTexturesAndTheSizeMustFit) {
    testrig::SpyRig withoutSigned({gfx::Format::V8U8});
    EXPECT_EQ(buildBumpTexture(withoutSigned.renderer.deviceContext(), 16, 16), nullptr);
    testrig::SpyRig rig;
    EXPECT_EQ(buildBumpTexture(rig.renderer.deviceContext(), 0, 16), nullptr);
    EXPECT_EQ(buildBumpTexture(rig.renderer.deviceContext(), 16, kMaxBumpTextureSize + 1), nullptr);
    // In the pattern's centre every wave has its crest: 32 + 64 + 16 across, nothing along.
    EXPECT_EQ(bumpPatternTexel(8, 8, 16, 16), (std::pair<std::int8_t, std::int8_t>{112, 0}));
    std::unique_ptr<gfx::Texture> texture = buildBumpTexture(rig.renderer.deviceContext(), 16, 16);
    ASSERT_NE(texture, nullptr);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked), S_OK);
    // A row is pitch bytes long, which may be more than 16 x 2, and a V8U8 texel takes two signed
    // bytes, so column 8 starts 16 bytes into row 8.
    const auto* centre = static_cast<const std::int8_t*>(locked.bits) + 8 * locked.pitch + 8 * 2;
    EXPECT_EQ(centre[0], 112);
    EXPECT_EQ(centre[1], 0);
    (void)texture->unlockRect(0);
}

struct ByteCase {
    float value;
    std::int8_t expected;
};

TEST(WaterBumpTexture, OffsetBytesAreTruncatedAndHeldWithinASignedByte) {
    // Fractions are dropped towards zero. The lower bound is -127 and not -128, so opposite slopes
    // get offsets of equal strength. A NaN has to be caught before the conversion to an integer,
    // which is undefined for it, and becomes 0.
    for (const ByteCase& c : {ByteCase{12.9f, 12}, ByteCase{-12.9f, -12}, ByteCase{127.5f, 127}, ByteCase{200.0f, 127},
                              ByteCase{-255.0f, -127}, ByteCase{std::nanf(""), 0}}) {
        EXPECT_EQ(bumpByte(c.value), c.expected) << c.value;
    }
    // A normal along x would give 255: held at 127 rather than wrapping to -1.
    testrig::SpyRig rig;
    std::unique_ptr<gfx::Texture> texture;
    ASSERT_EQ(rig.device->createTexture(2, 1, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed, texture), S_OK);
    std::vector<d3dx::MeshVertex> grid(2);
    grid[0].normal = {1, 0, 0};
    // x gives 255 x -0.5 = -127.5, cut to -127; z gives -255, held at -127. The y part is not
    // stored.
    grid[1].normal = {-0.5f, 0.5f, -1};
    ASSERT_EQ(writeBumpFromNormals(*texture, grid, 2, 1), S_OK);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked), S_OK);
    const auto* t = static_cast<const std::int8_t*>(locked.bits);
    EXPECT_EQ(t[0], 127);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], -127);
    EXPECT_EQ(t[3], -127);
    (void)texture->unlockRect(0);
}

struct ContactCase {
    const char* name;
    // For a box the two vectors are its lowest and highest corners; for a sphere, marked by true,
    // the first is the centre and the x of the second the radius.
    std::vector<ShapePlace> shapes;
    int contacts;
    float deepest;
};

class WaterContactsTest : public ::testing::TestWithParam<ContactCase> {};

// The surface at level 2 over x -10..10, z -10..10.
TEST_P(WaterContactsTest, ShapesBelowTheLevelStrictlyInsideTheRectangleTouch) {
    const WaterRectangle rect{-10, 10, -10, 10};
    std::unique_ptr<CollisionModel> model = modelOf(GetParam().shapes);
    CollisionContacts out;
    EXPECT_EQ(waterShapeContacts(out, *model, 2.0f, rect), GetParam().contacts > 0);
    ASSERT_EQ(out.count, GetParam().contacts);
    float deepest = 0.0f;
    for (int k = 0; k < out.count; ++k) {
        EXPECT_EQ(out.normals[static_cast<std::size_t>(k)], (d3dx::Vector3{0, 1, 0}));
        EXPECT_FLOAT_EQ(out.depths[static_cast<std::size_t>(k)], 2.0f - out.points[static_cast<std::size_t>(k)].y);
        deepest = std::max(deepest, out.depths[static_cast<std::size_t>(k)]);
    }
    EXPECT_FLOAT_EQ(deepest, GetParam().deepest);
}

// For the box on the edge, the corners at x 10 lie on the border and do not count, leaving the
// four at x 9, the deepest at y -1 and so 3 below. A sphere gives one contact at its lowest point:
// 2.5 less the radius 1 is 1.5, a depth of 0.5. Its centre has to be strictly inside, so one
// centred on x 10 gives nothing. With three boxes the count is 8 after the first, which is not
// past eight, so the second still adds its corners and the third does not.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaterContactsTest,
    ::testing::Values(
        ContactCase{"box_dipping_in", {{false, {-1, 1, -1}, {1, 5, 1}}}, 4, 1.0f},
        ContactCase{"box_sunk", {{false, {-1, -3, -1}, {1, 0, 1}}}, 8, 5.0f},
        ContactCase{"box_resting_on_the_level", {{false, {-1, 2, -1}, {1, 5, 1}}}, 0, 0},
        ContactCase{"box_on_the_edge", {{false, {9, -1, -1}, {10, 0, 1}}}, 4, 3.0f},
        ContactCase{"box_beside", {{false, {11, -1, -1}, {12, 0, 1}}}, 0, 0},
        ContactCase{"sphere_dipping_in", {{true, {3, 2.5f, 3}, {1, 0, 0}}}, 1, 0.5f},
        ContactCase{"sphere_centre_on_the_edge", {{true, {10, 0, 0}, {1, 0, 0}}}, 0, 0},
        // Past eight contacts no further shape is taken.
        ContactCase{"three_sunk_boxes",
                    {{false, {-1, -3, -1}, {1, 0, 1}}, {false, {2, -3, 2}, {3, 0, 3}}, {false, {4, -3, 4}, {5, 0, 5}}},
                    16, 5.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, ContactsComeFromTheSurfaceAndNeverFromThePairTest) {
    readOk(recordWith());
    std::unique_ptr<CollisionModel> hull = modelOf({{false, {0, 1, -31}, {1, 4, -29}}});
    CollisionContacts out;
    EXPECT_TRUE(water.waterContacts(out, *hull));
    EXPECT_EQ(out.count, 4);
    EXPECT_FLOAT_EQ(out.depths[0], 1.0f);
    SceneObject boat;
    EXPECT_FALSE(water.canCollideWith(boat));
}

struct SplashCase {
    const char* name;
    d3dx::Vector3 point;
    d3dx::Vector3 velocity;
    int particles;
    int sounds;
    float speedMin;
    float speedMax;
};

class WaterSplashTest : public ReflectiveWaterTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(WaterSplashTest, PlungesBurstWithASoundAndFastSkimsSpray) {
    readOk(recordWith());
    const SplashCase& c = GetParam();
    water.waterSplash(c.point, c.velocity);
    EXPECT_EQ(static_cast<int>(scene.added.size()), c.particles);
    ASSERT_EQ(static_cast<int>(scene.splashSounds.size()), c.sounds);
    const ParticleEmitter& e = *water.splashEmitter();
    if (c.particles > 0) {
        // The burst starts on the surface, straight above or below the given point, so its height
        // is the level of 2 whatever the point's y.
        EXPECT_EQ(e.boundCentre, (d3dx::Vector3{c.point.x, 2, c.point.z}));
        EXPECT_FLOAT_EQ(e.speedMinMps, c.speedMin);
        EXPECT_FLOAT_EQ(e.speedMaxMps, c.speedMax);
        EXPECT_FLOAT_EQ(e.fadeFraction, 0.0f);
        EXPECT_FLOAT_EQ(e.intervalS, 0.0f);
    }
    if (c.sounds > 0) {
        EXPECT_EQ(scene.splashSounds[0], (d3dx::Vector3{c.point.x, 2, c.point.z}));
    }
}

// A fall faster than 2 is a plunge, with particles starting at an eighth to a quarter of the
// falling speed: 30 gives 3.75 to 7.5, and 400 is cut to 150, giving 18.75 to 37.5. Otherwise the
// horizontal speed counts and a fifth of it is used: (6, -1, 8) moves at 10 and sprays at 2, while
// 80 is cut to 50 and sprays at 10. Exactly 2 does nothing. The point may lie 1 below the level
// but no deeper: y 1 splashes, 0.99 does not.
INSTANTIATE_TEST_SUITE_P(
    Splashes, WaterSplashTest,
    ::testing::Values(SplashCase{"plunge", {3, 1.5f, 4}, {0, -30, 0}, 4, 1, 3.75f, 7.5f},
                      SplashCase{"slow_plunge", {3, 1, 4}, {0, -2.5f, 0}, 2, 1, 0.3125f, 0.625f},
                      SplashCase{"plunge_capped_at_150", {3, 1, 4}, {0, -400, 0}, 4, 1, 18.75f, 37.5f},
                      SplashCase{"one_below_the_level", {3, 1, 4}, {0, -30, 0}, 4, 1, 3.75f, 7.5f},
                      SplashCase{"deeper_than_one_below", {3, 0.99f, 4}, {0, -30, 0}, 0, 0, 0, 0},
                      SplashCase{"straight_down_at_two_is_a_skim", {3, 2, 4}, {0, -2, 0}, 0, 0, 0, 0},
                      SplashCase{"skim", {3, 2, 4}, {6, -1, 8}, 1, 0, 2.0f, 2.0f},
                      SplashCase{"skim_capped_at_50", {3, 2, 4}, {0, 0, 80}, 1, 0, 10.0f, 10.0f},
                      SplashCase{"skim_of_exactly_two", {3, 2, 4}, {2, 0, 0}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, ParticlesStayOffWhileTheSettingIsOff) {
    readOk(recordWith());
    // The setting is switched off after the record was read, so it has to be looked up at the
    // splash itself.
    scene.settings.particleEffects = false;
    water.waterSplash({0, 2, 0}, {0, -30, 0});
    EXPECT_TRUE(scene.added.empty());
}

struct ScrollCase {
    const char* name;
    d3dx::Vector3 velocity;
    int frames;
    d3dx::Vector2 expected;
};

class WaterScrollTest : public ReflectiveWaterTest, public ::testing::WithParamInterface<ScrollCase> {};

// 0.05 texture units per metre in u (10 over 200) and in v (5 over 100), frames of 1 s.
TEST_P(WaterScrollTest, TheTextureDriftsWithTheVelocityAndBothOffsetsWrapPastSixteen) {
    const ScrollCase& c = GetParam();
    readOk("DIM 200 100 POS 10 2 -30 RES 5 3 BUMP 16 8 2 3 TEX 10 5 VEL " + std::to_string(c.velocity.x) + " 0 " +
           std::to_string(c.velocity.z) + " STY 2 REFL 0.5 REFR 0.25 TRA 0.75 SPD 0.5");
    for (int i = 0; i < c.frames; ++i) water.animate(1.0f);
    EXPECT_NEAR(water.scroll().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(water.scroll().y, c.expected.y, 1e-4f);
}

// One second of (10, 20) at 0.05 gives (0.5, 1). After 17 seconds v reaches 17, past 16, and 16 is
// taken from both offsets: v becomes 1 and u goes from 8.5 to -7.5. A whole number of repeats
// makes no visible difference, so u may go negative. Drifting backward never passes 16, and the
// offsets just keep falling.
INSTANTIATE_TEST_SUITE_P(Drifts, WaterScrollTest,
                         ::testing::Values(ScrollCase{"one_second", {10, 0, 20}, 1, {0.5f, 1.0f}},
                                           ScrollCase{"v_passes_sixteen", {10, 0, 20}, 17, {-7.5f, 1.0f}},
                                           ScrollCase{"backward_never_wraps", {-10, 0, -20}, 40, {-20.0f, -40.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, StyleZeroTurnsTheBumpOffsetsAtItsSpeed) {
    readOk(recordWith());
    water.animate(1.0f);
    water.animate(1.0f);
    // Two steps of 1 s at the record's SPD of 0.5 turn by 1 radian. The matrix is that rotation
    // scaled by 0.25, the record's REFR.
    const float a = 2.0f * 0.5f;
    const auto& m = water.bumpMatrix();
    EXPECT_FLOAT_EQ(m[0], 0.25f * std::cos(a));
    EXPECT_FLOAT_EQ(m[1], -0.25f * std::sin(a));
    EXPECT_FLOAT_EQ(m[2], 0.25f * std::sin(a));
    EXPECT_FLOAT_EQ(m[3], 0.25f * std::cos(a));
}

TEST(WaterRipples, SpeedsComeFromTheWorldGeneratorInVertexOrder) {
    sys::srand15(7);
    const RippleState state = rippleStart(3);
    sys::Rand15 expected(7);
    for (std::size_t k = 0; k < 3; ++k) {
        // A draw of 0 to 32767 becomes a factor of 0.5 to 1.5, so speeds lie between half a turn
        // and one and a half turns a second. One draw is used per vertex, and another order would
        // give the same seed a different water.
        EXPECT_FLOAT_EQ(state.speed[k], (static_cast<float>(expected.next()) / 32767.0f + 0.5f) * kTwoPi) << k;
        EXPECT_EQ(state.phase[k], 0.0f);
        EXPECT_FLOAT_EQ(state.amplitude[k], 0.1f);
    }
}

struct RippleCase {
    const char* name;
    float startPhase;
    float speed;
    // The driver at (8, 8) after the step: its amplitude and whether it drove.
    float amplitude;
    bool drives;
};

class WaterRippleStepTest : public ::testing::TestWithParam<RippleCase> {};

// A 17 x 17 grid with one interior driver at (8, 8), seeded, one step of 0.1 s.
TEST_P(WaterRippleStepTest, TheDriverSwingsThePreviousGridAndItsNeighboursFollow) {
    const RippleCase& c = GetParam();
    constexpr int kSide = 17;
    // The step writes new heights into drawn and reads the neighbours from previous. A driver is
    // the exception: its height goes into previous.
    std::vector<d3dx::MeshVertex> drawn(kSide * kSide), previous(kSide * kSide);
    RippleState state{std::vector<float>(kSide * kSide, 0.0f), std::vector<float>(kSide * kSide, 1.0f),
                      std::vector<float>(kSide * kSide, 0.1f)};
    const std::size_t driver = 8 * kSide + 8;
    state.phase[driver] = c.startPhase;
    state.speed[driver] = c.speed;
    drawn[driver].position.y = 0.25f;
    sys::srand15(3);
    sys::Rand15 draws(3);
    const float r = static_cast<float>(draws.next());
    rippleStep(drawn, previous, kSide, kSide, state, 0.1f);

    const auto at = [](int i, int j) { return static_cast<std::size_t>(j * kSide + i); };
    if (c.drives) {
        // The draw scales the advance to between 0.9 and 1.1 of speed x time. From 0 at speed 10
        // over 0.1 s the phase ends between 0.9 and 1.1. From 6 it reaches 6.9 to 7.1 and, being
        // past 6.283, loses one turn to land at about 0.62 to 0.82.
        float phase = c.startPhase + (0.9f + 0.2f * r / 32767.0f) * c.speed * 0.1f;
        if (phase > kTwoPi) phase -= kTwoPi;
        EXPECT_NEAR(state.phase[driver], phase, 1e-5f);
        EXPECT_LT(state.phase[driver], kTwoPi);
        EXPECT_FLOAT_EQ(state.amplitude[driver], c.amplitude);
        // The sine is moved into 0 to 1, so the driver's height stays between 0 and its amplitude.
        // On a wrap the new amplitude already applies to this step's height.
        const float height = (std::sin(phase) + 1.0f) * 0.5f * c.amplitude;
        EXPECT_FLOAT_EQ(previous[driver].position.y, height);
        EXPECT_FLOAT_EQ(drawn[driver].position.y, 0.25f) << "a driver leaves the drawn grid alone";
        // Rows are visited in order: the neighbours after the driver see its new height.
        EXPECT_FLOAT_EQ(drawn[at(9, 8)].position.y, 0.5f * height * 63.0f / 64.0f);
        // An ordinary vertex gets half the sum of its four neighbours in the previous grid, less
        // its own old height, times 63/64 as damping. Here only the driver is raised and the old
        // height is 0, which leaves half the driver's height times 63/64.
        EXPECT_FLOAT_EQ(drawn[at(8, 9)].position.y, 0.5f * height * 63.0f / 64.0f);
        // These two were worked out before the driver moved, when the previous grid was still
        // flat.
        EXPECT_FLOAT_EQ(drawn[at(7, 8)].position.y, 0.0f);
        EXPECT_FLOAT_EQ(drawn[at(8, 7)].position.y, 0.0f);
    } else {
        EXPECT_FLOAT_EQ(state.phase[driver], c.startPhase);
        EXPECT_FLOAT_EQ(previous[driver].position.y, 0.0f);
        // The neighbours are all 0, so what remains is minus the old height of 0.25, damped to
        // about -0.246.
        EXPECT_FLOAT_EQ(drawn[driver].position.y, -0.25f * 63.0f / 64.0f) << "an ordinary vertex";
    }
    EXPECT_FLOAT_EQ(drawn[at(0, 8)].position.y, 0.0f) << "borders never move";
}

// The amplitude changes in the case where the phase wraps, from 0.1 to 0.15. A start phase of 7 is
// past 2 pi before the step begins, so the vertex does not drive and its phase stands still.
INSTANTIATE_TEST_SUITE_P(Drivers, WaterRippleStepTest,
                         ::testing::Values(RippleCase{"swinging", 0.0f, 10.0f, 0.1f, true},
                                           RippleCase{"wrapping_past_two_pi", 6.0f, 10.0f, 0.15f, true},
                                           RippleCase{"past_two_pi_is_ordinary", 7.0f, 10.0f, 0.1f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, RipplingSwapsTheGridsAndWritesTheNormalsIntoTheBumpTexture) {
    scene.settings.wavyReflections = true;
    // 17 x 17 has room for a driver inside the border, as in the single step above. Without one
    // the surface would stay flat and the normals upright.
    readOk(recordWith("17 17", "20 20", "1"));
    ASSERT_NE(water.otherGrid(), nullptr);
    ASSERT_NE(water.bumpTexture(), nullptr);
    mesh::Mesh* first = water.mesh;
    mesh::Mesh* second = water.otherGrid();
    // Each frame swaps the two grids, so after six frames the first is drawn again and after seven
    // the second. A pointer to the mesh kept across frames may therefore name the grid that is not
    // drawn.
    for (int frame = 0; frame < 6; ++frame) water.animate(0.2f);
    EXPECT_EQ(water.mesh, first) << "an even number of frames swaps the grids back";
    water.animate(0.2f);
    EXPECT_EQ(water.mesh, second);
    EXPECT_EQ(water.otherGrid(), first);
    for (float m : water.bumpMatrix()) EXPECT_FLOAT_EQ(m, 0.25f);

    // Level 0 texel (i, j) holds the drawn grid's normal (x, z) at vertex (i, j).
    const auto vertices = water.mesh->meshInterface().vertices();
    gfx::LockedRect locked;
    ASSERT_EQ(water.bumpTexture()->lockRect(0, locked), S_OK);
    bool anyBent = false;
    for (int j = 0; j < 17; ++j) {
        const auto* row = static_cast<const std::int8_t*>(locked.bits) + j * locked.pitch;
        for (int i = 0; i < 17; ++i) {
            const d3dx::Vector3 n = vertices[static_cast<std::size_t>(j * 17 + i)].normal;
            EXPECT_EQ(row[2 * i], bumpByte(std::trunc(255.0f * n.x))) << i << "," << j;
            EXPECT_EQ(row[2 * i + 1], bumpByte(std::trunc(255.0f * n.z))) << i << "," << j;
            anyBent = anyBent || row[2 * i] != 0;
        }
    }
    (void)water.bumpTexture()->unlockRect(0);
    EXPECT_TRUE(anyBent) << "the ripples tilt the normals";
}

struct DrawCase {
    const char* name;
    bool wavy;
};

class ReflectiveWaterDrawTest : public ReflectiveWaterTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ReflectiveWaterDrawTest, TheSurfaceThenTheReflectionAtItsOpacityAndEveryStateComesBack) {
    scene.settings.wavyReflections = GetParam().wavy;
    readOk(recordWith());
    ASSERT_EQ(water.bumpTexture() != nullptr, GetParam().wavy);
    gfx::Texture* reflection = textures.getCachedTexture({}, "reflection");
    water.setReflectionTexture(reflection);
    const d3dx::Matrix projection = d3dx::matrixPerspectiveFovLH(0.8f, 1.0f, 1.0f, 1000.0f);
    ASSERT_EQ(rig.states->setProjection(projection), S_OK);
    // A colour unlike the default, so that the check at the end can tell a restored value from a
    // reset one.
    ASSERT_EQ(rig.states->setAmbient(0xFF112233u), S_OK);
    // Half a second gives a scroll of 0.125 each way (5 x 0.05 x 0.5) and a turned bump matrix, so
    // the comparisons below do not pass on values of zero.
    water.animate(0.5f);
    rig.device->draws.clear();
    water.drawGeometry(*rig.layer);

    using gfx::StageState;
    const auto& draws = rig.device->draws;
    ASSERT_EQ(draws.size(), 2u);
    // The spy keeps the device state as it was at each draw, so states that are put back
    // afterwards can still be checked.
    const gfx::DeviceState& surface = draws[0];
    const gfx::DeviceState& layer = draws[1];
    gfx::BaseTexture* stream = water.mesh->texture(0);
    ASSERT_NE(stream, nullptr);
    for (const gfx::DeviceState* d : {&surface, &layer}) {
        EXPECT_EQ(d->rs(gfx::RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(d->rs(gfx::RenderState::Ambient), 0xFFFFFFFFu);
        EXPECT_EQ(testrig::worldAt(*d), water.worldMatrix);
    }
    EXPECT_FLOAT_EQ(layer.material.diffuse.a, 0.5f) << "the reflection at its REFL opacity";
    if (GetParam().wavy) {
        EXPECT_EQ(textureAt(surface, 0), water.bumpTexture());
        EXPECT_EQ(textureAt(surface, 1), stream);
        EXPECT_EQ(surface.ts(0, StageState::ColorOp), gfx::top::BumpEnvMap);
        EXPECT_EQ(gfx::bitsFloat(surface.ts(0, StageState::BumpEnvMat01)), water.bumpMatrix()[1]);
        EXPECT_EQ(surface.transform(gfx::textureTransform(1)), scrollMatrix(water.scroll()));
        EXPECT_FLOAT_EQ(surface.transform(gfx::textureTransform(0)).m[0][0], 2.0f) << "BUMP repeats";
        EXPECT_FLOAT_EQ(surface.transform(gfx::textureTransform(0)).m[1][1], 3.0f);
        EXPECT_EQ(textureAt(layer, 0), water.bumpTexture());
        EXPECT_EQ(textureAt(layer, 1), reflection);
        EXPECT_EQ(layer.ts(1, StageState::TextureTransformFlags), gfx::ttff::Count4 | gfx::ttff::Projected);
        EXPECT_EQ(layer.ts(1, StageState::TexCoordIndex), 1u | gfx::tci::CameraSpacePosition);
        // The camera-space point straight ahead lands mid-texture.
        const d3dx::Vector4 ahead = d3dx::vec4Transform({0, 0, 10, 1}, layer.transform(gfx::textureTransform(1)));
        // Four coordinates are projected here, so the divisor is w. The plain path sends three and
        // divides by the third, which is why it is checked with x / z.
        EXPECT_NEAR(ahead.x / ahead.w, 0.5f, 1e-5f);
        EXPECT_NEAR(ahead.y / ahead.w, 0.5f, 1e-5f);
        // Clamping keeps an offset that runs over the rim from fetching the opposite side of the
        // reflection.
        EXPECT_EQ(layer.ts(1, StageState::AddressU), gfx::address::Clamp);
    } else {
        EXPECT_EQ(textureAt(surface, 0), stream);
        EXPECT_EQ(surface.rs(gfx::RenderState::ZWriteEnable), 0u) << "the reflection goes over it";
        EXPECT_EQ(surface.transform(gfx::textureTransform(0)), scrollMatrix(water.scroll()));
        EXPECT_EQ(textureAt(layer, 0), reflection);
        EXPECT_EQ(layer.ts(0, StageState::TextureTransformFlags), gfx::ttff::Count3 | gfx::ttff::Projected);
        EXPECT_EQ(layer.ts(0, StageState::TexCoordIndex), gfx::tci::CameraSpacePosition);
        const d3dx::Vector4 right =
            d3dx::vec4Transform({4, 0, 10, 1}, layer.transform(gfx::textureTransform(0)));
        EXPECT_GT(right.x / right.z, 0.5f) << "a point to the right of the view looks up the right half";
    }

    // The values from before the draw are back, including the ambient colour set above. A state
    // left behind would leak into whatever is drawn next.
    EXPECT_EQ(rig.rs(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.rs(gfx::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(rig.rs(gfx::RenderState::Ambient), 0xFF112233u);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(textureAt(rig.device->state(), s), nullptr);
        EXPECT_EQ(rig.ts(s, StageState::TextureTransformFlags), gfx::ttff::Disable);
        EXPECT_EQ(rig.ts(s, StageState::TexCoordIndex), 0u);
        EXPECT_EQ(rig.ts(s, StageState::AddressU), gfx::address::Wrap);
    }
    EXPECT_EQ(rig.ts(0, StageState::ColorOp), gfx::top::Modulate);
    EXPECT_EQ(rig.ts(0, StageState::BumpEnvMat00), gfx::floatBits(0.0f));
    bool light0 = false;
    ASSERT_EQ(rig.device->getLightEnable(0, light0), S_OK);
    EXPECT_TRUE(light0);

    // Without a reflection the layer is left out.
    water.setReflectionTexture(nullptr);
    rig.device->draws.clear();
    water.drawGeometry(*rig.layer);
    ASSERT_EQ(rig.device->draws.size(), 1u);
    // With nothing to be drawn over it, the surface writes depth itself.
    EXPECT_EQ(rig.device->draws[0].rs(gfx::RenderState::ZWriteEnable), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, ReflectiveWaterDrawTest,
                         ::testing::Values(DrawCase{"plain", false}, DrawCase{"bumped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReflectiveWaterTest, IsNeverDrawnInTheReflection) {
    readOk(recordWith());
    rig.device->draws.clear();
    // The reflection picture is what this surface later shows, so the water stays out of it.
    water.drawReflected(*rig.layer, water.waterPlane());
    EXPECT_TRUE(rig.device->draws.empty());
}

// The Scene lists the water, asks it for heights and pairs other objects' models with it.
TEST(ReflectiveWaterInScene, HeightsAndPairTestsReachItThroughTheWaterInterface) {
    testrig::SceneRig sceneRig;
    std::unique_ptr<Scene> scene = sceneRig.makeScene();
    auto made = std::make_unique<ReflectiveWater>(sceneRig.device(), sceneRig.textures, &scene->deviceContext());
    const std::string text = recordWith();
    sys::TokenReader in(text);
    std::string error;
    ASSERT_EQ(made->readObjectRecord(in, *scene, error), S_OK) << error;
    // Taken before the pointer is moved, since the test still needs the water by its own type
    // after the scene has it.
    ReflectiveWater& water = *made;
    std::unique_ptr<SceneObject> asObject = std::move(made);
    ASSERT_TRUE(scene->addObject(asObject));
    ASSERT_EQ(scene->reflectiveWaterCount(), 1);
    EXPECT_EQ(scene->reflectiveWaterSurface(0), &water);
    EXPECT_EQ(scene->reflectiveWaterSurface(1), nullptr);

    EXPECT_FLOAT_EQ(scene->waterHeightAt({10, 0, -30}), 2.0f);
    // x 110 is the rectangle's far side, which does not belong to the water, so the height falls
    // back to 0.
    EXPECT_FLOAT_EQ(scene->waterHeightAt({110, 0, -30}), 0.0f) << "on the edge";
    EXPECT_FLOAT_EQ(scene->surfaceHeightAt(0, 0), 2.0f);

    testrig::RecordingObject boat(true, true);
    boat.collisionModel = modelOf({{false, {0, 1, -31}, {1, 4, -29}}});
    scene->collidePair(boat, water);
    ASSERT_EQ(boat.told.size(), 1u);
    EXPECT_EQ(boat.told[0].other, &water);
    EXPECT_EQ(boat.told[0].contacts.count, 4);
    // The order of the pair matters: contacts are told when the boat comes first. With the water
    // first nothing is added, so a touch tested both ways is reported once.
    scene->collidePair(water, boat);
    EXPECT_EQ(boat.told.size(), 1u) << "the water itself never pairs";
}

TEST(ReflectiveWaterInScene, APlungePlaysTheScenesSplashSoundAtTheSurface) {
    testsupport::TempFolder landscape;
    sound::SoundData silence;
    silence.format = audio::pcmFormat(1, 16, 22050);
    silence.samples.assign(4410, 0);
    const std::vector<std::uint8_t> wave = sound::encodeWave(silence);
    // Each standard sound gets the same silent wave of 4410 samples, 0.2 s at 22050 per second, so
    // that all of them have a file to load.
    for (const std::string_view name : kStandardSoundFiles) {
        landscape.write("sounds/" + std::string(name), std::string(wave.begin(), wave.end()));
    }
    // Declared before the scene, which is given a pointer to it, so that it outlives the scene.
    sound::SoundSystem sounds{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(sounds.initSoundSystem(), S_OK);
    testrig::SceneRig sceneRig;
    std::unique_ptr<Scene> scene = sceneRig.makeScene();
    // The folder and the sound system have to be set before the standard sounds are loaded, as the
    // loading needs both.
    scene->setCurrentFolder(sys::ContentFolder(landscape.path()));
    scene->soundSystem = &sounds;
    scene->loadStandardSounds();
    ReflectiveWater water{sceneRig.device(), sceneRig.textures, &scene->deviceContext()};
    const std::string text = recordWith();
    sys::TokenReader in(text);
    std::string error;
    ASSERT_EQ(water.readObjectRecord(in, *scene, error), S_OK) << error;

    const SceneSound& splash =
        *scene->sceneSound(scene->standardSoundIndices[static_cast<std::size_t>(StandardSound::WaterSplash)]);
    water.waterSplash({4, 1.5f, -20}, {0, 0, 9});
    EXPECT_FALSE(splash.sound->isSoundPlaying()) << "a skim is silent";
    water.waterSplash({4, 1.5f, -20}, {0, -20, 0});
    EXPECT_TRUE(splash.sound->isSoundPlaying());
    // The null device's buffer keeps the position it was given. Its height is the level of 2, not
    // the 1.5 of the contact.
    EXPECT_EQ(dynamic_cast<audio::NullAudioBuffer&>(*splash.sound->audioBuffer()).position(),
              (audio::Vec3{4, 2, -20}));
    EXPECT_GT(scene->objectCount(), 0) << "the splash's particles join the Scene";
}

}  // namespace
}  // namespace world
