// The match's drawing: the world from the camera of the phase (the orbit after the game
// is over, the intro flight, the viewed player's camera turned by the look-around), then
// the head-up display, and with the debug overlay on a block of measurements.

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/process_flags.h"
#include "app/renderer_host.h"
#include "app/init_systems.h"
#include "app/screen.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "game/camera_views.h"
#include "game/match_screen.h"
#include "net/peer_traffic.h"
#include "platform/base/log.h"
#include "world/scene/draw_layer.h"

namespace game {

namespace {

// Colours are alpha, red, green, blue from the top byte down, with alpha full.
constexpr std::uint32_t kDebugGreen = 0xFF00FF00u;
constexpr std::uint32_t kDebugYellow = 0xFFFFFF00u;
constexpr std::uint32_t kDebugRed = 0xFFFF0000u;

// The translation stands in the fourth row, as in Direct3D's row-vector matrices.
d3dx::Vector3 positionOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// A time of 0 ms counts as 1 in every rate.
double perSecond(std::int32_t ms) { return 1000.0 / static_cast<double>(std::max(ms, 1)); }

std::int32_t msSince(std::uint32_t start) {
    // Capped at a million milliseconds so that the unsigned difference fits the signed result.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(sys::elapsedMs(start, sys::timeMs()), 1000000u));
}

}  // namespace

void MatchScreen::drawHintLine() { hud->drawHintLine(); }

// The layer given in the services goes before the renderer host's. With neither the result is
// null, and the callers skip their drawing.
render::RenderStateLayer* MatchScreen::drawingStates() const {
    if (services.stateLayer != nullptr) return services.stateLayer;
    const app::RendererHost* host = app::systems().graphics.get();
    return host != nullptr ? host->stateLayer() : nullptr;
}

void MatchScreen::renderMatch() {
    const bool debug = app::loopFlags().debugOverlay;
    const std::uint32_t renderStart = sys::timeMs();
    flight::PhysicsScene* scene = physicsScene();
    render::RenderStateLayer* states = drawingStates();
    render::Renderer* r = app::currentRenderer();
    // The smoothed poses replace the simulated ones for the drawing only. This must come before
    // the reflection and the world, so that both show the craft in the same place.
    if (scene != nullptr) scene->applyDisplayPoses(std::span<const flight::CraftDisplayPose>(displayPoses.data(),
                                                                                          static_cast<std::size_t>(playerCount)));
    if (scene != nullptr && states != nullptr && r != nullptr && r->device() != nullptr) {
        // The reflection is made for the viewed craft before renderWorld begins its own scene.
        world::DrawLayer layer(*states, *r->device());
        (void)scene->renderCraftReflection(layer, viewedSlot);
    }
    renderWorld();
    if (scene != nullptr) {
        // Gives the craft their simulated poses back before the frame ends. Without it the next
        // physics step would start from positions meant only for the eye. The same span of poses
        // must be passed as above.
        scene->restoreSimulatedPoses(std::span<const flight::CraftDisplayPose>(displayPoses.data(),
                                                                               static_cast<std::size_t>(playerCount)),
                                     ownSlot);
    }
    // Taken before the head-up display, so the figure covers the pose changes, the reflection and
    // the world, but not the display or the debug block itself.
    if (debug) renderTimeMs = msSince(renderStart);
    hud->drawHud();
    if (debug && !gameOver) drawDebugBlock();
    if (!firstFrameDrawn) {
        firstFrameDrawn = true;
        qxlog::write(qxlog::Level::Info, "match", "the match's first frame is drawn");
    }
}

// Picks the camera for the current phase. It also moves the look-around on by a frame's time, so
// it must be called once per drawn frame; a second call would turn the view twice as fast.
CameraView MatchScreen::phaseView() {
    flight::PhysicsScene* scene = physicsScene();
    // Tested first, because the match clock is past the intro by then and the viewed player's
    // camera would be chosen otherwise.
    if (gameOver) {
        const d3dx::Matrix root = rootMatrix(ownSlot);
        // The time drives the orbit round the own craft. It is held at 0 or above because a
        // negative value would become a huge unsigned one.
        return gameOverView({root.m[3][0], root.m[3][1], root.m[3][2]},
                            static_cast<std::uint32_t>(std::max(timeSinceGameOverMs, 0)));
    }
    if (matchClockMs < introEndMs || scene == nullptr) return introView(introEye, introDirection, introUp);
    lookAround();
    // The slot is not checked here, so viewedSlot has to lie within the scene's camera records.
    const world::PlayerCameraRecord& record = scene->playerCameras[static_cast<std::size_t>(viewedSlot)];
    const std::size_t mode = viewedMode(record);
    // The view wants a target point, so the turned direction from lookAround is added to the eye.
    return lookAtView(record.eyes[mode], record.eyes[mode] + lookDirection, record.ups[mode]);
}

void MatchScreen::renderWorld() {
    render::Renderer* r = app::currentRenderer();
    flight::PhysicsScene* scene = physicsScene();
    if (r == nullptr || r->device() == nullptr) return;
    // A background colour of 0 means that only the depth is cleared and the colours already in the
    // target stay. Without a scene the value is 0 as well.
    const std::uint32_t background = scene != nullptr ? scene->backgroundColour : 0;
    if (background != 0) {
        (void)r->clearTargetDepth(background, 1.0f);
    } else {
        (void)r->clearDepth(1.0f);
    }
    render::RenderStateLayer* states = drawingStates();
    // Comes after the clearing, so the depth is fresh for later drawing even when there is no
    // world to show.
    if (scene == nullptr || states == nullptr) return;
    const CameraView camera = phaseView();
    world::DrawLayer layer(*states, *r->device());
    (void)states->beginScene();
    scene->renderView(layer, camera.view, camera.eye, camera.target, camera.direction);
    (void)states->endScene();
}

void MatchScreen::drawDebugBlock() {
    render::Renderer* r = app::currentRenderer();
    render::RenderStateLayer* states = drawingStates();
    if (r == nullptr || states == nullptr) return;
    // One buffer serves all the lines, and text() draws whatever was formatted last. Each snprintf
    // therefore needs its text() call before the next one overwrites it.
    char line[256];
    const auto text = [&](int y, std::uint32_t colour) { r->drawDefaultText(line, 10, y, colour); };
    // Draws nothing for a slot without a player or aircraft. The format must take exactly three
    // doubles, since the compiler cannot check it here.
    const auto slotLine = [&](int slot, int y, const char* format) {
        if (slot >= playerCount || players[static_cast<std::size_t>(slot)].aircraft == nullptr) return;
        const d3dx::Vector3 at = positionOf(rootMatrix(slot));
        std::snprintf(line, sizeof line, format, static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z));
        text(y, kDebugGreen);
    };
    const flight::PhysicsScene* scene = physicsScene();
    (void)states->beginScene();
    slotLine(0, 210, "P1: %.2f %.2f %.2f");
    slotLine(1, 225, "P2: %.2f %.2f %.2f");
    std::snprintf(line, sizeof line, "Pos Gaps (-/+): %.d ms", positionPeriodMs);
    text(245, kDebugGreen);
    std::snprintf(line, sizeof line, "Update: %d", currentWorldStep());
    text(265, kDebugGreen);
    std::snprintf(line, sizeof line, "Last Update: %d", scene != nullptr ? scene->correctionStepCount : 0);
    text(280, kDebugGreen);
    std::snprintf(line, sizeof line, "Frame Time: %d ms  FPS %.1f  (Real: %d ms  FPS %.1f)", frameTimeMs(),
                  perSecond(frameTimeMs()), rawFrameTimeMs(), perSecond(rawFrameTimeMs()));
    text(300, kDebugGreen);
    std::snprintf(line, sizeof line, "Physics Time: %d ms  FPS %.1f", physicsTimeMs(), perSecond(physicsTimeMs()));
    text(315, kDebugGreen);
    std::snprintf(line, sizeof line, "Render Time: %d ms  FPS %.1f", renderTimeMs, perSecond(renderTimeMs));
    text(330, kDebugGreen);
    std::snprintf(line, sizeof line, "Net Time: %d ms  FPS %.1f", netTimeMs, perSecond(netTimeMs));
    text(345, kDebugGreen);
    // The network rates are sampled here, so they are measured only while this block is drawn.
    // After a pause of the overlay the first window spans the whole gap.
    sampleNetStats();
    std::snprintf(line, sizeof line, "Net Stats (KB/s): Sent %.2f (max: %.2f)  Received: %.2f (max: %.2f)",
                  netRates.averageSentPerS / 1024.0, netRates.highestSentPerS / 1024.0,
                  netRates.averageReceivedPerS / 1024.0, netRates.highestReceivedPerS / 1024.0);
    text(365, kDebugGreen);
    std::snprintf(line, sizeof line, "Position Error: %.3f (max %.3f - Q to reset)",
                  static_cast<double>(lastPositionErrorM), static_cast<double>(largestPositionErrorM));
    text(380, kDebugGreen);
    std::snprintf(line, sizeof line, "Edge Distance: %.1f", static_cast<double>(distanceInsideField(ownSlot)));
    text(400, kDebugYellow);
    std::snprintf(line, sizeof line, "LAG steps: %d", lagSteps);
    text(420, kDebugYellow);
    for (int slot = 0; slot < 3; ++slot) {
        std::snprintf(line, sizeof line, "T%d: %d", slot, players[static_cast<std::size_t>(slot)].silenceMs);
        // Slots 0, 1 and 2 land at 440, 460 and 480, just above the red lines at 500.
        text(440 + 20 * slot, kDebugYellow);
    }
    // The network side's three lines, in red.
    int y = 500;
    for (const std::string* debugLine : {&debugLineGeneral, &debugLineInput, &debugLinePosition}) {
        if (!debugLine->empty()) r->drawDefaultText(*debugLine, 10, y, kDebugRed);
        // The position moves on for an empty line too, so each of the three keeps its fixed place
        // at 500, 515 or 530.
        y += 15;
    }
    (void)states->endScene();
}

