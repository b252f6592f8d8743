#pragma once
// A gauge: a face picture and a needle picture turned in proportion to a value. It has
// no input; its owner sets the value and draws it. Owns both pictures' elements.
// Main thread only.

#include <memory>

#include "engine/gui/screen_element.h"

namespace gui {

class Dial {
public:
    // Each picture over the whole rectangle, only when its texture is given.
    Dial(float x, float y, float width, float height, render::Renderer* renderer, image::Texture* faceTexture,
         image::Texture* needleTexture);
    virtual ~Dial();
    Dial(const Dial&) = delete;
    Dial& operator=(const Dial&) = delete;

    // Degrees; a positive angle turns the needle clockwise on the screen.
    void setDialAngles(float atMinimumDeg, float atMaximumDeg);
    void setDialRange(float minimum, float maximum);
    // Not clamped: values outside the range turn the needle past the end angles.
    void setDialValue(float v) { value = v; }
    // The needle's angle for the current value; the start angle for an empty range.
    [[nodiscard]] float needleAngleDeg() const;
    Status drawDial(render::Renderer* renderer, std::uint32_t colour);
    [[nodiscard]] ScreenElement* face() const { return faceElement.get(); }
    [[nodiscard]] ScreenElement* needle() const { return needleElement.get(); }

private:
    std::unique_ptr<ScreenElement> faceElement;
    std::unique_ptr<ScreenElement> needleElement;
    float angleAtMinimum = -135.0f;
    float angleAtMaximum = -30.0f;
    float minimum = 0;
    float maximum = 100;
    float value = 0;
};

}  // namespace gui
