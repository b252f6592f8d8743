/*
 * Turns polled key and mouse state into edits of a NUL-terminated buffer and draws the result.
 * Each update settles focus first, then lets a focused field place the caret and apply at most one
 * edit, and last copies the text, masked or plain, to the display buffer handed to the base class.
 * Drawing paints the fills, the text and then the caret in separate steps. The code relies on the
 * caret staying within 0 and the text length, because the edits compute their move sizes from it.
 */
#include "engine/gui/text_field.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

namespace {

// The same scan code may stand in several tables with different characters: 12 is '-' among the
// digits and '_' among the shifted symbols.
struct KeyChar {
    int scanCode;
    char character;
};

namespace key {
enum : int {
    Backspace = 14, LeftShift = 42, RightShift = 54, Home = 199, Left = 203, Right = 205, End = 207,
    Insert = 210, Delete = 211, Space = 57
};
}

// DirectInput scan codes in the order they are tried; 71..83 and 181 are the keypad.
constexpr KeyChar kLetters[] = {{30, 'a'}, {48, 'b'}, {46, 'c'}, {32, 'd'}, {18, 'e'}, {33, 'f'}, {34, 'g'},
                                {35, 'h'}, {23, 'i'}, {36, 'j'}, {37, 'k'}, {38, 'l'}, {50, 'm'}, {49, 'n'},
                                {24, 'o'}, {25, 'p'}, {16, 'q'}, {19, 'r'}, {31, 's'}, {20, 't'}, {22, 'u'},
                                {47, 'v'}, {17, 'w'}, {45, 'x'}, {21, 'y'}, {44, 'z'}};
// The main row and the keypad both give digits; minus and point belong here so that a digits-only
// field can take "-1.5".
constexpr KeyChar kDigits[] = {{2, '1'},  {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},
                               {8, '7'},  {9, '8'},  {10, '9'}, {11, '0'}, {79, '1'}, {80, '2'},
                               {81, '3'}, {75, '4'}, {76, '5'}, {77, '6'}, {71, '7'}, {72, '8'},
                               {73, '9'}, {82, '0'}, {12, '-'}, {52, '.'}, {83, '.'}, {74, '-'}};
// The main row is missing on purpose: with shift held, code 2 finds nothing here and falls through
// to '!' in the symbol table, if symbols are allowed.
constexpr KeyChar kShiftedDigits[] = {{79, '1'}, {80, '2'}, {81, '3'}, {75, '4'}, {76, '5'}, {77, '6'},
                                      {71, '7'}, {72, '8'}, {73, '9'}, {82, '0'}, {83, '.'}, {74, '-'}};
constexpr KeyChar kSymbols[] = {{41, '`'}, {12, '-'}, {13, '='},  {26, '['}, {27, ']'},
                                {39, ';'}, {40, '\''}, {43, '\\'}, {51, ','}, {52, '.'},
                                {53, '/'}, {181, '/'}, {55, '*'},  {74, '-'}, {78, '+'}};
constexpr KeyChar kShiftedSymbols[] = {{2, '!'},  {3, '"'},  {4, '#'},   {5, '$'},  {6, '%'},  {7, '^'},  {8, '&'},
                                       {9, '*'},  {10, '('}, {11, ')'},  {41, '`'}, {12, '_'}, {13, '+'}, {26, '{'},
                                       {27, '}'}, {39, ':'}, {40, '@'},  {43, '|'}, {51, '<'}, {52, '>'}, {53, '?'},
                                       {181, '/'}, {55, '*'}, {74, '-'}, {78, '+'}};
constexpr KeyChar kPunctuation[] = {{39, ';'}, {51, ','}, {52, '.'}, {83, '.'}};
// Comma and point stay themselves under shift here. With symbols also allowed, shift and code 51
// give '<' instead, as that table is tried earlier.
constexpr KeyChar kShiftedPunctuation[] = {{39, ':'}, {51, ','}, {52, '.'}, {83, '.'}};

// The first pressed entry in table order wins, so 'a' beats 'b' when both arrive in one poll. The
// upper flag fits letter tables only, since it shifts by the distance from 'a' to 'A'.
char firstPressed(const input::InputEngine& input, std::span<const KeyChar> keys, bool upper) {
    for (const KeyChar& k : keys) {
        if (!input.isKeyPressedOrRepeated(k.scanCode)) continue;
        return upper ? static_cast<char>(k.character - 'a' + 'A') : k.character;
    }
    return 0;
}

}  // namespace