void MatchScreen::sampleNetStats() {
    const net::PeerTraffic traffic = net::peerTraffic(*this);
    const std::int64_t sent = traffic.sentBytes;
    const std::int64_t received = traffic.receivedBytes;
    const std::uint32_t now = sys::timeMs();
    NetRates& r = netRates;
    // The first call only notes the time and the byte counts as a starting point; rates come from
    // the second call on.
    if (!r.started) {
        r = NetRates{now, now, sent, received};
        r.started = true;
        return;
    }
    // Every divisor at least a millisecond.
    const double elapsedS = static_cast<double>(std::max<std::uint32_t>(sys::elapsedMs(r.startMs, now), 1)) / 1000.0;
    r.averageSentPerS = static_cast<double>(sent) / elapsedS;
    r.averageReceivedPerS = static_cast<double>(received) / elapsedS;
    const std::uint32_t inSecond = sys::elapsedMs(r.secondStartMs, now);
    // The peak is taken over windows of at least a second, so a single busy frame does not set it.
    // Dividing by the true length keeps late samples fair: 5000 bytes in 1250 ms count as 4000 per
    // second.
    if (inSecond >= 1000) {
        const double seconds = static_cast<double>(inSecond) / 1000.0;
        r.highestSentPerS = std::max(r.highestSentPerS, static_cast<double>(sent - r.secondSent) / seconds);
        r.highestReceivedPerS = std::max(r.highestReceivedPerS, static_cast<double>(received - r.secondReceived) / seconds);
        // The next window starts from this moment and these totals, so no byte is counted in two
        // windows.
        r.secondStartMs = now;
        r.secondSent = sent;
        r.secondReceived = received;
    }
}

}  // namespace game
