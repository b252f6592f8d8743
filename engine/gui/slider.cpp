/*
 * Converts a mouse position into an integer in a range, and that integer back into a place on
 * screen. Slider::update moves the value while a drag lasts, and fraction gives its relative
 * position to both draw methods. The plain slider draws two lines straight into the back buffer,
 * while the textured one delegates to a track and a thumb element. The minimum lies at the left,
 * or at the bottom when vertical.
 */
#include "engine/gui/slider.h"

#include <algorithm>

#include "engine/image/surface.h"
#include "engine/image/texture.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

Slider::Slider(float x, float y, float width, float height, render::Renderer* renderer, input::InputEngine* input)
    : ScreenElement(x, y, width, height, renderer, nullptr, input) {}

// The upper bound is applied last, so a reversed range such as 10 to 5 yields 5, where std::clamp
// would be undefined.
void Slider::clampSliderValue() { value = std::min(std::max(value, minimum), maximum); }

void Slider::setSliderValue(int v) {
    value = v;
    clampSliderValue();
}

void Slider::setSliderRange(int lo, int hi) {
    minimum = lo;
    maximum = hi;
    clampSliderValue();
}

void Slider::setOrientation(int o) { direction = o; }

float Slider::fraction() const {
    // Avoids dividing by zero for a range of one value; the thumb then rests at the minimum end.
    if (maximum == minimum) return 0;
    return static_cast<float>(value - minimum) / static_cast<float>(maximum - minimum);
}

void Slider::update(int) {
    input::InputEngine* input = inputEngine();
    if (!isVisible() || input == nullptr) return;
    if (isMouseOver() && input->mouseButtonPressed(0)) dragging = true;
    // Checked after the press, so a press and release in one update start no drag. Once begun, a
    // drag continues outside the quad until the release.
    if (input->mouseButtonReleased(0)) dragging = false;
    if (!dragging) return;
    const auto& quad = vertices();
    // The subtraction is done in double because the span of two ints can exceed int.
    const double range = static_cast<double>(maximum) - minimum;
    const double mx = input->mouseX();
    const double my = input->mouseY();
    double position = 0;
    if (direction == kVertical) {
        const double span = quad[3].y - quad[0].y;
        // A quad without extent leaves position at 0, which selects the minimum.
        if (span != 0) position = range * (quad[3].y - my) / span;
    } else {
        const double span = quad[1].x - quad[0].x;
        if (span != 0) position = range * (mx - quad[0].x) / span;
    }
    // Adding 0.5 makes the cast round non-negative values: on a track from 100 to 300 with range 0
    // to 10, a mouse at 170 gives 3.5 + 0.5, so 4. The clamp comes before the cast because
    // converting a double outside int's range is undefined. clampSliderValue then pins positions
    // beyond the ends.
    const double wanted = std::clamp(position + 0.5 + minimum, -2147483648.0, 2147483647.0);
    value = static_cast<int>(wanted);
    clampSliderValue();
}

Status Slider::draw(render::Renderer* renderer, std::uint32_t colour) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    if (device == nullptr) return S_OK;
    std::unique_ptr<gfx::Surface> backBuffer;
    if (failed(device->backBuffer(backBuffer)) || !backBuffer) return S_OK;
    image::Surface surface(std::move(backBuffer), *device);
    // The lines are written into locked pixels, so without a lock nothing is drawn.
    if (failed(surface.lockSurface())) return S_OK;
    surface.setSurfaceColourValue(colour);
    const auto& quad = vertices();
    const int left = static_cast<int>(quad[0].x);
    const int right = static_cast<int>(quad[1].x);
    const int top = static_cast<int>(quad[0].y);
    const int bottom = static_cast<int>(quad[3].y);
    const float t = fraction();
    if (direction == kVertical) {
        const int c = static_cast<int>(quad[0].x + quad[1].x) / 2;
        // Measured up from the bottom: with top 100, bottom 300 and t 0.25 the marker is at 250.
        const int k = static_cast<int>(quad[3].y - t * (quad[3].y - quad[0].y));
        surface.drawLine(c, top, c, bottom);
        surface.drawLine(left, k, right, k);
    } else {
        const int m = static_cast<int>(quad[0].y + quad[3].y) / 2;
        const int k = static_cast<int>(quad[0].x + t * (quad[1].x - quad[0].x));
        surface.drawLine(left, m, right, m);
        surface.drawLine(k, top, k, bottom);
    }
    (void)surface.unlockSurface();
    return S_OK;
}

TexturedSlider::TexturedSlider(float x, float y, float width, float height, render::Renderer* renderer,
                               input::InputEngine* input, image::Texture* thumbTexture, image::Texture* trackTexture)
    : Slider(x, y, width, height, renderer, input) {
    if (thumbTexture != nullptr) {
        thumbElement = std::make_unique<ScreenElement>(x, y, width, height, renderer, thumbTexture, input);
    }
    if (trackTexture != nullptr) {
        trackElement = std::make_unique<ScreenElement>(x, y, width, height, renderer, trackTexture, input);
    }
    // Comes after the thumb is created, because setOrientation also sizes it. The comparison uses
    // screen fractions, not pixels.
    setOrientation(height > width ? kVertical : kHorizontal);
}

TexturedSlider::~TexturedSlider() {
    thumbElement.reset();
    trackElement.reset();
}

void TexturedSlider::setOrientation(int o) {
    Slider::setOrientation(o);
    if (!thumbElement || pixelWidth() <= 0 || pixelHeight() <= 0) return;
    const float aspectW = static_cast<float>(pixelWidth());
    const float aspectH = static_cast<float>(pixelHeight());
    if (o == kVertical) {
        // Makes the thumb square in pixels: width 0.05 on 800 by 600 gives height 0.0667, which is
        // 40 by 40.
        thumbElement->setSize(width(), width() * aspectW / aspectH);
        return;
    }
    const image::Texture* picture = thumbElement->texture();
    const float texelAspect = static_cast<float>(picture->textureWidth()) /
                              static_cast<float>(std::max(picture->textureHeight(), 1));
    // Keeps the picture's proportions: height 0.05 on 800 by 600 is 30 pixels, and a 64 by 32
    // texture gives width 0.075, or 60 pixels.
    thumbElement->setSize(height() * aspectH / aspectW * texelAspect, height());
}

void TexturedSlider::update(int dtMs) {
    input::InputEngine* input = inputEngine();
    // At either end half the thumb sticks out past the slider's own quad, where the base hit test
    // misses it. This runs before Slider::update so that the same press can already move the
    // value.
    if (isVisible() && thumbElement && input != nullptr && thumbElement->isMouseOver() &&
        input->mouseButtonPressed(0)) {
        startDrag();
    }
    Slider::update(dtMs);
}

Status TexturedSlider::draw(render::Renderer* renderer, std::uint32_t colour) {
    if (trackElement) (void)trackElement->draw(renderer, colour);
    if (!thumbElement) return S_OK;
    const float t = fraction();
    if (orientation() == kVertical) {
        // Centres the thumb on the value: y 0.2, height 0.5, t 0.25 and thumb height 0.05 give
        // 0.55. Only the coordinate along the track changes.
        thumbElement->setPosition(thumbElement->x(), y() + height() - t * height() - thumbElement->height() / 2);
    } else {
        thumbElement->setPosition(x() + t * width() - thumbElement->width() / 2, thumbElement->y());
    }
    // Tested after the move, so the highlight matches where the thumb is drawn.
    const bool hot = isVisible() && thumbElement->isMouseOver();
    return thumbElement->draw(renderer, hot ? kHoverColour : colour);
}

}  // namespace gui
