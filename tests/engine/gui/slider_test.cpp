/*
 * Covers the plain slider, the textured slider and the dial, which turn a number in a range into a
 * position or an angle. For sliders the path also runs backwards: a press inside starts a drag,
 * and each update maps the mouse position to a value until the button is released. Each step is
 * therefore a mouse sample followed by an update. Drawing is checked through back buffer pixels,
 * through the corners of the thumb and needle, or through the recorded device calls.
 */
#include "engine/gui/slider.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/dial.h"
#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

// A range, a value to set and the value the slider must then report.
struct RangeCase {
    const char* name;
    int minimum;
    int maximum;
    int value;  // set after the range; 50 leaves the default
    int expected;
};

class SliderRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SliderRangeTest, ValueIsClampedIntoTheRange) {
    WidgetRig rig;
    Slider s(0, 0, 0.5f, 0.1f, &rig.renderer, rig.input.get());
    EXPECT_EQ(s.sliderValue(), 50);
    s.setSliderRange(GetParam().minimum, GetParam().maximum);
    s.setSliderValue(GetParam().value);
    EXPECT_EQ(s.sliderValue(), GetParam().expected);
}

// The inverted cases fix the order of clamping: first up to the minimum, then down to the maximum.
// With 5..3, a value of 0 becomes 5 and then 3; the other order would end at 5.
INSTANTIATE_TEST_SUITE_P(Ranges, SliderRangeTest,
                         ::testing::Values(RangeCase{"default", 1, 100, 50, 50}, RangeCase{"above", 1, 100, 500, 100},
                                           RangeCase{"below", 1, 100, -7, 1}, RangeCase{"narrow", 10, 20, 50, 20},
                                           RangeCase{"inverted_takes_the_maximum", 5, 3, 50, 3},
                                           RangeCase{"inverted_low_value", 5, 3, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A horizontal slider over pixels 64..384 (x) and 48..96 (y).
TEST(SliderTest, DragFollowsTheMouseUntilReleasedAnywhere) {
    WidgetRig rig;
    Slider s(0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get());
    // 320 / 3 is 106 in integers, so the mouse is at x 170 and the exact sum is 99 x 106 / 320 +
    // 1.5 = 34.29, cut to 34.
    rig.mouse(64 + 320 / 3, 60, true);  // a third along: 99 x 1/3 + 0.5 + 1 gives 34
    s.update(16);
    EXPECT_TRUE(s.isDragging());
    EXPECT_EQ(s.sliderValue(), 34);
    rig.mouse(600, 400, true);  // outside: pinned to the end
    s.update(16);
    EXPECT_EQ(s.sliderValue(), 100);
    // Both x and y are outside the slider here, but the drag goes on, and x 0 pins the value to
    // the minimum.
    rig.mouse(0, 400, true);
    s.update(16);
    EXPECT_EQ(s.sliderValue(), 1);
    // Releasing outside ends the drag as well; the move back over the slider with the button up
    // must then leave the value alone.
    rig.mouse(0, 400, false);
    s.update(16);
    EXPECT_FALSE(s.isDragging());
    rig.mouse(300, 60, false);
    s.update(16);
    EXPECT_EQ(s.sliderValue(), 1);
    rig.mouse(600, 60, true);  // a press outside starts nothing
    s.update(16);
    EXPECT_FALSE(s.isDragging());
}

TEST(SliderTest, VerticalSliderHasItsMinimumAtTheBottom) {
    WidgetRig rig;
    Slider s(0.1f, 0.1f, 0.1f, 0.5f, &rig.renderer, rig.input.get());  // y 48..288
    // The plain slider is told its orientation; contrast the textured one, which derives it from
    // its shape.
    s.setOrientation(Slider::kVertical);
    s.setSliderRange(0, 10);
    rig.mouse(70, 218, true);  // 70 of 240 pixels up
    s.update(16);
    EXPECT_EQ(s.sliderValue(), 3);  // 10 x 70 / 240 + 0.5, truncated
    // The button is still down from the drag, and y 48 is the top, which would give 10. Hiding the
    // slider stops it from following.
    s.setVisible(false);
    rig.mouse(70, 48, true);
    s.update(16);
    EXPECT_EQ(s.sliderValue(), 3);
}

TEST(SliderTest, DrawsTrackAndKnobLinesIntoTheBackBuffer) {
    WidgetRig rig;
    Slider s(0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get());
    s.setSliderRange(0, 100);
    s.setSliderValue(25);
    // Clearing to black makes an untouched pixel read 0 once the mask has removed its alpha.
    ASSERT_EQ(rig.renderer.clearTarget(0xFF000000), S_OK);
    EXPECT_EQ(s.draw(&rig.renderer, 0xFFFF0000), S_OK);
    const auto& d = rig.device();
    EXPECT_EQ(d.backBufferPixel(64, 72) & 0xFFFFFF, 0xFF0000u);   // track, left end, mid height 72
    EXPECT_EQ(d.backBufferPixel(384, 72) & 0xFFFFFF, 0xFF0000u);  // right end
    EXPECT_EQ(d.backBufferPixel(144, 48) & 0xFFFFFF, 0xFF0000u);  // knob at 64 + 80, top
    EXPECT_EQ(d.backBufferPixel(144, 96) & 0xFFFFFF, 0xFF0000u);  // knob bottom
    // One pixel right of the knob and one below the track are still black, so both lines are a
    // single pixel thick.
    EXPECT_EQ(d.backBufferPixel(145, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(d.backBufferPixel(200, 73) & 0xFFFFFF, 0u);
}

TEST(TexturedSliderTest, OrientationFromShapeAndThumbSizes) {
    WidgetRig rig;
    auto thumb = rig.makeTexture(16, 32);
    auto track = rig.makeTexture(8, 8);
    // The slider is 32 x 240 pixels, taller than wide, hence vertical. Its thumb takes the
    // 32-pixel width for both sides, whatever the 16 x 32 picture's own shape.
    TexturedSlider tall(0.1f, 0.1f, 0.05f, 0.5f, &rig.renderer, rig.input.get(), thumb.get(), track.get());
    EXPECT_EQ(tall.orientation(), Slider::kVertical);
    ASSERT_NE(tall.thumb(), nullptr);
    // Square in pixels: 32 x 32.
    EXPECT_NEAR(tall.thumb()->width() * 640, 32, 1e-3);
    EXPECT_NEAR(tall.thumb()->height() * 480, 32, 1e-3);

    TexturedSlider wide(0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get(), thumb.get(), nullptr);
    EXPECT_EQ(wide.orientation(), Slider::kHorizontal);
    EXPECT_EQ(wide.track(), nullptr);
    // As high as the slider (48 pixels) with the picture's 1:2 aspect: 24 pixels wide.
    EXPECT_FLOAT_EQ(wide.thumb()->height(), 0.1f);
    EXPECT_NEAR(wide.thumb()->width() * 640, 24, 1e-3);
}

TEST(TexturedSliderTest, ThumbCentresOnTheValueAndGlowsUnderTheMouse) {
    WidgetRig rig;
    auto thumb = rig.makeTexture(16, 32);
    TexturedSlider s(0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get(), thumb.get(), nullptr);
    s.setSliderRange(0, 100);
    s.setSliderValue(50);
    // The pointer is parked away from the thumb first, so that the passed colour can be seen
    // before the hover colour replaces it.
    rig.mouse(0, 0, false);
    EXPECT_EQ(s.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    const float centre = s.thumb()->x() + s.thumb()->width() / 2;
    EXPECT_NEAR(centre, 0.1f + 0.25f, 1e-6);
    EXPECT_EQ(s.thumb()->vertices()[0].colour, 0xFFFFFFFFu);
    // The thumb is 24 pixels wide and centred at 0.35 x 640 = 224, so it covers 212..236 and the
    // pointer is on it.
    rig.mouse(224, 60, false);
    EXPECT_EQ(s.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(s.thumb()->vertices()[0].colour, TexturedSlider::kHoverColour);

    // With neither thumb nor track picture, drawing still succeeds but issues no quads.
    TexturedSlider bare(0.1f, 0.1f, 0.5f, 0.1f, &rig.renderer, rig.input.get(), nullptr, nullptr);
    rig.device().clearCalls();
    EXPECT_EQ(bare.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(rig.device().callsStartingWith("drawPrimitiveUP").empty());
}

// A dial range, the value shown and the expected needle angle in degrees.
struct DialCase {
    const char* name;
    float minimum;
    float maximum;
    float value;
    float angleDeg;
};

class DialAngleTest : public ::testing::TestWithParam<DialCase> {};

TEST_P(DialAngleTest, NeedleTurnsInProportionUnclamped) {
    WidgetRig rig;
    auto face = rig.makeTexture(16, 16);
    auto needle = rig.makeTexture(16, 16);
    Dial dial(0, 0, 0.25f, 0.25f, &rig.renderer, face.get(), needle.get());
    dial.setDialRange(GetParam().minimum, GetParam().maximum);
    dial.setDialValue(GetParam().value);
    EXPECT_EQ(dial.drawDial(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_FLOAT_EQ(dial.needleAngleDeg(), GetParam().angleDeg);
    EXPECT_NEAR(dial.needle()->rotation(), GetParam().angleDeg * 3.14159265f / 180, 1e-5);
}

// The needle sweeps 105 degrees, from -135 to -30. A value of 50 gives -135 + 52.5 = -82.5, and
// 200 runs on past the end to -135 + 210 = 75. An empty range rests at the start angle instead of
// dividing by zero.
INSTANTIATE_TEST_SUITE_P(Values, DialAngleTest,
                         ::testing::Values(DialCase{"zero", 0, 100, 0, -135}, DialCase{"half", 0, 100, 50, -82.5f},
                                           DialCase{"full", 0, 100, 100, -30}, DialCase{"beyond", 0, 100, 200, 75},
                                           DialCase{"empty_range", 5, 5, 7, -135}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialTest, DrawsOnlyThePicturesItHas) {
    WidgetRig rig;
    auto needle = rig.makeTexture(16, 16);
    Dial dial(0, 0, 0.25f, 0.25f, &rig.renderer, nullptr, needle.get());
    EXPECT_EQ(dial.face(), nullptr);
    // The angles are replaced but the range is left at its default, whose upper end is 100, so the
    // value 100 turns the needle the full 90 degrees.
    dial.setDialAngles(0, 90);
    dial.setDialValue(100);
    rig.device().clearCalls();
    EXPECT_EQ(dial.drawDial(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(rig.device().callsStartingWith("drawPrimitiveUP").size(), 1u);
    // A quarter turn clockwise: the top-left corner samples the picture's bottom-left.
    EXPECT_NEAR(dial.needle()->vertices()[0].u, 0, 1e-6);
    EXPECT_NEAR(dial.needle()->vertices()[0].v, 1, 1e-6);
    // A dial with no pictures reports success and makes no device calls at all.
    Dial empty(0, 0, 0.25f, 0.25f, &rig.renderer, nullptr, nullptr);
    rig.device().clearCalls();
    EXPECT_EQ(empty.drawDial(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(rig.device().calls().empty());
}

}  // namespace
}  // namespace gui
