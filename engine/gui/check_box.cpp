/*
 * Draws one of two pictures according to a flag that update flips on a click. The optional caption
 * is a separate element, so visibility and drawing are passed on to it by hand. Drawing never
 * changes the flag.
 */
#include "engine/gui/check_box.h"

#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

CheckBox::CheckBox(const char* label, float x, float y, float width, float height, render::Renderer* renderer,
                   image::Texture* uncheckedTexture, image::Texture* checkedTexture, input::InputEngine* input)
    : ScreenElement(x, y, width, height, renderer, uncheckedTexture, input), checkedPicture(checkedTexture) {
    // With no label the caption stays null, so each use of it has to be tested.
    if (label == nullptr) return;
    // A box at 0.40 with width 0.05 puts its label at 0.46.
    caption = std::make_unique<TextLabel>(label, x + width + 0.01f, y, 0.25f, height, renderer, input);
    caption->setTextAlign(align::Centre, align::Left);
}

CheckBox::~CheckBox() = default;

void CheckBox::update(int) {
    // Each call that finds a click flips the flag once; the elapsed time plays no part.
    if (wasClicked()) checked = !checked;
}

void CheckBox::setVisible(bool flag) {
    ScreenElement::setVisible(flag);
    if (caption) caption->setVisible(flag);
}

Status CheckBox::draw(render::Renderer* renderer, std::uint32_t colour) {
    return drawCheckBox(renderer, colour, colour);
}

Status CheckBox::drawCheckBox(render::Renderer* renderer, std::uint32_t boxColour, std::uint32_t labelColour) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    if (device == nullptr) return S_OK;
    // The base element holds the unchecked picture, and only the checked one is kept here.
    bindTexture(*device, checked ? checkedPicture : texture());
    (void)device->setRenderState(gfx::RenderState::ZEnable, 0);
    (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    (void)device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    setVertexColours(boxColour);
    if (!failed(device->beginScene())) {
        drawQuad(*device);
        (void)device->endScene();
    }
    // Drawn after the box's scene has ended, and also when that scene could not begin.
    if (caption) (void)caption->draw(renderer, labelColour);
    (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    (void)device->setRenderState(gfx::RenderState::AlphaTestEnable, 0);
    (void)device->setRenderState(gfx::RenderState::ZEnable, 1);
    return S_OK;
}

}  // namespace gui
