/*
 * Checks the basic rectangular widget: where its quad and texture coordinates land, how it answers
 * the mouse, how it lays out text and which device calls its drawing makes. Positions and sizes go
 * in as fractions of a 640 x 480 screen and come out as pixel corners. Text is laid out into
 * vertex buffers when a setter changes something, and those buffers are read back here or drawn
 * later. The draw tests clear the device's call log first, so that it holds nothing from
 * construction or layout.
 */
#include "engine/gui/screen_element.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

TEST(ScreenElementPlacement, CornersInPixelsAndInsetTextureCoordinates) {
    WidgetRig rig;
    auto picture = rig.makeTexture(64, 32);
    ScreenElement e(0.25f, 0.5f, 0.5f, 0.25f, &rig.renderer, picture.get(), nullptr);
    // A reference to the element's own corners, so the effect of each later setter shows through
    // it without fetching again. The order is top-left, top-right, bottom-right, bottom-left.
    const auto& q = e.vertices();
    EXPECT_FLOAT_EQ(q[0].x, 160);
    EXPECT_FLOAT_EQ(q[0].y, 240);
    EXPECT_FLOAT_EQ(q[1].x, 480);
    EXPECT_FLOAT_EQ(q[2].y, 360);
    EXPECT_FLOAT_EQ(q[3].x, 160);
    EXPECT_FLOAT_EQ(q[3].y, 360);
    EXPECT_FLOAT_EQ(q[0].z, 1.0f);
    // Coordinates are pulled in by half a texel on each side: 0.5 / 64 = 0.0078125 across and 0.5
    // / 32 = 0.015625 down.
    EXPECT_FLOAT_EQ(q[0].u, 0.5f / 64);
    EXPECT_FLOAT_EQ(q[0].v, 0.5f / 32);
    EXPECT_FLOAT_EQ(q[2].u, 1 - 0.5f / 64);
    EXPECT_FLOAT_EQ(q[2].v, 1 - 0.5f / 32);

    // The source rectangle moves the right and bottom limits and keeps the half-texel inset: the
    // right edge becomes 0.5 - 0.0078125 = 0.4921875, while the top stays at 0.015625.
    e.setSourceRect(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(q[1].u, 0.5f - 0.5f / 64);
    EXPECT_FLOAT_EQ(q[1].v, 0.5f / 32);
    EXPECT_FLOAT_EQ(q[3].v, 0.25f - 0.5f / 32);

    // Position and size are changed separately, and both must reach the corners: x starts at 0.5 x
    // 640 = 320 and ends at 320 + 0.25 x 640 = 480.
    e.setPosition(0.5f, 0.0f);
    e.setSize(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(q[0].x, 320);
    EXPECT_FLOAT_EQ(q[2].x, 480);
    EXPECT_FLOAT_EQ(q[2].y, 240);
}

TEST(ScreenElementPlacement, UntexturedQuadKeepsWholeTextureCoordinates) {
    WidgetRig rig;
    ScreenElement e(0, 0, 1, 1, &rig.renderer, nullptr, nullptr);
    // Without a texture there is no texel size to inset by; both calls are ignored, and the angle
    // is not even remembered.
    e.setSourceRect(0.5f, 0.5f);
    e.setRotation(1.0f);
    const auto& q = e.vertices();
    EXPECT_FLOAT_EQ(q[0].u, 0);
    EXPECT_FLOAT_EQ(q[1].u, 1);
    EXPECT_FLOAT_EQ(q[2].v, 1);
    EXPECT_FLOAT_EQ(e.rotation(), 0);
}

TEST(ScreenElementPlacement, RotationTurnsCornersAndANewTextureUndoesIt) {
    WidgetRig rig;
    auto picture = rig.makeTexture(16, 16);
    ScreenElement e(0, 0, 0.5f, 0.5f, &rig.renderer, picture.get(), nullptr);
    // Rotation turns the full 0..1 coordinates, without the half-texel inset, which would have
    // left 0.03125 instead of 0 here. The tolerance covers the rounding of a float quarter turn.
    e.setRotation(std::numbers::pi_v<float> / 2);
    const auto& q = e.vertices();
    // A quarter turn: the top-left corner samples what was the bottom-left of the picture.
    EXPECT_NEAR(q[0].u, 0, 1e-6);
    EXPECT_NEAR(q[0].v, 1, 1e-6);
    EXPECT_NEAR(q[1].u, 0, 1e-6);
    EXPECT_NEAR(q[1].v, 0, 1e-6);
    EXPECT_NEAR(q[2].u, 1, 1e-6);
    EXPECT_NEAR(q[2].v, 0, 1e-6);
    // Passing the same texture again is enough to drop the rotation and restore the inset
    // coordinates, so a caller that wants both has to rotate after setting the texture.
    e.setTexture(picture.get());
    EXPECT_FLOAT_EQ(q[0].u, 0.5f / 16);
    EXPECT_FLOAT_EQ(q[0].v, 0.5f / 16);
    EXPECT_FLOAT_EQ(q[2].u, 1 - 0.5f / 16);
}

// One mouse position in pixels and whether it counts as over the element; the name becomes the
// test's suffix.
struct HitCase {
    const char* name;
    int mx;
    int my;
    bool over;
};

class ScreenElementHitTest : public ::testing::TestWithParam<HitCase> {};

// The element covers pixels 160..480 by 240..360, edges included.
TEST_P(ScreenElementHitTest, EdgesCountAsInside) {
    WidgetRig rig;
    ScreenElement e(0.25f, 0.5f, 0.5f, 0.25f, &rig.renderer, nullptr, rig.input.get());
    // The first sample already has the button down, which counts as a new press, so hovering and
    // clicking must agree for every position.
    rig.mouse(GetParam().mx, GetParam().my, true);
    EXPECT_EQ(e.isMouseOver(), GetParam().over);
    EXPECT_EQ(e.wasClicked(), GetParam().over);
    // The mouse has not moved and the button is still down, so visibility alone turns the three
    // answers to false.
    e.setVisible(false);
    EXPECT_FALSE(e.isMouseOver());
    EXPECT_FALSE(e.wasClicked());
    EXPECT_FALSE(e.wasClickedOrRepeated());
}

// The outside cases miss by a single pixel, such as 159 against 160 and 481 against 480, which
// pins both ends of the range as inclusive.
INSTANTIATE_TEST_SUITE_P(Edges, ScreenElementHitTest,
                         ::testing::Values(HitCase{"top_left", 160, 240, true}, HitCase{"bottom_right", 480, 360, true},
                                           HitCase{"inside", 300, 300, true}, HitCase{"left_of", 159, 300, false},
                                           HitCase{"right_of", 481, 300, false}, HitCase{"above", 300, 239, false},
                                           HitCase{"below", 300, 361, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenElementClicks, OnlyThePressEdgeClicksAndAnElementWithoutInputNeverDoes) {
    WidgetRig rig;
    ScreenElement e(0.25f, 0.5f, 0.5f, 0.25f, &rig.renderer, nullptr, rig.input.get());
    ScreenElement deaf(0.25f, 0.5f, 0.5f, 0.25f, &rig.renderer, nullptr, nullptr);
    rig.mouse(300, 300, true);
    EXPECT_TRUE(e.wasClicked());
    EXPECT_TRUE(e.wasClickedOrRepeated());
    EXPECT_FALSE(deaf.isMouseOver());
    EXPECT_FALSE(deaf.wasClicked());
    // A second sample with the button still down is no longer a press: the pointer remains over
    // the element but the click is gone.
    rig.mouse(300, 300, true);
    EXPECT_TRUE(e.isMouseOver());
    EXPECT_FALSE(e.wasClicked());
}

// Alignment codes run 0, 1, 2 for top or left, centre, and bottom or right. x and y are the
// expected pixel position of the text's first corner.
struct AlignCase {
    const char* name;
    int vertical;
    int horizontal;
    float x;
    float y;
};

class ScreenElementAlignTest : public ::testing::TestWithParam<AlignCase> {};

// "AB" in the slot font is 10 x 20 pixels; the element is 160 x 60 at (160, 240).
TEST_P(ScreenElementAlignTest, TextStartsWhereTheAlignmentPutsIt) {
    WidgetRig rig;
    ScreenElement e(0.25f, 0.5f, 0.25f, 0.125f, &rig.renderer, nullptr, nullptr);
    e.setFont(testing::kSlot);
    e.setText("AB");
    e.setTextAlign(GetParam().vertical, GetParam().horizontal);
    ASSERT_NE(e.textVertices(), nullptr);
    // Two glyphs give eight vertices, four each, so v[4] is the first corner of "B", 6 pixels
    // after that of "A".
    const auto v = testing::bufferVertices(*e.textVertices(), 8);
    EXPECT_FLOAT_EQ(v[0].x, GetParam().x);
    EXPECT_FLOAT_EQ(v[0].y, GetParam().y);
    EXPECT_FLOAT_EQ(v[4].x, GetParam().x + 6);
    EXPECT_EQ(e.textTriangles(), 4);
}

// Centred text starts at 160 + (160 - 10) / 2 = 235 and 240 + (60 - 20) / 2 = 260; bottom right is
// 160 + 160 - 10 = 310 and 240 + 60 - 20 = 280.
INSTANTIATE_TEST_SUITE_P(
    Alignments, ScreenElementAlignTest,
    ::testing::Values(AlignCase{"top_left", 0, 0, 160, 240}, AlignCase{"centre_centre", 1, 1, 235, 260},
                      AlignCase{"bottom_right", 2, 2, 310, 280}, AlignCase{"top_right", 0, 2, 310, 240},
                      AlignCase{"bottom_left", 2, 0, 160, 280}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenElementText, CentringAWiderTextTruncatesTheHalvingTowardZero) {
    WidgetRig rig;
    // 10 pixels wide at x 320; "A A" is 17 pixels, so it starts 3 (not 4) pixels left.
    ScreenElement e(0.5f, 0.5f, 1.0f / 64, 0.125f, &rig.renderer, nullptr, nullptr);
    e.setFont(testing::kSlot);
    e.setText("A A");
    // The spare width is 10 - 17 = -7, and integer division makes -7 / 2 into -3, giving 320 - 3 =
    // 317. Rounding down would give 316.
    const auto v = testing::bufferVertices(*e.textVertices(), 4);
    EXPECT_FLOAT_EQ(v[0].x, 317);
}

TEST(ScreenElementText, DefaultAlignmentCentresTheDefaultFontsText) {
    WidgetRig rig;
    ScreenElement e(0.25f, 0.5f, 0.25f, 0.125f, &rig.renderer, nullptr, nullptr);
    EXPECT_EQ(e.verticalAlign(), align::Centre);
    EXPECT_EQ(e.horizontalAlign(), align::Centre);
    e.setText("Hi");
    TextureFont::Extent ext;
    ASSERT_EQ(rig.defaultFont().textureTextExtent("Hi", &ext), S_OK);
    ASSERT_GT(ext.width, 0);
    // The default font's own quads: its first corner lies on the text's origin.
    int triangles = 0;
    // Builds the same text directly with the font as a reference. Two glyphs need 8 vertices of 28
    // bytes and 12 indices of 2 bytes.
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
    ASSERT_EQ(rig.device().createVertexBuffer(8 * 28, 0, kScreenVertexFvf, gfx::Pool::Default, vb), S_OK);
    ASSERT_EQ(rig.device().createIndexBuffer(12 * 2, 0, gfx::IndexFormat::Index16, gfx::Pool::Default, ib), S_OK);
    // The halving is done in integers before the cast, as in the element's own centring; a float
    // division would be half a pixel off for odd differences.
    const float tx = static_cast<float>(160 + (160 - ext.width) / 2);
    const float ty = static_cast<float>(240 + (60 - ext.height) / 2);
    ASSERT_EQ(rig.defaultFont().buildTextureText(*vb, *ib, tx, ty, 0xFFFFFFFF, "Hi", &triangles), S_OK);
    const auto expected = testing::bufferVertices(*vb, 8);
    const auto laidOut = testing::bufferVertices(*e.textVertices(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(laidOut[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(laidOut[i].y, expected[i].y) << i;
        // The default font writes its own fixed depth into the vertices, unlike the bitmap font,
        // which takes the element's.
        EXPECT_FLOAT_EQ(laidOut[i].z, TextureFont::kDepth) << i;
    }
    EXPECT_EQ(e.textTriangles(), triangles);
}

TEST(ScreenElementText, LaysOutAgainOnlyWhenSomethingChanges) {
    WidgetRig rig;
    ScreenElement e(0.25f, 0.5f, 0.25f, 0.125f, &rig.renderer, nullptr, nullptr);
    e.setText("AB");
    const int first = e.textBuildCount();
    EXPECT_EQ(first, 1);
    // Each of these calls repeats the current value or is refused, so none may cost a new layout.
    e.setText("AB");
    e.setPosition(0.25f, 0.5f);
    e.setSize(0.25f, 0.125f);
    e.setDepth(1.0f);
    e.setTextColours(0xFFFFFFFF, 0);
    e.setFont(3);           // empty slot
    e.setTextScale(2.0f);   // the default font has no scale
    EXPECT_EQ(e.textBuildCount(), first);
    EXPECT_EQ(e.fontSlot(), 0);
    EXPECT_FLOAT_EQ(e.textScale(), 1.0f);
    // Setting the alignment lays the text out again even when nothing differs, unlike the setters
    // above.
    e.setTextAlign(align::Centre, align::Centre);
    EXPECT_EQ(e.textBuildCount(), first + 1);
    // Five real changes, one layout each, bring the count from first + 1 to first + 6. The font
    // has to come before the scale, since the default font would refuse the scale.
    e.setText("BA");
    e.setDepth(0.5f);
    e.setTextColours(0xFF00FF00, 0);
    e.setFont(testing::kSlot);
    e.setTextScale(2.0f);
    EXPECT_EQ(e.textBuildCount(), first + 6);
    // With the text gone there is nothing to lay out, so neither the removal nor the later move
    // adds to the count.
    e.setText(nullptr);
    EXPECT_EQ(e.getText(), nullptr);
    e.setText(nullptr);
    e.setPosition(0, 0);
    EXPECT_EQ(e.textBuildCount(), first + 6);
}

TEST(ScreenElementText, BitmapTextTakesTheElementsDepthAndScale) {
    WidgetRig rig;
    ScreenElement e(0, 0, 0.5f, 0.5f, &rig.renderer, nullptr, nullptr);
    // Everything is set before the text, so one layout must pick up all of it. At scale 2 the
    // 6-pixel "A" becomes 12 pixels wide.
    e.setFont(testing::kSlot);
    e.setTextAlign(align::Top, align::Left);
    e.setDepth(0.5f);
    e.setTextScale(2.0f);
    e.setText("A");
    const auto v = testing::bufferVertices(*e.textVertices(), 4);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 12);
}

TEST(ScreenElementText, BuffersGrowNeverShrinkAndShadowSitsTwoPixelsOff) {
    WidgetRig rig;
    ScreenElement e(0, 0, 0.5f, 0.5f, &rig.renderer, nullptr, nullptr);
    e.setFont(testing::kSlot);
    e.setTextAlign(align::Top, align::Left);
    e.setText("ABAB");
    EXPECT_EQ(e.textVertexCapacity(), 16);
    EXPECT_EQ(e.shadowVertices(), nullptr);
    // One glyph needs 4 vertices, but the buffer keeps the 16 made for "ABAB".
    e.setText("A");
    EXPECT_EQ(e.textVertexCapacity(), 16);
    // A non-zero shadow colour is what creates the shadow buffer. It is sized for the present
    // text, hence 4 and not 16.
    e.setTextColours(0xFFFFFFFF, 0xFF000000);
    ASSERT_NE(e.shadowVertices(), nullptr);
    EXPECT_EQ(e.shadowVertexCapacity(), 4);
    const auto text = testing::bufferVertices(*e.textVertices(), 4);
    const auto shadow = testing::bufferVertices(*e.shadowVertices(), 4);
    EXPECT_FLOAT_EQ(shadow[0].x, text[0].x + 2);
    EXPECT_FLOAT_EQ(shadow[0].y, text[0].y + 2);
    EXPECT_EQ(shadow[0].colour, 0xFF000000u);
    EXPECT_EQ(text[0].colour, 0xFFFFFFFFu);
}

TEST(ScreenElementText, AVeryLongTextIsCutToWhatSixteenBitIndicesReach) {
    WidgetRig rig;
    ScreenElement e(0, 0, 1, 1, &rig.renderer, nullptr, nullptr);
    e.setFont(testing::kSlot);
    // 20000 glyphs would need 80000 vertices, but a 16-bit index reaches 65536. That leaves 65536
    // / 4 = 16384 glyphs, or at most 32768 triangles.
    e.setText(std::string(20000, 'A').c_str());
    EXPECT_EQ(e.textVertexCapacity(), 65536);
    EXPECT_LE(e.textTriangles(), 2 * 16384);
    EXPECT_GT(e.textTriangles(), 0);
}

// Calls that set state, from the first to the last.
std::vector<std::string> stateCalls(const gfx::RecordingDevice& d, const char* prefix) {
    return d.callsStartingWith(prefix);
}

TEST(ScreenElementDraw, DepthOneIgnoresTheDepthBufferOtherDepthsOnlyStopWriting) {
    WidgetRig rig;
    ScreenElement e(0, 0, 0.5f, 0.5f, &rig.renderer, nullptr, nullptr);
    rig.device().clearCalls();
    EXPECT_EQ(e.draw(&rig.renderer, 0x80FF0000), S_OK);
    // At depth 1 the depth test is switched off for the quad and on again afterwards. The prefix
    // does not match ZWriteEnable, which is checked separately.
    EXPECT_EQ(stateCalls(rig.device(), "setRenderState(ZEnable"),
              (std::vector<std::string>{"setRenderState(ZEnable, 0)", "setRenderState(ZEnable, 1)"}));
    EXPECT_TRUE(stateCalls(rig.device(), "setRenderState(ZWriteEnable").empty());
    EXPECT_EQ(stateCalls(rig.device(), "drawPrimitiveUP"), (std::vector<std::string>{"drawPrimitiveUP(6, 2, 28)"}));
    EXPECT_EQ(e.vertices()[2].colour, 0x80FF0000u);
    // Blending and culling are read after the draw to show that the element puts shared device
    // state back for whatever is drawn next.
    EXPECT_EQ(rig.device().state().renderStates[static_cast<int>(gfx::RenderState::AlphaBlendEnable)], 0u);
    EXPECT_EQ(rig.device().state().renderStates[static_cast<int>(gfx::RenderState::CullMode)], gfx::cull::Ccw);

    // At another depth the test stays on, so nearer things can still hide the element, and just
    // the depth writes are suspended.
    e.setDepth(0.5f);
    rig.device().clearCalls();
    EXPECT_EQ(e.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(stateCalls(rig.device(), "setRenderState(ZEnable").empty());
    EXPECT_EQ(stateCalls(rig.device(), "setRenderState(ZWriteEnable"),
              (std::vector<std::string>{"setRenderState(ZWriteEnable, 0)", "setRenderState(ZWriteEnable, 1)"}));
    EXPECT_FALSE(rig.device().inScene());
}

TEST(ScreenElementDraw, ElementTextDrawsShadowFirstWithAlphaTest) {
    WidgetRig rig;
    ScreenElement e(0, 0, 0.5f, 0.5f, &rig.renderer, nullptr, nullptr);
    e.setFont(testing::kSlot);
    e.setText("AB");
    e.setTextColours(0xFFFFFFFF, 0xFF000000);
    rig.device().clearCalls();
    EXPECT_EQ(e.drawElementText(), S_OK);
    // Shadow and text each take one draw of 8 vertices and 4 triangles for "AB", with the alpha
    // reference set once for the pair.
    const auto draws = stateCalls(rig.device(), "drawIndexedPrimitive(");
    EXPECT_EQ(draws, (std::vector<std::string>{"drawIndexedPrimitive(4, 0, 8, 0, 4)",
                                               "drawIndexedPrimitive(4, 0, 8, 0, 4)"}));
    EXPECT_EQ(stateCalls(rig.device(), "setRenderState(AlphaRef"), (std::vector<std::string>{"setRenderState(AlphaRef, 8)"}));
    EXPECT_EQ(rig.device().state().renderStates[static_cast<int>(gfx::RenderState::AlphaTestEnable)], 0u);

    // A shadow colour of zero means no shadow, which leaves the single draw of the text.
    e.setTextColours(0xFFFFFFFF, 0);
    rig.device().clearCalls();
    EXPECT_EQ(e.drawElementText(), S_OK);
    EXPECT_EQ(stateCalls(rig.device(), "drawIndexedPrimitive(").size(), 1u);
    // Empty text succeeds before touching the device: not even a render state is set.
    e.setText("");
    rig.device().clearCalls();
    EXPECT_EQ(e.drawElementText(), S_OK);
    EXPECT_TRUE(rig.device().calls().empty());
}

}  // namespace
}  // namespace gui
