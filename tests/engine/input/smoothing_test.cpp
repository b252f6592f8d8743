/*
 * Checks how one axis record is smoothed against the one before it, and how the transmitter places
 * are filled and emptied. The smoothing cases put a previous and a current value on axis 4, let
 * smoothChannels rewrite the current record in place and compare the result exactly. The places
 * test opens, opens again and closes against a recording opener, whose request log shows that the
 * device was set up once and then undone.
 */
#include "engine/input/transmitters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ppm/pulse_device.h"

namespace {

struct SmoothCase {
    const char* name;
    float previous;
    float current;
    float expected;
};

class SmoothChannelsTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothChannelsTest, MovesSmallStepsSlowly) {
    const SmoothCase& c = GetParam();
    input::ControllerRecord previous;
    input::ControllerRecord current;
    previous.setAxisValue(4, c.previous);
    current.setAxisValue(4, c.current);
    input::smoothChannels(previous, current);
    EXPECT_EQ(current.axisValue(4), c.expected);
}

// The share of a step that gets through grows with its size: of 10 nothing passes, of 20 only 3
// (up or down), of 50 it is 24 and of 99 it is 98. A jump of 200 is not damped at all.
INSTANTIATE_TEST_SUITE_P(Steps, SmoothChannelsTest,
                         ::testing::Values(SmoothCase{"up_by_20", 500, 520, 503}, SmoothCase{"down_by_20", 520, 500, 517},
                                           SmoothCase{"jump_taken_whole", 500, 700, 700},
                                           SmoothCase{"tiny_step_then_dead_band", 0, 9, 0},
                                           SmoothCase{"by_10_is_step_0", 300, 310, 300},
                                           SmoothCase{"by_50_is_step_24", -500, -550, -524},
                                           SmoothCase{"by_99_is_step_98", 0, 99, 98},
                                           SmoothCase{"unchanged", 640, 640, 640},
                                           SmoothCase{"dead_band_negative", -5, -9.5f, 0},
                                           SmoothCase{"at_the_end", 990, 1000, 990}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransmitterPlacesTest, OpenFillsComOneAndThePortAndCloseEmptiesAll) {
    input::TransmitterPlaces places;
    ppm::RecordingPulseOpener opener;
    input::TransmitterDevicePaths paths;
    paths.serial[0] = "/dev/no-such-serial-port";
    paths.pulse = "/dev/pulse0";
    input::openTransmitters(places, paths, opener);
    ASSERT_NE(places.serial[0], nullptr);
    EXPECT_FALSE(places.serial[0]->isOpen());  // kept in its place, closed, reading zero
    EXPECT_EQ(places.serial[1], nullptr);
    ASSERT_NE(places.port, nullptr);
    EXPECT_TRUE(places.port->isOpen());

    // Comparing addresses shows that the second open keeps the same object and does not build an
    // equal one.
    input::SerialTransmitter* kept = places.serial[0].get();
    input::openTransmitters(places, paths, opener);  // places already filled: untouched
    EXPECT_EQ(places.serial[0].get(), kept);
    EXPECT_EQ(opener.openedPaths().size(), 1u);

    input::closeTransmitters(places);
    EXPECT_EQ(places.serial[0], nullptr);
    EXPECT_EQ(places.port, nullptr);
    EXPECT_EQ(opener.requests(), (std::vector<std::uint32_t>{0x16200C, 0x162004, 0x162008, 0x162010}));
}

}  // namespace
