// A whole short match as the program runs it: the program's own start on its real backends
// (an SDL window on a private X server, OpenGL on llvmpipe, SDL input, OpenAL on its null
// output), the start-up data of the data folder, then the match's modal loop in real time
// on the real clock: the host alone with five computer pilots, every aircraft a Cessna, on
// "Mars" in a window of 1280 x 720. Frames are read back at the intro, ten seconds into the
// flight and after the game is over, saved as PNGs and each checked for what only it shows;
// after the game over an Escape typed on the X server ends the match. The frame rate of the
// whole run is printed as its median and 1 % low.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_program.h"
#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/render/renderer.h"
#include "game/match_screen.h"
#include "platform/d3dx/image_encode.h"
#include "tests/e2e/x_session.h"
#include "tests/game/gl/match_frame_pixels.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using matchframe::areaOf;
using matchframe::Box;
using matchframe::channel;
using matchframe::countIn;
using matchframe::meanLuminance;
using matchframe::Pixels;
using matchframe::savePng;
using matchframe::slate;
using matchframe::white;

constexpr int kWidth = matchframe::kFrameWidth;
constexpr int kHeight = matchframe::kFrameHeight;
constexpr int kPlayers = 6;
// Long enough for ten seconds of flight and a little more; the run stays within a minute
// or two of real time even in the sanitised build.
constexpr std::int32_t kMatchLengthMs = 15000;
constexpr std::int32_t kFlightShotMs = 10000;
// The orbit turns 20 degrees a second: some 70 degrees lie between the two frames.
constexpr std::int32_t kOrbitShotMs = 1000;
constexpr std::int32_t kGameOverShotMs = 4500;
// Beyond this the run has hung; the loop is told to quit so that the test fails instead.
constexpr auto kRunLimit = std::chrono::minutes(6);

bool yellow(std::uint32_t pixel) { return channel(pixel, 16) > 200 && channel(pixel, 8) > 170 && channel(pixel, 0) < 90; }
// The own slot's colour in the score table.
bool red(std::uint32_t pixel) { return channel(pixel, 16) > 200 && channel(pixel, 8) < 80; }

// The back buffer as 0xAARRGGBB, top row first; empty when it cannot be read.
Pixels backBufferPixels() {
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return {};
    std::unique_ptr<gfx::Surface> back;
    if (r->device()->backBuffer(back) != S_OK) return {};
    gfx::LockedRect locked;
    if (back->lockRect(locked) != S_OK) return {};
    Pixels out(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(&out[static_cast<std::size_t>(y) * kWidth],
                    static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                    4u * kWidth);
    }
    (void)back->unlockRect();
    return out;
}

// What the test saw of the run; the match itself goes before the program's devices do.
struct Observed {
    std::optional<Window> window;
    std::vector<Clock::time_point> frameStarts;
    std::size_t framesMeasured = 0;
    Pixels intro;
    Pixels flying;
    Pixels orbit;
    Pixels over;
    float introEyeHeightM = 0.0f;
    int flyingCameraMode = -1;
    std::string placingShown;
    std::string placingText;
    std::int32_t result = -2;
    bool gameOver = false;
    int endOfMatchRuns = 0;
    bool done = false;
    bool hung = false;
};

// The match as the modal loop runs it, reading back the frames the test looks at right
// after they are drawn (the loop presents them next) and noting when each frame began.
class WatchedMatch final : public game::MatchScreen {
public:
    WatchedMatch(e2e::XSession& x, Observed& seen, Clock::time_point started) : x(x), seen(seen), started(started) {}

    void update() override {
        MatchScreen::update();
        if (Clock::now() - started > kRunLimit) {
            seen.hung = true;
            app::loopFlags().quitRequested = true;
        }
    }

