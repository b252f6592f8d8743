/*
 * Pins down how a control block turns an integer command into a raw value, then a float target and
 * at last an output. A command passes through expo, trim and multiplier to give the raw value, and
 * that is scaled to the target; the output follows the target at a limited rate, and only when the
 * block is stepped. Two table-driven suites cover conversion and stepping, and single tests cover
 * locks, bad indices, reset and the text section that loads the settings. Each test builds its own
 * block, so expectations start from the defaults.
 */
#include "flight/pilot/control_block.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

using flight::ControlBlock;

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

struct CommandCase {
    const char* name;
    int channel;
    bool expo;
    std::int32_t trim;
    std::int32_t multiplier;
    std::int32_t command;
    std::int32_t raw;
    float target;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase; a failing case then prints its name.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ControlCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ControlCommandTest, CommandBecomesRawValueAndTarget) {
    const CommandCase& c = GetParam();
    ControlBlock block;
    // A reference into the block, so the results of the command can be read back through it. The
    // settings must be in place first, because the command computes the raw value from them.
    auto& ch = block.channel(c.channel);
    ch.expo = c.expo;
    ch.trim = c.trim;
    ch.multiplier = c.multiplier;
    block.setControlChannel(c.channel, c.command);
    EXPECT_EQ(ch.rawValue, c.raw);
    EXPECT_FLOAT_EQ(ch.target, c.target);
    EXPECT_FLOAT_EQ(ch.output, c.channel == flight::kSwitchChannelA ? -1.0f : 0.0f) << "outputs move only by stepping";
}

