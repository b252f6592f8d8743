/*
 * Feeds the start-up rules fixed inputs and checks what they leave in a Settings object: the
 * window rectangle, the graphics levels with their maxima, the controllers, and the aircraft and
 * landscape choices. Screen size, device capabilities and counts go in as plain arguments, so the
 * tests need no real window, device or joystick. The larger rules run as tables, where a case
 * struct goes to a parameterised body that fills Settings, calls one rule and compares the fields.
 * Plain tests cover single edge cases. Each test builds its own Settings, so none depends on the
 * order of the others.
 */
#include "app/startup_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::Settings;

struct RectCase {
    const char* name;
    window::Rect saved;
    bool kept;
};

class WindowRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(WindowRectTest, SavedRectOnlyWhenItFitsTheScreen) {
    Settings s;
    const RectCase& c = GetParam();
    s.windowX = c.saved.x;
    s.windowY = c.saved.y;
    s.windowWidth = c.saved.width;
    s.windowHeight = c.saved.height;
    const window::Rect chosen = app::chooseWindowRect(s, 1920, 1080);
    // The fallback is centred and takes five sixths of each side: 160 + 1600 + 160 = 1920 and 90 +
    // 900 + 90 = 1080.
    const window::Rect fallback{160, 90, 1600, 900};
    EXPECT_EQ(chosen, c.kept ? c.saved : fallback);
    // The fallback is written back so the settings hold what the window is.
    EXPECT_EQ((window::Rect{s.windowX, s.windowY, s.windowWidth, s.windowHeight}), chosen);
}

