#pragma once
// A box that flips between two pictures when clicked, with an optional label to its
// right that it owns. A missing picture draws the box untextured. Main thread only.

#include <memory>

#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"

namespace gui {

class CheckBox : public ScreenElement {
public:
    // label may be null; otherwise a left-aligned label 0.25 wide starts 0.01 right of the box.
    CheckBox(const char* label, float x, float y, float width, float height, render::Renderer* renderer,
             image::Texture* uncheckedTexture, image::Texture* checkedTexture, input::InputEngine* input);
    ~CheckBox() override;

    [[nodiscard]] bool isChecked() const { return checked; }
    void setChecked(bool flag) { checked = flag; }
    void update(int dtMs) override;
    // The label follows the box.
    void setVisible(bool flag) override;
    Status draw(render::Renderer* renderer, std::uint32_t colour) override;
    // The label draws in its own text colours; labelColour is passed on to it.
    Status drawCheckBox(render::Renderer* renderer, std::uint32_t boxColour, std::uint32_t labelColour);
    [[nodiscard]] TextLabel* label() const { return caption.get(); }

private:
    image::Texture* checkedPicture;
    bool checked = false;
    std::unique_ptr<TextLabel> caption;
};

}  // namespace gui
