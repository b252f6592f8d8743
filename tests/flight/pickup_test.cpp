// Pickups: the message a touch posts, being taken and returning, what collecting does to
// the craft, the spin, and the PICKUP record.

#include "flight/weapons/pickup.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "tests/flight/weapons_rig.h"

namespace flight {
namespace {

using testrig::WeaponsRig;

// Writes PICKUP records as text, has them read into Pickup objects and checks what a touch, a
// collection and passing time do to the pickup and the craft. PickupFixture supplies one scene
// with one craft, and its lying method makes a pickup of a given type in it. A touch only posts a
// message and marks the pickup as pending; collect then applies the effect and, for types that
// have one, takes the pickup away for a while. The later tests work on the record itself: limits,
// refusal of broken input, and writing it back.
std::string pickupRecord(int typ, const std::string& middle, const std::string& tail = {}) {
    return WeaponsRig::recordText("fuel.x", {10, 2, -20},
                                  "TYP " + std::to_string(typ) + "  \t" + middle + "DIFF 3 \tWAYPOINTS 0 \t" + tail);
}

class PickupFixture : public ::testing::Test {
protected:
    // POS is added only for a checkpoint and MEDAL only for a medal, to match the fields a record
    // of that type carries. POS stands before DIFF and MEDAL after the waypoints.
    Pickup& lying(int typ, int medal = 0) {
        const std::string tail = typ == kPickupMedal ? "MEDAL " + std::to_string(medal) + "\t" : "";
        const std::string middle = typ == kPickupCheckpoint ? "POS -250 90 -350  \t" : "";
        return rig.read<Pickup>(pickupRecord(typ, middle, tail));
    }

