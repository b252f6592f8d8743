/*
 * Exercises the check box alone and then a radio group that steers several check boxes, with a
 * simulated renderer, device and mouse taken from the widget rig. Clicks travel as mouse samples
 * into the shared input object, and an update call on the box or group then turns a fresh press
 * into a changed state. Drawing is judged from the calls recorded by the device and from the
 * colours left in the boxes' vertices. The group works on boxes owned by the test, so checks made
 * through the boxes show what the group did to them.
 */
#include "engine/gui/radio_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gui/check_box.h"
#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

TEST(CheckBoxTest, ClickFlipsAndTheLabelSitsBesideTheBoxAndFollowsVisibility) {
    WidgetRig rig;
    auto off = rig.makeTexture(8, 8);
    auto on = rig.makeTexture(8, 8);
    CheckBox box("Sound", 0.25f, 0.5f, 0.0625f, 0.125f, &rig.renderer, off.get(), on.get(), rig.input.get());
    ASSERT_NE(box.label(), nullptr);
    EXPECT_FLOAT_EQ(box.label()->x(), 0.25f + 0.0625f + 0.01f);
    EXPECT_FLOAT_EQ(box.label()->y(), 0.5f);
    EXPECT_FLOAT_EQ(box.label()->width(), 0.25f);
    EXPECT_FLOAT_EQ(box.label()->height(), 0.125f);
    EXPECT_EQ(box.label()->horizontalAlign(), align::Left);
    EXPECT_EQ(box.label()->verticalAlign(), align::Centre);

    // The box covers pixels 160..200 by 240..300 on the 640 x 480 screen, so (170, 250) lies
    // inside it.
    rig.mouse(170, 250, true);
    box.update(16);
    EXPECT_TRUE(box.isChecked());
    rig.mouse(170, 250, true);  // still held: no new press
    box.update(16);
    EXPECT_TRUE(box.isChecked());
    // No update runs between release and press, yet the next update still sees a new press: the
    // edge comes from successive mouse samples, not from successive updates.
    rig.mouse(170, 250, false);
    rig.mouse(170, 250, true);
    box.update(16);
    EXPECT_FALSE(box.isChecked());

    box.setVisible(false);
    EXPECT_FALSE(box.label()->isVisible());
    CheckBox bare(nullptr, 0, 0, 0.1f, 0.1f, &rig.renderer, off.get(), on.get(), rig.input.get());
    EXPECT_EQ(bare.label(), nullptr);
}

TEST(CheckBoxTest, DrawsThePictureOfItsStateAndUntexturedWithoutOne) {
    WidgetRig rig;
    auto off = rig.makeTexture(8, 8);
    auto on = rig.makeTexture(8, 8);
    CheckBox box(nullptr, 0, 0, 0.1f, 0.1f, &rig.renderer, off.get(), on.get(), rig.input.get());
    // Reads what is still bound to stage 0 after a draw, so it depends on the draw leaving its
    // texture in place.
    const auto bound = [&] { return rig.device().state().textures[0].object; };
    EXPECT_EQ(box.drawCheckBox(&rig.renderer, 0xFF0000FF, 0xFFFF0000), S_OK);
    EXPECT_EQ(bound(), &off->textureInterface());
    EXPECT_EQ(box.vertices()[0].colour, 0xFF0000FFu);
    box.setChecked(true);
    EXPECT_EQ(box.draw(&rig.renderer, 0xFF00FFFF), S_OK);
    EXPECT_EQ(bound(), &on->textureInterface());
    EXPECT_EQ(box.vertices()[0].colour, 0xFF00FFFFu);

    // The box has a picture for the unchecked state but none for the checked one. Once checked, it
    // must clear the texture stage instead of falling back to the other picture.
    CheckBox missing("Sound", 0, 0, 0.1f, 0.1f, &rig.renderer, off.get(), nullptr, rig.input.get());
    missing.setChecked(true);
    rig.device().clearCalls();
    EXPECT_EQ(missing.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    // The box untextured, then the label with its font.
    EXPECT_EQ(rig.device().callsStartingWith("setTexture(0"),
              (std::vector<std::string>{"setTexture(0, null)", "setTexture(0, texture)"}));
    // The box is the one plain quad and the label's text the one indexed draw, so the label adds
    // neither a background quad nor a shadow.
    EXPECT_EQ(rig.device().callsStartingWith("drawPrimitiveUP").size(), 1u);
    EXPECT_EQ(rig.device().callsStartingWith("drawIndexedPrimitive(").size(), 1u);
}

// Three boxes side by side, 64 pixels wide, at x 0, 128 and 256; row 0..48.
struct RadioRig {
    RadioRig() {
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(std::make_unique<CheckBox>("Choice", 0.2f * static_cast<float>(i), 0.0f, 0.1f, 0.1f,
                                                       &rig.renderer, picture.get(), picture.get(), rig.input.get()));
            // The group is handed a raw pointer while the vector keeps ownership. Growth of the
            // vector moves the unique_ptrs but not the boxes, so pointers handed over earlier stay
            // valid.
            group.radioGroupAdd(boxes.back().get());
        }
    }
    void clickOn(int member) {
        // The release comes first because an earlier click leaves the button down; without it a
        // second click would be a held button and no new press. Member 2, for example, is clicked
        // at x 266.
        rig.mouse(128 * member + 10, 10, false);
        rig.mouse(128 * member + 10, 10, true);
        group.radioGroupUpdate(16);
    }
    [[nodiscard]] std::vector<bool> checks() const {
        std::vector<bool> out;
        for (const auto& b : boxes) out.push_back(b->isChecked());
        return out;
    }
    // Declaration order matters: the picture is made from the rig, and the boxes use both.
    // Destruction runs in reverse, so the boxes go before the texture and renderer they were built
    // with.
    WidgetRig rig;
    std::unique_ptr<image::Texture> picture = rig.makeTexture(8, 8);
    std::vector<std::unique_ptr<CheckBox>> boxes;
    RadioGroup group;
};

