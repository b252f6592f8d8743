/*
 * Drives a TextField with scripted keys and mouse clicks and checks its text, caret, blink clock
 * and recorded draw calls. Input takes two steps: the rig polls one frame, then field.update()
 * reacts to it, so a test must update before it checks. FieldRig::type() wraps both steps and ends
 * with the keys released, while mouse tests poll and update by hand. Text set by code is likewise
 * shown from the next update on.
 */
#include "engine/gui/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

namespace key {
enum : int {
    A = 30, B = 48, C = 46, One = 2, Two = 3, Minus = 12, Semicolon = 39, Space = 57, Pad7 = 71, PadDot = 83,
    Slash = 53, LeftShift = 42, RightShift = 54, Backspace = 14, Delete = 211, Home = 199, End = 207, Left = 203,
    Right = 205, Insert = 210
};
}

// A focused field over the rig's bitmap font (A 6, B 4, * 3 pixels), 320 x 48
// pixels at (64, 48).
struct FieldRig {
    // Field and caret label share the slot font because the mouse and caret tests compute
    // positions from its glyph widths.
    FieldRig() {
        field.setFont(testing::kSlot);
        field.caretLabel()->setFont(testing::kSlot);
        field.setFocused(true);
    }
    // Presses all listed keys in one frame, so a list is a chord such as shift and a letter, and a
    // sequence needs one call per key. The second update sees the keys up, so the following call
    // starts as a new press.
    void type(std::vector<int> keys) {
        rig.pressKeys(std::move(keys));
        field.update(16);
        rig.releaseAll();
        field.update(16);
    }
    WidgetRig rig;
    // Declared after rig because it is built from pointers into it. The fractions are of the 640 x
    // 480 screen: 0.1 * 640 = 64, 0.1 * 480 = 48, 0.5 * 640 = 320.
    TextField field{0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get()};
};

struct TypedCase {
    const char* name;
    bool letters;
    bool digits;
    bool symbols;
    bool punctuation;
    bool space;
    std::vector<int> keys;
    const char* text;
};

class TextFieldTypingTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TextFieldTypingTest, CharacterFromKeyShiftAndAllowedClasses) {
    FieldRig f;
    f.field.allowLetters = GetParam().letters;
    f.field.allowDigits = GetParam().digits;
    f.field.allowSymbols = GetParam().symbols;
    f.field.allowPunctuation = GetParam().punctuation;
    f.field.allowSpace = GetParam().space;
    f.type(GetParam().keys);
    EXPECT_STREQ(f.field.getText(), GetParam().text);
}