    // The rig must stay ahead of craft: members are initialised in declaration order, and craft is
    // made from the rig.
    WeaponsRig rig;
    Aircraft& craft = rig.boxCraft();
};

struct TouchCase {
    const char* name;
    int typ;
    // Used only for the medal type; other rows give 0 and their record has no MEDAL field.
    int medal;
    std::int32_t message;
};

// WithParamInterface is used because the fixture already derives from testing::Test; TestWithParam
// would bring in a second such base.
class PickupTouchTest : public PickupFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(PickupTouchTest, PostsItsMessageAndBecomesThePendingPickup) {
    Pickup& pickup = lying(GetParam().typ, GetParam().medal);
    // The question whether a contact is admitted is also what triggers the touch, so this call has
    // to come before the two checks below.
    EXPECT_FALSE(pickup.admitsContact(craft.getPart(0))) << "a touch never makes a contact";
    EXPECT_EQ(craft.messageRecord.code, GetParam().message);
    EXPECT_EQ(craft.touchedPickup, GetParam().message != kMessageNone ? pickup.objectIndex : -1);
}

// A medal's message is its number plus 12: medal 1 gives 13, 4 gives 16 and 8 gives 20. Numbers 0
// and 9 lie outside the range and post nothing, as do types 4 and 6.
INSTANTIATE_TEST_SUITE_P(
    Types, PickupTouchTest,
    ::testing::Values(TouchCase{"fuel", kPickupFuel, 0, kMessageFuel},
                      TouchCase{"ammunition", kPickupAmmunition, 0, kMessageAmmunition},
                      TouchCase{"repair", kPickupRepair, 0, kMessageRepair},
                      TouchCase{"checkpoint", kPickupCheckpoint, 0, kMessageCheckpoint},
                      TouchCase{"medal_4", kPickupMedal, 4, 16}, TouchCase{"medal_1", kPickupMedal, 1, 13},
                      TouchCase{"medal_8", kPickupMedal, 8, 20}, TouchCase{"medal_9_posts_nothing", kPickupMedal, 9, 0},
                      TouchCase{"medal_0_posts_nothing", kPickupMedal, 0, 0}, TouchCase{"type_4", 4, 0, 0},
                      TouchCase{"type_6", 6, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickupFixture, OnlyAPartOfALivingCraftThatTakesTheCodeTouchesIt) {
    Pickup& fuel = lying(kPickupFuel);
    // A body that belongs to no craft, so there is nobody to post a message to.
    PhysicsBody loose(rig.scene->world());
    EXPECT_FALSE(fuel.pickupTouched(&loose));
    EXPECT_FALSE(fuel.pickupTouched(nullptr));
    // A higher code already waits: the fuel is not taken as the pending pickup.
    craft.postMessage(kMessageCheckpoint);
    (void)fuel.pickupTouched(craft.getPart(0));
    EXPECT_EQ(craft.touchedPickup, -1);
    (void)craft.lapTimeStamp();
    // Breaking off part 0, the root, kills the craft, while the part itself can still be passed as
    // the one that touches.
    craft.breakOff(0, 2);
    (void)fuel.pickupTouched(craft.getPart(0));
    EXPECT_EQ(craft.messageRecord.code, kMessageNone) << "a dead craft takes nothing";
    EXPECT_EQ(craft.touchedPickup, -1);
}

TEST_F(PickupFixture, ATakenPickupIsUntouchableUntilItReturnsAfterThirtySeconds) {
    Pickup& ammo = lying(kPickupAmmunition);
    // Starts below full, so that the full count afterwards shows the effect of collecting.
    craft.ammo = 3;
    ammo.collect(craft);
    EXPECT_EQ(craft.ammo, kFullAmmo);
    EXPECT_TRUE(ammo.taken());
    const int sparkles = rig.countOf(world::ObjectType::Part);
    EXPECT_EQ(sparkles, kBurstSparkles);

    rig.steps(1499);  // 29.98 s
    (void)ammo.pickupTouched(craft.getPart(0));
    EXPECT_EQ(craft.messageRecord.code, kMessageNone);
    EXPECT_TRUE(ammo.taken());
    // The step after 1499 lands right on 30 s, where rounding could decide either way; two steps
    // give 30.02 s.
    rig.steps(2);
    EXPECT_FALSE(ammo.taken());
    (void)ammo.pickupTouched(craft.getPart(0));
    EXPECT_EQ(craft.messageRecord.code, kMessageAmmunition);
}

TEST_F(PickupFixture, ACheckpointMovesTheCraftAndItsChaseCameraToItsPlace) {
    Pickup& checkpoint = lying(kPickupCheckpoint);
    EXPECT_EQ(checkpoint.target.x, -250.0f);
    craft.moveCraft({5, 40, 5});
    // The eye is 2 above the craft and 10 behind it. That offset is kept, so at the target (-250,
    // 90, -350) it must be at (-250, 92, -360).
    rig.scene->playerCameras[0].chaseEye = {5, 42, -5};
    checkpoint.collect(craft);
    testrig::expectNear(craft.craftPosition(), {-250, 90, -350}, 1e-3f);
    testrig::expectNear(rig.scene->playerCameras[0].chaseEye, {-250, 92, -360}, 1e-3f);
    EXPECT_TRUE(checkpoint.taken());
}

TEST_F(PickupFixture, TypesWithoutAnEffectStayButStillSparkle) {
    Pickup& odd = lying(4);
    odd.collect(craft);
    // A type without an effect is not used up, so it can be collected again.
    EXPECT_FALSE(odd.taken());
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), kBurstSparkles);
}

TEST_F(PickupFixture, ItSpinsAboutItsTiltedAxisAndTheAngleWrapsAt360) {
    Pickup& fuel = lying(kPickupFuel);
    fuel.spinAngle = 359.99f;
    fuel.update(0.02f);
    // One step of 0.02 adds 0.06, which gives 360.05 and wraps to 0.05.
    EXPECT_NEAR(fuel.spinAngle, 359.99f + 0.06f - 360.0f, 1e-3f);
    // With D3DX's row vectors the left factor acts first: the 45 degree tilt about X, then the
    // turn about Y.
    const d3dx::Matrix expected = d3dx::matrixRotationX(std::numbers::pi_v<float> / 4) *
                                  d3dx::matrixRotationY(fuel.spinAngle);
    const d3dx::Matrix r = fuel.bodyRotationMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], expected.m[i][j], 1e-5f) << i << j;
    }
    testrig::expectNear(fuel.bodyPosition(), {10, 2, -20}, 1e-5f);
    EXPECT_FALSE(dBodyIsEnabled(fuel.body)) << "a pickup never falls";
}

TEST_F(PickupFixture, TheClaimOfAComputerPilotLastsFiveSeconds) {
    Pickup& fuel = lying(kPickupFuel);
    fuel.claimed = true;
    // 249 steps are 4.98 s, just short of the limit; the two more below reach 5.02 s.
    rig.steps(249);
    EXPECT_TRUE(fuel.claimed);
    rig.steps(2);
    EXPECT_FALSE(fuel.claimed);
}

// ---- the record ----

std::string waypoints(int count, int given) {
    // The count that is written and the number of points that follow are separate, so a record can
    // promise more than it holds.
    std::string text = "WAYPOINTS " + std::to_string(count);
    for (int i = 0; i < given; ++i) {
        // Point i is (i, 10 * i, 1) with fourth value i % 3, so a stored point shows which one it
        // was: number 14 reads 14 140 1 2.
        text += " | " + std::to_string(i) + " " + std::to_string(10 * i) + " 1 " + std::to_string(i % 3);
    }
    return text + " \t";
}

