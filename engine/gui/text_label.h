#pragma once
// A text and nothing else: no quad is drawn, and the text shows in the label's own
// text and shadow colours whatever colour its owner passes. Main thread only.

#include "engine/gui/screen_element.h"

namespace gui {

class TextLabel : public ScreenElement {
public:
    // White text, no shadow, centred both ways.
    TextLabel(const char* text, float x, float y, float width, float height, render::Renderer* renderer,
              input::InputEngine* input);

    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    // Draws the element's prepared text in its own scene when text is not null.
    virtual Status drawText(const char* text, render::Renderer* renderer, std::uint32_t colour);
};

}  // namespace gui