// Shift turns a top-row digit into a symbol but leaves the keypad alone: with just digits allowed,
// shift and One give nothing while shift and Pad7 still give 7. Two and B held together yield only
// b, as letters are tried first and the frame adds one character.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextFieldTypingTest,
    ::testing::Values(
        TypedCase{"letter", true, true, false, false, false, {key::C}, "c"},
        TypedCase{"shifted_letter", true, true, false, false, false, {key::LeftShift, key::C}, "C"},
        TypedCase{"right_shift", true, true, false, false, false, {key::RightShift, key::A}, "A"},
        TypedCase{"letters_off", false, true, false, false, false, {key::A}, ""},
        TypedCase{"top_row_digit", true, true, false, false, false, {key::Two}, "2"},
        TypedCase{"shifted_top_row_digit_gives_nothing", false, true, false, false, false,
                  {key::LeftShift, key::One}, ""},
        TypedCase{"shifted_keypad_still_a_digit", false, true, false, false, false, {key::LeftShift, key::Pad7}, "7"},
        TypedCase{"keypad_point", false, true, false, false, false, {key::PadDot}, "."},
        TypedCase{"shifted_symbol", false, false, true, false, false, {key::LeftShift, key::One}, "!"},
        TypedCase{"symbol", false, false, true, false, false, {key::Slash}, "/"},
        TypedCase{"minus_is_a_digit_first", false, true, true, false, false, {key::LeftShift, key::Minus}, "_"},
        TypedCase{"punctuation", false, false, false, true, false, {key::LeftShift, key::Semicolon}, ":"},
        TypedCase{"semicolon_without_classes", true, true, false, false, false, {key::Semicolon}, ""},
        TypedCase{"space", false, false, false, false, true, {key::Space}, " "},
        TypedCase{"space_off", true, true, true, true, false, {key::Space}, ""},
        TypedCase{"one_character_per_frame_letters_first", true, true, false, false, false, {key::Two, key::B},
                  "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFieldTest, MaximumLengthRefusesInsertsButOverwriteStillReplaces) {
    FieldRig f;
    f.field.setMaxLength(16);
    f.field.setText(std::string(16, 'a').c_str());
    ASSERT_EQ(std::string(f.field.getText()), std::string(16, 'a'));
    EXPECT_EQ(f.field.caret(), 16);
    f.type({key::B});
    EXPECT_EQ(std::string(f.field.getText()), std::string(16, 'a'));
    f.type({key::Home});
    // Insert switches to overwriting. B then replaces the first a, so the length stays 16, the
    // maximum does not stand in the way, and the caret moves to 1.
    f.type({key::Insert});
    EXPECT_FALSE(f.field.insertMode());
    f.type({key::B});
    EXPECT_EQ(std::string(f.field.getText()), "b" + std::string(15, 'a'));
    EXPECT_EQ(f.field.caret(), 1);
    f.type({key::End});
    f.type({key::C});  // overwrite at the end appends, and the text is full
    EXPECT_EQ(std::string(f.field.getText()).size(), 16u);
}

// A text that is too long is refused whole rather than cut: 17 characters against a maximum of 16
// leave abc in place with the caret at 3.
TEST(TextFieldTest, SetTextTakesUpToTheMaximumAndRefusesLonger) {
    FieldRig f;
    f.field.setMaxLength(16);
    f.field.setText("abc");
    f.field.setText(std::string(17, 'x').c_str());
    EXPECT_STREQ(f.field.getText(), "abc");
    EXPECT_EQ(f.field.caret(), 3);
    // A maximum of 80 is held down to 49, so 49 characters pass below and 50 do not.
    f.field.setMaxLength(80);
    EXPECT_EQ(f.field.maxLength(), 49);
    f.field.setText(std::string(49, 'y').c_str());
    EXPECT_EQ(std::string(f.field.getText()), std::string(49, 'y'));
    f.field.setText(std::string(50, 'z').c_str());
    EXPECT_EQ(std::string(f.field.getText()), std::string(49, 'y'));
    f.field.setText(nullptr);
    EXPECT_EQ(std::string(f.field.getText()), std::string(49, 'y'));
}

TEST(TextFieldTest, CaretKeysStayInBoundsAndEditsActAroundTheCaret) {
    FieldRig f;
    f.field.setText("abcd");
    f.type({key::Right});
    EXPECT_EQ(f.field.caret(), 4);
    f.type({key::Home});
    f.type({key::Left});
    EXPECT_EQ(f.field.caret(), 0);
    f.type({key::Backspace});
    EXPECT_STREQ(f.field.getText(), "abcd");
    f.type({key::Delete});
    EXPECT_STREQ(f.field.getText(), "bcd");
    // Right moves past b to caret 1, Backspace removes b and steps back to 0, and the typed a then
    // lands in front of cd.
    f.type({key::Right});
    f.type({key::Backspace});
    EXPECT_STREQ(f.field.getText(), "cd");
    EXPECT_EQ(f.field.caret(), 0);
    f.type({key::A});
    EXPECT_STREQ(f.field.getText(), "acd");
    f.type({key::End});
    f.type({key::Delete});
    EXPECT_STREQ(f.field.getText(), "acd");
    // Backspace wins over a typed character in the same frame.
    f.type({key::Backspace, key::B});
    EXPECT_STREQ(f.field.getText(), "ac");
}

TEST(TextFieldTest, UnfocusedFieldTakesNoKeysAndAClickFocusesIt) {
    FieldRig f;
    f.field.setFocused(false);
    f.type({key::A});
    EXPECT_STREQ(f.field.getText(), "");
    f.rig.mouse(100, 60, true);
    f.field.update(16);
    EXPECT_TRUE(f.field.isFocused());
    // The button goes up for one frame so that the next call is a fresh press, this time outside
    // the field.
    f.rig.mouse(5, 5, false);
    f.rig.mouse(5, 5, true);
    f.field.update(16);
    EXPECT_FALSE(f.field.isFocused());
    f.field.setFocused(true);
    f.field.setVisible(false);
    f.type({key::A});
    EXPECT_STREQ(f.field.getText(), "");
}

TEST(TextFieldTest, PasswordMaskShowsStarsAndMousePlacementMeasuresTheShownText) {
    FieldRig f;
    f.field.setText("AAB");
    f.field.update(16);  // what is shown follows the text at the next update
    f.rig.mouse(64 + 8, 60, true);  // inside the second 'A' (6 pixels each)
    f.field.update(16);
    EXPECT_STREQ(f.field.displayText(), "AAB");
    EXPECT_STREQ(f.field.getText(), "AAB");
    // 8 lies between 6 and 12, and the caret goes in front of the character hit, index 1.
    EXPECT_EQ(f.field.caret(), 1);
    f.rig.mouse(64 + 30, 60, false);
    f.rig.mouse(64 + 30, 60, true);  // beyond the text
    f.field.update(16);
    EXPECT_EQ(f.field.caret(), 3);
    f.rig.mouse(64, 60, false);
    f.rig.mouse(64, 60, true);  // on the left edge: the caret stays
    f.field.update(16);
    EXPECT_EQ(f.field.caret(), 3);

    f.field.passwordMask = true;
    // The mask has to reach the shown text before the click below, because the click is measured
    // against what is shown.
    f.field.update(16);
    EXPECT_STREQ(f.field.displayText(), "***");
    EXPECT_STREQ(f.field.ScreenElement::getText(), "***");
    // Stars are 3 pixels wide, so 4 pixels in lies past the first star (and inside the first 'A').
    f.rig.mouse(64 + 4, 60, false);
    f.rig.mouse(64 + 4, 60, true);
    f.field.update(16);
    // 4 lies in the second star, from 3 to 6, hence index 1; measured against the letters it would
    // give 0.
    EXPECT_EQ(f.field.caret(), 1);
}

TEST(TextFieldTest, CaretBlinksHiddenForHalfASecondEachSecond) {
    FieldRig f;
    f.field.setText("A");
    f.field.update(0);
    auto caretDraws = [&] {
        f.rig.device().clearCalls();
        EXPECT_EQ(f.field.draw(&f.rig.renderer, 0xFFFFFFFF), S_OK);
        // One draw belongs to the text A and the rest to the caret. The subtraction is unsigned,
        // so with no draw at all it wraps to a huge number and the check fails instead of passing
        // as a hidden caret.
        return f.rig.device().callsStartingWith("drawIndexedPrimitive(").size() - 1;
    };
    // The caret is still hidden at exactly 500 ms and is shown at 501.
    f.field.update(500);
    EXPECT_EQ(caretDraws(), 0u);
    f.field.update(1);
    EXPECT_EQ(f.field.blinkTime(), 501);
    EXPECT_EQ(caretDraws(), 1u);
    // The caret stands after the text: the field's left edge plus 6 pixels.
    EXPECT_NEAR(f.field.caretLabel()->vertices()[0].x, 64 + 6, 1e-3);
    // 501 + 500 = 1001 passes the full second, and the clock returns to 0 without carrying the
    // extra millisecond over.
    f.field.update(500);
    EXPECT_EQ(f.field.blinkTime(), 0);
    f.field.setFocused(false);
    f.field.update(600);
    EXPECT_EQ(f.field.blinkTime(), 0);
}

TEST(TextFieldTest, FillsBackgroundHoverAndFocusByClearsAndNoneWhenZero) {
    FieldRig f;
    f.field.setFocused(false);
    // Hovering an unfocused field fills it twice, background first and hover colour over it, which
    // is why the pixel read below is 0x666666.
    f.rig.mouse(100, 60, false);
    f.rig.device().clearCalls();
    EXPECT_EQ(f.field.draw(&f.rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(f.rig.device().callsStartingWith("clear(1 rects"),
              (std::vector<std::string>{"clear(1 rects, flags 1, 0xFF464646, 1, 0)",
                                        "clear(1 rects, flags 1, 0xFF666666, 1, 0)"}));
    EXPECT_EQ(f.rig.device().backBufferPixel(100, 60) & 0xFFFFFF, 0x666666u);
    f.field.setFocused(true);
    // The first colour is 0 and its fill is skipped. The mouse is still over the field, yet with
    // focus the second colour is filled and the third is not.
    f.field.setTextFieldColours(0, 0xFF123456, 0xFF666666);
    f.rig.device().clearCalls();
    EXPECT_EQ(f.field.draw(&f.rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(f.rig.device().callsStartingWith("clear(1 rects"),
              (std::vector<std::string>{"clear(1 rects, flags 1, 0xFF123456, 1, 0)"}));
    f.field.setTextFieldColours(0, 0, 0);
    f.rig.device().clearCalls();
    EXPECT_EQ(f.field.draw(&f.rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(f.rig.device().callsStartingWith("clear(").empty());
}

}  // namespace
}  // namespace gui
