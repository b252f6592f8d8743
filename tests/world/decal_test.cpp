// The decal: its defaults, its record with the "OFF" group (written, read back, refused
// when hostile), the depth range, depth writing and bias it draws with and puts back,
// and its negated sort key.

#include "world/objects/decal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/world/draw_watch.h"
#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

// The record's shared groups, stopping just before OFF. Tests append their own OFF text, and on
// its own the string is the record that ends too early. The mesh name has to match the one the
// fixture adds to its scene.
constexpr const char* kBase = "ALPHA 1 0 0 patch.x POS 4 0.01 -6 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";

TEST(Decal, DrawsOverOthersWithoutCollidingOrCastingShadows) {
    const std::unique_ptr<Decal> decal = decalCreate();
    EXPECT_EQ(decal->type, ObjectType::Decal);
    EXPECT_FALSE(decal->collidable);
    EXPECT_FALSE(decal->castsShadows);
    EXPECT_TRUE(decal->receivesShadows);
    EXPECT_EQ(decal->offsetLevel, 1);
    // This is the offset of one level, about 1/262144 of the depth range. Other levels are
    // expected to be multiples of it.
    EXPECT_FLOAT_EQ(decal->depthOffset, 3.8147e-6f);
}

class DecalRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.folder = sys::ContentFolder(temp.path());
        scene.addMesh("patch.x", shelf.ground(2));
    }
    // Parses the text as what follows "TYPE DECAL". The error is emptied first, so a message
    // checked afterwards comes from this read and not an earlier one.
    Status read(Decal& d, const std::string& text) {
        sys::TokenReader in(text);
        error.clear();
        return d.readObjectRecord(in, scene, error);
    }

    // Members are destroyed in reverse order, so the scene goes before the shelf its mesh came
    // from.
    testsupport::TempFolder temp;
    testrig::MeshShelf shelf;
    testrig::FakeScene scene;
    std::string error;
};

