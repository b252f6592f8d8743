// The login on the real backends, against a loopback stand-in of the service in this
// process:
// - StartToMainMenu: from the program's start to the main menu's first presented frame,
//   through the whole login chain (median of 20 cold starts);
// - SilentServiceFrames: the login asking a service that never answers, until it shows
//   "Request timed out."; it prints the longest frame of that wait (the goal is under
//   50 ms) and how long the wait took.
// Run with a display (or SDL_VIDEODRIVER=offscreen) and, where there is no sound device,
// ALSOFT_DRIVERS=null.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/desktop_program.h"
#include "app/process_flags.h"
#include "app/settings.h"
#include "game/pilot_stats.h"
#include "screens/login_screen.h"
#include "screens/main_screen.h"
#include "tests/screens/service_stub.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string statsReply() {
    std::string body = "1\n12\n3\n1\n0\n0\n200\n9\n0\n450";
    for (int medal = 0; medal < game::kMedalCount; ++medal) body += "\n0";
    return body;
}

std::string serviceAnswer(const std::string& path) {
    if (path.find("action=13") != std::string::npos) return screenstest::okReply("1\nWelcome");
    if (path.find("action=1&") != std::string::npos) return screenstest::okReply("1\n106\n");
    if (path.find("action=52") != std::string::npos) return screenstest::okReply(statsReply());
    return screenstest::okReply("0Unknown request.");
}

// The data folder with the aircraft and landscape folders the start-up asks for.
fs::path startTree() {
    const fs::path root = fs::temp_directory_path() / ("qx-login-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(QX_DATA_DIR)) {
        if (e.is_directory()) fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    // Made only where the data folder has none, never inside its linked folders.
    if (!fs::exists(root / "models")) fs::create_directories(root / "models" / "Trainer");
    if (!fs::exists(root / "landscapes")) fs::create_directories(root / "landscapes" / "3d" / "Meadow");
    return root;
}

// The main menu that notes the moment its first frame has been presented and then quits:
// the loop presents after render, so its second update comes after the first present.
class TimedMainScreen final : public screens::MainScreen {
public:
    TimedMainScreen(screens::MainScreenServices services, Clock::time_point& presented)
        : MainScreen(std::move(services)), presented(presented) {}
    void update() override {
        MainScreen::update();
        if (++updates == 2) {
            presented = Clock::now();
            app::loopFlags().quitRequested = true;
        }
    }

private:
    Clock::time_point& presented;
    int updates = 0;
};

// The login that logs in at its first frame, as if the pilot had clicked, and times its frames.
class AutoLogin final : public screens::LoginScreen {
public:
    AutoLogin(screens::LoginServices services, Clock::time_point* menuPresented)
        : LoginScreen(std::move(services)), menuPresented(menuPresented) {}
    void update() override {
        const Clock::time_point now = Clock::now();
        if (lastUpdate != Clock::time_point{}) longestFrame = std::max(longestFrame, now - lastUpdate);
        lastUpdate = now;
        if (!started) {
            started = true;
            userNameField()->setText("benchpilot");
            passwordField()->setText("benchword");
            attemptStart = now;
            startAuthentication();
        }
        LoginScreen::update();
        const char* status = statusLabel() != nullptr ? statusLabel()->getText() : nullptr;
        if (status != nullptr && std::strcmp(status, "Request timed out.") == 0) {
            attemptEnd = now;
            app::loopFlags().quitRequested = true;
        }
    }

    Clock::duration longestFrame{};
    Clock::time_point attemptStart;
    Clock::time_point attemptEnd;

protected:
    void openMainScreen() override {
        if (menuPresented == nullptr) return;
        TimedMainScreen menu({loginServices().service}, *menuPresented);
        (void)menu.run();
    }

private:
    Clock::time_point* menuPresented;
    Clock::time_point lastUpdate;
    bool started = false;
};

void prepareSettings() {
    app::resetProcessFlags();
    app::globalSettings() = app::Settings{};
    // No first-use question: a message box would wait for a person.
    app::globalSettings().firstUse = false;
}

void StartToMainMenu(benchmark::State& state) {
    const fs::path root = startTree();
    screenstest::ServiceStub service(serviceAnswer);
    for (auto _ : state) {
        prepareSettings();
        Clock::time_point presented{};
        const Clock::time_point start = Clock::now();
        app::DesktopProgram program(root, fs::path());
        program.parts.runFirstScreen = [&] {
            AutoLogin login({.service = {"127.0.0.1", service.serverPort()}}, &presented);
            (void)login.run();
        };
        if (app::runProgram(program.parts) != 0 || presented == Clock::time_point{}) {
            state.SkipWithError("the program did not reach its main menu");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(presented - start).count());
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(StartToMainMenu)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

void SilentServiceFrames(benchmark::State& state) {
    const fs::path root = startTree();
    // Reads every request and never answers.
    screenstest::ServiceStub silent([](const std::string&) { return std::string(); });
    for (auto _ : state) {
        prepareSettings();
        Clock::duration longest{};
        Clock::duration waited{};
        app::DesktopProgram program(root, fs::path());
        program.parts.runFirstScreen = [&] {
            AutoLogin login({.service = {"127.0.0.1", silent.serverPort()}}, nullptr);
            (void)login.run();
            longest = login.longestFrame;
            waited = login.attemptEnd - login.attemptStart;
        };
        if (app::runProgram(program.parts) != 0 || waited <= Clock::duration{}) {
            state.SkipWithError("the login did not time out");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(waited).count());
        state.counters["longest_frame_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(SilentServiceFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
