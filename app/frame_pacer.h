#pragma once
// Holds the front-end screens to the display's refresh rate. Where presenting does not wait
// for the vertical blank (a software rasteriser, a virtual X server, some virtual machines)
// a still screen would otherwise be drawn as often as the processor can; paced, it costs one
// frame per refresh. A present that does wait already takes the whole period, and the pacer
// then waits nothing. Main thread only.

#include <cstdint>
#include <functional>

namespace app {

class FramePacer {
public:
    // Microseconds on a monotonic clock; the time to sleep, in microseconds.
    using MicrosecondClock = std::function<std::uint64_t()>;
    using Sleeper = std::function<void(std::uint64_t microseconds)>;

    static constexpr std::uint32_t kDefaultRefreshHz = 60;

    // The steady clock and a real sleep.
    FramePacer();
    FramePacer(MicrosecondClock now, Sleeper sleep);

    // Once per frame: waits until one refresh period has passed since the previous frame's
    // call returned. `refreshHz` 0 (the display does not say) paces at 60 Hz. A frame that
    // already took longer waits nothing and is not made up for later.
    void waitForNextFrame(std::uint32_t refreshHz);

private:
    MicrosecondClock now;
    Sleeper sleep;
    std::uint64_t lastFrameUs = 0;
    bool started = false;
};

}  // namespace app
