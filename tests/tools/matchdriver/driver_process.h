#pragma once
// One headless match driver started for a test: the driver executable with the given
// options, its output in a file of the test's folder, ended with SIGKILL if the test ends
// first.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace matchdrivertest {

class DriverProcess {
public:
    DriverProcess() = default;
    ~DriverProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap(true);
        }
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    [[nodiscard]] bool start(std::vector<std::string> arguments, const std::filesystem::path& output) {
        arguments.insert(arguments.begin(), QX_MATCH_DRIVER_PATH);
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) pid = -1;
        return spawned == 0;
    }
    // Its exit status (128 + the signal that ended it), or -1 when it is still running at
    // the limit.
    int waitForExit(std::chrono::steady_clock::time_point limit) {
        while (!reap(false)) {
            if (std::chrono::steady_clock::now() > limit) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }
    void killHard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap(true);
        }
    }

private:
    bool reap(bool wait) {
        if (pid <= 0) return true;
        int raw = 0;
        if (::waitpid(pid, &raw, wait ? 0 : WNOHANG) != pid) return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        pid = -1;
        return true;
    }

    pid_t pid = -1;
    int status = -1;
};

}  // namespace matchdrivertest