    void render() override {
        seen.frameStarts.push_back(Clock::now());
        MatchScreen::render();
        if (!seen.window) {
            // The window is there by the first frame; it takes the keyboard for the Escape.
            seen.window = x.findWindow(app::languageTable().entry(app::lang::kTitle), 10000);
            if (seen.window) x.focus(*seen.window);
        }
        if (seen.intro.empty() && matchClockMs >= 3000) {
            seen.intro = backBufferPixels();
            seen.introEyeHeightM = introEye.y;
        }
        if (seen.flying.empty() && matchClockMs >= introEndMs + kFlightShotMs && !gameOver) {
            seen.flying = backBufferPixels();
            seen.flyingCameraMode = physicsScene()->playerCameras[0].cameraMode;
        }
        if (gameOver && seen.orbit.empty() && timeSinceGameOverMs >= kOrbitShotMs) seen.orbit = backBufferPixels();
        if (gameOver && seen.over.empty() && timeSinceGameOverMs >= kGameOverShotMs) {
            seen.over = backBufferPixels();
            seen.framesMeasured = seen.frameStarts.size();
            seen.placingShown = display().elements().placing->getText();
            if (seen.window) x.holdKey(XK_Escape, true);
        }
    }

private:
    e2e::XSession& x;
    Observed& seen;
    Clock::time_point started;
};

// The index of `name` in a sorted list of names; -1 when it is missing.
std::int32_t indexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<std::int32_t>(at - names.begin());
}

