// The time from the main menu's instant-match click to the match's first drawn frame, on
// the real program under a private X server (Xvfb) against the service's stand-in. The
// program runs alone: the stand-in makes it the host of an empty star, whose room waits
// its 40 s for clients before the match loads, so the figure is that wait plus the
// program's own work; the parts are printed apart.
//
//   bench_instant_match [runs]      (3 runs by default)
//
// Moments are read from the screen (the aircraft choice shown, the room shown) and from the
// program's log file (the match loaded, its first frame drawn), polled every 50 ms: each
// figure is good to about 0.1 s. The program uses the fixed game port, so the command takes
// the same lock as the tests that use it (/tmp/qx-game-port.lock) and waits for it.
// Run without a display of its own: it starts Xvfb. LIBGL_ALWAYS_SOFTWARE=1 and
// ALSOFT_DRIVERS=null are set for the program.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/instant_match_rig.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Grab;
using e2e::instant::Machine;

constexpr int kRoomAndLoadMs = 300000;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct Run {
    double choiceShownS = 0;   // click -> the aircraft choice on screen
    double roomShownS = 0;     // Return -> the waiting room on screen
    double matchLoadedS = 0;   // Return -> the log says the match has loaded
    double firstFrameS = 0;    // the match loaded -> its first frame drawn
    double clickToFrameS = 0;  // click -> first frame, the choice's own time at the screen included
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Holds the game-port lock for the life of the command.
bool lockGamePort() {
    const int fd = ::open("/tmp/qx-game-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    ::setenv("QX_DATA_DIR", QX_DATA_DIR, 0);
    if (!lockGamePort()) {
        std::fprintf(stderr, "the game-port lock cannot be taken\n");
        return 1;
    }
    testsupport::TempFolder work;
    const std::string seed = "pilot benchpilot benchpass games=5 wins=1 points=100 "
                             "medals=0000000000000000000011111111\n";
    servicetest::ServiceProcess service(work.path(),
                                        std::vector<std::string>{"--seed", work.write("seed.txt", seed).string()});
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    Machine m("bench", {"benchpilot", "benchpass"});
    if (!m.start(service.port()) || !m.logIn()) {
        std::fprintf(stderr, "the program did not reach its main menu: %s\n%s\n", m.failure.c_str(), m.logs().c_str());
        return 1;
    }

    std::vector<Run> done;
    for (int i = 0; i < runs; ++i) {
        // The log holds every earlier match: a run counts the lines after its own start.
        const std::size_t logStart = m.logFile().size();
        const auto logged = [&](const char* line) {
            return m.logFile().find(line, logStart) != std::string::npos;
        };
        Run r;
        // The click as a person gives it, the button held 0.2 s; the moment is the press.
        const Clock::time_point clicked = Clock::now();
        m.click(e2e::instant::kInstantMatchButton);
        if (!m.waitUntil([&](const Grab& g) { return m.showsChoice(g); }, 60000)) {
            std::fprintf(stderr, "run %d: the aircraft choice did not show\n", i + 1);
            return 1;
        }
        const Clock::time_point choice = Clock::now();
        m.x.pressKey(XK_Return);
        const Clock::time_point chosen = Clock::now();
        if (!m.waitUntil([&](const Grab& g) { return m.showsRoom(g); }, 60000)) {
            std::fprintf(stderr, "run %d: the waiting room did not show\n", i + 1);
            return 1;
        }
        const Clock::time_point room = Clock::now();
        if (!e2e::waitFor([&] { return logged(e2e::instant::kMatchStartsLine); }, kRoomAndLoadMs)) {
            std::fprintf(stderr, "run %d: the match did not load\n%s\n", i + 1, m.logs().c_str());
            return 1;
        }
        const Clock::time_point loaded = Clock::now();
        if (!e2e::waitFor([&] { return logged(e2e::instant::kFirstFrameLine); }, 60000)) {
            std::fprintf(stderr, "run %d: the match drew no frame\n%s\n", i + 1, m.logs().c_str());
            return 1;
        }
        const Clock::time_point frame = Clock::now();
        r.choiceShownS = secondsBetween(clicked, choice);
        r.roomShownS = secondsBetween(chosen, room);
        r.matchLoadedS = secondsBetween(chosen, loaded);
        r.firstFrameS = secondsBetween(loaded, frame);
        r.clickToFrameS = secondsBetween(clicked, frame);
        done.push_back(r);
        std::printf("run %d: click -> choice %.2f s, Return -> room %.2f s, Return -> match loaded %.2f s, "
                    "loaded -> first frame %.2f s; click -> first match frame %.2f s\n",
                    i + 1, r.choiceShownS, r.roomShownS, r.matchLoadedS, r.firstFrameS, r.clickToFrameS);
        std::fflush(stdout);
        // Out of the match and back to the menu for the next run.
        m.x.pressKey(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m.x.pressKey(XK_q);
        if (!m.waitUntil([&](const Grab& g) { return m.showsMenu(g); }, 60000)) {
            std::fprintf(stderr, "run %d: the match did not hand back to the menu\n", i + 1);
            return 1;
        }
    }
    const auto of = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : done) v.push_back(r.*field);
        return median(v);
    };
    std::printf("median of %d: click -> choice %.2f s, Return -> room %.2f s, Return -> match loaded %.2f s, "
                "loaded -> first frame %.2f s; click -> first match frame %.2f s\n",
                runs, of(&Run::choiceShownS), of(&Run::roomShownS), of(&Run::matchLoadedS), of(&Run::firstFrameS),
                of(&Run::clickToFrameS));
    (void)m.close();
    return 0;
}
