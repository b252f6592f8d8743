/*
 * Finds the folder of the running executable and the one for temporary files, and starts other
 * programs without waiting for them. Opening a document is one such start, and its status tells
 * whether the program started, not how it ended.
 */
#include "platform/shell/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/log.h"

extern char** environ;

namespace shell {

std::string startFolder() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    // readlink adds no terminator, so its count sets the length. "/opt/app/run" then gives
    // "/opt/app", and "/run" gives "/".
    buffer.resize(static_cast<std::size_t>(n));
    const std::size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

std::string tempFolder() {
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] == '/') {
        std::string d(dir);
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        return d;
    }
    return "/tmp";
}

Status spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return E_INVALIDARG;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The p variant looks a bare program name up in PATH. Failure comes back as the return value,
    // not through errno.
    const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0) {
        qxlog::write(qxlog::Level::Warning, "shell", "cannot start %s: %s", argv.front().c_str(), std::strerror(err));
        return E_FAIL;
    }
    // The opener may outlive its purpose by minutes (a browser it hands over to); a
    // waiting thread keeps it from becoming a zombie without blocking the program.
    std::thread([pid] {
        int status = 0;
        // Waits for this one pid, so the exit status of other children is left to their own
        // waiters.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return S_OK;
}

Status XdgDocumentOpener::open(const std::string& path) { return spawnDetached({program, path}); }

}  // namespace shell
