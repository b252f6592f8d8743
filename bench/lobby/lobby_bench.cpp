// The lobby on the real backends, against a loopback stand-in of the service in this
// process that is slow (each answer 3 s late) or silent (it reads every request and never
// answers). The lobby pages down every half second while its requests wait; each run
// lasts 14 s, past the list request's 10 s limit, and prints the longest frame (the goal
// is under 50 ms) and the pages shown.
// Run with a display (or SDL_VIDEODRIVER=offscreen) and, where there is no sound device,
// ALSOFT_DRIVERS=null.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/desktop_program.h"
#include "app/process_flags.h"
#include "app/settings.h"
#include "game/pilot_stats.h"
#include "screens/lobby_screen.h"
#include "tests/screens/service_stub.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPagePeriod = std::chrono::milliseconds(500);
constexpr auto kRunLength = std::chrono::seconds(14);

// The data folder, with an aircraft and a landscape folder where it has none: the start-up
// asks for one of each.
fs::path startTree() {
    const fs::path root = fs::temp_directory_path() / ("qx-lobby-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(QX_DATA_DIR)) {
        if (e.is_directory()) fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    if (!fs::exists(root / "models")) fs::create_directories(root / "models" / "Trainer");
    if (!fs::exists(root / "landscapes")) fs::create_directories(root / "landscapes" / "3d" / "Meadow");
    return root;
}

std::string slowAnswer(const std::string& path) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (path.find("action=42") != std::string::npos) return screenstest::okReply("1\nduel=Mars=010.000.000.001=3\n");
    return screenstest::okReply("1\n1=benchpilot> hello\n");
}

// The lobby that pages down at a steady pace, times its frames and quits after the run.
class TimedLobby final : public screens::LobbyScreen {
public:
    using LobbyScreen::LobbyScreen;
    void update() override {
        const Clock::time_point now = Clock::now();
        if (lastUpdate != Clock::time_point{}) longestFrame = std::max(longestFrame, now - lastUpdate);
        if (start == Clock::time_point{}) start = lastPage = now;
        lastUpdate = now;
        if (now - lastPage >= kPagePeriod) {
            lastPage = now;
            setFirstRowNumber(firstRowNumber() + 12);
            changeGamePage();
            ++pages;
        }
        LobbyScreen::update();
        if (now - start >= kRunLength) app::loopFlags().quitRequested = true;
    }

    Clock::duration longestFrame{};
    int pages = 0;

private:
    Clock::time_point start;
    Clock::time_point lastPage;
    Clock::time_point lastUpdate;
};

void runLobby(benchmark::State& state, const screenstest::ServiceStub::Handler& answer) {
    const fs::path root = startTree();
    screenstest::ServiceStub service(answer);
    for (auto _ : state) {
        app::resetProcessFlags();
        app::globalSettings() = app::Settings{};
        app::globalSettings().firstUse = false;
        game::globalPilotStats().userName = "benchpilot";
        game::globalPilotStats().password = "benchword";
        Clock::duration longest{};
        int pages = 0;
        app::DesktopProgram program(root, fs::path());
        program.parts.runFirstScreen = [&] {
            TimedLobby lobby({.service = {"127.0.0.1", service.serverPort()}, .localAddress = {}});
            (void)lobby.run();
            longest = lobby.longestFrame;
            pages = lobby.pages;
        };
        if (app::runProgram(program.parts) != 0 || pages == 0) {
            state.SkipWithError("the lobby did not run");
            break;
        }
        state.counters["longest_frame_ms"] = std::chrono::duration<double, std::milli>(longest).count();
        state.counters["pages"] = pages;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

void SlowServiceFrames(benchmark::State& state) { runLobby(state, slowAnswer); }
BENCHMARK(SlowServiceFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

void SilentServiceFrames(benchmark::State& state) {
    runLobby(state, [](const std::string&) { return std::string(); });
}
BENCHMARK(SilentServiceFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
