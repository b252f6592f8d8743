/*
 * Posts message codes to a PilotBase on a manual clock and checks the code, time and pilot mode
 * that result. The fixture fixes the clock before a pilot is built, so an expected time is the
 * start plus the advances made so far. A posting goes into the pilot's single message record, and
 * lapTimeStamp hands that record out and starts an empty one. The last test needs no clock and
 * checks a new pilot's defaults and its answers when it has no parts.
 */
#include "flight/pilot/pilot_base.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sys/clock.h"

namespace {

using flight::PilotBase;

constexpr std::uint32_t kStartMs = 5000;
constexpr std::uint32_t kStepMs = 40;

class PilotClockTest : public ::testing::Test {
protected:
    // Must run before the pilot is constructed, because an untouched record is expected to carry
    // kStartMs as its time.
    void SetUp() override { sys::setManualClock(kStartMs); }
    void TearDown() override { sys::setManualClock(std::nullopt); }
};

struct PostCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold letters, digits
    // and underscores only.
    const char* name;
    bool dead;
    std::int32_t modeBefore;
    std::vector<std::int32_t> codes;  // posted kStepMs apart, the first one at kStartMs + kStepMs
    std::int32_t code;
    int postedAt;  // which posting's time the record holds; -1 for the record's own time
    std::int32_t mode;
};

void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }

class PilotPostTest : public PilotClockTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PilotPostTest, KeepsTheHighestCodeWithTheTimeOfItsFirstPosting) {
    const PostCase& c = GetParam();
    PilotBase pilot;
    pilot.dead = c.dead;
    pilot.pilotMode = c.modeBefore;
    for (const std::int32_t code : c.codes) {
        // The clock moves before the posting, so the first code arrives at 5040 ms and the second
        // at 5080 ms.
        sys::advanceManualClock(kStepMs);
        pilot.postMessage(code);
    }
    EXPECT_EQ(pilot.messageRecord.code, c.code);
    // With postedAt 1 this is 5000 + 40 * 2 = 5080; with -1 nothing was accepted and the
    // construction time of 5000 stays.
    const std::uint32_t expectedMs = c.postedAt < 0 ? kStartMs : kStartMs + kStepMs * (c.postedAt + 1);
    EXPECT_EQ(pilot.messageRecord.timeMs, expectedMs);
    EXPECT_EQ(pilot.pilotMode, c.mode);
    EXPECT_TRUE(pilot.messageRecord.text.empty());
}

// Mode and record are judged separately: in {21, 9} the 9 is too low to replace the 21, yet it
// still turns the mode to 2.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PilotPostTest,
    ::testing::Values(PostCase{"lower_code_leaves_the_higher", false, 1, {5, 3}, 5, 0, 1},
                      PostCase{"equal_code_keeps_the_first_time", false, 1, {5, 5}, 5, 0, 1},
                      PostCase{"hit_replaces_and_changes_mode", false, 1, {5, 9}, 9, 1, 2},
                      PostCase{"pickup_after_hit_is_reported", false, 1, {9, 21}, 21, 1, 2},
                      PostCase{"hit_after_a_pickup_is_dropped", false, 1, {21, 9}, 21, 0, 2},
                      PostCase{"code_below_hit_keeps_flying", false, 1, {8}, 8, 0, 1},
                      PostCase{"zero_and_negative_change_nothing", false, 1, {0, -3}, 0, -1, 1},
                      PostCase{"dead_accepts_nothing", true, 1, {25, 9}, 0, -1, 1},
                      PostCase{"dead_keeps_the_hit_mode", true, 2, {25}, 0, -1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PilotClockTest, LapHandsOutTheRecordAndAcceptsAnyPositiveCodeAgain) {
    PilotBase pilot;
    sys::advanceManualClock(10);
    pilot.postMessage(flight::kMessageHit);
    sys::advanceManualClock(30);
    pilot.postMessage(flight::kMessageRepair);

    // The hit came at 5010 and the repair at 5040. The repair code replaced the hit, so the later
    // time is the one handed out, not the 5140 at which it is taken.
    sys::advanceManualClock(100);
    const flight::TimeStamp taken = pilot.lapTimeStamp();
    EXPECT_EQ(taken.code, flight::kMessageRepair);
    EXPECT_EQ(taken.timeMs, kStartMs + 40);
    EXPECT_EQ(pilot.messageRecord.code, flight::kMessageNone);
    EXPECT_EQ(pilot.messageRecord.timeMs, kStartMs + 140);
    EXPECT_EQ(pilot.pilotMode, flight::kPilotModeHit) << "taking the message does not reset the mode";

    sys::advanceManualClock(5);
    pilot.postMessage(flight::kMessageEngineStartWhileMoving);
    EXPECT_EQ(pilot.messageRecord.code, flight::kMessageEngineStartWhileMoving);
    EXPECT_EQ(pilot.messageRecord.timeMs, kStartMs + 145);
    // The order of these two calls matters: the first takes the pending code and the second finds
    // the record already emptied.
    EXPECT_EQ(pilot.lapTimeStamp().code, flight::kMessageEngineStartWhileMoving);
    EXPECT_EQ(pilot.lapTimeStamp().code, flight::kMessageNone);
}

TEST_F(PilotClockTest, MessageTimeIsTheClocksUnsignedCountAcrossTheWrap) {
    sys::setManualClock(0xFFFFFFF0u);
    PilotBase pilot;
    // 0xFFFFFFF0 + 0x20 passes 32 bits and leaves 0x10; the unsigned difference of the two times
    // is still 0x20.
    sys::advanceManualClock(0x20);
    pilot.postMessage(flight::kMessageFuelLow);
    EXPECT_EQ(pilot.messageRecord.timeMs, 0x10u);
    EXPECT_EQ(sys::elapsedMs(0xFFFFFFF0u, pilot.messageRecord.timeMs), 0x20u);
}

TEST(PilotBase, StartsFlyingWithNothingPendingAndNoParts) {
    PilotBase pilot;
    EXPECT_EQ(pilot.messageRecord.code, flight::kMessageNone);
    EXPECT_EQ(pilot.pilotMode, flight::kPilotModeFlying);
    EXPECT_EQ(pilot.craftKind, 0);
    EXPECT_EQ(pilot.headerValue, 0);
    EXPECT_EQ(pilot.category, 1);
    EXPECT_FALSE(pilot.remote || pilot.startsOnWater || pilot.dead || pilot.awake || pilot.gearMoving);
    EXPECT_EQ(pilot.carriedCraft, nullptr);
    EXPECT_EQ(pilot.soundSystem, nullptr);
    EXPECT_FLOAT_EQ(pilot.controlBlock.output(flight::kSwitchChannelA), -1.0f);

    EXPECT_EQ(pilot.rootBody(), nullptr);
    EXPECT_EQ(pilot.getPart(0), nullptr);
    EXPECT_EQ(pilot.getJoint(0), nullptr);
    // With no parts these calls must simply return and leave the pilot alive.
    pilot.breakOff(0, 3);
    pilot.enableBodies();
    pilot.disableBodies();
    EXPECT_FALSE(pilot.dead) << "the base has nothing to break";
    EXPECT_FALSE(pilot.isGearMoving());
    pilot.gearMoving = true;
    EXPECT_TRUE(pilot.isGearMoving());
}

}  // namespace