TEST_F(PickupFixture, TheRecordKeepsSixteenWaypointsAndNeverReadsPastTheLastOneGiven) {
    const std::string many = WeaponsRig::recordText("fuel.x", {0, 0, 0}, "TYP 7  \tDIFF 2 \t" + waypoints(20, 20) +
                                                                            "MEDAL 3\tnext-record");
    auto pickup = std::make_unique<Pickup>(rig.scene->world());
    sys::TokenReader in(many);
    std::string error;
    ASSERT_EQ(pickup->readObjectRecord(in, *rig.scene, error), S_OK) << error;
    // The record holds 20 points, so the last four have to be read past without being stored;
    // otherwise MEDAL would not be found after them.
    EXPECT_EQ(pickup->waypointCount, kMaxWaypoints);
    testrig::expectNear(pickup->waypoints[15], {15, 150, 1}, 1e-5f);
    EXPECT_EQ(pickup->waypointW[14], 2.0f);
    EXPECT_EQ(pickup->medal, 3);
    EXPECT_EQ(pickup->diff, 2);
    std::string word;
    // The reader is used directly so that its position can be checked: it must stop exactly at the
    // end of this record, or the next one would be lost.
    EXPECT_TRUE(in.word(word));
    EXPECT_EQ(word, "next-record");

    // A count larger than the points given stops at the last point.
    const std::string short_ = WeaponsRig::recordText("fuel.x", {0, 0, 0}, "TYP 7  \tDIFF 2 \t" + waypoints(9, 2) +
                                                                              "MEDAL 5\t");
    auto second = std::make_unique<Pickup>(rig.scene->world());
    sys::TokenReader shortIn(short_);
    ASSERT_EQ(second->readObjectRecord(shortIn, *rig.scene, error), S_OK) << error;
    // Nine points are promised and two given. The count drops to those really read, and MEDAL
    // still follows correctly.
    EXPECT_EQ(second->waypointCount, 2);
    EXPECT_EQ(second->medal, 5);
}

TEST_F(PickupFixture, ARecordCutShortOrNotANumberIsRefused) {
    // The four tails break off or go wrong at different places: no type number, a target that is
    // not a number, a waypoint cut short and a medal without its number.
    for (const std::string& tail : {std::string("TYP"), std::string("TYP 5  \tPOS 1 nan 3  \tDIFF 1 \tWAYPOINTS 0 \t"),
                                    std::string("TYP 1  \tDIFF 1 \tWAYPOINTS 1 | 1 2"),
                                    std::string("TYP 7  \tDIFF 1 \tWAYPOINTS 0 \tMEDAL")}) {
        auto pickup = std::make_unique<Pickup>(rig.scene->world());
        const std::string text = WeaponsRig::recordText("fuel.x", {0, 0, 0}, tail);
        sys::TokenReader in(text);
        std::string error;
        EXPECT_EQ(pickup->readObjectRecord(in, *rig.scene, error), E_FAIL) << tail;
        EXPECT_FALSE(error.empty());
        // Some tails fail only after several good fields, so values may be stored in the pickup
        // only once the whole record has been read.
        EXPECT_EQ(pickup->mesh, nullptr) << "a refused record leaves the pickup as it was: " << tail;
        EXPECT_EQ(pickup->typ, kPickupFuel);
        EXPECT_FALSE(pickup->writesRecord);
    }
}

TEST_F(PickupFixture, AWrittenRecordReadsBackAsTheSamePickup) {
    const std::string text = WeaponsRig::recordText("fuel.x", {3, 4, 5}, "TYP 5  \tPOS 7 8 9  \tDIFF 6 \t" +
                                                                           waypoints(3, 3));
    Pickup& first = rig.read<Pickup>(text);
    world::RecordWriter out;
    first.writeObjectRecord(out);
    const std::string written = out.text();
    ASSERT_EQ(written.rfind("TYPE PICKUP", 0), 0u) << written;
    // The written text starts with its type line, which the rig's read does not expect; everything
    // up to and including the first separator is cut off.
    const std::size_t body = written.find(world::kRecordSeparator) + world::kRecordSeparator.size();
    Pickup& second = rig.read<Pickup>(written.substr(body));
    EXPECT_EQ(second.typ, kPickupCheckpoint);
    // A tolerance of 0: small whole numbers have to survive writing and reading exactly.
    testrig::expectNear(second.target, {7, 8, 9}, 0.0f);
    EXPECT_EQ(second.diff, 6);
    ASSERT_EQ(second.waypointCount, 3);
    testrig::expectNear(second.waypoints[2], {2, 20, 1}, 0.0f);
    EXPECT_EQ(second.waypointW[2], 2.0f);
    EXPECT_EQ(second.type, world::ObjectType::Body);
    EXPECT_FLOAT_EQ(second.boundRadius, second.radius);
}

}  // namespace
}  // namespace flight
