/*
 * Starts one child process, polls or waits for its end and keeps its exit status. A positive `pid`
 * means a child that has not been collected yet; `reap` sets it to -1 and leaves the result in
 * `status`, so `waitForExit` can be asked again and `killHard` never signals a pid that has been
 * given back.
 */
#include "tools/matchdriver/driver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace matchdriver {

DriverProcess::~DriverProcess() { killHard(); }

bool DriverProcess::start(const std::filesystem::path& driver, const std::vector<std::string>& arguments,
                          const std::filesystem::path& output) {
    std::vector<std::string> words{driver.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added: descriptor 1 must be open on the file before 2 is made
    // its copy, and both then share one write position.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) pid = -1;
    return spawned == 0;
}

int DriverProcess::waitForExit(std::chrono::steady_clock::time_point limit) {
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() > limit) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

void DriverProcess::killHard() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        reap(true);
    }
}

bool DriverProcess::reap(bool wait) {
    if (pid <= 0) return true;
    int raw = 0;
    if (::waitpid(pid, &raw, wait ? 0 : WNOHANG) != pid) return false;
    // An exit code of 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    pid = -1;
    return true;
}

}  // namespace matchdriver
