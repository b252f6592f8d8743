/*
 * Adds one-of-many selection on top of independent check boxes. radioGroupUpdate lets the members
 * handle input, then passes a clicked index to radioGroupSelect, which clears the group and checks
 * that one. Members are used without a null check in the loops, so added pointers must be valid
 * and outlive their use here.
 */
#include "engine/gui/radio_group.h"

#include "engine/gui/check_box.h"

namespace gui {

void RadioGroup::radioGroupAdd(CheckBox* member) {
    if (count < kMaxMembers) members[static_cast<std::size_t>(count++)] = member;
}

CheckBox* RadioGroup::radioGroupMember(int index) const {
    if (index < 0 || index >= count) return nullptr;
    return members[static_cast<std::size_t>(index)];
}

void RadioGroup::radioGroupSelect(int index) {
    CheckBox* chosen = radioGroupMember(index);
    if (chosen == nullptr || !chosen->isVisible()) return;
    // Clearing starts only after the index has been accepted, so a rejected one leaves the old
    // selection intact.
    for (int i = 0; i < count; ++i) radioGroupMember(i)->setChecked(false);
    chosen->setChecked(true);
    selected = index;
}

void RadioGroup::radioGroupUpdate(int dtMs) {
    for (int i = 0; i < count; ++i) radioGroupMember(i)->update(dtMs);
    // A second pass, so no member's own update can run after the selection. If two members report
    // a click, the higher index wins.
    for (int i = 0; i < count; ++i) {
        if (radioGroupMember(i)->wasClicked()) radioGroupSelect(i);
    }
}

Status RadioGroup::drawRadioGroup(render::Renderer* renderer, std::uint32_t colour, std::uint32_t labelColour,
                                  std::uint32_t disabledColour, std::uint32_t disabledLabelColour) {
    for (int i = 0; i < count; ++i) {
        CheckBox* member = radioGroupMember(i);
        const bool enabled = member->isVisible();
        if (member->label() != nullptr) member->label()->setTextColours(enabled ? labelColour : disabledLabelColour, 0);
        if (!enabled) {
            (void)member->drawCheckBox(renderer, disabledColour, disabledLabelColour);
        } else if (member->isMouseOver()) {
            (void)member->drawCheckBox(renderer, kHoverColour, kHoverColour);
        } else {
            (void)member->drawCheckBox(renderer, colour, labelColour);
        }
    }
    return S_OK;
}

}  // namespace gui
