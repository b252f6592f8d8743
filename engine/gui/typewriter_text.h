#pragma once
// A label that types its text out: after a delay, one more character per interval.
// It owns the whole text. Main thread only.

#include <optional>
#include <string>

#include "engine/gui/text_label.h"

namespace gui {

class TypewriterText : public TextLabel {
public:
    // Starts with nothing shown, a 100 ms delay and 50 ms per character.
    TypewriterText(const char* text, float x, float y, float width, float height, render::Renderer* renderer,
                   input::InputEngine* input);

    // Restarts the clock; an interval of 0 or less shows the whole text after the delay.
    void typewriterStart(int delayMs, int intervalMs);
    void update(int dtMs) override;
    // Nothing until a character is revealed.
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    [[nodiscard]] int shownCount() const { return shown; }

private:
    std::optional<std::string> fullText;
    int shown = 0;
    int delayMs = 100;
    int intervalMs = 50;
    int elapsedMs = 0;
};

}  // namespace gui
