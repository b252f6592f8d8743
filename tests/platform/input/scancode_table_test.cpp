/*
 * Checks the table that turns SDL scancodes into DirectInput key codes. Chosen pairs are looked up
 * one by one, then the whole table is walked for zero codes and for duplicates on either side.
 * Zero is the answer for a key without a mapping, so it can't also be a valid code.
 */
#include "platform/input/scancode_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// SDL scancodes are the USB keyboard usage numbers.
struct KeyCase {
    const char* name;
    int sdlScancode;
    int code;
};

class ScancodeTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ScancodeTableTest, MapsToDirectInputCode) {
    EXPECT_EQ(input::directInputKey(GetParam().sdlScancode), GetParam().code);
}

// The last argument names each case after its key; gtest accepts only letters, digits and
// underscores there, and no name twice. Several pairs differ by 128, the extended-key bit: Return
// is 28 and KeypadEnter 156, LeftCtrl 29 and RightCtrl 157.
INSTANTIATE_TEST_SUITE_P(
    BoundAndMenuKeys, ScancodeTableTest,
    ::testing::Values(KeyCase{"U", 24, 22}, KeyCase{"J", 13, 36}, KeyCase{"Down", 81, 208}, KeyCase{"Up", 82, 200},
                      KeyCase{"Left", 80, 203}, KeyCase{"Right", 79, 205}, KeyCase{"H", 11, 35}, KeyCase{"K", 14, 37},
                      KeyCase{"R", 21, 19}, KeyCase{"RightCtrl", 228, 157}, KeyCase{"Space", 44, 57},
                      KeyCase{"Q", 20, 16}, KeyCase{"F5", 62, 63}, KeyCase{"F6", 63, 64}, KeyCase{"V", 25, 47},
                      KeyCase{"Return", 40, 28}, KeyCase{"G", 10, 34}, KeyCase{"Escape", 41, 1},
                      KeyCase{"Tab", 43, 15}, KeyCase{"KeypadEnter", 88, 156}, KeyCase{"LeftCtrl", 224, 29},
                      KeyCase{"Home", 74, 199}, KeyCase{"End", 77, 207}, KeyCase{"Insert", 73, 210},
                      KeyCase{"Delete", 76, 211}, KeyCase{"PageUp", 75, 201}, KeyCase{"PageDown", 78, 209},
                      KeyCase{"KeypadDivide", 84, 181}, KeyCase{"RightAlt", 230, 184}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScancodeTableCompletenessTest, NoTwoScancodesShareACode) {
    std::map<int, int> scancodeOfCode;
    std::set<int> scancodes;
    for (const auto& m : input::keyMappings()) {
        EXPECT_NE(m.code, 0) << m.sdlScancode;
        EXPECT_TRUE(scancodes.insert(m.sdlScancode).second) << "scancode listed twice: " << m.sdlScancode;
        // emplace keeps the first entry when the code is already there, so the message can name
        // both scancodes that claim it.
        const auto [it, fresh] = scancodeOfCode.emplace(m.code, m.sdlScancode);
        EXPECT_TRUE(fresh) << "code " << m.code << " from " << it->second << " and " << m.sdlScancode;
    }
    // Every letter, digit and function key of a standard board.
    for (int sc = 4; sc <= 69; ++sc) {
        if (sc != 50) {  // the non-US hash key stands where backslash does
            EXPECT_NE(input::directInputKey(sc), 0) << sc;
        }
    }
}

TEST(ScancodeTableCompletenessTest, UnknownAndOutOfRangeScancodesGiveZero) {
    EXPECT_EQ(input::directInputKey(0), 0);
    EXPECT_EQ(input::directInputKey(-1), 0);
    // Numbers below zero or past the end of SDL's scancode range must give zero as well, not index
    // outside a table.
    EXPECT_EQ(input::directInputKey(512), 0);
    EXPECT_EQ(input::directInputKey(1 << 30), 0);
}

}  // namespace
