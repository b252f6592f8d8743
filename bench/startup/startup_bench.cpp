// The time from the program's start to its first presented frame, on the real backends:
// settings, window, input, sound, the OpenGL device, the start-up data and the login
// screen's load. Run with a display (or SDL_VIDEODRIVER=offscreen) and, where there is no
// sound device, ALSOFT_DRIVERS=null.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "app/desktop_program.h"
#include "app/process_flags.h"
#include "screens/login_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The login screen that notes the moment its first frame has been presented: the loop
// presents after render, so the second update comes after the first present.
class TimedLoginScreen final : public screens::LoginScreen {
public:
    explicit TimedLoginScreen(Clock::time_point& presented) : LoginScreen({}), presented(presented) {}
    void update() override {
        LoginScreen::update();
        if (++updates == 2) {
            presented = Clock::now();
            app::loopFlags().quitRequested = true;
        }
    }

private:
    Clock::time_point& presented;
    int updates = 0;
};

// The data folder with the aircraft and landscape folders the start-up asks for.
fs::path startTree() {
    const fs::path root = fs::temp_directory_path() / ("qx-startup-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(QX_DATA_DIR)) {
        if (e.is_directory()) fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    // Made only where the data folder has none, never inside its linked folders.
    if (!fs::exists(root / "models")) fs::create_directories(root / "models" / "Trainer");
    if (!fs::exists(root / "landscapes")) fs::create_directories(root / "landscapes" / "3d" / "Meadow");
    return root;
}

void StartToFirstFrame(benchmark::State& state) {
    const fs::path root = startTree();
    for (auto _ : state) {
        app::resetProcessFlags();
        Clock::time_point presented{};
        const Clock::time_point start = Clock::now();
        app::DesktopProgram program(root, fs::path());
        program.parts.runFirstScreen = [&presented] {
            TimedLoginScreen screen(presented);
            (void)screen.run();
        };
        if (app::runProgram(program.parts) != 0 || presented == Clock::time_point{}) {
            state.SkipWithError("the program did not reach its first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(presented - start).count());
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
