#pragma once
// One headless match driver in a process of its own: the driver executable with the given
// options, its output in a file, ended with SIGKILL if its owner goes first. For the tests
// and the hand runs that start several machines on one computer. Not thread-safe; one
// owner drives it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace matchdriver {

class DriverProcess {
public:
    DriverProcess() = default;
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    [[nodiscard]] bool start(const std::filesystem::path& driver, const std::vector<std::string>& arguments,
                             const std::filesystem::path& output);
    // Its exit status (128 + the signal that ended it), or -1 when it is still running at
    // the limit.
    [[nodiscard]] int waitForExit(std::chrono::steady_clock::time_point limit);
    void killHard();

private:
    bool reap(bool wait);
    pid_t pid = -1;
    int status = -1;
};

}  // namespace matchdriver
