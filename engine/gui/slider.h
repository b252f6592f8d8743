#pragma once
// Integer sliders dragged with the mouse: Slider draws two lines straight into the
// locked back buffer; TexturedSlider draws a track and a thumb picture. Polled: update
// each frame, then read sliderValue. Main thread only, on the device's thread.

#include <memory>

#include "engine/gui/screen_element.h"

namespace gui {

class Slider : public ScreenElement {
public:
    static constexpr int kHorizontal = 0;
    // The minimum at the bottom.
    static constexpr int kVertical = 1;

    // Untextured, range 1..100, value 50, horizontal.
    Slider(float x, float y, float width, float height, render::Renderer* renderer, input::InputEngine* input);

    void setSliderValue(int v);
    // A minimum above the maximum leaves the value at the maximum.
    void setSliderRange(int minimum, int maximum);
    [[nodiscard]] int sliderValue() const { return value; }
    [[nodiscard]] int sliderMinimum() const { return minimum; }
    [[nodiscard]] int sliderMaximum() const { return maximum; }
    [[nodiscard]] int orientation() const { return direction; }
    [[nodiscard]] bool isDragging() const { return dragging; }
    virtual void setOrientation(int orientation);
    // A press on the slider starts a drag that follows the mouse, also outside the
    // slider, until button 0 is released anywhere.
    void update(int dtMs) override;
    // The lines show over whatever was drawn before; a failed lock skips them.
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;

protected:
    void startDrag() { dragging = true; }
    // Where the value lies between the ends, 0..1; 0 for an empty range.
    [[nodiscard]] float fraction() const;

private:
    void clampSliderValue();

    int minimum = 1;
    int maximum = 100;
    int value = 50;
    int direction = kHorizontal;
    bool dragging = false;
};

class TexturedSlider : public Slider {
public:
    static constexpr std::uint32_t kHoverColour = 0xFF00FF00;

    // Vertical when higher than wide (as fractions). Without a thumb texture no thumb
    // is made or drawn; the track is optional.
    TexturedSlider(float x, float y, float width, float height, render::Renderer* renderer,
                   input::InputEngine* input, image::Texture* thumbTexture, image::Texture* trackTexture);
    ~TexturedSlider() override;

    void setOrientation(int orientation) override;
    void update(int dtMs) override;
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    [[nodiscard]] ScreenElement* thumb() const { return thumbElement.get(); }
    [[nodiscard]] ScreenElement* track() const { return trackElement.get(); }

private:
    std::unique_ptr<ScreenElement> trackElement;
    std::unique_ptr<ScreenElement> thumbElement;
};

}  // namespace gui
