// The match's drawing on the recording device: the camera of each phase (the intro path,
// the viewed player's camera, the orbit after the game is over), the clear by the
// landscape's background colour, and the display's absence after the game is over.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/recording_device.h"
#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;

// Adds to the match rig what drawing tests need: the recording device's log and captured draws,
// the own aircraft's position and a matrix comparison. The helpers that read the match need one
// that is already loaded.
class MatchRenderRig : public MatchRig {
protected:
    void hold(int key, bool down = true) { keys->setKey(key, down); }
    // Looked up through the renderer at each call, so it follows a device created later in a test.
    // The downcast holds only while that device is the recording one.
    gfx::RecordingDevice& device() { return static_cast<gfx::RecordingDevice&>(*renderer.device()); }
    // Direct3D matrices transform row vectors, so the translation stands in row 3. Part 0 is the
    // aircraft's root part.
    d3dx::Vector3 rootOf(int slot) {
        const d3dx::Matrix& m = match->players[static_cast<std::size_t>(slot)].aircraft->getPart(0)->worldMatrix;
        return {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    static void expectSameMatrix(const d3dx::Matrix& a, const d3dx::Matrix& b) {
        for (int r = 0; r < 4; ++r) {
            // The tolerance is absolute and applies to each element. A failure prints row and
            // column side by side, so 32 means row 3, column 2.
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << c;
        }
    }
    // Draws that took the dashboard's picture in one render.
    int dashboardDraws() {
        // The picture is recognised by the address of its texture, so other draws in the same
        // render do not count.
        const gfx::Texture* dashboard = &match->display().images().dashboard->textureInterface();
        // Earlier captures are dropped first, which makes the count that of exactly one render.
        device().clearCapturedDraws();
        device().captureDraws(true);
        match->render();
        device().captureDraws(false);
        int n = 0;
        for (const gfx::RecordedDraw& d : device().capturedDraws()) n += d.texture == dashboard ? 1 : 0;
        return n;
    }
};

// Checks the view matrix against the match's own intro eye, direction and up, so the test holds
// for whatever path the intro takes.
TEST_F(MatchRenderRig, TheIntroIsSeenFromItsCameraPath) {
    loadedMatch(2, 1);
    matchFrame(20);
    matchFrame(1000);
    // The premise of the test: once the clock reaches introEndMs, the view no longer has to come
    // from the intro path.
    ASSERT_LT(match->matchClockMs, match->introEndMs);
    const d3dx::Vector3 eye = match->introEye;
    // The look-at matrix wants a point to look at, so the direction is added to the eye.
    const d3dx::Vector3 at{eye.x + match->introDirection.x, eye.y + match->introDirection.y,
                           eye.z + match->introDirection.z};
    expectSameMatrix(scene().viewMatrix, d3dx::matrixLookAtLH(eye, at, match->introUp));
    EXPECT_GT(eye.y, rootOf(0).y + 100.0f) << "the intro starts high above the own aircraft";
}

// Places the viewed camera by hand and expects the next render to use it unchanged, then turns the
// look direction while the V key is held.
TEST_F(MatchRenderRig, WhileRunningTheViewedCameraLooksAlongItsDirection) {
    loadedMatch(1, 1);
    pastIntro();
    world::PlayerCameraRecord& record = scene().playerCameras[0];
    // The record keeps an eye, a direction and an up vector for each camera mode. Only the entry
    // of the current mode is written, so the render must pick by mode.
    const auto mode = static_cast<std::size_t>(record.cameraMode);
    record.eyes[mode] = {10.0f, 20.0f, 30.0f};
    record.directions[mode] = {1.0f, 0.0f, 0.0f};
    record.ups[mode] = {0.0f, 1.0f, 0.0f};
    // Rendered without an update in between, so that nothing moves the camera away from the values
    // just set.
    match->render();
    // The target is eye plus direction: 10 + 1 gives 11 in x, while y and z stay at 20 and 30.
    expectSameMatrix(scene().viewMatrix, d3dx::matrixLookAtLH({10, 20, 30}, {11, 20, 30}, {0, 1, 0}));

    // Looking around turns the direction about the camera's up axis: a yaw of 90 degrees
    // looks along -z or +z, never along x.
    match->lookYawDeg = 90.0f;
    hold(matchtest::kKeyV);
    // The poll comes after the key is set and before the render, because the held key has to be
    // read before the look direction is worked out.
    match->poll();
    match->render();
    EXPECT_NEAR(match->lookDirection.x, 0.0f, 1e-3f);
    // Only the size of z is compared, which leaves the sense of the turn open.
    EXPECT_NEAR(std::fabs(match->lookDirection.z), 1.0f, 1e-3f);
    hold(matchtest::kKeyV, false);
}

// One moment of the orbit and the eye's place at that moment. The offset is in world axes and is
// added to the root without the aircraft's own rotation.
struct OrbitCase {
    const char* name;
    std::int32_t sinceGameOverMs;
    d3dx::Vector3 offset;  // from the own root
};

class MatchOrbitTest : public MatchRenderRig, public ::testing::WithParamInterface<OrbitCase> {};

// The game-over flag and its time are set directly and only a render follows, so the eye must come
// from these two values and the root's position. At 0 ms the eye is at z - 8; at 4500 ms the
// quarter turn takes (0, 0, -8) to (-8, 0, 0).
TEST_P(MatchOrbitTest, AfterTheGameIsOverTheCameraCirclesTheOwnAircraftAt8m) {
    loadedMatch(1, 1);
    pastIntro();
    match->gameOver = true;
    match->timeSinceGameOverMs = GetParam().sinceGameOverMs;
    match->render();
    const d3dx::Vector3 root = rootOf(0);
    const d3dx::Vector3 o = GetParam().offset;
    const d3dx::Vector3 eye{root.x + o.x, root.y + o.y, root.z + o.z};
    expectSameMatrix(scene().viewMatrix, d3dx::matrixLookAtLH(eye, root, {0.0f, 1.0f, 0.0f}));
}

// 4500 ms turn the eye 90 degrees about the vertical, from behind to the side.
INSTANTIATE_TEST_SUITE_P(Times, MatchOrbitTest,
                         ::testing::Values(OrbitCase{"at_game_over", 0, {0.0f, 0.0f, -8.0f}},
                                           OrbitCase{"after_4500_ms", 4500,
                                                     d3dx::vec3TransformCoord({0.0f, 0.0f, -8.0f},
                                                                              d3dx::matrixRotationY(1.5707964f))}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clear flags are Direct3D's: 1 is the target and 2 the depth buffer, so 3 clears both. A
// background colour of 0 means that there is none, and the target keeps its contents.
TEST_F(MatchRenderRig, TheBackgroundColourClearsTheTargetAndWithoutOneOnlyTheDepth) {
    loadedMatch(1, 1);
    pastIntro();
    scene().backgroundColour = 0;
    // Drops the calls of the frames that led past the intro, so that the first clear found belongs
    // to the next render.
    device().clearCalls();
    match->render();
    std::vector<std::string> clears = device().callsStartingWith("clear(");
    // Stops the test here when nothing was cleared, since front() on an empty vector is undefined.
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.front(), "clear(0 rects, flags 2, 0x00000000, 1, 0)") << "depth alone";

    scene().backgroundColour = 0xFF336699u;
    device().clearCalls();
    match->render();
    clears = device().callsStartingWith("clear(");
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.front(), "clear(0 rects, flags 3, 0xFF336699, 1, 0)");
}

// Nothing but the gameOver flag changes between the two renders, so the flag alone takes the
// dashboard away.
TEST_F(MatchRenderRig, TheDisplayIsDrawnWhileRunningAndGoneAfterTheGameIsOver) {
    loadedMatch(1, 1);
    pastIntro();
    EXPECT_EQ(dashboardDraws(), 1);
    match->gameOver = true;
    EXPECT_EQ(dashboardDraws(), 0);
}

}  // namespace

namespace {

// One drawText call as the test compares it, with the position cut to whole pixels.
struct DrawnText {
    std::string text;
    int x;
    int y;
    std::uint32_t colour;
};

// The default font as a log of what was drawn with it.
class TextLog final : public render::Font {
public:
    // Keeps a reference to the caller's vector, which must exist for as long as anything is drawn
    // with this font.
    explicit TextLog(std::vector<DrawnText>& lines) : lines(lines) {}
    Status drawText(float x, float y, std::uint32_t colour, std::string_view text, std::uint32_t) override {
        // The text is copied because a string_view may point to characters that are gone after the
        // call.
        lines.push_back({std::string(text), static_cast<int>(x), static_cast<int>(y), colour});
        return S_OK;
    }
    Status textExtent(std::string_view text, int& width, int& height) const override {
        width = static_cast<int>(text.size()) * 8;
        height = 12;
        return S_OK;
    }

private:
    std::vector<DrawnText>& lines;
};

TEST_F(MatchRenderRig, TheDebugOverlayCountsAZeroFrameAsOneMillisecondAndShowsNoSecret) {
    std::vector<DrawnText> drawn;
    // The factory is set before the device is created, so that the font made for that device is
    // the log.
    renderer.setDefaultFontFactory([&drawn](gfx::Device&, int, Status& result) -> std::unique_ptr<render::Font> {
        result = S_OK;
        return std::make_unique<TextLog>(drawn);
    });
    ASSERT_EQ(renderer.createDevice(false, 0, 0, false), S_OK);
    // The new device needs a state layer of its own.
    render::RenderStateLayer states(renderer);
    game::MatchServices given = services();
    given.stateLayer = &states;
    // The world maker holds a state layer too, so it is replaced together with the service.
    // Otherwise the world would still draw through the rig's layer.
    given.worldMaker = game::physicsWorldMaker(renderer.deviceContext(), states, dataFolder);
    game::globalPilotStats().password = "hunter22";
    makeMatch(1, 1, true, 0, std::move(given));
    ASSERT_EQ(match->load(), S_OK);
    pastIntro();
    app::loopFlags().debugOverlay = true;
    // With no time passed the rate is taken over 1 ms instead of 0: 1000 / 1 gives 1000.0, while
    // the printed frame time stays at 0 ms.
    matchFrame(0);  // a frame of no time at all
    // The frame just run drew the overlay as well. Its lines are dropped so that those below come
    // from one render.
    drawn.clear();
    match->render();
    // The flag and the pilot's stats are global, so both are put back before the checks, where a
    // failed ASSERT would leave the test early.
    app::loopFlags().debugOverlay = false;
    game::globalPilotStats() = {};

    // Finds the first line with the given start, or null. The pointer goes into the vector and
    // holds until something more is drawn.
    const auto line = [&](std::string_view start) -> const DrawnText* {
        for (const DrawnText& d : drawn) {
            if (d.text.starts_with(start)) return &d;
        }
        return nullptr;
    };
    const DrawnText* frame = line("Frame Time:");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->text, "Frame Time: 0 ms  FPS 1000.0  (Real: 0 ms  FPS 1000.0)");
    EXPECT_EQ(frame->x, 10);
    EXPECT_EQ(frame->y, 300);
    EXPECT_EQ(frame->colour, 0xFF00FF00u);
    ASSERT_NE(line("P1: "), nullptr);
    EXPECT_EQ(line("P2: "), nullptr) << "slot 1's line only with slot 1";
    ASSERT_NE(line("Edge Distance: "), nullptr);
    EXPECT_EQ(line("Edge Distance: ")->colour, 0xFFFFFF00u);
    ASSERT_NE(line("Net Stats (KB/s): "), nullptr);
    for (const DrawnText& d : drawn) EXPECT_EQ(d.text.find("hunter22"), std::string::npos) << d.text;
    // The match belongs to the rig and would outlive the local state layer it points to, so it is
    // destroyed here, while that layer still exists.
    match.reset();
}

}  // namespace
