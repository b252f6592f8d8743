#pragma once
// The one-line edit box. Characters come straight from DirectInput scan codes with its
// own table and shift rules, per character class that a screen switches on; a caret
// moved with the keys or placed with the mouse; insert and overwrite; an optional
// password mask; a caret that blinks once a second. Polled: update each frame, read
// with getText. Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"

namespace gui {

class TextField : public ScreenElement {
public:
    static constexpr int kBufferBytes = 128;
    static constexpr int kLongestText = 49;
    static constexpr int kBlinkPeriodMs = 1000;
    static constexpr int kCaretHiddenMs = 500;

    TextField(float x, float y, float width, float height, render::Renderer* renderer, input::InputEngine* input);
    ~TextField() override;

    // Taken when no longer than the maximum length (never above 49); the caret goes to
    // its end. A longer or null text is refused and changes nothing.
    void setText(const char* text) override;
    [[nodiscard]] const char* getText() const override { return editText.data(); }
    void setFocused(bool flag) { focused = flag; }
    [[nodiscard]] bool isFocused() const { return focused; }
    // 50 or more gives 49.
    void setMaxLength(int n);
    [[nodiscard]] int maxLength() const { return longest; }
    // 0 for any of them means that fill is not drawn.
    void setTextFieldColours(std::uint32_t background, std::uint32_t focus, std::uint32_t hover);
    void update(int dtMs) override;
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    Status drawTextField(render::Renderer* renderer, std::uint32_t background, std::uint32_t focus,
                         std::uint32_t hover, std::uint32_t caretColour);

    [[nodiscard]] int caret() const { return caretIndex; }
    [[nodiscard]] bool insertMode() const { return inserting; }
    [[nodiscard]] int blinkTime() const { return blinkMs; }
    [[nodiscard]] const char* displayText() const { return shownText.data(); }
    [[nodiscard]] TextLabel* caretLabel() const { return caretMark.get(); }

    bool allowDigits = true;
    bool allowLetters = true;
    bool allowSpace = false;
    bool allowPunctuation = false;
    bool allowSymbols = false;
    bool passwordMask = false;

private:
    void handleFocus();
    void handleKeys(int dtMs);
    void moveCaret(int length);
    void applyEdit(int length);
    // 0 when no key of an allowed class was pressed or repeated this poll.
    [[nodiscard]] char typedCharacter() const;
    [[nodiscard]] int textLength() const;
    void refreshDisplay();

    bool focused = false;
    int longest = kLongestText;
    bool inserting = true;
    int caretIndex = 0;
    int blinkMs = 0;
    std::array<char, kBufferBytes> editText{};
    std::array<char, kBufferBytes> shownText{};
    std::uint32_t backgroundColour = 0xFF464646;
    std::uint32_t focusColour = 0xFF464646;
    std::uint32_t hoverColour = 0xFF666666;
    std::unique_ptr<TextLabel> caretMark;
};

}  // namespace gui