TEST(MatchLive, TheProgramRunsAWholeMatchInRealTimeOnItsRealBackends) {
    const char* root = std::getenv("QX_DATA_DIR");
    ASSERT_NE(root, nullptr) << "QX_DATA_DIR does not name the data folder";
    e2e::XSession x(1920, 1080);
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // No sound card here: OpenAL mixes into its null output.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // llvmpipe's rasteriser threads and Mesa's shader cache writer can still run at exit,
    // where the leak checker cannot stop them (a machine that asks for threads keeps them).
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

    app::resetProcessFlags();
    app::Settings& s = app::globalSettings();
    s = app::Settings{};
    s.windowed = true;
    s.windowX = 0;
    s.windowY = 0;
    s.windowWidth = kWidth;
    s.windowHeight = kHeight;
    s.singlePilot.view = 2;  // the chase view

    const Clock::time_point started = Clock::now();
    Observed seen;
    int clientWidth = 0;
    int clientHeight = 0;
    app::DesktopProgram program{fs::path(root), fs::path()};
    program.parts.runFirstScreen = [&] {
        const std::int32_t mars = indexOf(app::startupData().landscapeNames, "Mars");
        const std::int32_t cessna = indexOf(app::startupData().aircraftNames, "Cessna");
        ASSERT_GE(mars, 0);
        ASSERT_GE(cessna, 0);
        clientWidth = app::currentRenderer()->screenWidth();
        clientHeight = app::currentRenderer()->screenHeight();
        WatchedMatch match(x, seen, started);
        match.isHost = true;
        game::MatchSetup setup;
        setup.playerCount = kPlayers;
        setup.humanCount = 1;
        setup.landscapeIndex = mars;
        setup.matchLengthMs = kMatchLengthMs;
        for (int slot = 0; slot < kPlayers; ++slot) setup.players[static_cast<std::size_t>(slot)].aircraftIndex = cessna;
        setup.players[0].userName = "Ace";
        setup.players[0].rank = 4;
        match.handOver(setup);
        seen.result = match.run();
        seen.gameOver = match.gameOver;
        seen.endOfMatchRuns = match.endOfMatchRuns;
        seen.done = match.isDone();
        seen.placingText = match.placingText();
    };
    ASSERT_EQ(app::runProgram(program.parts), 0);
    if (seen.window) x.holdKey(XK_Escape, false);
    EXPECT_EQ(clientWidth, kWidth);
    EXPECT_EQ(clientHeight, kHeight);
    ASSERT_FALSE(seen.hung) << "the match did not end within the time";
    ASSERT_TRUE(seen.window.has_value()) << "the program's window on the X server";
    EXPECT_EQ(seen.result, 0);
    EXPECT_TRUE(seen.gameOver);
    EXPECT_EQ(seen.endOfMatchRuns, 1);
    EXPECT_TRUE(seen.done) << "Escape after the game over ends the match";

    const Box dashboard{0.15f, 0.80f, 0.85f, 0.97f};
    const Box middle{0.3f, 0.3f, 0.7f, 0.6f};
    ASSERT_EQ(seen.intro.size(), static_cast<std::size_t>(kWidth) * kHeight);
    ASSERT_EQ(seen.flying.size(), seen.intro.size());
    ASSERT_EQ(seen.orbit.size(), seen.intro.size());
    ASSERT_EQ(seen.over.size(), seen.intro.size());
    const Pixels& intro = seen.intro;
    const Pixels& flying = seen.flying;
    const Pixels& over = seen.over;
    savePng(intro, "match_live_intro.png");
    savePng(flying, "match_live_flying.png");
    savePng(seen.orbit, "match_live_orbit.png");
    savePng(over, "match_live_game_over.png");

    // The intro: the camera high above the field, the avatars with their yellow rank tags,
    // and no dashboard yet.
    EXPECT_GT(seen.introEyeHeightM, 100.0f) << "the camera high above the field";
    const Box tags{0.3f, 0.0f, 0.7f, 0.72f};
    EXPECT_GT(countIn(tags, [&](std::size_t i) { return yellow(intro[i]); }), 500) << "the avatars' rank tags";
    EXPECT_LT(countIn(dashboard, [&](std::size_t i) { return slate(intro[i]); }), areaOf(dashboard) / 3)
        << "no dashboard before the display fades in";

    // Ten seconds into the flight: the chase view with the dashboard and the score table.
    EXPECT_EQ(seen.flyingCameraMode, 2) << "the chase view";
    EXPECT_GT(countIn(dashboard, [&](std::size_t i) { return slate(flying[i]); }), areaOf(dashboard) / 3)
        << "the dashboard";
    const Box scoreTable{0.74f, 0.04f, 1.0f, 0.27f};
    EXPECT_GT(countIn(scoreTable, [&](std::size_t i) { return red(flying[i]); }), 10)
        << "the own red row of the score table";

    // After the game over: the veiled orbit with the placing labels and no dashboard.
    EXPECT_LT(meanLuminance(over, middle), meanLuminance(flying, middle)) << "the veil over the orbit";
    EXPECT_LT(countIn(scoreTable, [&](std::size_t i) { return red(over[i]); }), 10) << "no score table";
    // The orbit: it looks at the own aircraft, whose (veiled) red name tag stays in the
    // middle, while the landscape behind it turns.
    const Box ownTag{0.46f, 0.40f, 0.54f, 0.45f};
    const auto tagRed = [](std::uint32_t p) { return channel(p, 16) > 90 && channel(p, 8) < 50 && channel(p, 0) < 50; };
    EXPECT_GT(countIn(ownTag, [&](std::size_t i) { return tagRed(seen.orbit[i]); }), 50) << "the own aircraft at 1 s";
    EXPECT_GT(countIn(ownTag, [&](std::size_t i) { return tagRed(over[i]); }), 50) << "the own aircraft at 4.5 s";
    const Box side{0.0f, 0.3f, 0.2f, 0.9f};
    const int moved = countIn(side, [&](std::size_t i) {
        int d = 0;
        for (const int shift : {16, 8, 0}) d += std::abs(channel(seen.orbit[i], shift) - channel(over[i], shift));
        return d > 24;
    });
    EXPECT_GT(moved, areaOf(side) / 10) << "the landscape behind the aircraft turned";
    const Box placing{0.38f, 0.2f, 0.62f, 0.42f};
    EXPECT_GT(countIn(placing, [&](std::size_t i) { return white(over[i]); }), areaOf(placing) / 10)
        << "the placing in large letters";
    const Box gain{0.28f, 0.6f, 0.72f, 0.65f};
    EXPECT_GT(countIn(gain, [&](std::size_t i) { return white(over[i]); }), 100) << "the gain line";
    EXPECT_EQ(seen.placingShown, seen.placingText);

    // Frame rates from the time between frame starts, the first frames (the load's
    // last work) left out.
    std::vector<double> periodsMs;
    for (std::size_t i = 6; i < seen.framesMeasured; ++i) {
        periodsMs.push_back(std::chrono::duration<double, std::milli>(seen.frameStarts[i] -
                                                                      seen.frameStarts[i - 1])
                                .count());
    }
    ASSERT_GT(periodsMs.size(), 20u);
    std::sort(periodsMs.begin(), periodsMs.end());
    const double median = periodsMs[periodsMs.size() / 2];
    const double slowest = periodsMs[std::min(periodsMs.size() - 1, periodsMs.size() * 99 / 100)];
    std::printf("live match at %dx%d: %zu frames, median %.1f fps, 1 %% low %.1f fps\n", kWidth, kHeight,
                periodsMs.size(), 1000.0 / std::max(median, 0.001), 1000.0 / std::max(slowest, 0.001));
}

}  // namespace
