/*
 * Maps a value linearly to an angle and draws the needle at that angle over the face.
 */
#include "engine/gui/dial.h"

#include <numbers>

namespace gui {

Dial::Dial(float x, float y, float width, float height, render::Renderer* renderer, image::Texture* faceTexture,
           image::Texture* needleTexture) {
    if (faceTexture != nullptr) {
        // The null argument is the input engine: neither picture takes input.
        faceElement = std::make_unique<ScreenElement>(x, y, width, height, renderer, faceTexture, nullptr);
    }
    if (needleTexture != nullptr) {
        needleElement = std::make_unique<ScreenElement>(x, y, width, height, renderer, needleTexture, nullptr);
    }
}

Dial::~Dial() = default;

void Dial::setDialAngles(float atMinimumDeg, float atMaximumDeg) {
    angleAtMinimum = atMinimumDeg;
    angleAtMaximum = atMaximumDeg;
}

void Dial::setDialRange(float lo, float hi) {
    minimum = lo;
    maximum = hi;
}

float Dial::needleAngleDeg() const {
    // An empty range would divide by zero.
    if (maximum == minimum) return angleAtMinimum;
    // With the default range and angles, a value of 50 is halfway: 0.5 * 105 - 135 = -82.5
    // degrees.
    return (value - minimum) / (maximum - minimum) * (angleAtMaximum - angleAtMinimum) + angleAtMinimum;
}

Status Dial::drawDial(render::Renderer* renderer, std::uint32_t colour) {
    // The face goes first so that the needle lands on top.
    if (faceElement) (void)faceElement->draw(renderer, colour);
    if (needleElement) {
        // Set at each draw, in radians, so a new value shows at the next draw.
        needleElement->setRotation(needleAngleDeg() * std::numbers::pi_v<float> / 180.0f);
        (void)needleElement->draw(renderer, colour);
    }
    return S_OK;
}

}  // namespace gui
