/*
 * Reveals a stored text one character at a time. update turns elapsed milliseconds into a count of
 * characters, and draw passes that many leading characters to the label base before the base draws
 * them.
 */
#include "engine/gui/typewriter_text.h"

#include <algorithm>
#include <limits>

namespace gui {

TypewriterText::TypewriterText(const char* text, float x, float y, float width, float height,
                               render::Renderer* renderer, input::InputEngine* input)
    : TextLabel(nullptr, x, y, width, height, renderer, input) {
    // A null text leaves fullText unset, and update and draw then do nothing.
    if (text != nullptr) fullText = std::string(text);
}

void TypewriterText::typewriterStart(int delay, int interval) {
    delayMs = delay;
    intervalMs = interval;
    elapsedMs = 0;
}

void TypewriterText::update(int dtMs) {
    if (!fullText) return;
    // Saturates: a label left on screen for weeks keeps its whole text.
    const long long sum = static_cast<long long>(elapsedMs) + dtMs;
    elapsedMs = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min() / 2,
                                                       std::numeric_limits<int>::max() / 2));
    if (elapsedMs <= delayMs) return;
    const int length = static_cast<int>(fullText->size());
    // With a delay of 100 and an interval of 50, 250 ms gives (250 - 100) / 50 = 3 characters. The
    // first one appears a full interval after the delay.
    const long long revealed = intervalMs <= 0 ? length : (static_cast<long long>(elapsedMs) - delayMs) / intervalMs;
    shown = static_cast<int>(std::min<long long>(revealed, length));
}

Status TypewriterText::draw(render::Renderer* renderer, std::uint32_t colour) {
    if (shown <= 0 || !fullText) return S_OK;
    setText(fullText->substr(0, static_cast<std::size_t>(shown)).c_str());
    return TextLabel::draw(renderer, colour);
}

}  // namespace gui