// Expo squares the command over 1000 and keeps its sign: 500 gives 250, and -33 gives -1.089, cut
// to -1. Trim is added next and the multiplier comes last, so (100 + 50) * -1 = -150 and (250 +
// 10) * 2 = 520. Switch B maps its travel to (1 - raw / 1000) / 2, from 1 at the bottom to 0 at
// the top. The last three cases leave the 32-bit range at the multiplier, the trim and the expo
// step.
INSTANTIATE_TEST_SUITE_P(
    Channels, ControlCommandTest,
    ::testing::Values(CommandCase{"linear_full_travel", 0, false, 0, 1, 1000, 1000, 1.0f},
                      CommandCase{"expo_half_travel", 1, true, 0, 1, 500, 250, 0.25f},
                      CommandCase{"expo_negative_half_travel", 1, true, 0, 1, -500, -250, -0.25f},
                      CommandCase{"expo_full_travel", 3, true, 0, 1, 1000, 1000, 1.0f},
                      CommandCase{"expo_truncates_toward_zero", 0, true, 0, 1, -33, -1, -0.001f},
                      CommandCase{"trim_before_reversing_multiplier", 2, false, 50, -1, 100, -150, -0.15f},
                      CommandCase{"trim_after_expo", 0, true, 10, 2, 500, 520, 0.52f},
                      CommandCase{"no_clamp_above_full_travel", 0, false, 0, 1, 2000, 2000, 2.0f},
                      CommandCase{"switch_b_full_travel_is_zero", 5, false, 0, 1, 1000, 1000, 0.0f},
                      CommandCase{"switch_b_low_travel_is_one", 5, false, 0, 1, -1000, -1000, 1.0f},
                      CommandCase{"switch_b_centre_is_half", 5, false, 0, 1, 0, 0, 0.5f},
                      CommandCase{"switch_a_is_linear", 4, false, 0, 1, -1000, -1000, -1.0f},
                      CommandCase{"huge_multiplier_saturates", 6, false, 0, kMax32, 1000, kMax32, kMax32 * 0.001f},
                      CommandCase{"huge_trim_saturates", 7, false, kMin32, 1, -1000, kMin32, kMin32 * 0.001f},
                      CommandCase{"expo_of_the_lowest_command_saturates", 0, true, 0, 1, kMin32, kMin32,
                                  kMin32 * 0.001f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlBlock, IgnoresChannelsOutsideTheBlockAndLockedChannels) {
    ControlBlock block;
    block.setControlChannel(1, 400);
    block.stepControls(0.02f);
    // From here on the channel must drop the -1000 below; -1 and 8 lie just outside the valid
    // indices 0 to 7.
    block.channel(1).locked = true;
    block.setControlChannel(1, -1000);
    block.setControlChannel(-1, 700);
    block.setControlChannel(8, 700);
    block.stepControls(0.02f);
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        const float expected = c == 1 ? 0.4f : 0.0f;
        EXPECT_FLOAT_EQ(block.channel(c).target, expected) << "channel " << c;
        EXPECT_EQ(block.channel(c).rawValue, c == 1 ? 400 : 0) << "channel " << c;
    }
    // Two steps of 0.02 s at 8 units per second give 2 * 0.16 = 0.32, still short of the 0.4
    // target.
    EXPECT_FLOAT_EQ(block.output(1), 0.32f) << "a locked channel still follows the target it kept";
    EXPECT_FLOAT_EQ(block.output(-1), 0.0f);
    EXPECT_FLOAT_EQ(block.output(flight::kControlChannelCount), 0.0f);

    // Reset lifts the lock, so the same -1000 that was dropped above now gets through.
    block.resetControls();
    EXPECT_FALSE(block.channel(1).locked);
    block.setControlChannel(1, -1000);
    EXPECT_FLOAT_EQ(block.channel(1).target, -1.0f);
}

// A run of equal time steps on channel 0. Output and target are set directly, so command
// conversion plays no part.
struct StepCase {
    const char* name;
    float output;
    float target;
    float dtS;
    int steps;
    float expected;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ControlStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ControlStepTest, OutputFollowsTargetAtTheServoRate) {
    const StepCase& c = GetParam();
    ControlBlock block;
    auto& ch = block.channel(0);
    ch.output = c.output;
    ch.target = c.target;
    for (int i = 0; i < c.steps; ++i) {
        block.stepControls(c.dtS);
    }
    EXPECT_NEAR(ch.output, c.expected, 1e-5f);
}

// At 8 units per second a 0.02 s step moves at most 0.16 and a 0.05 s step at most 0.4. The full
// sweep of 2.0 needs 12.5 small steps: 12 of them reach -1 + 1.92 = 0.92, and the 13th must stop
// after the 0.08 that is left.
INSTANTIATE_TEST_SUITE_P(
    Rates, ControlStepTest,
    ::testing::Values(StepCase{"one_step_up_from_full_low", -1.0f, 1.0f, 0.02f, 1, -0.84f},
                      StepCase{"twelve_steps_short_of_full_sweep", -1.0f, 1.0f, 0.02f, 12, 0.92f},
                      StepCase{"thirteenth_step_lands_without_overshoot", -1.0f, 1.0f, 0.02f, 13, 1.0f},
                      StepCase{"down_by_at_most_the_rate", 0.5f, -0.5f, 0.05f, 1, 0.1f},
                      StepCase{"small_gap_closes_exactly", 0.3f, 0.35f, 0.02f, 1, 0.35f},
                      StepCase{"at_target_stays", 0.25f, 0.25f, 0.02f, 3, 0.25f},
                      StepCase{"zero_time_moves_nothing", -1.0f, 1.0f, 0.0f, 5, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlBlock, StepMovesEveryChannel) {
    ControlBlock block;
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        block.setControlChannel(c, 1000);
    }
    block.stepControls(0.02f);
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        // Switch A climbs 0.16 from its rest at -1. Switch B has target 0 at full command and
        // already rests there.
        const float expected = c == flight::kSwitchChannelA ? -0.84f : (c == flight::kSwitchChannelB ? 0.0f : 0.16f);
        EXPECT_NEAR(block.output(c), expected, 1e-6f) << "channel " << c;
    }
}

TEST(ControlBlock, ResetRestsOutputsAndUnlocksButKeepsCommandsAndSettings) {
    ControlBlock block;
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        auto& ch = block.channel(c);
        ch.expo = true;
        ch.trim = 5;
        ch.multiplier = -1;
        block.setControlChannel(c, 600);
        // Moved away from rest so that reset has something to undo. The lock comes last because a
        // locked channel would have dropped the command.
        ch.output = 0.7f;
        ch.locked = true;
    }
    block.resetControls();
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        const auto& ch = block.channel(c);
        EXPECT_FALSE(ch.locked) << "channel " << c;
        EXPECT_FLOAT_EQ(ch.output, c == flight::kSwitchChannelA ? -1.0f : 0.0f) << "channel " << c;
        // 600 with expo is 360, plus trim 5 is 365, times -1 is -365: the command outlives the
        // reset.
        EXPECT_EQ(ch.rawValue, -365) << "channel " << c;
        EXPECT_TRUE(ch.expo && ch.trim == 5 && ch.multiplier == -1) << "channel " << c;
    }
    EXPECT_FLOAT_EQ(block.channel(0).target, -0.365f);
    EXPECT_FLOAT_EQ(block.channel(flight::kSwitchChannelB).target, (1.0f + 0.365f) / 2.0f);

    block.setExpoAll(false);
    block.setControlChannel(0, 600);
    // Without expo, trim and multiplier still apply: (600 + 5) * -1 = -605.
    EXPECT_EQ(block.channel(0).rawValue, -605);
}

