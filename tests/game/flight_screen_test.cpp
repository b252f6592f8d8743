/*
 * Drives a flight screen by a hand-advanced clock, held keys and window messages, and reads the
 * outcome from a stub world, the flight's log, the recording device and the settings. The step
 * tests give the flight a world, load it, advance the clock and then call fixedStepUpdate, which
 * turns the elapsed time into 20 ms steps and one animation. Settings, loop flags, window
 * permissions and transmitter places are reached through global accessors, so a test sets what it
 * depends on before the call that reads it.
 */
#include "game/flight_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/process_flags.h"
#include "app/window_proc.h"
#include "engine/input/transmitters.h"
#include "platform/window/app_window.h"
#include "tests/game/flight_screen_rig.h"

namespace {

using flighttest::FlightRig;
using flighttest::RecordingFlight;
using flighttest::StubWorld;

constexpr int kZoomInKey = 63;   // F5, the default binding of "Zoom In"
constexpr int kZoomOutKey = 64;  // F6, "Zoom Out"
constexpr float kPi = 3.14159265358979f;

// ---- the fixed step ----

struct StepCase {
    const char* name;
    // Frame lengths in the order they are played; the last one is also the raw time expected at
    // the end.
    std::vector<std::uint32_t> framesMs;
    int steps;         // world steps over all frames
    int leftMs;        // left in the accumulator
    int lastFrameMs;   // the last frame's time after the cut to 100 ms
};

class FixedStepTest : public FlightRig, public ::testing::WithParamInterface<StepCase> {};

// For frames of 15 and 250: the first makes no step and leaves 15. The second is cut to 100, which
// makes 115, so five steps run and 15 stay behind. For 19 and 19 the sum of 38 gives one step and
// leaves 18.
TEST_P(FixedStepTest, RunsOneStepPerWhole20MsAndKeepsTheRest) {
    RecordingFlight flight(pulses);
    flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    for (const std::uint32_t ms : GetParam().framesMs) {
        sys::advanceManualClock(ms);
        flight.fixedStepUpdate();
    }
    EXPECT_EQ(flight.worldStepCount(), GetParam().steps);
    EXPECT_EQ(flight.stepAccumulatorMs(), GetParam().leftMs);
    EXPECT_EQ(flight.frameTimeMs(), GetParam().lastFrameMs);
    // The raw time is taken before the cut, so a 250 ms frame still reads 250 here while
    // frameTimeMs reads 100.
    EXPECT_EQ(flight.rawFrameTimeMs(), static_cast<int>(GetParam().framesMs.back()));
    // Counting the log entries also proves that each step was given 0.020 s, whatever the frame's
    // length was.
    EXPECT_EQ(std::count(flight.log.begin(), flight.log.end(), "step 0.020"), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(StepCase{"frame_of_250_counts_as_100", {250}, 5, 0, 100},
                      StepCase{"rest_kept_under_a_long_frame", {15, 250}, 5, 15, 100},
                      StepCase{"two_frames_of_19", {19, 19}, 1, 18, 19},
                      StepCase{"frame_of_19_alone", {19}, 0, 19, 19},
                      StepCase{"exactly_one_step", {20}, 1, 0, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters as much as the counts: the whole hook sequence of one step must finish before
// the next step begins, and the animation follows the last step.
TEST_F(FixedStepTest, EachStepRunsTheHooksAroundTheWorldAndTheFrameAnimatesOnce) {
    RecordingFlight flight(pulses);
    flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    sys::advanceManualClock(45);
    flight.fixedStepUpdate();
    const std::vector<std::string> oneStep{"before", "pre 0.020", "step 0.020", "cameras", "record", "after"};
    std::vector<std::string> expected = oneStep;
    expected.insert(expected.end(), oneStep.begin(), oneStep.end());
    // Two steps of 20 ms, not the 45 ms of the frame: the animation moves by simulated time, so
    // the 5 ms still waiting are left out.
    expected.emplace_back("animate 0.040");
    EXPECT_EQ(flight.log, expected);
    EXPECT_EQ(flight.simulatedTimeMs(), 40);

    // A frame without a step still animates, with no time.
    flight.log.clear();
    sys::advanceManualClock(10);
    flight.fixedStepUpdate();
    EXPECT_EQ(flight.log, (std::vector<std::string>{"animate 0.000"}));
    // 5 ms from the first frame and 10 from this one, still short of a step.
    EXPECT_EQ(flight.stepAccumulatorMs(), 15);
    EXPECT_EQ(flight.frameCounter(), 2);
    // Flight time adds up the frames, 45 and 10, while simulated time stood at 40 because it adds
    // up steps.
    EXPECT_EQ(flight.flightTimeMs(), 55);
}

TEST_F(FixedStepTest, AStoppedWorldRunsNothingWhileTheAccumulatorGrows) {
    RecordingFlight flight(pulses);
    flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    flight.setWorldRunning(false);
    for (int i = 0; i < 3; ++i) {
        // Each frame of 150 counts as 100, so three of them leave 300 in the accumulator rather
        // than 450.
        sys::advanceManualClock(150);
        flight.fixedStepUpdate();
    }
    EXPECT_TRUE(flight.log.empty());
    EXPECT_EQ(flight.worldStepCount(), 0);
    EXPECT_EQ(flight.stepAccumulatorMs(), 300);

    // Running again, the kept time is caught up.
    flight.setWorldRunning(true);
    // A frame of no length, so every step that follows comes out of the kept 300 ms. They make 15
    // steps at once, which shows that the 100 ms cut applies to a frame's own time and not to the
    // accumulator.
    sys::advanceManualClock(0);
    flight.fixedStepUpdate();
    EXPECT_EQ(flight.worldStepCount(), 15);
    EXPECT_EQ(flight.log.back(), "animate 0.300");
}

// Load has to take a new starting point from the clock. Otherwise the first frame would read 5016
// ms raw, and even after the cut to 100 it would run five steps at once.
TEST_F(FixedStepTest, TheFirstFrameAfterLoadIsChargedOnlyItsOwnTime) {
    RecordingFlight flight(pulses);
    flight.giveStubWorld();
    sys::advanceManualClock(5000);  // the clock ran before the load
    ASSERT_EQ(flight.load(), S_OK);
    sys::advanceManualClock(16);
    flight.fixedStepUpdate();
    EXPECT_EQ(flight.rawFrameTimeMs(), 16);
    EXPECT_EQ(flight.worldStepCount(), 0);
}

// ---- the view-name strip ----

struct FadeCase {
    const char* name;
    int timerMs;
    std::uint32_t colour;
    bool shown;  // the display draws the strip only below the duration
};

class ViewTextFadeTest : public FlightRig, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ViewTextFadeTest, ShowsTwoSecondsThenFadesOverTheThird) {
    RecordingFlight flight(pulses);
    flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    // Asking for the text starts the timer at 0; load alone leaves it at its end, with no strip to
    // show.
    flight.setCameraView(2, true);
    EXPECT_EQ(flight.viewTextTimerMs(), 0);
    // Frames are kept to 100 ms or less so that the cut on long frames cannot swallow time. 1999
    // is played as nineteen frames of 100 and one of 99.
    for (int left = GetParam().timerMs; left > 0; left -= 100) {
        sys::advanceManualClock(static_cast<std::uint32_t>(std::min(left, 100)));
        flight.fixedStepUpdate();
    }
    EXPECT_EQ(flight.viewTextTimerMs(), GetParam().timerMs);
    EXPECT_EQ(flight.viewTextColour(), GetParam().colour);
    EXPECT_EQ(flight.viewTextTimerMs() < flight.viewTextDurationMs(), GetParam().shown);
}

// At 2500 half of the fading second is gone and the top byte is half of 0x7F, rounded down to
// 0x3F. At 3000 the colour is back at its full value, so it cannot tell that the strip is gone;
// the comparison of timer and duration does.
INSTANTIATE_TEST_SUITE_P(Times, ViewTextFadeTest,
                         ::testing::Values(FadeCase{"steady_at_1999", 1999, 0x7F000000u, true},
                                           FadeCase{"half_faded_at_2500", 2500, 0x3F000000u, true},
                                           FadeCase{"gone_at_3000", 3000, 0x7F000000u, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightRig, CameraViewZoomsTheGroundViewsAndNamesTheView) {
    RecordingFlight flight(pulses);
    StubWorld& world = flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    gui::TextLabel strip("", 0, 0.95f, 1, 0.05f, &renderer, input.get());
    flight.setViewNameStrip(&strip);
    const float aspect = 640.0f / 480.0f;
    app::globalSettings().fieldOfView = 80;

    flight.setCameraView(0, true);
    const float zoomed = kPi / 8.0f;  // pi / (80 x 0.1)
    // Read back from the device, so the test fails if the flight computes the projection but does
    // not set it there.
    d3dx::Matrix onDevice;
    ASSERT_EQ(renderer.device()->getTransform(gfx::TransformState::Projection, onDevice), S_OK);
    const d3dx::Matrix expected = d3dx::matrixPerspectiveFovLH(zoomed, aspect, 0.5f, 8000.0f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(onDevice.m[r][c], expected.m[r][c]) << r << c;
    }
    // The two angles differ in source: the world's field stays at pi / 4 under zoom, while the
    // horizontal one follows it, here pi / 8 x 4 / 3 = pi / 6.
    EXPECT_FLOAT_EQ(world.fieldRad, kPi / 4.0f);
    EXPECT_FLOAT_EQ(world.horizontalFieldRad, zoomed * aspect);
    EXPECT_EQ(flight.viewText(), "e345");
    EXPECT_STREQ(strip.getText(), "e345");

    // The chase view keeps the quarter-turn field whatever the zoom; no text asked, none shown.
    flight.setCameraView(2, false);
    // This element is the cotangent of half the vertical field, so pi / 8 here is half of pi / 4
    // and not the zoomed field of the same value. Had the zoom leaked into this view, the element
    // would be about 5.03 instead of 2.41.
    EXPECT_FLOAT_EQ(flight.projection().m[1][1], 1.0f / std::tan(kPi / 8.0f));
    EXPECT_FLOAT_EQ(world.horizontalFieldRad, kPi / 4.0f * aspect);
    // A silent change of view leaves the previous text standing; it does not clear it.
    EXPECT_EQ(flight.viewText(), "e345");
    flight.setCameraView(game::kViewAhead, true);
    EXPECT_EQ(flight.viewText(), "View Ahead");
}

// ---- zoom ----

struct ZoomCase {
    const char* name;
    int mode;
    int key;
    float start;     // the "FOV" setting in modes 0 and 8, the distance in modes 1 and 2
    int frames;      // frames of 10 ms with the key held
    float expected;
    // In the ground views the percentage is the setting over 40: 44 reads 110 % and 20 reads 50 %.
    // The distances are shown as they are.
    const char* text;  // the strip's text afterwards; "" when nothing was shown
};

class ZoomTest : public FlightRig, public ::testing::WithParamInterface<ZoomCase> {
protected:
    // Mode 3 reads the chase distance although zoom does nothing there, so the cockpit case can
    // show that the distance stayed put. Mode 8 falls through to the field of view, as mode 0
    // does.
    static float valueOf(int mode) {
        const app::Settings& s = app::globalSettings();
        if (mode == 1) return s.standZoomM;
        if (mode == 2 || mode == 3) return s.chaseViewM;
        return static_cast<float>(s.fieldOfView);
    }
};

TEST_P(ZoomTest, StepsAtItsRepeatWithinTheLimits) {
    const ZoomCase& c = GetParam();
    app::Settings& s = app::globalSettings();
    // Set before the load, which brings these settings within their limits; the start values all
    // lie inside them and so pass unchanged.
    if (c.mode == 1) s.standZoomM = c.start;
    else if (c.mode == 2 || c.mode == 3) s.chaseViewM = c.start;
    else s.fieldOfView = static_cast<int>(c.start);
    RecordingFlight flight(pulses);
    StubWorld& world = flight.giveStubWorld();
    world.mode = c.mode;
    ASSERT_EQ(flight.load(), S_OK);
    holdKeys({c.key});
    for (int i = 0; i < c.frames; ++i) frame(flight, 10);
    EXPECT_FLOAT_EQ(valueOf(c.mode), c.expected);
    EXPECT_EQ(flight.viewText(), c.text);
    // The world must hold the current distances in every mode, not just the one being zoomed. The
    // chase distance reaches it squared: 5 metres arrive as 25.
    EXPECT_FLOAT_EQ(world.standM, s.standZoomM);
    EXPECT_FLOAT_EQ(world.chaseSq, s.chaseViewM * s.chaseViewM);
    if (c.mode == 0) {
        // A higher setting means a narrower angle: 44 gives a field of pi / 4.4, against pi / 4 at
        // 40.
        EXPECT_FLOAT_EQ(flight.projection().m[1][1], 1.0f / std::tan(kPi / (c.expected * 0.1f) / 2.0f));
    }
}

// With 10 ms frames the zoom sees its timer at 20 ms every second frame and at 40 ms,
// its cap, every fourth: the ground views step five times as often per second as
// a distance does twice.
INSTANTIATE_TEST_SUITE_P(
    Modes, ZoomTest,
    ::testing::Values(ZoomCase{"ground_every_20_ms", 0, kZoomInKey, 40, 10, 44, "e350 110 %"},
                      ZoomCase{"ground_stops_at_150", 0, kZoomInKey, 148, 20, 150, "e350 375 %"},
                      ZoomCase{"ground_stops_at_20", 0, kZoomOutKey, 22, 20, 20, "e350 50 %"},
                      ZoomCase{"view_ahead_zooms_as_ground", 8, kZoomOutKey, 40, 10, 36, "e350 90 %"},
                      ZoomCase{"stand_every_40_ms", 1, kZoomInKey, 50, 10, 52, "e351 52 metres"},
                      ZoomCase{"stand_stops_at_100", 1, kZoomInKey, 99, 20, 100, "e351 100 metres"},
                      ZoomCase{"chase_stops_at_5", 2, kZoomOutKey, 6, 20, 5, "e352 5 metres"},
                      ZoomCase{"nothing_in_the_cockpit", 3, kZoomInKey, 10, 20, 10, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightRig, ZoomWithoutTheKeyChangesNothing) {
    RecordingFlight flight(pulses);
    StubWorld& world = flight.giveStubWorld();
    // A mode in which the zoom keys do act, so the unchanged setting is owed to the missing key.
    world.mode = 0;
    ASSERT_EQ(flight.load(), S_OK);
    const int before = app::globalSettings().fieldOfView;
    for (int i = 0; i < 10; ++i) frame(flight, 10);
    EXPECT_EQ(app::globalSettings().fieldOfView, before);
    EXPECT_EQ(flight.viewText(), "");
}

// ---- load, release and the transmitters ----

struct KeptCase {
    const char* name;
    int fov;
    float stand;
    float chase;
    int keptFov;
    float keptStand;
    float keptChase;
};

class ViewLimitsTest : public FlightRig, public ::testing::WithParamInterface<KeptCase> {};

// Load writes the limited values back into the global settings rather than keeping a private copy,
// so the checks read the settings themselves.
TEST_P(ViewLimitsTest, LoadKeepsTheViewSettingsWithinTheirLimits) {
    app::Settings& s = app::globalSettings();
    s.fieldOfView = GetParam().fov;
    s.standZoomM = GetParam().stand;
    s.chaseViewM = GetParam().chase;
    RecordingFlight flight(pulses);
    StubWorld& world = flight.giveStubWorld();
    ASSERT_EQ(flight.load(), S_OK);
    EXPECT_EQ(s.fieldOfView, GetParam().keptFov);
    EXPECT_FLOAT_EQ(s.standZoomM, GetParam().keptStand);
    EXPECT_FLOAT_EQ(s.chaseViewM, GetParam().keptChase);
    // The kept field of view makes a finite projection.
    world.mode = 0;
    // The field is pi divided by a tenth of the setting, so an unlimited 0 would divide by zero.
    // The lower limit of 20 gives pi / 2 and the upper one of 150 gives pi / 15.
    flight.setCameraView(0, false);
    EXPECT_TRUE(std::isfinite(flight.projection().m[1][1]));
    EXPECT_FLOAT_EQ(world.horizontalFieldRad, kPi / (static_cast<float>(GetParam().keptFov) * 0.1f) * 640 / 480);
}

// Not-a-number fails every ordered comparison, so a plain pair of limit checks could let it
// through; it has to end at the lower limit of 5, as minus infinity does.
INSTANTIATE_TEST_SUITE_P(
    Settings, ViewLimitsTest,
    ::testing::Values(KeptCase{"zero_field_of_view_kept_at_20", 0, 50, 10, 20, 50, 10},
                      KeptCase{"wide_field_of_view_kept_at_150", 400, 50, 10, 150, 50, 10},
                      KeptCase{"zero_distances_kept_at_5", 40, 0, 0, 40, 5, 5},
                      KeptCase{"far_distances_kept_at_100", 40, 1000, 101, 40, 100, 100},
                      KeptCase{"distances_that_are_no_number", 40, std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::infinity(), 40, 5, 5},
                      KeptCase{"values_inside_stay", 20, 5, 100, 20, 5, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightRig, LoadShowsTheLoadingTextOnBothBuffersAndOpensTheTransmitters) {
    RecordingFlight flight(pulses);
    // Taken before the load so that the difference counts its own presents: one for each of the
    // two buffers, or the text would flicker against an old picture at the next flip.
    const int presents = testsupport::recordingDevice(renderer).presentCount();
    ASSERT_EQ(flight.load(), S_OK);
    EXPECT_EQ(testsupport::recordingDevice(renderer).presentCount(), presents + 2);
    // The timer starts at its full duration, which counts as run out, so no view name shows until
    // one is asked for.
    EXPECT_EQ(flight.viewTextTimerMs(), 3000);
    EXPECT_EQ(flight.viewTextDurationMs(), 3000);
    EXPECT_FLOAT_EQ(flight.aspectRatio(), 640.0f / 480.0f);
    const game::FlightPictures& p = flight.flightPictures();
    EXPECT_NE(p.black, nullptr);
    EXPECT_NE(p.needleRpm, nullptr);
    EXPECT_NE(p.needlePitch, nullptr);
    EXPECT_NE(p.needleRoll, nullptr);
    input::TransmitterPlaces& places = input::transmitterPlaces();
    ASSERT_NE(places.serial[0], nullptr);
    EXPECT_TRUE(places.serial[0]->isOpen());
    ASSERT_NE(places.port, nullptr);
    EXPECT_TRUE(places.port->isOpen());
    EXPECT_EQ(pulses.openedPaths(), (std::vector<std::string>{"/dev/qx-pulse-test"}));
}

TEST_F(FlightRig, AMissingGaugePictureFailsTheLoadWithItsStatus) {
    // Removed before the load, which must then report a failure and name the picture in the log.
    std::filesystem::remove(start.path() / "pics" / "needlePitch.tga");
    flighttest::LogCapture log;
    RecordingFlight flight(pulses);
    EXPECT_NE(flight.load(), S_OK);
    EXPECT_TRUE(log.has("flight", "needlePitch.tga"));
    // The run ends at once, and leaves the first stage filtering linearly again.
    gfx::Device& d = *renderer.device();
    // Point filtering is set first so that the linear filters found after the run must have been
    // put there by it.
    ASSERT_EQ(d.setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Point), S_OK);
    ASSERT_EQ(d.setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Point), S_OK);
    EXPECT_EQ(flight.run(), -1);
    std::uint32_t mag = 0;
    std::uint32_t min = 0;
    ASSERT_EQ(d.getTextureStageState(0, gfx::StageState::MagFilter, mag), S_OK);
    ASSERT_EQ(d.getTextureStageState(0, gfx::StageState::MinFilter, min), S_OK);
    EXPECT_EQ(mag, gfx::filter::Linear);
    EXPECT_EQ(min, gfx::filter::Linear);
}

TEST_F(FlightRig, ReleaseClosesTheTransmittersAndMayRunTwice) {
    {
        // The inner scope makes the destructor run before the port is opened again below.
        RecordingFlight flight(pulses);
        flight.giveStubWorld();
        ASSERT_EQ(flight.load(), S_OK);
        flight.release();
        EXPECT_EQ(flight.flightWorld(), nullptr);
        EXPECT_EQ(flight.flightPictures().black, nullptr);
        EXPECT_EQ(input::transmitterPlaces().serial[0], nullptr);
        EXPECT_EQ(input::transmitterPlaces().port, nullptr);
        // Nothing is left to close or free by now, so release has to cope with places and pictures
        // that are already null.
        flight.release();
    }  // and the destruction releases a third time
    // COM1 was let go: it opens again.
    input::openTransmitters(input::transmitterPlaces(), app::transmitterDevicePaths(app::globalSettings()), pulses);
    ASSERT_NE(input::transmitterPlaces().serial[0], nullptr);
    EXPECT_TRUE(input::transmitterPlaces().serial[0]->isOpen());
}

TEST_F(FlightRig, ANewFlightScreenClosesTransmittersLeftOpen) {
    input::TransmitterPlaces& places = input::transmitterPlaces();
    // Opened without a flight screen, to stand for what an earlier one could have left in the
    // shared places.
    input::openTransmitters(places, app::transmitterDevicePaths(app::globalSettings()), pulses);
    ASSERT_TRUE(places.serial[0] && places.serial[0]->isOpen());
    RecordingFlight flight(pulses);
    // Checked before the load: the constructor alone has to close and clear the places.
    EXPECT_EQ(places.serial[0], nullptr);
    EXPECT_EQ(places.port, nullptr);
    // Had the old handle leaked, the exclusive port would refuse this open.
    ASSERT_EQ(flight.load(), S_OK);
    ASSERT_NE(places.serial[0], nullptr);
    EXPECT_TRUE(places.serial[0]->isOpen());
}

TEST_F(FlightRig, FullScreenHidesTheCursorUntilRelease) {
    app::globalSettings().windowed = false;
    RecordingFlight flight(pulses);
    // Switched on before the load so that the later false is a change made by it, and the true
    // after release a restoration.
    graphics.deviceCursor = true;
    ASSERT_EQ(flight.load(), S_OK);
    EXPECT_FALSE(app::windowPermissions().cursorShown);
    EXPECT_FALSE(graphics.deviceCursor);
    flight.release();
    EXPECT_TRUE(app::windowPermissions().cursorShown);
    EXPECT_TRUE(graphics.deviceCursor);
}

// ---- the settings applied to the world ----

TEST_F(FlightRig, WindAndSoundSettingsReachTheWorld) {
    app::Settings& s = app::globalSettings();
    s.wind.strength = 10;
    s.wind.direction = 90;
    s.wind.falloff = 300;
    s.wind.pressure = 900;
    s.wind.thermalStrength = 2.5f;
    s.soundFxVolume = 70;
    s.engineVolume = 40;
    RecordingFlight flight(pulses);
    StubWorld& world = flight.giveStubWorld();
    // A value no setting here produces, so the check fails if the wind is not written at all.
    world.wind.speed = 99.0f;
    flight.applyWindSettings();
    // The setting is scaled on its way to the world: 10 becomes about 4.46. Pressure is scaled
    // too, from 900 to 0.9, while falloff and thermal strength pass unchanged.
    EXPECT_FLOAT_EQ(world.wind.speed, 10 * 0.44642857f);
    // A direction of 90 points along +x. The tolerance allows for rounding in the trigonometry.
    EXPECT_NEAR(world.wind.direction.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(world.wind.falloff, 300.0f);
    EXPECT_FLOAT_EQ(world.wind.pressure, 0.9f);
    EXPECT_FLOAT_EQ(world.wind.thermalStrength, 2.5f);

    flight.applySoundVolumes();
    EXPECT_EQ(world.effects, 70);
    EXPECT_EQ(world.engine, 40);
    // Switching sound off sends 0 for both volumes in place of 70 and 40, and it reaches the world
    // at the next applySoundVolumes call.
    s.soundOn = false;
    flight.applySoundVolumes();
    EXPECT_EQ(world.effects, 0);
    EXPECT_EQ(world.engine, 0);
}

// ---- the window during a match ----

TEST_F(FlightRig, TheLockedWindowRefusesResizeAndCloseButNotSignals) {
    RecordingFlight flight(pulses);
    // A known starting style, so that the exact comparisons below can show that locking removes
    // the sizing frame bits and nothing else, and that unlocking brings them back.
    app::windowedStyle() = window::kWindowedStyle;
    flight.lockWindow(true);
    EXPECT_TRUE(flight.isWindowLocked());
    EXPECT_FALSE(window.permissions.allowResize);
    EXPECT_FALSE(window.permissions.allowClose);
    EXPECT_FALSE(window.permissions.allowMinimize);
    EXPECT_FALSE(window.permissions.allowMaximize);
    EXPECT_EQ(window.style & window::kStyleSizingFrame, 0u);
    EXPECT_EQ(window.style, window::kWindowedStyle & ~window::kStyleSizingFrame);

    // Close is dropped while the permission is off, whereas the Quit message further down gets
    // through in the same locked state.
    app::windowProc(window::Message{window::MessageKind::Close});
    EXPECT_FALSE(app::loopFlags().quitRequested);
    // Minimising cannot be refused on X11: the program goes inactive instead.
    app::windowProc(window::Message{window::MessageKind::Minimize});
    EXPECT_FALSE(app::loopFlags().appActive);
    app::windowProc(window::Message{window::MessageKind::Quit});
    EXPECT_TRUE(app::loopFlags().quitRequested);

    // Cleared because the Quit above left quitRequested set, which would make the final Close
    // check pass without the message doing anything.
    app::loopFlags() = app::LoopFlags{};
    flight.lockWindow(false);
    EXPECT_FALSE(flight.isWindowLocked());
    EXPECT_TRUE(window.permissions.allowResize);
    EXPECT_TRUE(window.permissions.allowClose);
    EXPECT_TRUE(window.permissions.allowMinimize);
    EXPECT_TRUE(window.permissions.allowMaximize);
    EXPECT_EQ(window.style, window::kWindowedStyle);
    app::windowProc(window::Message{window::MessageKind::Close});
    EXPECT_TRUE(app::loopFlags().quitRequested);
}

TEST_F(FlightRig, AFullScreenMatchLeavesTheWindowAlone) {
    app::globalSettings().windowed = false;
    RecordingFlight flight(pulses);
    // In full screen the call has no effect: the flight does not even count as locked, and closing
    // stays allowed.
    flight.lockWindow(true);
    EXPECT_FALSE(flight.isWindowLocked());
    EXPECT_TRUE(app::windowPermissions().allowClose);
}

}  // namespace
