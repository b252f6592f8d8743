/*
 * Gives a text-only element its default colours and draws its prepared text inside a scene of its
 * own, so a caller must not have a scene open already.
 */
#include "engine/gui/text_label.h"

#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

TextLabel::TextLabel(const char* text, float x, float y, float width, float height, render::Renderer* renderer,
                     input::InputEngine* input)
    : ScreenElement(x, y, width, height, renderer, nullptr, input) {
    setText(text);
    setTextColours(0xFFFFFFFF, 0);
}

Status TextLabel::draw(render::Renderer* renderer, std::uint32_t colour) { return drawText(getText(), renderer, colour); }

Status TextLabel::drawText(const char* text, render::Renderer* renderer, std::uint32_t) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    if (text == nullptr || device == nullptr) return S_OK;
    // A scene that didn't begin must not be ended, so this returns early.
    if (failed(device->beginScene())) return S_OK;
    (void)drawElementText();
    (void)device->endScene();
    return S_OK;
}

}  // namespace gui
