/*
 * Checks the record that turns raw joystick or serial readings into axis values between -1000 and
 * 1000, and its stored form of fixed size. A reading passes through the axis calibration and
 * inversion, and channels reach the resulting values through a map from channel to axis. The byte
 * tests compare the layout with a record built by hand, then load wrong sizes and damaged fields.
 * Bad indexes, empty ranges and values that are not finite must leave the record usable.
 */
#include "engine/input/controller_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using input::ControllerRecord;

struct RawCase {
    const char* name;
    int minimum, maximum, centre;  // a maximum of 0 with minimum 0 keeps the record's defaults
    bool inverted;
    int raw;
    float expected;
};

class RawAxisTest : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawAxisTest, GivesCalibratedValue) {
    const RawCase& c = GetParam();
    ControllerRecord record;
    if (c.minimum != 0 || c.maximum != 0) {
        record.setAxisCalibration(3, c.minimum, c.maximum, c.centre);
    }
    // Set before the reading, so the flag is already in place when the reading is converted.
    record.inverted[3] = c.inverted ? 1 : 0;
    record.setRawAxis(3, c.raw);
    EXPECT_EQ(record.axisValue(3), c.expected);
    EXPECT_TRUE(std::isfinite(record.axisValue(3)));
}

// Small readings are softened: with the default range 50 gives 24 and 10 gives 0, while 1000 stays
// 1000. The serial range has 45 counts on each side, and 1000 / 45 as a float is slightly too
// small, so 45 counts come to just under 1000 and read 999. With the centre at the maximum,
// readings above it give 0, but 50 still gives (50 - 100) * 1000 / 100 = -500. In the widest
// range, maximum minus centre is 2^31, which does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Readings, RawAxisTest,
    ::testing::Values(RawCase{"default_top", 0, 0, 0, false, 1000, 1000.0f},
                      RawCase{"default_bottom", 0, 0, 0, false, -1000, -1000.0f},
                      RawCase{"default_soft_50", 0, 0, 0, false, 50, 24.0f},
                      RawCase{"default_soft_99", 0, 0, 0, false, 99, 98.0f},
                      RawCase{"default_soft_10", 0, 0, 0, false, 10, 0.0f},
                      RawCase{"default_soft_minus_50", 0, 0, 0, false, -50, -24.0f},
                      RawCase{"default_centre", 0, 0, 0, false, 0, 0.0f},
                      RawCase{"serial_top_short_of_1000", 75, 165, 120, false, 165, 999.0f},
                      RawCase{"serial_bottom_short_of_1000", 75, 165, 120, false, 75, -999.0f},
                      RawCase{"serial_one_above_centre", 75, 165, 120, false, 121, 4.0f},
                      RawCase{"serial_beyond_top_clamped", 75, 165, 120, false, 255, 1000.0f},
                      RawCase{"inverted_at_maximum", 0, 0, 0, true, 1000, -1000.0f},
                      RawCase{"reversed_range_reads_zero", 500, 100, 300, false, 450, 0.0f},
                      RawCase{"empty_range_reads_zero", 200, 200, 200, false, 250, 0.0f},
                      RawCase{"centre_at_maximum_above", 0, 100, 100, false, 150, 0.0f},
                      RawCase{"centre_at_maximum_below", 0, 100, 100, false, 50, -500.0f},
                      RawCase{"centre_beyond_minimum", 0, 100, -20, false, -50, 0.0f},
                      RawCase{"huge_reading_clamped", -10, 10, 0, false, std::numeric_limits<int>::max(),
                              1000.0f},
                      RawCase{"widest_range_no_overflow", std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::max(), -1, false, -1, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerRecordTest, CalibrationStoresFloatScalesAndKeepsOldRangeWhenEmpty) {
    ControllerRecord record;
    record.setAxisCalibration(0, 75, 165, 120);
    // Both sides span 45 counts, 165 - 120 and 120 - 75, so the scales are equal. They are worked
    // out in double and then narrowed, and the expected values must do the same to match exactly.
    EXPECT_EQ(record.scaleAbove[0], static_cast<float>(1000.0 / 45));
    EXPECT_EQ(record.scaleBelow[0], static_cast<float>(1000.0 / 45));

    // A reversed range still stores its minimum, but leaves the old maximum and centre and sets
    // both scales to zero, so later readings come out as 0.
    record.setAxisCalibration(0, 300, 200, 250);
    EXPECT_EQ(record.minimum[0], 300);
    EXPECT_EQ(record.maximum[0], 165);
    EXPECT_EQ(record.centre[0], 120);
    EXPECT_EQ(record.scaleAbove[0], 0.0f);
    EXPECT_EQ(record.scaleBelow[0], 0.0f);
}

TEST(ControllerRecordTest, ChannelsReadThroughTheirAxis) {
    ControllerRecord record;
    // Channels 5 and 2 share axis 2 by default, so one reading appears on both.
    EXPECT_EQ(record.channelAxis(5), 2);
    record.setRawAxis(2, 1000);
    EXPECT_EQ(record.channelValue(5), 1000.0f);
    EXPECT_EQ(record.channelValue(2), 1000.0f);

    // Writing to a channel writes its axis, with the same limit: -4000 is stored as -1000.
    record.setChannelValue(5, -4000.0f);
    EXPECT_EQ(record.axisValue(2), -1000.0f);

    // Axis 9 does not exist, so the channel becomes unmapped (-1) instead of keeping its old axis.
    record.setChannelAxis(1, 9);
    EXPECT_EQ(record.channelAxis(1), -1);
    record.setChannelValue(1, 300.0f);  // unmapped: nothing changes
    EXPECT_EQ(record.channelValue(1), 0.0f);
    for (int axis = 0; axis < input::kAxisCount; ++axis) {
        EXPECT_NE(record.axisValue(axis), 300.0f) << axis;
    }
}

TEST(ControllerRecordTest, IndexesOutsideTheArraysAreIgnored) {
    ControllerRecord record;
    const ControllerRecord before = record;
    // 8 is the first index past the arrays and -1 the last before them; the extreme values catch
    // index arithmetic done before the check.
    for (int bad : {-1, 8, 1000, std::numeric_limits<int>::min()}) {
        record.setRawAxis(bad, 500);
        record.setAxisValue(bad, 500.0f);
        record.setChannelValue(bad, 500.0f);
        record.setAxisCalibration(bad, 0, 10, 5);
        record.setChannelAxis(bad, 1);
        EXPECT_EQ(record.axisValue(bad), 0.0f);
        EXPECT_EQ(record.channelValue(bad), 0.0f);
        EXPECT_EQ(record.channelAxis(bad), -1);
    }
    EXPECT_EQ(record, before);
    // NaN fails every ordered comparison, so a plain clamp could let it through; it must be stored
    // as 0.
    record.setAxisValue(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(record.axisValue(0), 0.0f);
}

// The stored layout, built byte by byte so that a change of field order, size or padding shows.
std::vector<std::uint8_t> handBuiltRecord() {
    std::vector<std::uint8_t> b;
    // Writes the low byte first by shifting, so the expected bytes do not depend on the host's
    // byte order.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float v) { u32(std::bit_cast<std::uint32_t>(v)); };
    u32(0);
    for (int i = 0; i < 8; ++i) b.push_back(i == 1 ? 1 : 0);
    for (int c = 0; c < 8; ++c) u32(static_cast<std::uint32_t>(7 - c));
    // The cast gives negative numbers their two's complement form, so -100 is stored as 9C FF FF
    // FF.
    for (int a = 0; a < 8; ++a) u32(static_cast<std::uint32_t>(-100 - a));
    for (int a = 0; a < 8; ++a) u32(static_cast<std::uint32_t>(200 + a));
    for (int a = 0; a < 8; ++a) u32(static_cast<std::uint32_t>(a));
    for (int a = 0; a < 8; ++a) f32(0.5f + static_cast<float>(a));
    for (int a = 0; a < 8; ++a) f32(0.25f + static_cast<float>(a));
    // The flag is at offset 204; three zero bytes after it bring the axis values to offset 208, a
    // multiple of four.
    b.push_back(1);
    b.insert(b.end(), 3, 0);
    for (int a = 0; a < 8; ++a) f32(-12.5f * static_cast<float>(a));
    // This flag is at offset 240 and is padded in the same way, which makes the whole record 244
    // bytes.
    b.push_back(1);
    b.insert(b.end(), 3, 0);
    return b;
}

ControllerRecord recordOfHandBuiltBytes() {
    ControllerRecord r;
    r.inverted = {0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        r.axisOfChannel[i] = 7 - i;
        r.minimum[i] = -100 - i;
        r.maximum[i] = 200 + i;
        r.centre[i] = i;
        r.scaleAbove[i] = 0.5f + static_cast<float>(i);
        r.scaleBelow[i] = 0.25f + static_cast<float>(i);
        r.value[i] = -12.5f * static_cast<float>(i);
    }
    r.reservedFlag = 1;
    r.smoothing = 1;
    return r;
}

TEST(ControllerRecordBytesTest, LayoutMatchesHandBuiltBytes) {
    const auto expected = handBuiltRecord();
    ASSERT_EQ(expected.size(), input::kControllerRecordBytes);
    const auto bytes = recordOfHandBuiltBytes().toBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);

    ControllerRecord read;
    ASSERT_TRUE(read.fromBytes(expected));
    EXPECT_EQ(read, recordOfHandBuiltBytes());
}

TEST(ControllerRecordBytesTest, RefusesWrongSizeAndKeepsRecord) {
    auto bytes = handBuiltRecord();
    ControllerRecord record;
    const ControllerRecord before = record;
    // One byte short, one byte long and empty: each is refused before the record is touched.
    EXPECT_FALSE(record.fromBytes(std::span(bytes).first(243)));
    bytes.push_back(0);
    EXPECT_FALSE(record.fromBytes(bytes));
    EXPECT_FALSE(record.fromBytes({}));
    EXPECT_EQ(record, before);
}

TEST(ControllerRecordBytesTest, HostileFieldsAreMadeSafe) {
    ControllerRecord stored;
    stored.setAxisCalibration(4, 75, 165, 120);
    auto bytes = stored.toBytes();
    // Overwrites four bytes at a byte offset. The map from channel to axis starts at 12, the
    // scales above centre at 140, those below at 172 and the axis values at 208, with four bytes
    // for each element.
    auto putU32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    putU32(12 + 4 * 3, 8);            // channel 3 on axis 8
    putU32(12 + 4 * 6, 0xFFFFFFF0u);  // channel 6 on axis -16
    putU32(140 + 4 * 4, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()));
    putU32(172 + 4 * 4, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()));
    putU32(208 + 4 * 1, std::bit_cast<std::uint32_t>(5000.0f));

    ControllerRecord record;
    ASSERT_TRUE(record.fromBytes(bytes));
    EXPECT_EQ(record.channelAxis(3), -1);
    EXPECT_EQ(record.channelAxis(6), -1);
    EXPECT_EQ(record.channelValue(3), 0.0f);
    // Scales that are not finite are worked out again from the stored range 75 to 165 around 120,
    // so the axis still converts readings.
    EXPECT_EQ(record.scaleAbove[4], static_cast<float>(1000.0 / 45));
    EXPECT_EQ(record.scaleBelow[4], static_cast<float>(1000.0 / 45));
    record.setRawAxis(4, 165);
    EXPECT_EQ(record.axisValue(4), 999.0f);
    // The stored 5000 is limited to 1000 on loading.
    EXPECT_EQ(record.axisValue(1), 1000.0f);
}

}  // namespace
