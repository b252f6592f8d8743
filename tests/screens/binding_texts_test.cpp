/*
 * Checks the texts that describe control bindings: the names of keyboard codes, the device and
 * number of a bound button, axis or hat, and the labels of the actions. Key names are held against
 * two other tables, the capture order and the keyboard layer's mappings, so that a key which can
 * be captured also has a name and can be reported. Most cases are plain value tables with no
 * shared state. The action labels are the exception, since they read the global language table,
 * which their fixture fills and then clears.
 */
#include "screens/binding_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/language_table.h"
#include "app/settings.h"
#include "platform/input/scancode_table.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::bindingText;
using screens::keyName;

TEST(KeyNameTest, NamesExactlyTheNinetySevenCaptureKeys) {
    const auto order = screens::captureKeyOrder();
    const std::set<int> captured(order.begin(), order.end());
    EXPECT_EQ(captured.size(), 97u) << "no key twice in the capture order";
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string name = keyName(code);
        ASSERT_FALSE(name.empty()) << code;
        if (name != "Unknown") ++named;
        // The comparison works both ways: a captured key without a name fails, and so does a named
        // key that cannot be captured. Walking all 256 codes also covers the gaps.
        EXPECT_EQ(name != "Unknown", captured.count(code) == 1) << code << " " << name;
    }
    EXPECT_EQ(named, 97);
    // Codes outside 0 to 255 get the same answer as a gap, including the largest int.
    for (const int outside : {-1, 256, 0x7FFFFFFF}) EXPECT_EQ(keyName(outside), "Unknown") << outside;
}

// Bindings are stored as DirectInput codes: each named key must be one the keyboard layer
// can report, or it could be named but never pressed.
TEST(KeyNameTest, EveryNamedKeyHasAKeyboardScancode) {
    for (const int code : screens::captureKeyOrder()) {
        const auto mappings = input::keyMappings();
        // Several mappings may exist; one with this code is enough.
        EXPECT_TRUE(std::any_of(mappings.begin(), mappings.end(),
                                [code](const input::KeyMapping& m) { return m.code == code; }))
            << keyName(code);
    }
}

struct NameCase {
    const char* label;
    int code;
    // The expected text; `label` only names the test, because GoogleTest does not accept names
    // such as "\\" there.
    const char* name;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class KeyNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNamesTest, GivesTheKeysName) { EXPECT_EQ(keyName(GetParam().code), GetParam().name); }

// Names are not unique: 12 and 74 both give "-". A name can therefore be shown but not turned back
// into a code. Escape and Scroll Lock have codes but are not capture keys, so they read as
// Unknown.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNamesTest,
    ::testing::Values(NameCase{"escape", 1, "Unknown"}, NameCase{"scroll_lock", 70, "Unknown"},
                      NameCase{"one", 2, "1"}, NameCase{"zero", 11, "0"}, NameCase{"backslash", 43, "\\"},
                      NameCase{"keypad_minus", 74, "-"}, NameCase{"main_minus", 12, "-"},
                      NameCase{"keypad_slash", 181, "/"}, NameCase{"keypad_star", 55, "*"},
                      NameCase{"keypad_del", 83, "Numpad Del"}, NameCase{"keypad_enter", 156, "Numpad Enter"},
                      NameCase{"f10", 68, "F10"}, NameCase{"f11", 87, "F11"}, NameCase{"right_ctrl", 157, "Right Ctrl"},
                      NameCase{"right_alt", 184, "Right Alt"}, NameCase{"page_down", 209, "Page Down"},
                      NameCase{"delete", 211, "Delete"}, NameCase{"gap_84", 84, "Unknown"}),
    [](const auto& info) { return std::string(info.param.label); });

struct BindingCase {
    const char* label;
    std::int32_t kind;
    // For a key this is the keyboard code itself. For the other kinds the low byte is the device
    // and the next byte the index counted from 0.
    std::int32_t code;
    const char* text;
};
void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.label; }

class BindingTextTest : public ::testing::TestWithParam<BindingCase> {};

TEST_P(BindingTextTest, DescribesTheDeviceAndTheIndexFromOne) {
    EXPECT_EQ(bindingText(GetParam().kind, GetParam().code), GetParam().text);
}

// Devices 1 to 4 are serial, 5 is parallel, and controllers start at 6, so 13 is controller 8. For
// 3 * 256 + 6 the text is controller 1, button 4. In 0x1FF06 the index is cut to one byte: 0x1FF
// becomes 255 and shows as button 256.
INSTANTIATE_TEST_SUITE_P(
    Bindings, BindingTextTest,
    ::testing::Values(BindingCase{"key", app::kBindKey, 57, "Space"},
                      BindingCase{"key_without_name", app::kBindKey, 70, "Unknown"},
                      BindingCase{"joystick_button", app::kBindButton, 3 * 256 + 6, "Ctrller 1, Btn 4"},
                      BindingCase{"joystick_axis", app::kBindAxis, 7 * 256 + 13, "Ctrller 8, Axis 8"},
                      BindingCase{"joystick_hat", app::kBindHat, 0 * 256 + 7, "Ctrller 2, POV 1"},
                      BindingCase{"parallel_button", app::kBindButton, 2 * 256 + 5, "Parallel, Btn 3"},
                      BindingCase{"parallel_axis", app::kBindAxis, 0 * 256 + 5, "Parallel, Axis 1"},
                      BindingCase{"serial_switch", app::kBindButton, 1 * 256 + 1, "Serial 1, Btn 2"},
                      BindingCase{"serial_channel", app::kBindAxis, 5 * 256 + 3, "Serial 3, Axis 6"},
                      BindingCase{"serial_hat", app::kBindHat, 1 * 256 + 4, "Serial 4, POV 2"},
                      BindingCase{"kind_5", 5, 3 * 256 + 6, "Unknown"},
                      BindingCase{"negative_kind", -1, 0, "Unknown"},
                      BindingCase{"index_past_a_byte", app::kBindButton, 0x1FF06, "Ctrller 1, Btn 256"}),
    [](const auto& info) { return std::string(info.param.label); });

class ActionNameTest : public ::testing::Test {
protected:
    // The numbered table makes entry n read "e" followed by n, so a label shows which entry it
    // came from. The destructor empties the global table again for later tests.
    ActionNameTest() { app::languageTable() = screenstest::numberedEntries(); }
    ~ActionNameTest() override { app::languageTable() = app::LanguageTable{}; }
};

TEST_F(ActionNameTest, ChannelActionsComeFromTheLanguageAndTheRestAreFixed) {
    // Each pair of opposite channel actions names its entries the other way round from 177 on.
    const std::array<const char*, 8> channelNames{"- e175", "- e176", "- e178", "- e177",
                                                  "- e180", "- e179", "- e182", "- e181"};
    // Actions 0 and 1 take entries 175 and 176 in order, but 2 takes 178 and 3 takes 177. Working
    // the entry out as 175 plus the action would swap the labels of the last three pairs.
    for (int a = 0; a < 8; ++a) EXPECT_EQ(screens::actionName(a), channelNames[static_cast<std::size_t>(a)]) << a;
    EXPECT_EQ(screens::actionName(8), "- Reset Aircraft");
    EXPECT_EQ(screens::actionName(14), "- Look around");
    EXPECT_EQ(screens::actionName(16), "- Gear Up/Down");
    // An action number past the fixed labels or below zero still gives a text.
    EXPECT_EQ(screens::actionName(17), "- Unknown");
    EXPECT_EQ(screens::actionName(-1), "- Unknown");
}

}  // namespace