TextField::TextField(float x, float y, float width, float height, render::Renderer* renderer,
                     input::InputEngine* input)
    : ScreenElement(x, y, width, height, renderer, nullptr, input),
      caretMark(std::make_unique<TextLabel>("_", x, y, 0.01f, height, renderer, input)) {
    // The text has to begin at the left edge, because mouse placement and the caret offset are
    // both measured from x().
    setTextAlign(align::Centre, align::Left);
    caretMark->setTextAlign(align::Centre, align::Left);
}

TextField::~TextField() = default;

int TextField::textLength() const { return static_cast<int>(std::strlen(editText.data())); }

void TextField::setText(const char* text) {
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    // A negative maximum counts as 0; cast directly to size_t it would become huge and let any
    // length through.
    if (length > static_cast<std::size_t>(std::max(longest, 0))) return;
    // The copy below brings no terminator, so the zeros written here end the text.
    editText.fill(0);
    std::memcpy(editText.data(), text, length);
    caretIndex = static_cast<int>(length);
}

// Lowering the maximum doesn't shorten text already held; it only stops later insertions and
// longer setText calls.
void TextField::setMaxLength(int n) { longest = n >= kLongestText + 1 ? kLongestText : n; }

void TextField::setTextFieldColours(std::uint32_t background, std::uint32_t focus, std::uint32_t hover) {
    backgroundColour = background;
    focusColour = focus;
    hoverColour = hover;
}

// Focus is settled before the keys, so the click that gives focus can also place the caret in the
// same update.
void TextField::update(int dtMs) {
    if (!isVisible()) return;
    handleFocus();
    if (focused) {
        handleKeys(dtMs);
    } else {
        // Zero lies below the hidden threshold, so an unfocused field draws no caret.
        blinkMs = 0;
    }
    refreshDisplay();
    if (focused && blinkMs > kBlinkPeriodMs) blinkMs = 0;
    // The base version is called by name because this class's own setText would overwrite the
    // edited text, with asterisks when masked, and move the caret.
    ScreenElement::setText(shownText.data());
}

void TextField::handleFocus() {
    input::InputEngine* input = inputEngine();
    if (wasClicked()) focused = true;
    if (input != nullptr && input->mouseButtonPressed(0) && !isMouseOver()) focused = false;
}

void TextField::handleKeys(int dtMs) {
    blinkMs += dtMs;
    const int length = textLength();
    input::InputEngine* input = inputEngine();
    if (input == nullptr) return;
    if (input->mouseButtonPressed(0) && isMouseOver()) {
        // Distance of the mouse from the field's left edge in pixels: with x() at 0.25, a width of
        // 800 and the mouse at 230, d is 30.
        const float d = static_cast<float>(input->mouseX()) - x() * static_cast<float>(pixelWidth());
        for (int i = 0; i <= length; ++i) {
            // The caret ends at the last index whose prefix is narrower than d. With characters 10
            // pixels wide and d at 25, it stops at 2; past the text it reaches length.
            if (static_cast<float>(prefixWidthPx(shownText.data(), i)) >= d) break;
            caretIndex = i;
        }
    }
    moveCaret(length);
    applyEdit(length);
}

// Needs a non-null input engine, which handleKeys has checked. The keys act in turn, so Home and
// Right in one poll give index 1.
void TextField::moveCaret(int length) {
    const input::InputEngine& input = *inputEngine();
    if (input.isKeyPressedOrRepeated(key::Insert)) inserting = !inserting;
    if (input.isKeyPressedOrRepeated(key::Home)) caretIndex = 0;
    if (input.isKeyPressedOrRepeated(key::Left)) caretIndex = std::max(caretIndex - 1, 0);
    if (input.isKeyPressedOrRepeated(key::End)) caretIndex = length;
    if (input.isKeyPressedOrRepeated(key::Right)) caretIndex = std::min(caretIndex + 1, length);
}

