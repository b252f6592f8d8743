/*
 * Sleeps off what is left of a refresh period since the last call ended. Clock and sleep are
 * passed in, so the timing can run on substitutes.
 */
#include "app/frame_pacer.h"

#include <chrono>
#include <thread>

namespace app {

namespace {
// Displays faster than this are paced at it: a period below 1 ms is not worth a sleep.
constexpr std::uint32_t kMaxRefreshHz = 1000;

std::uint64_t steadyMicroseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void sleepMicroseconds(std::uint64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
}  // namespace

FramePacer::FramePacer() : FramePacer(steadyMicroseconds, sleepMicroseconds) {}

FramePacer::FramePacer(MicrosecondClock clock, Sleeper sleeper) : now(std::move(clock)), sleep(std::move(sleeper)) {}

void FramePacer::waitForNextFrame(std::uint32_t refreshHz) {
    if (refreshHz == 0) refreshHz = kDefaultRefreshHz;
    if (refreshHz > kMaxRefreshHz) refreshHz = kMaxRefreshHz;
    const std::uint64_t periodUs = 1000000u / refreshHz;
    const std::uint64_t t = now();
    // At 60 Hz the period is 16666 us; a frame 10000 us after the last sleeps 6666. A clock behind
    // the last time would make the unsigned difference huge, hence the order test.
    if (started && t >= lastFrameUs && t - lastFrameUs < periodUs) {
        sleep(periodUs - (t - lastFrameUs));
        // Read again, since a sleep may overrun.
        lastFrameUs = now();
        return;
    }
    started = true;
    lastFrameUs = t;
}

}  // namespace app
