#pragma once
// What the driver's room and match share for one run: the options, the scripted input the
// program's systems were started on, the machine's log, the deadline and how the run went.
// Main thread only.

#include <chrono>
#include <string_view>

#include "platform/input/scripted_input_backend.h"
#include "tools/matchdriver/driver_options.h"
#include "tools/matchdriver/match_log.h"

namespace matchdriver {

class DriverRun {
public:
    using Clock = std::chrono::steady_clock;

    explicit DriverRun(const DriverOptions& options)
        : options(options), deadline(Clock::now() + std::chrono::seconds(options.timeoutS)) {}

    [[nodiscard]] bool pastDeadline() const { return Clock::now() > deadline; }
    // Logged once per reason; the run then ends as failed.
    void fail(std::string_view why);
    // A match played to its end with its closing exchange, its scores logged.
    void matchEnded() { ended = true; }
    [[nodiscard]] bool succeeded() const { return ended && !failed; }

    const DriverOptions& options;
    // Made by the program's input start; the joystick 0 that the own aircraft is flown with.
    input::ScriptedInputBackend* input = nullptr;
    MatchLogWriter log;

private:
    Clock::time_point deadline;
    bool failed = false;
    bool ended = false;
};

// Milliseconds of the system-wide monotonic clock, comparable between processes.
[[nodiscard]] std::int64_t monotonicMs();

}  // namespace matchdriver