// The values 479, 359, 1920, -1 and 1921 each miss a limit by the smallest step while the other
// fields stay valid, so a failing case points at one comparison. An x of 1920 is already off the
// screen, whose last column is 1919.
INSTANTIATE_TEST_SUITE_P(
    Rects, WindowRectTest,
    ::testing::Values(RectCase{"smallest_at_origin", {0, 0, 480, 360}, true},
                      RectCase{"whole_screen", {0, 0, 1920, 1080}, true},
                      RectCase{"one_pixel_too_narrow", {0, 0, 479, 360}, false},
                      RectCase{"one_pixel_too_low", {0, 0, 480, 359}, false},
                      RectCase{"x_at_screen_width", {1920, 0, 480, 360}, false},
                      RectCase{"y_above_screen", {0, -1, 480, 360}, false},
                      RectCase{"wider_than_screen", {0, 0, 1921, 600}, false},
                      RectCase{"never_saved", {0, 0, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowRect, FallbackTruncatesTowardZero) {
    Settings s;
    // 1366 / 12 = 113.8 gives 113 and 1366 * 5 / 6 = 1138.3 gives 1138, where rounding x would
    // give 114. The height divides evenly into 64 and 640.
    EXPECT_EQ(app::chooseWindowRect(s, 1366, 768), (window::Rect{113, 64, 1138, 640}));
}

// The baseline that each CapsCase weakens. It has to earn the full maxima, or a lowered value
// could not be put down to the one capability a case takes away.
app::GraphicsCaps fullCaps() {
    app::GraphicsCaps c;
    c.renderTarget = c.depth24Stencil8 = c.depth16 = c.cubeRenderTarget = true;
    c.v8u8Texture = c.a8l8Texture = c.projectedTextures = c.linearMipFilter = true;
    c.blendStages = 8;
    c.simultaneousTextures = 8;
    c.maxTextureWidth = c.maxTextureHeight = 4096;
    return c;
}

// The cases fill this by position, so the order of the fields is part of every expected row.
struct Maxima {
    int env, reflections, wavy, detail, bump, large;
};

struct CapsCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*weaken)(app::GraphicsCaps&);
    Maxima expected;
};

class CapsProbeTest : public ::testing::TestWithParam<CapsCase> {};

TEST_P(CapsProbeTest, MaximaFollowTheDeviceAndLevelsAreLowered) {
    app::GraphicsCaps caps = fullCaps();
    GetParam().weaken(caps);
    Settings s;
    // The levels start at the highest maxima, 2, 4, 1, 1, 1 and 1, so one expected row serves for
    // both the maximum and the lowered level. Starting envMapping at 1 would break this: it would
    // stay 1 while its maximum is 2.
    s.envMapping = 2;
    s.reflections = 4;
    s.wavyReflections = 1;
    s.terrainDetail = 1;
    s.terrainBumpmapping = 1;
    s.largeTextures = 1;
    app::probeGraphicsCaps(caps, 0, s);
    const Maxima& e = GetParam().expected;
    EXPECT_EQ(s.envMappingMax, e.env);
    EXPECT_EQ(s.reflectionsMax, e.reflections);
    EXPECT_EQ(s.wavyReflectionsMax, e.wavy);
    EXPECT_EQ(s.terrainDetailMax, e.detail);
    EXPECT_EQ(s.bumpMappingMax, e.bump);
    EXPECT_EQ(s.largeTexturesMax, e.large);
    EXPECT_EQ(s.envMapping, e.env);
    EXPECT_EQ(s.reflections, e.reflections);
    EXPECT_EQ(s.wavyReflections, e.wavy);
    EXPECT_EQ(s.terrainDetail, e.detail);
    EXPECT_EQ(s.terrainBumpmapping, e.bump);
    EXPECT_EQ(s.largeTextures, e.large);
}

// One capability can hold up several features: without projected textures both reflections and
// wavy reflections drop to 0. Environment mapping falls in steps, to 1 without cube targets and to
// 0 without a 16-bit depth buffer. Lowering the texture height alone to 2047 is enough to lose
// large textures.
INSTANTIATE_TEST_SUITE_P(
    Devices, CapsProbeTest,
    ::testing::Values(
        CapsCase{"everything", [](app::GraphicsCaps&) {}, {2, 4, 1, 1, 1, 1}},
        CapsCase{"no_cube_targets", [](app::GraphicsCaps& c) { c.cubeRenderTarget = false; }, {1, 4, 1, 1, 1, 1}},
        CapsCase{"no_d16", [](app::GraphicsCaps& c) { c.depth16 = false; }, {0, 4, 1, 1, 1, 1}},
        CapsCase{"no_render_target", [](app::GraphicsCaps& c) { c.renderTarget = false; }, {0, 0, 1, 1, 1, 1}},
        CapsCase{"no_d24s8", [](app::GraphicsCaps& c) { c.depth24Stencil8 = false; }, {2, 0, 1, 1, 1, 1}},
        CapsCase{"no_projection", [](app::GraphicsCaps& c) { c.projectedTextures = false; }, {2, 0, 0, 1, 1, 1}},
        CapsCase{"no_v8u8", [](app::GraphicsCaps& c) { c.v8u8Texture = false; }, {2, 4, 0, 1, 1, 1}},
        CapsCase{"no_a8l8", [](app::GraphicsCaps& c) { c.a8l8Texture = false; }, {2, 4, 1, 0, 1, 1}},
        CapsCase{"one_blend_stage", [](app::GraphicsCaps& c) { c.blendStages = 1; }, {2, 4, 0, 0, 1, 1}},
        CapsCase{"one_texture_at_once", [](app::GraphicsCaps& c) { c.simultaneousTextures = 1; }, {2, 4, 0, 0, 1, 1}},
        CapsCase{"no_mip_filter", [](app::GraphicsCaps& c) { c.linearMipFilter = false; }, {2, 4, 1, 1, 0, 1}},
        CapsCase{"textures_below_2048", [](app::GraphicsCaps& c) { c.maxTextureHeight = 2047; }, {2, 4, 1, 1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapsProbe, LevelsBelowTheMaximumStay) {
    Settings s;
    s.envMapping = 1;
    app::clampQualityToCaps(fullCaps(), s);
    EXPECT_EQ(s.envMapping, 1);
    // Checking the maximum as well shows that the kept level 1 really lies below it.
    EXPECT_EQ(s.envMappingMax, 2);
}

// Controller numbers from 6 up are joysticks, so with n joysticks the highest valid number is 5 +
// n.
struct ControllerCase {
    const char* name;
    int joysticks;
    int single, first, second;
    int wantSingle, wantFirst, wantSecond;
};

class ControllerClampTest : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(ControllerClampTest, ControllersThatDoNotExistAreReplaced) {
    const ControllerCase& c = GetParam();
    Settings s;
    s.singlePilot.controller = c.single;
    s.twoPilot.controller1 = c.first;
    s.twoPilot.controller2 = c.second;
    app::clampControllers(c.joysticks, s);
    EXPECT_EQ(s.singlePilot.controller, c.wantSingle);
    EXPECT_EQ(s.twoPilot.controller1, c.wantFirst);
    EXPECT_EQ(s.twoPilot.controller2, c.wantSecond);
}

// A number too high becomes 0 for the single pilot but the highest valid number for two pilots:
// with two joysticks 9 turns into 0 or 7, with none 6 turns into 0 or 5. Negative numbers become 0
// in all three fields.
INSTANTIATE_TEST_SUITE_P(
    Controllers, ControllerClampTest,
    ::testing::Values(ControllerCase{"all_present", 2, 7, 5, 0, 7, 5, 0},
                      ControllerCase{"joystick_9_of_two", 2, 9, 9, 8, 0, 7, 7},
                      ControllerCase{"no_joysticks", 0, 6, 6, 13, 0, 5, 5},
                      ControllerCase{"negative", 1, -1, -3, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoystickCheck, SkippedOnFirstUseAndForNonJoysticks) {
    Settings s;
    s.singlePilot.controller = 9;
    EXPECT_FALSE(app::selectedJoystickMissing(s, 0));  // first use
    s.firstUse = false;
    // Three joysticks cover the numbers 6 to 8, so 9 is missing; a fourth adds it.
    EXPECT_TRUE(app::selectedJoystickMissing(s, 3));
    EXPECT_FALSE(app::selectedJoystickMissing(s, 4));
    s.singlePilot.controller = 5;
    EXPECT_FALSE(app::selectedJoystickMissing(s, 0));
}

TEST(SelectionClamp, NegativeAndPastTheEndBecomeZero) {
    Settings s;
    s.singlePilot.aircraft = 47;
    s.twoPilot.aircraft1 = -1;
    s.twoPilot.aircraft2 = 9;
    s.singlePilot.landscape = 1;
    s.twoPilot.landscape = -5;
    // With 10 aircraft and 2 landscapes the valid indices are 0 to 9 and 0 to 1, so 9 and 1 are
    // the last ones that stay.
    app::clampSelections(10, 2, s);
    EXPECT_EQ(s.singlePilot.aircraft, 0);
    EXPECT_EQ(s.twoPilot.aircraft1, 0);
    EXPECT_EQ(s.twoPilot.aircraft2, 9);
    EXPECT_EQ(s.singlePilot.landscape, 1);
    EXPECT_EQ(s.twoPilot.landscape, 0);
}

}  // namespace
