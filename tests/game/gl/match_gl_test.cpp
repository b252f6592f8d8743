// A whole short match drawn for real on llvmpipe at 1280 x 720 from the data folder: the
// host alone with five computer-flown aircraft on "Mars", frame after frame as the modal
// loop runs them (poll, keys, update, render) on a driven clock. Frames are saved as PNGs
// at the intro, ten seconds into the flight and after the game is over, each checked for
// what only it shows; the frame times are printed as median and 1 % low frame rates.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_fonts.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/gui/texture_font.h"
#include "engine/input/input_engine.h"
#include "engine/sys/clock.h"
#include "engine/sys/dir_listing.h"
#include "game/match_screen.h"
#include "game/physics_flight_world.h"
#include "platform/d3dx/image_encode.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/ppm/pulse_device.h"
#include "tests/game/gl/match_frame_pixels.h"
#include "tests/support/headless_gl.h"
#include "tests/world/shadow_gl/gl_frame_rig.h"

namespace {

namespace fs = std::filesystem;
using matchframe::areaOf;
using matchframe::Box;
using matchframe::countIn;
using matchframe::meanLuminance;
using matchframe::Pixels;
using matchframe::savePng;
using matchframe::slate;
using matchframe::white;
using testsupport::channel;

// The rig draws at the size countIn and savePng assume: countIn finds a pixel at y * 1280 + x, so
// a rig of another width would make the boxes read the wrong pixels.
constexpr std::uint32_t kWidth = matchframe::kFrameWidth;
constexpr std::uint32_t kHeight = matchframe::kFrameHeight;
constexpr int kPlayers = 6;

// Full throttle and a gentle climbing turn.
class CirclingPilot final : public game::MatchComputerPilot {
public:
    [[nodiscard]] bool takeRestartRequest() override { return false; }
    // Nothing is worked out per tick, because demands() returns the same constants at each call
    // and keeps no state.
    void aiTick(std::span<flight::PhysicsBody* const>, std::span<flight::PhysicsBody* const>, float) override {}
    [[nodiscard]] game::PilotDemands demands() const override { return {0.1f, -0.25f, 1.0f, 0.05f}; }
    [[nodiscard]] game::PilotStrengths strengths() const override { return {}; }
    [[nodiscard]] bool wantsGuns() const override { return false; }
    [[nodiscard]] bool wantsMissile() const override { return false; }
};


// Builds the match on a GL rig, a scripted input backend and a manual clock, then steps it by hand
// through frame(). Several program-wide objects are borrowed for the run, so SetUp fills them
// before the match loads and TearDown puts them back for the next test.
class MatchGl : public ::testing::Test {
protected:
    MatchGl() : rig(kWidth, kHeight) {}

    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // so TearDown must cope with a match that was never made.
    void SetUp() override {
        ASSERT_TRUE(rig.ready()) << "no GL device";
        const char* root = std::getenv("QX_DATA_DIR");
        ASSERT_NE(root, nullptr) << "QX_DATA_DIR does not name the data folder";
        data = sys::ContentFolder(fs::path(root));
        rig.renderer->setDefaultFontFactory(gui::makeDefaultTextureFont);
        app::loadBitmapFonts(*rig.renderer, data);
        // Settings are global and may hold another test's values. The reset comes before the key
        // bindings and the view, which it would otherwise wipe out.
        app::globalSettings() = app::Settings{};
        app::Settings& s = app::globalSettings();
        app::defaultKeyBindings(s);
        s.windowed = true;
        s.soundOn = false;
        s.singlePilot.view = 2;  // the chase view
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        // The raw pointer is taken before the move, which leaves `backend` empty.
        keys = backend.get();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        ASSERT_EQ(input->createKeyboard(), S_OK);
        app::services().input = input.get();
        // The lambda captures the fixture, so the global environment must be reset before the
        // fixture goes away.
        app::screenEnvironment().renderer = [this] { return rig.renderer.get(); };
        app::screenEnvironment().startFolder = data;
        std::vector<std::string> names = sys::listSubfolders(data.subfolder("landscapes").subfolder("3d").path());
        // Sorting gives a fixed order whatever order the folder is listed in. The match refers to
        // a landscape by its position in this same list: with "Earth" and "Mars" alone, Mars would
        // be index 1.
        std::sort(names.begin(), names.end());
        const auto mars = std::find(names.begin(), names.end(), "Mars");
        ASSERT_NE(mars, names.end());
        app::startupData().landscapeNames = names;
        app::startupData().aircraftNames = {"Cessna"};
        // Set before the match is made, so that its loading already reads the driven time.
        sys::setManualClock(1000);

        game::MatchServices services;
        services.worldMaker = game::physicsWorldMaker(rig.renderer->deviceContext(), *rig.states, data);
        services.stateLayer = rig.states.get();
        services.pulseOpener = &pulses;
        // Wraps the default loader and swaps in the circling pilot only when an aircraft was
        // loaded; a failed load passes back unchanged, with its error text.
        services.loadAircraftModel = [](flight::PhysicsScene& scene, std::int32_t index, std::string& error) {
            game::LoadedAircraft loaded = game::loadDefaultAircraftModel(scene, index, error);
            if (loaded.aircraft != nullptr) loaded.pilot = std::make_unique<CirclingPilot>();
            return loaded;
        };
        match = std::make_unique<game::MatchScreen>(std::move(services));
        match->isHost = true;
        game::MatchSetup setup;
        setup.playerCount = kPlayers;
        setup.humanCount = 1;
        setup.landscapeIndex = static_cast<std::int32_t>(mars - names.begin());
        // Must be long enough that the game is still running at introEndMs + 10000, where the
        // flying frame is taken.
        setup.matchLengthMs = 12000;
        setup.players[0].userName = "Ace";
        setup.players[0].rank = 4;
        match->handOver(setup);
        ASSERT_EQ(match->load(), S_OK);
    }

