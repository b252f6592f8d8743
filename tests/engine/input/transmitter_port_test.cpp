/*
 * Tests the path from a ring of driver time stamps to channel widths and on to controller axes.
 * Helpers build rings from lists of gaps and turn them to start at another index;
 * PulseFrameDecoder takes the differences and reports the intervals between two long gaps as
 * channels. The port tests add the device around it: open sends two setup requests, a read decodes
 * one queued ring, and close undoes the requests. A recording opener stands in for the device, so
 * failures can be scripted and the request order read back.
 */
#include "engine/input/transmitter_port.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using input::PulseFrameDecoder;
using input::TransmitterPort;
using ppm::Stamps;

// Stamps in time order from index 0, spaced by `gaps` (driver units); the first stamp is 1000.
Stamps stampsFromGaps(const std::vector<std::uint64_t>& gaps) {
    // The gap list repeats when it is shorter than the ring, so the nine gaps of one frame give
    // several frames: with the eight-channel list the long gap ends at indices 1, 10, 19 and so
    // on.
    Stamps s{};
    s[0] = 1000;
    for (std::size_t i = 1; i < s.size(); ++i) {
        s[i] = s[i - 1] + gaps[(i - 1) % gaps.size()];
    }
    return s;
}

Stamps rotated(const Stamps& s, int by) {
    Stamps r{};
    for (int i = 0; i < ppm::kStampCount; ++i) {
        r[static_cast<std::size_t>((i + by) % ppm::kStampCount)] = s[static_cast<std::size_t>(i)];
    }
    return r;
}

// Eight channels of 1000..1700 units (x10 in driver units) after a 9000-unit gap, repeated.
const std::vector<std::uint64_t> kEightChannelFrame = {90000, 10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000};

// channels() can still hold an older frame when a decode finds none, so only the first
// channelCount() entries belong to the last decode.
std::vector<std::uint64_t> channelsOf(const PulseFrameDecoder& d) {
    return std::vector<std::uint64_t>(d.channels().begin(), d.channels().begin() + d.channelCount());
}

TEST(PulseFrameDecoderTest, EightChannelsBetweenTwoGapsInTimeOrder) {
    PulseFrameDecoder d;
    d.decode(stampsFromGaps(kEightChannelFrame));
    EXPECT_EQ(channelsOf(d), (std::vector<std::uint64_t>{1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}));
}

TEST(PulseFrameDecoderTest, EveryRotationOfTheRingGivesTheSameChannels) {
    const Stamps base = stampsFromGaps(kEightChannelFrame);
    PulseFrameDecoder reference;
    reference.decode(base);
    for (int by = 0; by < ppm::kStampCount; ++by) {
        PulseFrameDecoder d;
        d.decode(rotated(base, by));
        EXPECT_EQ(channelsOf(d), channelsOf(reference)) << "rotation " << by;
    }
}

TEST(PulseFrameDecoderTest, IntervalsAreRoundedToTenths) {
    PulseFrameDecoder d;
    // The interval for stamp i is stored at i and measures back to stamp i - 1: 12345 driver units
    // are 1234.5, rounded up to 1235, and 12344 are 1234.4, rounded down to 1234.
    Stamps s = stampsFromGaps({100});
    s[1] = s[0] + 12345;
    s[2] = s[1] + 12344;
    for (std::size_t i = 3; i < s.size(); ++i) s[i] = s[i - 1] + 100;
    d.decode(s);
    EXPECT_EQ(d.intervals()[1], 1235u);
    EXPECT_EQ(d.intervals()[2], 1234u);
    EXPECT_EQ(d.intervals()[3], 10u);
}

TEST(PulseFrameDecoderTest, RingWithoutSecondGapKeepsTheFrameBefore) {
    PulseFrameDecoder d;
    d.decode(stampsFromGaps(kEightChannelFrame));
    const auto before = d.channels();
    std::vector<std::uint64_t> gaps(31, 10000);
    gaps[20] = 90000;  // only one gap in the whole ring
    d.decode(stampsFromGaps(gaps));
    EXPECT_EQ(d.channelCount(), 0);
    EXPECT_EQ(d.channels(), before);
}

TEST(PulseFrameDecoderTest, StaleIntervalAtTheOldestStampIsNoGap) {
    PulseFrameDecoder d;
    // First read: stamps in time order from index 0, a sync gap ending at index 9.
    std::vector<std::uint64_t> gaps(31, 10000);
    gaps[8] = 90000;
    d.decode(stampsFromGaps(gaps));
    ASSERT_GT(d.intervals()[9], 8000u);
    // Second read: the driver moved on so that index 9 now holds the oldest stamp, and the
    // ring holds one gap only. The interval left at index 9 from before must not close a frame.
    std::vector<std::uint64_t> later(31, 10000);
    later[25] = 90000;
    // Rotating by 9 puts the oldest stamp at index 9. It has no predecessor in time, so its
    // interval must become 0 and not keep the 9000 from the first read.
    d.decode(rotated(stampsFromGaps(later), 9));
    EXPECT_EQ(d.intervals()[9], 0u);
    EXPECT_EQ(d.channelCount(), 0);
}

TEST(PulseFrameDecoderTest, EqualStampsDecodeToNothing) {
    PulseFrameDecoder d;
    d.decode(Stamps{});
    EXPECT_EQ(d.channelCount(), 0);
    Stamps wild{};
    for (std::size_t i = 0; i < wild.size(); ++i) wild[i] = ~std::uint64_t{0} - i * 7919;  // falling: wraps
    d.decode(wild);
    EXPECT_LE(d.channelCount(), 30);
}