TEST(RadioGroupTest, ClicksMoveTheSelectionAndTheSelectedMemberStaysSelected) {
    RadioRig r;
    EXPECT_EQ(r.group.radioGroupSelected(), 0);
    r.clickOn(1);
    EXPECT_EQ(r.group.radioGroupSelected(), 1);
    EXPECT_EQ(r.checks(), (std::vector<bool>{false, true, false}));
    // A lone check box would flip to unchecked on this second click; in a group the selected
    // member has to stay checked.
    r.clickOn(1);
    EXPECT_EQ(r.group.radioGroupSelected(), 1);
    EXPECT_EQ(r.checks(), (std::vector<bool>{false, true, false}));
    r.clickOn(2);
    EXPECT_EQ(r.checks(), (std::vector<bool>{false, false, true}));
}

TEST(RadioGroupTest, InvisibleMembersAndBadIndexesAreNeverSelected) {
    RadioRig r;
    // Member 2 is the selection that must survive four refused attempts: selecting a hidden
    // member, clicking it, and the indexes -1 and 3, which lie just outside the three members.
    r.group.radioGroupSelect(2);
    r.boxes[0]->setVisible(false);
    r.group.radioGroupSelect(0);
    r.clickOn(0);
    r.group.radioGroupSelect(-1);
    r.group.radioGroupSelect(3);
    EXPECT_EQ(r.group.radioGroupSelected(), 2);
    EXPECT_EQ(r.checks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(r.group.radioGroupMember(3), nullptr);
    EXPECT_EQ(r.group.radioGroupMember(-1), nullptr);
    EXPECT_EQ(r.group.radioGroupMember(1), r.boxes[1].get());
}

TEST(RadioGroupTest, HoldsNineMembersAtMost) {
    RadioRig r;
    std::vector<std::unique_ptr<CheckBox>> more;
    // Three members plus seven make ten, one more than fits. Index 8 is therefore more[5] (3 + 5),
    // and more[6] is dropped without disturbing the others.
    for (int i = 0; i < 7; ++i) {
        more.push_back(std::make_unique<CheckBox>(nullptr, 0, 0.5f, 0.1f, 0.1f, &r.rig.renderer, nullptr, nullptr,
                                                  r.rig.input.get()));
        r.group.radioGroupAdd(more.back().get());
    }
    EXPECT_EQ(r.group.memberCount(), RadioGroup::kMaxMembers);
    EXPECT_EQ(r.group.radioGroupMember(8), more[5].get());
    EXPECT_EQ(r.group.radioGroupMember(9), nullptr);
}

TEST(RadioGroupTest, DrawsHoveredGreenDisabledInItsColoursAndMembersWithoutLabels) {
    RadioRig r;
    r.boxes[2]->setVisible(false);
    CheckBox unlabelled(nullptr, 0, 0.5f, 0.1f, 0.1f, &r.rig.renderer, r.picture.get(), r.picture.get(),
                        r.rig.input.get());
    r.group.radioGroupAdd(&unlabelled);
    // The pointer rests on box 0 with the button up, so hovering alone brings the hover colour.
    r.rig.mouse(10, 10, false);
    // The colours are, in order, box and text for visible members, then box and text for invisible
    // ones. A hidden member still receives its colours, and its label loses the shadow.
    EXPECT_EQ(r.group.drawRadioGroup(&r.rig.renderer, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444), S_OK);
    EXPECT_EQ(r.boxes[0]->vertices()[0].colour, RadioGroup::kHoverColour);
    EXPECT_EQ(r.boxes[1]->vertices()[0].colour, 0xFF111111u);
    EXPECT_EQ(r.boxes[1]->label()->textColour(), 0xFF222222u);
    EXPECT_EQ(r.boxes[2]->vertices()[0].colour, 0xFF333333u);
    EXPECT_EQ(r.boxes[2]->label()->textColour(), 0xFF444444u);
    EXPECT_EQ(r.boxes[2]->label()->shadowColour(), 0u);
    EXPECT_EQ(unlabelled.vertices()[0].colour, 0xFF111111u);
}

}  // namespace
}  // namespace gui