    // The match goes first, while the clock, input and environment it was given are still in
    // place. The global input pointer is then cleared because the engine it names dies with the
    // fixture.
    void TearDown() override {
        match.reset();
        sys::setManualClock(std::nullopt);
        app::services().input = nullptr;
        app::screenEnvironment() = app::ScreenEnvironment{};
        app::startupData().landscapeNames.clear();
        app::startupData().aircraftNames.clear();
        app::globalSettings() = app::Settings{};
    }

    // One frame of `ms`, its wall time kept.
    void frame(std::uint32_t ms) {
        const auto start = std::chrono::steady_clock::now();
        // The clock moves before the four steps and stays put during them, so they all see the
        // same time.
        sys::advanceManualClock(ms);
        match->poll();
        match->keys();
        match->update();
        match->render();
        (void)rig.renderer->present();
        // Real time, not driven time: a frame may take 150 ms to draw while the clock moves on by
        // just 40 ms. Presenting is included.
        frameWallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Draws until the match clock, not the manual clock, reaches clockMs; at 40 ms a step, one
    // second takes 25 frames. It also stops at the game over, so the clock may not have been
    // reached on return.
    void framesUntilClock(std::int32_t clockMs, std::uint32_t ms = 40) {
        while (match->matchClockMs < clockMs && !match->gameOver) frame(ms);
    }

    // Declared first and so destroyed last: the match's services refer to the rig's device context
    // and states, and `pulses` likewise stands before `match`.
    world::testrig::GlFrameRig rig;
    sys::ContentFolder data;
    input::ScriptedInputBackend* keys = nullptr;
    std::unique_ptr<input::InputEngine> input;
    ppm::RecordingPulseOpener pulses;
    std::unique_ptr<game::MatchScreen> match;
    std::vector<double> frameWallMs;

    [[nodiscard]] flight::PhysicsScene* scene() const { return match->physicsScene(); }
};

TEST_F(MatchGl, IntroFlightAndGameOverEachShowWhatOnlyTheyShow) {
    const Box dashboard{0.15f, 0.80f, 0.85f, 0.97f};
    const Box middle{0.3f, 0.3f, 0.7f, 0.6f};

    framesUntilClock(3000);
    const Pixels intro = rig.pixels();
    savePng(intro, "match_intro.png");
    // The box spans x 192 to 1087 and y 576 to 697, which is 109312 pixels, so fewer than 36437
    // may be slate. The flying frame must exceed the same limit.
    EXPECT_LT(countIn(dashboard, [&](std::size_t i) { return slate(intro[i]); }), areaOf(dashboard) / 3)
        << "no dashboard before the display fades in";
    EXPECT_GT(match->introEye.y, 100.0f) << "the camera high above the field";
    // The rank tags under the avatars are yellow, away from the score table.
    const Box tags{0.3f, 0.0f, 0.7f, 0.72f};
    // The low blue limit keeps white lettering out: 0xFFFFD000 passes, 0xFFFFFFFF does not.
    const auto yellow = [](std::uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 170 && channel(p, 0) < 90; };
    EXPECT_GT(countIn(tags, [&](std::size_t i) { return yellow(intro[i]); }), 500) << "the avatars' rank tags";

    framesUntilClock(match->introEndMs + 10000);
    // Needed because the wait above also ends at a game over, and the frame would then show the
    // wrong phase.
    ASSERT_FALSE(match->gameOver);
    const Pixels flying = rig.pixels();
    savePng(flying, "match_flying.png");
    EXPECT_EQ(scene()->playerCameras[0].cameraMode, 2) << "the chase view";
    EXPECT_GT(countIn(dashboard, [&](std::size_t i) { return slate(flying[i]); }), areaOf(dashboard) / 3)
        << "the dashboard";
    const Box scoreTable{0.74f, 0.04f, 1.0f, 0.27f};
    // Green below 80 rules out yellow and white; blue is not looked at.
    EXPECT_GT(countIn(scoreTable, [&](std::size_t i) { return channel(flying[i], 16) > 200 && channel(flying[i], 8) < 80; }),
              10)
        << "the own red row of the score table";

    while (!match->gameOver) frame(40);
    framesUntilClock(match->matchClockMs + 4500);
    const Pixels over = rig.pixels();
    savePng(over, "match_game_over.png");
    EXPECT_LT(meanLuminance(over, middle), meanLuminance(flying, middle)) << "the veil over the orbit";
    const Box placing{0.38f, 0.2f, 0.62f, 0.42f};
    // The box holds 307 x 158 = 48506 pixels, so more than 4850 must be white.
    EXPECT_GT(countIn(placing, [&](std::size_t i) { return white(over[i]); }), areaOf(placing) / 10)
        << "the placing in large letters";
    const Box gain{0.28f, 0.6f, 0.72f, 0.65f};
    EXPECT_GT(countIn(gain, [&](std::size_t i) { return white(over[i]); }), 100) << "the gain line";
    EXPECT_STREQ(match->display().elements().placing->getText(), "1st");

    std::vector<double> sorted = frameWallMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // Times are sorted upwards, so this is the frame time at the 99 % mark: of 400 frames it takes
    // index 396, leaving three after it. A long frame time means a low rate.
    const double slowest = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    // The rate is 1000 / ms, so 40 ms prints as 25 fps; the floor of 0.001 ms avoids dividing by
    // zero.
    std::printf("match frames at %ux%u: %zu, median %.1f fps, 1 %% low %.1f fps\n", kWidth, kHeight, sorted.size(),
                1000.0 / std::max(median, 0.001), 1000.0 / std::max(slowest, 0.001));
}

}  // namespace
