/*
 * Checks what TextLabel and Button send to the device and how Button tracks the mouse. A WidgetRig
 * supplies renderer, recording device and input; the drawing tests clear the recorded calls just
 * before drawing, so the counts cover that draw alone.
 */
#include "engine/gui/button.h"

#include <gtest/gtest.h>

#include "engine/gui/text_label.h"
#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

TEST(TextLabelTest, DrawsOnlyItsTextInItsOwnColours) {
    WidgetRig rig;
    TextLabel label("AB", 0, 0, 0.5f, 0.5f, &rig.renderer, nullptr);
    label.setFont(testing::kSlot);
    // The label's own colour has to win: the red passed to draw() below must not reach the
    // vertices.
    label.setTextColours(0xFF112233, 0);
    rig.device().clearCalls();
    EXPECT_EQ(label.draw(&rig.renderer, 0xFFFF0000), S_OK);
    EXPECT_TRUE(rig.device().callsStartingWith("drawPrimitiveUP").empty());
    EXPECT_EQ(rig.device().callsStartingWith("drawIndexedPrimitive(").size(), 1u);
    EXPECT_EQ(rig.device().callsStartingWith("beginScene").size(), 1u);
    EXPECT_EQ(testing::bufferVertices(*label.textVertices(), 1)[0].colour, 0xFF112233u);

    rig.device().clearCalls();
    // Null text makes no device call at all, yet counts as success.
    EXPECT_EQ(label.drawText(nullptr, &rig.renderer, 0), S_OK);
    EXPECT_TRUE(rig.device().calls().empty());
}

// One mix of picture and text, with the number of quad and text draw calls expected from it.
struct ButtonDrawCase {
    const char* name;
    bool textured;
    const char* text;
    std::size_t quads;
    std::size_t texts;
};

class ButtonDrawTest : public ::testing::TestWithParam<ButtonDrawCase> {};

TEST_P(ButtonDrawTest, QuadOnlyWithTextureTextOnlyWithText) {
    WidgetRig rig;
    auto picture = rig.makeTexture(8, 8);
    Button b(GetParam().text, 0, 0, 0.5f, 0.5f, &rig.renderer, GetParam().textured ? picture.get() : nullptr,
             rig.input.get());
    b.setDepth(0.5f);
    rig.device().clearCalls();
    EXPECT_EQ(b.drawButtonColours(&rig.renderer, 0xFF0000FF, 0xFFFF0000), S_OK);
    EXPECT_EQ(rig.device().callsStartingWith("drawPrimitiveUP").size(), GetParam().quads);
    // The bracket in the prefix keeps longer call names out of the count.
    EXPECT_EQ(rig.device().callsStartingWith("drawIndexedPrimitive(").size(), GetParam().texts);
    // Depth testing goes off whatever the depth.
    EXPECT_EQ(rig.device().callsStartingWith("setRenderState(ZEnable"),
              (std::vector<std::string>{"setRenderState(ZEnable, 0)", "setRenderState(ZEnable, 1)"}));
    // The quad's vertices carry the first colour even in the cases that draw no quad.
    EXPECT_EQ(b.vertices()[0].colour, 0xFF0000FFu);
    if (b.textVertices() != nullptr) {
        // The text is white, so neither colour passed in affects it.
        EXPECT_EQ(testing::bufferVertices(*b.textVertices(), 1)[0].colour, 0xFFFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ButtonDrawTest,
                         ::testing::Values(ButtonDrawCase{"picture_and_text", true, "Go", 1, 1},
                                           ButtonDrawCase{"text_only", false, "Go", 0, 1},
                                           ButtonDrawCase{"picture_only", true, nullptr, 1, 0},
                                           ButtonDrawCase{"nothing", false, nullptr, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonTest, RemembersItsLastHitTestAndClicksThroughIt) {
    WidgetRig rig;
    Button b("Go", 0.25f, 0.25f, 0.25f, 0.25f, &rig.renderer, nullptr, rig.input.get());
    EXPECT_FALSE(b.hovered());
    rig.mouse(200, 150, true);
    // wasClicked() does the hit test itself, so hovered() turns true without a call to
    // isMouseOver().
    EXPECT_TRUE(b.wasClicked());
    EXPECT_TRUE(b.hovered());
    rig.mouse(10, 10, false);
    EXPECT_FALSE(b.isMouseOver());
    EXPECT_FALSE(b.hovered());
    // With the pointer back on the button and the mouse button down, a hidden button still takes
    // no click and does not become hovered.
    b.setVisible(false);
    rig.mouse(200, 150, true);
    EXPECT_FALSE(b.wasClicked());
    EXPECT_FALSE(b.hovered());
}

}  // namespace
}  // namespace gui
