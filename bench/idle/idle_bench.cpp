// What a still screen costs: the processor time per second of wall time while a message
// screen stands in the window, on the real backends, paced to the display as the program
// runs and, for comparison, drawn as fast as it presents. A figure of 1.0 is one core kept
// busy; on llvmpipe the paced screen should stay well under 0.5. The same screen with one
// small mark that changes at every frame shows what drawing the screen costs when its
// frames differ (the device draws a frame that repeats the last exactly only once). Run
// under a display (xvfb-run) or SDL_VIDEODRIVER=offscreen, and ALSOFT_DRIVERS=null
// without a sound device; the figures that count come from a release build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "app/desktop_program.h"
#include "app/message_screen.h"
#include "app/process_flags.h"
#include "platform/window/video_connection.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSettleTime{1000};
constexpr std::chrono::milliseconds kMeasureTime{4000};

// std::clock counts every thread of the process: the rasteriser's workers too.
double processCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Figures {
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    long frames = 0;
};

// A message screen left standing: after it has settled, the processor time of the
// measured span is taken, then the program is asked to end. `changing`: a small mark in
// the corner turns from white to grey and back at every frame.
class StillScreen final : public app::MessageScreen {
public:
    StillScreen(Figures& figures, bool changing)
        : MessageScreen("Nothing moves on this screen."), figures(figures), changing(changing) {}
    [[nodiscard]] Status load() override {
        const Status s = MessageScreen::load();
        if (s == S_OK && changing) mark = std::make_unique<gui::ScreenElement>(0.0f, 0.0f, 0.02f, 0.02f, app::currentRenderer(), nullptr, nullptr);
        return s;
    }
    void release() override {
        mark.reset();
        MessageScreen::release();
    }
    void render() override {
        MessageScreen::render();
        if (mark) (void)mark->draw(app::currentRenderer(), (++drawn % 2) != 0 ? 0xFFFFFFFFu : 0xFF808080u);
    }
    void update() override {
        MessageScreen::update();
        const Clock::time_point now = Clock::now();
        if (!settled) {
            if (begun == Clock::time_point{}) begun = now;
            if (now - begun < kSettleTime) return;
            settled = true;
            measureFrom = now;
            cpuFrom = processCpuSeconds();
            return;
        }
        ++figures.frames;
        if (now - measureFrom < kMeasureTime) return;
        figures.cpuSeconds = processCpuSeconds() - cpuFrom;
        figures.wallSeconds = std::chrono::duration<double>(now - measureFrom).count();
        app::loopFlags().quitRequested = true;
    }

private:
    Figures& figures;
    bool changing;
    std::unique_ptr<gui::ScreenElement> mark;
    long drawn = 0;
    Clock::time_point begun{};
    Clock::time_point measureFrom{};
    double cpuFrom = 0.0;
    bool settled = false;
};

fs::path startTree() {
    const fs::path root = fs::temp_directory_path() / ("qx-idle-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(QX_DATA_DIR)) {
        if (e.is_directory()) fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    // Made only where the data folder has none, never inside its linked folders.
    if (!fs::exists(root / "models")) fs::create_directories(root / "models" / "Trainer");
    if (!fs::exists(root / "landscapes")) fs::create_directories(root / "landscapes" / "3d" / "Meadow");
    return root;
}

// Argument paced 1: paced as the program runs; 0: no pacing, every frame as fast as it
// presents. Argument changing 1: the mark changes at every frame.
void StillMessageScreen(benchmark::State& state) {
    // Each run's program lets go of the display when it ends; held here across the runs, so
    // that a server started by xvfb-run does not reset between them and refuse the next.
    static std::string reason;
    static const std::unique_ptr<window::VideoConnection> display = window::VideoConnection::open(reason);
    if (display == nullptr) {
        state.SkipWithError(("no display: " + reason).c_str());
        return;
    }
    const fs::path root = startTree();
    const bool paced = state.range(0) != 0;
    const bool changing = state.range(1) != 0;
    for (auto _ : state) {
        app::resetProcessFlags();
        Figures figures;
        app::DesktopProgram program(root, fs::path());
        if (!paced) program.parts.pacer = nullptr;
        program.parts.runFirstScreen = [&figures, changing] {
            StillScreen screen(figures, changing);
            (void)screen.run();
        };
        if (app::runProgram(program.parts) != 0 || figures.wallSeconds <= 0.0) {
            state.SkipWithError("the program did not show the screen");
            break;
        }
        state.SetIterationTime(figures.wallSeconds);
        state.counters["cores"] = figures.cpuSeconds / figures.wallSeconds;
        state.counters["frames_per_s"] = static_cast<double>(figures.frames) / figures.wallSeconds;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(StillMessageScreen)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->ArgNames({"paced", "changing"})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
