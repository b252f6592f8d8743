/*
 * Draws a blended quad with text over it and remembers the result of the latest hit test. Both
 * constructors end in the one that takes a text, and draw passes its single colour on to
 * drawButtonColours. The hover flag changes only when isMouseOver runs, so a screen has to call
 * that before it reads hovered.
 */
#include "engine/gui/button.h"

#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

Button::Button(float x, float y, float width, float height, render::Renderer* renderer, image::Texture* texture,
               input::InputEngine* input)
    : Button(nullptr, x, y, width, height, renderer, texture, input) {}

Button::Button(const char* text, float x, float y, float width, float height, render::Renderer* renderer,
               image::Texture* texture, input::InputEngine* input)
    : ScreenElement(x, y, width, height, renderer, texture, input) {
    setText(text);
    setTextColours(0xFFFFFFFF, 0);
}

bool Button::isMouseOver() {
    wasHovered = ScreenElement::isMouseOver();
    return wasHovered;
}

Status Button::draw(render::Renderer* renderer, std::uint32_t colour) {
    return drawButtonColours(renderer, colour, colour);
}

Status Button::drawButtonColours(render::Renderer* renderer, std::uint32_t quadColour, std::uint32_t) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    // Without a device nothing is drawn, and this counts as success.
    if (device == nullptr) return S_OK;
    bindTexture(*device, texture());
    (void)device->setRenderState(gfx::RenderState::ZEnable, 0);
    (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    (void)device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    (void)device->setTextureStageState(0, gfx::StageState::AddressU, gfx::address::Clamp);
    (void)device->setTextureStageState(0, gfx::StageState::AddressV, gfx::address::Clamp);
    // Only the quad takes this colour.
    setVertexColours(quadColour);
    // If the scene cannot begin, the drawing is skipped but the states below are still put back.
    // They return to fixed values (blending off, depth on, wrapping), not to what the caller had
    // set.
    if (!failed(device->beginScene())) {
        // A button without a picture shows its text alone.
        if (texture() != nullptr) drawQuad(*device);
        if (getText() != nullptr) (void)drawElementText();
        (void)device->endScene();
    }
    (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    (void)device->setRenderState(gfx::RenderState::ZEnable, 1);
    (void)device->setTextureStageState(0, gfx::StageState::AddressU, gfx::address::Wrap);
    (void)device->setTextureStageState(0, gfx::StageState::AddressV, gfx::address::Wrap);
    return S_OK;
}

}  // namespace gui