TEST_F(DecalRecordTest, ReadsItsOffsetLevelAndWritesItBack) {
    Decal decal;
    ASSERT_EQ(read(decal, std::string(kBase) + " OFF 4"), S_OK) << error;
    EXPECT_EQ(decal.offsetLevel, 4);
    // Four levels of 3.8147e-6 make 1.526e-5. The tolerance is far below one level, so a
    // neighbouring level would fail.
    EXPECT_NEAR(decal.depthOffset, 1.526e-5f, 1e-8f);
    EXPECT_TRUE(decal.mesh);
    EXPECT_TRUE(decal.alphaBlend);

    RecordWriter out;
    decal.writeObjectRecord(out);
    const std::string& text = out.text();
    const std::string tail = "  \tOFF 4  \t";
    // Without this check a shorter text would make the unsigned subtraction below wrap around, and
    // substr would throw instead of the test failing cleanly.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(0, 11), "TYPE DECAL ");
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;

    sys::TokenReader in(text);
    // The written text opens with TYPE and DECAL, which readObjectRecord does not expect, so both
    // tokens are skipped before the copy is read.
    ASSERT_TRUE(in.skip() && in.skip());
    Decal copy;
    ASSERT_EQ(copy.readObjectRecord(in, scene, error), S_OK) << error;
    EXPECT_EQ(copy.offsetLevel, 4);
    EXPECT_EQ(copy.depthOffset, decal.depthOffset);
    EXPECT_EQ(copy.worldMatrix, decal.worldMatrix);

    decal.writesRecord = false;
    RecordWriter silent;
    decal.writeObjectRecord(silent);
    EXPECT_TRUE(silent.text().empty());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// errorMentions is a fragment that the error text must contain.
struct HostileDecalCase {
    const char* name;
    std::string record;
    const char* errorMentions;
};

// DecalRecordTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DecalHostileRecordTest : public DecalRecordTest, public ::testing::WithParamInterface<HostileDecalCase> {};

// Position and level get values that differ from the defaults and from the record's, so a read
// that stored some fields before failing would show. The mesh name stands early in the record, yet
// nothing may be requested until the whole record has been accepted.
TEST_P(DecalHostileRecordTest, IsRefusedAndLeavesTheDecalAsItWas) {
    Decal decal;
    decal.position = {1, 2, 3};
    decal.setOffsetLevel(7);
    EXPECT_EQ(read(decal, GetParam().record), E_FAIL);
    EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
    EXPECT_EQ(decal.position, (d3dx::Vector3{1, 2, 3}));
    EXPECT_EQ(decal.offsetLevel, 7);
    EXPECT_EQ(decal.mesh, nullptr);
    EXPECT_FALSE(decal.collisionModel);
    EXPECT_TRUE(scene.requests.empty()) << "no mesh is fetched for a refused record";
}

// The failures run from a missing group to a bad value: 99999999999 is above the 32-bit maximum of
// 2147483647, and the last record gives POS one number of its three.
INSTANTIATE_TEST_SUITE_P(
    Records, DecalHostileRecordTest,
    ::testing::Values(HostileDecalCase{"ends_before_off", kBase, "OFF"},
                      HostileDecalCase{"off_without_value", std::string(kBase) + " OFF", "OFF"},
                      HostileDecalCase{"off_not_a_number", std::string(kBase) + " OFF four", "OFF"},
                      HostileDecalCase{"off_beyond_int", std::string(kBase) + " OFF 99999999999", "OFF"},
                      HostileDecalCase{"shared_part_cut", "ALPHA 1 0 0 patch.x POS 4", "POS"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DepthCase {
    const char* name;
    float minZ, maxZ;     // the viewport the frame had set
    std::int32_t level;   // the record's OFF value
    float drawMinZ, drawMaxZ;
};

class DecalDrawTest : public ::testing::TestWithParam<DepthCase> {
protected:
    testrig::DrawRig rig;
};

TEST_P(DecalDrawTest, DrawsNearerWithoutWritingDepthAndPutsEverythingBack) {
    const DepthCase& c = GetParam();
    Decal decal;
    decal.setModel(&rig.ground(2));
    decal.setOffsetLevel(c.level);
    // The offset and size are unusual values, so the later checks can tell that the decal moved
    // only the depth range and kept the rectangle.
    const gfx::Viewport frame{2, 3, 50, 40, c.minZ, c.maxZ};
    ASSERT_EQ(rig.device->setViewport(frame), S_OK);

    // The watch must start after the frame's viewport is set and before the decal draws. It clears
    // the call log and takes the present states as the base of its replay.
    const testrig::DrawWatch watch(*rig.device);
    decal.drawGeometry(*rig.layer);
    const auto draws = watch.draws();
    ASSERT_EQ(draws.size(), 1u);
    // The call log keeps six digits: enough to tell a moved range from one left alone.
    EXPECT_NEAR(draws[0].minZ, c.drawMinZ, 1e-6f);
    EXPECT_NEAR(draws[0].maxZ, c.drawMaxZ, 1e-6f);
    EXPECT_EQ(draws[0].rs(gfx::RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(draws[0].rs(gfx::RenderState::ZBias), 1u);
    EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaBlendEnable), 0u);

    // The moved range is one the device takes, and the decal keeps it.
    EXPECT_EQ(decal.viewport.x, 2u);
    EXPECT_EQ(decal.viewport.width, 50u);
    EXPECT_FLOAT_EQ(decal.viewport.minZ, c.drawMinZ);
    EXPECT_FLOAT_EQ(decal.viewport.maxZ, c.drawMaxZ);
    gfx::Viewport now;
    ASSERT_EQ(rig.device->getViewport(now), S_OK);
    // The comparison is exact, so the frame's range has to come back unchanged; one recomputed by
    // adding the offset again could differ by rounding.
    EXPECT_EQ(now.minZ, frame.minZ);
    EXPECT_EQ(now.maxZ, frame.maxZ);
    EXPECT_EQ(now.width, frame.width);
    // This call replaces the device's viewport with the decal's, so it has to come after the
    // restored one has been read.
    EXPECT_EQ(rig.device->setViewport(decal.viewport), S_OK);
    EXPECT_EQ(rig.renderState(gfx::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(rig.renderState(gfx::RenderState::ZBias), 0u);
}

// The depth shift of one level. Level 4 turns 0.25 into about 0.2499847. With a full range the
// near end would fall below 0 and is held there while the far end still moves; level -2 holds the
// far end at 1 instead. Level 2000000000 shifts by thousands, so both ends stop at 0.
constexpr float kStep = 3.8147e-6f;
INSTANTIATE_TEST_SUITE_P(
    Ranges, DecalDrawTest,
    ::testing::Values(DepthCase{"inner_range_moves_nearer", 0.25f, 0.75f, 4, 0.25f - 4 * kStep, 0.75f - 4 * kStep},
                      DepthCase{"full_range_held_at_zero", 0.0f, 1.0f, 4, 0.0f, 1.0f - 4 * kStep},
                      DepthCase{"level_zero_stays", 0.0f, 1.0f, 0, 0.0f, 1.0f},
                      DepthCase{"negative_level_moves_away", 0.0f, 1.0f, -2, 2 * kStep, 1.0f},
                      DepthCase{"huge_level_pins_to_the_front", 0.0f, 1.0f, 2000000000, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decal, SortsByItsNegatedScaledDistanceWithTheFinestShadowLevel) {
    testrig::MeshShelf shelf;
    testrig::FakeScene scene;
    Decal decal;
    decal.setModel(&shelf.ground(1));
    decal.scene = &scene;
    decal.position = {0, 0, 10};
    decal.updateWorldMatrix();
    // Set beforehand, so that the first update is seen to keep the decal visible and the second to
    // hide it.
    decal.visible = true;

    decal.updateDistanceKey({0, 0, 0});
    EXPECT_FLOAT_EQ(decal.distanceKey, -0.02f);
    EXPECT_TRUE(decal.visible);
    decal.selectShadowLod();
    EXPECT_EQ(decal.shadowLod, 0);

    // Hidden by the base rule before the key is scaled.
    scene.ratio = 1.0f;
    decal.updateDistanceKey({0, 0, 0});
    EXPECT_FALSE(decal.visible);
    // The key still reads as it did after the first update.
    EXPECT_FLOAT_EQ(decal.distanceKey, -0.02f);
}

}  // namespace
}  // namespace world
