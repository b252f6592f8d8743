#pragma once
// Keeps exactly one of up to 9 check boxes checked. The group does not own its
// members: the screen creates and deletes them. Main thread only.

#include <array>
#include <cstdint>

#include "platform/base/status.h"

namespace render {
class Renderer;
}

namespace gui {

class CheckBox;

class RadioGroup {
public:
    static constexpr int kMaxMembers = 9;
    static constexpr std::uint32_t kHoverColour = 0xFF00FF00;

    RadioGroup() = default;
    virtual ~RadioGroup() = default;
    RadioGroup(const RadioGroup&) = delete;
    RadioGroup& operator=(const RadioGroup&) = delete;

    // Members past the ninth are ignored.
    void radioGroupAdd(CheckBox* member);
    // Null outside 0..memberCount - 1.
    [[nodiscard]] CheckBox* radioGroupMember(int index) const;
    [[nodiscard]] int radioGroupSelected() const { return selected; }
    [[nodiscard]] int memberCount() const { return count; }
    // Only a valid index of a visible member changes the selection.
    void radioGroupSelect(int index);
    void radioGroupUpdate(int dtMs);
    // Invisible members draw in the disabled colours; a hovered one in green.
    Status drawRadioGroup(render::Renderer* renderer, std::uint32_t colour, std::uint32_t labelColour,
                          std::uint32_t disabledColour, std::uint32_t disabledLabelColour);

private:
    std::array<CheckBox*, kMaxMembers> members{};
    int selected = 0;
    int count = 0;
};

}  // namespace gui
