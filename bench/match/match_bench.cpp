// A whole match of the host alone with five computer pilots as the program loads them (the
// flight model's pilot with each aircraft's profile) on the generated "Mars", every
// aircraft a Cessna, on the recording graphics device and without sound, driven by a
// manual clock in frames of 20 ms on this one thread: prints the simulated seconds per
// wall second of the frame's work (poll, keys, update; then the same with the drawing),
// the peak memory and what the pilots did (kills and pickups, from the scores).
// bench_match [match seconds, default 360]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "engine/sys/dir_listing.h"
#include "game/match_screen.h"
#include "game/physics_flight_world.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Run {
    double simulatedS = 0.0;
    double wallS = 0.0;
    int kills = 0;
    int pickups = 0;
};

// The match alone sends nothing; this one counts the events it would report.
class CountingMatch final : public game::MatchScreen {
public:
    using MatchScreen::MatchScreen;
    bool sendToPlayers(const net::NetMessage& message) override {
        if (const auto* crashed = dynamic_cast<const net::CrashedMsg*>(&message)) {
            if (crashed->ownerSlot >= 0 && crashed->ownerSlot != crashed->slot) ++kills;
        } else if (message.messageType() == net::MessageType::Pickup) {
            ++pickups;
        }
        return MatchScreen::sendToPlayers(message);
    }
    int kills = 0;
    int pickups = 0;
};

Run playMatch(render::Renderer& renderer, render::RenderStateLayer& layer, const sys::ContentFolder& data,
              int landscape, int seconds, bool draw) {
    game::MatchServices services;
    services.worldMaker = game::physicsWorldMaker(renderer.deviceContext(), layer, data);
    services.stateLayer = &layer;
    services.showMessage = [](std::string_view text) { std::fprintf(stderr, "notice: %.*s\n", static_cast<int>(text.size()), text.data()); };
    CountingMatch match(std::move(services));
    match.isHost = true;
    game::MatchSetup setup;
    setup.playerCount = 6;
    setup.humanCount = 1;
    setup.landscapeIndex = landscape;
    setup.matchLengthMs = seconds * 1000;
    match.handOver(setup);
    if (match.load() != S_OK) {
        std::fprintf(stderr, "the match does not load\n");
        return {};
    }
    const auto started = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    while (!match.gameOver) {
        sys::advanceManualClock(20);
        match.poll();
        match.keys();
        match.update();
        if (draw) {
            match.render();
            // The recording device logs every call it gets; a whole match of them would
            // measure the log, not the match.
            static_cast<gfx::RecordingDevice*>(renderer.device())->clearCalls();
        }
        ++frames;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
    return {static_cast<double>(frames) * 0.02, wall.count(), match.kills, match.pickups};
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 360;
    const sys::ContentFolder data{std::filesystem::path(QX_DATA_DIR)};
    window::NullWindow window(1280, 720);
    render::Renderer renderer(&window);
    gfx::RecordingSystem::Adapter adapter;
    adapter.modes = {{1280, 720, 60, gfx::Format::X8R8G8B8}};
    if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter})) !=
            S_OK ||
        renderer.createDevice(false, 0, 0, false) != S_OK) {
        std::fprintf(stderr, "no recording device\n");
        return 1;
    }
    render::RenderStateLayer layer(renderer);
    app::screenEnvironment().renderer = [&renderer] { return &renderer; };
    app::screenEnvironment().startFolder = data;
    std::vector<std::string> names = sys::listSubfolders(data.subfolder("landscapes").subfolder("3d").path());
    std::sort(names.begin(), names.end());
    const auto mars = std::find(names.begin(), names.end(), "Mars");
    if (mars == names.end()) {
        std::fprintf(stderr, "no landscape Mars in %s\n", QX_DATA_DIR);
        return 1;
    }
    app::startupData().landscapeNames = names;
    app::startupData().aircraftNames = {"Cessna"};
    app::globalSettings().soundOn = false;
    app::globalSettings().windowed = true;
    sys::setManualClock(1000);
    const int landscape = static_cast<int>(mars - names.begin());

    const Run stepped = playMatch(renderer, layer, data, landscape, seconds, false);
    std::printf("match of %d s, 6 aircraft: %.1f simulated s in %.2f wall s: %.1fx real time (poll, keys, update)\n",
                seconds, stepped.simulatedS, stepped.wallS, stepped.simulatedS / std::max(stepped.wallS, 1e-9));
    std::printf("peak memory after it: %.1f MiB; %d kills, %d pickups taken\n", static_cast<double>(peakKiB()) / 1024.0,
                stepped.kills, stepped.pickups);
    const Run drawn = playMatch(renderer, layer, data, landscape, seconds, true);
    std::printf("with the drawing on the recording device: %.1f simulated s in %.2f wall s: %.1fx real time\n",
                drawn.simulatedS, drawn.wallS, drawn.simulatedS / std::max(drawn.wallS, 1e-9));
    std::printf("peak memory after both: %.1f MiB; %d kills, %d pickups taken\n", static_cast<double>(peakKiB()) / 1024.0,
                drawn.kills, drawn.pickups);
    return 0;
}