// One edit per update: Backspace goes before Delete, and Delete before typing, even when there is
// nothing to remove.
void TextField::applyEdit(int length) {
    const input::InputEngine& input = *inputEngine();
    char* text = editText.data();
    if (input.isKeyPressedOrRepeated(key::Backspace)) {
        if (length > 0 && caretIndex > 0) {
            // The tail moves with its terminator: in "abcd" with the caret at 2, three bytes move
            // to index 1 and leave "acd".
            std::memmove(text + caretIndex - 1, text + caretIndex, static_cast<std::size_t>(length - caretIndex + 1));
            --caretIndex;
        }
        return;
    }
    if (input.isKeyPressedOrRepeated(key::Delete)) {
        if (length > 0 && caretIndex < length) {
            std::memmove(text + caretIndex, text + caretIndex + 1, static_cast<std::size_t>(length - caretIndex));
        }
        return;
    }
    const char typed = typedCharacter();
    if (typed == 0) return;
    // Overwriting keeps the length, so it comes before the maximum check and works in a full
    // field. At the end of the text it falls through to insertion.
    if (!inserting && caretIndex < length) {
        text[caretIndex] = typed;
        ++caretIndex;
        return;
    }
    if (length >= longest) return;
    // Opens a gap, terminator included: for "ac" with the caret at 1, two bytes move to index 2
    // before the new character fills index 1.
    std::memmove(text + caretIndex + 1, text + caretIndex, static_cast<std::size_t>(length - caretIndex + 1));
    text[caretIndex] = typed;
    ++caretIndex;
}

// Classes are tried in a fixed order and a later one is asked only while c is still 0, so a key
// found in two tables takes its earlier meaning.
char TextField::typedCharacter() const {
    const input::InputEngine& input = *inputEngine();
    const bool shift = input.isKeyDown(key::LeftShift) || input.isKeyDown(key::RightShift);
    char c = 0;
    if (allowLetters) c = firstPressed(input, kLetters, shift);
    // The two tables differ in length, so both become spans to give the conditional a single type.
    if (c == 0 && allowDigits) c = firstPressed(input, shift ? std::span<const KeyChar>(kShiftedDigits) : std::span<const KeyChar>(kDigits), false);
    if (c == 0 && allowSymbols) {
        c = firstPressed(input, shift ? std::span<const KeyChar>(kShiftedSymbols) : std::span<const KeyChar>(kSymbols), false);
    }
    if (c == 0 && allowPunctuation) {
        c = firstPressed(input, shift ? std::span<const KeyChar>(kShiftedPunctuation) : std::span<const KeyChar>(kPunctuation), false);
    }
    if (c == 0 && allowSpace && input.isKeyPressedOrRepeated(key::Space)) c = ' ';
    return c;
}

void TextField::refreshDisplay() {
    const int length = textLength();
    shownText.fill(0);
    if (passwordMask) {
        // One asterisk per character keeps indices equal in both buffers, so the caret can be
        // measured on the masked text.
        std::fill_n(shownText.begin(), length, '*');
    } else {
        std::memcpy(shownText.data(), editText.data(), static_cast<std::size_t>(length));
    }
}

Status TextField::draw(render::Renderer* renderer, std::uint32_t colour) {
    return drawTextField(renderer, backgroundColour, focusColour, hoverColour, colour);
}

Status TextField::drawTextField(render::Renderer* renderer, std::uint32_t background, std::uint32_t focus,
                                std::uint32_t hover, std::uint32_t) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    if (device == nullptr) return S_OK;
    const auto& quad = vertices();
    const int left = static_cast<int>(quad[0].x);
    const int top = static_cast<int>(quad[0].y);
    const int w = static_cast<int>(quad[1].x - quad[0].x);
    const int h = static_cast<int>(quad[2].y - quad[1].y);
    // Fills go from background to hover or focus, each covering the one before.
    if (background != 0) (void)renderer->clearRect(left, top, w, h, background);
    if (!focused && hover != 0 && isMouseOver()) (void)renderer->clearRect(left, top, w, h, hover);
    if (focused && focus != 0) (void)renderer->clearRect(left, top, w, h, focus);
    if (!failed(device->beginScene())) {
        (void)drawElementText();
        (void)device->endScene();
    }
    // The caret label opens its own scene, so it is drawn only after the text's scene has ended.
    if (blinkMs > kCaretHiddenMs && pixelWidth() > 0) {
        const float offsetPx = static_cast<float>(prefixWidthPx(shownText.data(), caretIndex));
        // Pixels become a fraction of the width: an offset of 40 at 800 adds 0.05 to x().
        caretMark->setPosition(x() + offsetPx / static_cast<float>(pixelWidth()), caretMark->y());
        (void)caretMark->draw(renderer, 0xFFFFFFFF);
    }
    return S_OK;
}

}  // namespace gui