class TransmitterPortTest : public ::testing::Test {
protected:
    // The opener is declared first because the port is built on it and works through it; members
    // are destroyed in reverse, so the port goes before it.
    ppm::RecordingPulseOpener opener;
    TransmitterPort port{opener};
};

TEST_F(TransmitterPortTest, OpensWithBothRequestsAndUndoesThemOnClose) {
    ASSERT_EQ(port.openTransmitterPort("/dev/pulse0"), 0);
    EXPECT_TRUE(port.isOpen());
    port.closeTransmitterPort();
    // Close undoes the requests in reverse: 0x162008 answers 0x162004, and 0x162010 answers
    // 0x16200C.
    EXPECT_EQ(opener.requests(), (std::vector<std::uint32_t>{0x16200C, 0x162004, 0x162008, 0x162010}));
    EXPECT_EQ(opener.openedPaths(), (std::vector<std::string>{"/dev/pulse0"}));
}

// A failingRequest of 0 scripts no request failure; requests is the whole log expected after the
// failed open.
struct OpenCase {
    const char* name;
    ppm::DeviceError openError;
    std::uint32_t failingRequest;
    ppm::DeviceError requestError;
    int expected;
    std::vector<std::uint32_t> requests;
};

class TransmitterPortOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(TransmitterPortOpenTest, ReportsTheFailingStep) {
    const OpenCase& c = GetParam();
    ppm::RecordingPulseOpener opener;
    opener.failOpen(c.openError);
    if (c.failingRequest != 0) {
        opener.answer(c.failingRequest, c.requestError);
    }
    TransmitterPort port(opener);
    EXPECT_EQ(port.openTransmitterPort("/dev/pulse0"), c.expected);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(opener.requests(), c.requests);
    EXPECT_FALSE(port.readTransmitterPort());
}

using ppm::DeviceError;
// The result tells cause and step: 1 for an absent device, 3 for access denied at the open or the
// first request, 5 for no memory at either request, and 2 or 4 when the first or second request
// fails otherwise. When the second one fails, 0x162010 follows to undo the first.
INSTANTIATE_TEST_SUITE_P(
    Failures, TransmitterPortOpenTest,
    ::testing::Values(OpenCase{"absent", DeviceError::Absent, 0, DeviceError::None, 1, {}},
                      OpenCase{"denied", DeviceError::AccessDenied, 0, DeviceError::None, 3, {}},
                      OpenCase{"first_refused", DeviceError::None, 0x16200C, DeviceError::Failed, 2, {0x16200C}},
                      OpenCase{"first_denied", DeviceError::None, 0x16200C, DeviceError::AccessDenied, 3, {0x16200C}},
                      OpenCase{"first_no_memory", DeviceError::None, 0x16200C, DeviceError::OutOfMemory, 5, {0x16200C}},
                      OpenCase{"second_refused", DeviceError::None, 0x162004, DeviceError::Failed, 4,
                               {0x16200C, 0x162004, 0x162010}},
                      OpenCase{"second_no_memory", DeviceError::None, 0x162004, DeviceError::OutOfMemory, 5,
                               {0x16200C, 0x162004, 0x162010}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransmitterPortTest, NoPathSetMeansNoDevice) {
    EXPECT_EQ(port.openTransmitterPort(""), 1);
    EXPECT_TRUE(opener.requests().empty());
}

TEST_F(TransmitterPortTest, ReadsDecodeAndAFailedReadZeroesTheChannels) {
    ASSERT_EQ(port.openTransmitterPort("/dev/pulse0"), 0);
    opener.queueStamps(stampsFromGaps(kEightChannelFrame));
    ASSERT_TRUE(port.readTransmitterPort());
    EXPECT_EQ(port.channelCount(), 8);
    EXPECT_EQ(port.transmitterPortChannel(0), 1000u);
    EXPECT_EQ(port.transmitterPortChannel(7), 1700u);
    EXPECT_EQ(port.transmitterPortChannel(-1), 0u);
    EXPECT_EQ(port.transmitterPortChannel(32), 0u);

    EXPECT_FALSE(port.readTransmitterPort());  // nothing queued: the read fails
    // The last good frame is kept as the previous one when a read fails, so 1700 is still found
    // here while the current channels are zero.
    EXPECT_EQ(port.previousChannels()[7], 1700u);
    for (int c = 0; c < input::kPulseSlots; ++c) {
        EXPECT_EQ(port.transmitterPortChannel(c), 0u) << c;
    }
}

TEST_F(TransmitterPortTest, AbsentDeviceFeedsCentredAxesNotTheMinimum) {
    input::ControllerRecord record;
    record.setAxisCalibration(0, 300, 800, 550);  // a width of 0 would read -1000
    record.value[0] = 333.0f;
    EXPECT_EQ(port.openTransmitterPort(""), 1);
    EXPECT_FALSE(port.readTransmitterPort());
    port.feedControllerRecord(record);
    EXPECT_EQ(record.axisValue(0), 0.0f);

    ASSERT_EQ(port.openTransmitterPort("/dev/pulse0"), 0);
    // One long gap and eight channels: 8000 driver units decode to a first channel of 800, and
    // 5500 to 550.
    opener.queueStamps(stampsFromGaps({90000, 8000, 5500, 3000, 5500, 5500, 5500, 5500, 5500}));
    ASSERT_TRUE(port.readTransmitterPort());
    port.feedControllerRecord(record);
    EXPECT_EQ(record.axisValue(0), 1000.0f);  // 800 is the top of the calibration
}

}  // namespace