// Each of the eight number rows holds first spare, spare flag, second spare, multiplier, expo and
// trim, in that order.
constexpr const char* kSection =
    "controls\n"
    "1 0 0 1 1 0\n"
    "2 1 3 -1 0 25\n"
    "1 0 0 1 0 0\n"
    "1 0 0 2 1 -10\n"
    "1 0 0 1 0 0\n"
    "1 0 0 1 0 0\n"
    "1 0 0 1 0 0\n"
    "7 5 9 3 0 4\n"
    "rates 11.5 12.5 13 14\n"
    "limits -20 -30\n"
    "scales 0.5 0.25\n"
    "speed 2.0\n";

TEST(ControlSection, ReadsEveryChannelAndTheSparesButNotTheRate) {
    ControlBlock block;
    sys::TokenReader in(kSection);
    EXPECT_EQ(block.readControlSection(in), 0);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());

    const auto& aileron = block.channel(0);
    EXPECT_TRUE(aileron.expo);
    EXPECT_EQ(aileron.multiplier, 1);
    const auto& elevator = block.channel(1);
    EXPECT_EQ(elevator.firstSpare, 2);
    EXPECT_TRUE(elevator.spareFlag);
    EXPECT_EQ(elevator.secondSpare, 3);
    EXPECT_EQ(elevator.multiplier, -1);
    EXPECT_FALSE(elevator.expo);
    EXPECT_EQ(elevator.trim, 25);
    const auto& last = block.channel(7);
    EXPECT_EQ(last.firstSpare, 7);
    EXPECT_TRUE(last.spareFlag) << "any non-zero flag is on";
    EXPECT_EQ(last.secondSpare, 9);
    EXPECT_EQ(last.multiplier, 3);
    EXPECT_EQ(last.trim, 4);

    // The rates row fills its pairs back to front, 11.5 going to floats[1] and 12.5 to floats[0],
    // while limits and scales fill theirs front to back.
    EXPECT_FLOAT_EQ(block.spares.floats[1], 11.5f);
    EXPECT_FLOAT_EQ(block.spares.floats[0], 12.5f);
    EXPECT_EQ(block.spares.integers[1], 13);
    EXPECT_EQ(block.spares.integers[0], 14);
    EXPECT_EQ(block.spares.negativeIntegers[0], -20);
    EXPECT_EQ(block.spares.negativeIntegers[1], -30);
    EXPECT_FLOAT_EQ(block.spares.unitFloats[0], 0.5f);
    EXPECT_FLOAT_EQ(block.spares.unitFloats[1], 0.25f);
    // The speed row is consumed, yet its 2.0 is not taken over.
    EXPECT_FLOAT_EQ(block.outputRatePerS, flight::kControlOutputRatePerS);

    // The read settings fly: elevator trim then reversal, channel 3 expo then doubling.
    block.setControlChannel(1, 100);
    // (100 + 25) * -1 = -125.
    EXPECT_FLOAT_EQ(block.channel(1).target, -0.125f);
    block.setControlChannel(3, 500);
    // (250 - 10) * 2 = 480.
    EXPECT_FLOAT_EQ(block.channel(3).target, 0.48f);
}

TEST(ControlSection, ShortSectionKeepsWhatItCouldNotReadAndStillAnswersZero) {
    ControlBlock block;
    // Differs from the default, so a kept trim can be told from one that was reset.
    block.channel(1).trim = 77;
    sys::TokenReader in("controls\n1 1 0 -1 0 3\n2 1 0");
    // The result is 0 for a short section too, so a caller can detect the shortage only through
    // the reader's ok().
    EXPECT_EQ(block.readControlSection(in), 0);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(block.channel(0).multiplier, -1);
    EXPECT_EQ(block.channel(0).trim, 3);
    EXPECT_EQ(block.channel(1).firstSpare, 2);
    // The text ends after the third value of channel 1, so the multiplier is the first setting
    // left untouched.
    EXPECT_EQ(block.channel(1).multiplier, 1);
    EXPECT_EQ(block.channel(1).trim, 77);
    EXPECT_EQ(block.channel(7).multiplier, 1);
    EXPECT_FLOAT_EQ(block.spares.floats[0], 100.0f);
    EXPECT_EQ(block.spares.negativeIntegers[1], -100);
    EXPECT_FLOAT_EQ(block.outputRatePerS, flight::kControlOutputRatePerS);
}

}  // namespace
