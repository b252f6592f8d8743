#pragma once
// A clickable quad with an optional picture and text; it remembers the last result of
// its hit test so that a screen can colour it by hover. Main thread only.

#include "engine/gui/screen_element.h"

namespace gui {

class Button : public ScreenElement {
public:
    Button(float x, float y, float width, float height, render::Renderer* renderer, image::Texture* texture,
           input::InputEngine* input);
    Button(const char* text, float x, float y, float width, float height, render::Renderer* renderer,
           image::Texture* texture, input::InputEngine* input);

    [[nodiscard]] bool isMouseOver() override;
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    // The quad in quadColour, the text in the button's own text colours; depth testing
    // stays off whatever the depth. labelColour does not change the text.
    Status drawButtonColours(render::Renderer* renderer, std::uint32_t quadColour, std::uint32_t labelColour);
    [[nodiscard]] bool hovered() const { return wasHovered; }

private:
    bool wasHovered = false;
};

}  // namespace gui
