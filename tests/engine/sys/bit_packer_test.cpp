/*
 * Runs two helpers through tables of cases: putBits8, which ORs a run of bits from one byte into
 * another, and bitsForRange, which tells how many bits hold the values from 0 to a given maximum.
 * Each row carries its input and expected result, and a single test body serves the whole table.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/sys/bit_packer.h"

namespace {

// Takes n bits of src from srcBit upward and puts them at destBit upward, with bit 0 the lowest.
struct PutCase {
    const char* name;
    std::uint8_t dest;
    int destBit;
    int n;
    std::uint8_t src;
    int srcBit;
    std::uint8_t expected;
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

class PutBits8Test : public ::testing::TestWithParam<PutCase> {};

TEST_P(PutBits8Test, OrsTheMovedBitsIn) {
    const auto& c = GetParam();
    std::uint8_t dest = c.dest;
    sys::putBits8(&dest, c.destBit, c.n, c.src, c.srcBit);
    EXPECT_EQ(dest, c.expected);
}

// For "moved_up_beside_kept_bits", 0x0C from bit 2 is binary 11, which at bit 1 becomes 0x06; ORed
// with 0x01 it gives 0x07. A count above 8 or a position above 7 leaves the destination as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutBits8Test,
    ::testing::Values(PutCase{"third_bit_dropped_above_bit_7", 0x00, 6, 3, 7, 0, 0xC0},
                      PutCase{"middle_bits_moved_down", 0x00, 0, 4, 0xAB, 4, 0x0A},
                      PutCase{"moved_up_beside_kept_bits", 0x01, 1, 2, 0x0C, 2, 0x07},
                      PutCase{"source_bits_above_7_do_not_exist", 0x00, 0, 4, 0xC0, 6, 0x03},
                      PutCase{"or_keeps_set_bits", 0xF0, 0, 4, 0x05, 0, 0xF5},
                      PutCase{"or_cannot_clear", 0xFF, 0, 8, 0x00, 0, 0xFF},
                      PutCase{"whole_byte", 0x00, 0, 8, 0x5A, 0, 0x5A},
                      PutCase{"zero_bits_change_nothing", 0x10, 3, 0, 0xFF, 0, 0x10},
                      PutCase{"too_many_bits_change_nothing", 0x10, 0, 9, 0xFF, 0, 0x10},
                      PutCase{"bit_position_past_7_changes_nothing", 0x10, 8, 1, 0xFF, 0, 0x10}),
    [](const auto& info) { return std::string(info.param.name); });

// The test casts range to one byte, so rows must stay within 0..255.
struct RangeCase {
    int range;
    int bits;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "range " << c.range; }

class BitsForRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BitsForRangeTest, HoldsEveryValueUpToTheRange) {
    EXPECT_EQ(sys::bitsForRange(static_cast<std::uint8_t>(GetParam().range)), GetParam().bits);
}

// The rows sit on both sides of each power of two, where the width grows: 7 fits in 3 bits, 8
// needs 4.
INSTANTIATE_TEST_SUITE_P(Ranges, BitsForRangeTest,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{1, 1}, RangeCase{2, 2}, RangeCase{3, 2},
                                           RangeCase{4, 3}, RangeCase{7, 3}, RangeCase{8, 4}, RangeCase{15, 4},
                                           RangeCase{16, 5}, RangeCase{31, 5}, RangeCase{32, 6}, RangeCase{63, 6},
                                           RangeCase{64, 7}, RangeCase{127, 7}, RangeCase{128, 8},
                                           RangeCase{255, 8}));

}  // namespace
