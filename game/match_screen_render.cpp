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
#include "game/match_screen.h"
#include "world/scene/draw_layer.h"

namespace game {

namespace {

// The orbit after the game is over: 8 m from the own aircraft, 20 degrees per second.
constexpr float kOrbitRadiusM = 8.0f;
constexpr float kOrbitDegPerMs = 0.02f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr std::uint32_t kDebugGreen = 0xFF00FF00u;
constexpr std::uint32_t kDebugYellow = 0xFFFFFF00u;
constexpr std::uint32_t kDebugRed = 0xFFFF0000u;

d3dx::Vector3 positionOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// A time of 0 ms counts as 1 in every rate.
double perSecond(std::int32_t ms) { return 1000.0 / static_cast<double>(std::max(ms, 1)); }

std::int32_t msSince(std::uint32_t start) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(sys::elapsedMs(start, sys::timeMs()), 1000000u));
}

}  // namespace

void MatchScreen::drawHintLine() { hud->drawHintLine(); }

render::RenderStateLayer* MatchScreen::drawingStates() const {
    if (services.stateLayer != nullptr) return services.stateLayer;
    const app::RendererHost* host = app::systems().graphics.get();
    return host != nullptr ? host->stateLayer() : nullptr;
}

void MatchScreen::renderMatch() {
    const bool debug = app::loopFlags().debugOverlay;
    const std::uint32_t renderStart = sys::timeMs();
    // Corrected remote aircraft are drawn at their blended poses; the bodies stay.
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        if (p.aircraft != nullptr && slot != ownSlot && !p.aircraft->computerPiloted && p.lastCorrectionStep > 0) {
            p.aircraft->setCraftDisplayMatrix(p.displayPose);
        }
    }
    renderWorld();
    // Back to the simulated poses.
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        if (p.aircraft != nullptr && slot != ownSlot && !p.aircraft->computerPiloted && p.lastCorrectionStep > 0) {
            p.aircraft->aircraftPostStep();
        }
    }
    if (debug) renderTimeMs = msSince(renderStart);
    hud->drawHud();
    if (debug && !gameOver) drawDebugBlock();
}

void MatchScreen::renderWorld() {
    render::Renderer* r = app::currentRenderer();
    flight::PhysicsScene* scene = physicsScene();
    if (r == nullptr || r->device() == nullptr) return;
    const std::uint32_t background = scene != nullptr ? scene->backgroundColour : 0;
    if (background != 0) {
        (void)r->clearTargetDepth(background, 1.0f);
    } else {
        (void)r->clearDepth(1.0f);
    }
    render::RenderStateLayer* states = drawingStates();
    if (scene == nullptr || states == nullptr) return;

    d3dx::Vector3 eye;
    d3dx::Vector3 target;
    d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    if (gameOver) {
        const d3dx::Vector3 root = positionOf(rootMatrix(ownSlot));
        const float angle = static_cast<float>(timeSinceGameOverMs) * kOrbitDegPerMs * kDegToRad;
        const d3dx::Vector3 offset = d3dx::vec3TransformCoord({0.0f, 0.0f, -kOrbitRadiusM}, d3dx::matrixRotationY(angle));
        eye = {root.x + offset.x, root.y + offset.y, root.z + offset.z};
        target = root;
    } else if (matchClockMs < introEndMs) {
        eye = introEye;
        target = {eye.x + introDirection.x, eye.y + introDirection.y, eye.z + introDirection.z};
        up = introUp;
    } else {
        lookAround();
        const world::PlayerCameraRecord& record = scene->playerCameras[static_cast<std::size_t>(viewedSlot)];
        const auto mode =
            static_cast<std::size_t>(std::clamp(record.cameraMode, 0, static_cast<int>(world::kCameraModes) - 1));
        eye = record.eyes[mode];
        target = {eye.x + lookDirection.x, eye.y + lookDirection.y, eye.z + lookDirection.z};
        up = record.ups[mode];
    }
    d3dx::Vector3 direction{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    if (const float length = d3dx::vec3Length(direction); length > 0.0001f) {
        direction = {direction.x / length, direction.y / length, direction.z / length};
    } else {
        direction = {0.0f, 0.0f, 1.0f};
        target = {eye.x, eye.y, eye.z + 1.0f};
    }
    const d3dx::Matrix view = d3dx::matrixLookAtLH(eye, target, up);
    world::DrawLayer layer(*states, *r->device());
    (void)states->beginScene();
    scene->renderView(layer, view, eye, target, direction);
    (void)states->endScene();
}

void MatchScreen::drawDebugBlock() {
    render::Renderer* r = app::currentRenderer();
    render::RenderStateLayer* states = drawingStates();
    if (r == nullptr || states == nullptr) return;
    char line[256];
    const auto text = [&](int y, std::uint32_t colour) { r->drawDefaultText(line, 10, y, colour); };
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
    std::snprintf(line, sizeof line, "Edge Distance: %.1f", static_cast<double>(distanceInsideField(ownSlot)));
    text(400, kDebugYellow);
    for (int slot = 0; slot < 3; ++slot) {
        std::snprintf(line, sizeof line, "T%d: %d", slot, players[static_cast<std::size_t>(slot)].silenceMs);
        text(440 + 20 * slot, kDebugYellow);
    }
    // The network side's three lines, in red.
    int y = 500;
    for (const std::string* debugLine : {&debugLineGeneral, &debugLineInput, &debugLinePosition}) {
        if (!debugLine->empty()) r->drawDefaultText(*debugLine, 10, y, kDebugRed);
        y += 15;
    }
    (void)states->endScene();
}

}  // namespace game
