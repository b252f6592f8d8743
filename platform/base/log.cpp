/*
 * Formats log messages and hands each to the log file, if one is open, and then to either the
 * installed sink or standard error. All of it shares one State behind one mutex: the public
 * functions take the lock, and emit expects it to be held. Messages written before the first
 * openLogFile call are queued, up to a bound, and that call either copies them into the new file
 * or drops them.
 */
#include "platform/base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace qxlog {
namespace {

// Messages kept for a log file that is not open yet; a start-up writes a handful, so the
// bound only matters for a process that never opens one (tests, tools).
constexpr std::size_t kMaxEarlyLines = 512;

// The mutex guards all the other fields.
struct State {
    std::mutex mutex;
    Sink sink;
    std::FILE* file = nullptr;
    // Set by the first openLogFile call even if it fails, and never cleared; from then on no line
    // is queued.
    bool fileEverOpened = false;
    std::deque<std::string> earlyLines;
    std::set<std::string> writtenOnce;
};

State& state() {
    // Built on first use, so code that logs during static initialisation finds it ready; the
    // language makes this construction thread-safe.
    static State s;
    return s;
}

const char* levelName(Level level) {
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "?";
}

std::string lineOf(Level level, std::string_view tag, std::string_view text) {
    std::string line = "[";
    line.append(tag);
    line += "] ";
    line += levelName(level);
    line += ": ";
    line.append(text);
    line += '\n';
    return line;
}

// Under the state's mutex.
void emit(State& s, Level level, const char* tag, const char* text) {
    const std::string line = lineOf(level, tag, text);
    if (s.file != nullptr) {
        std::fputs(line.c_str(), s.file);
        // Flushed at once: the log is read after a crash too.
        std::fflush(s.file);
    } else if (!s.fileEverOpened && s.earlyLines.size() < kMaxEarlyLines) {
        // Once the queue is full, new lines are left out and the oldest stay.
        s.earlyLines.push_back(line);
    }
    if (s.sink) {
        // Runs with the mutex held, so a sink must not call write, writeOnce or setSink: the mutex
        // is not recursive and the thread would block on itself.
        s.sink(level, tag, text);
        return;
    }
    std::fputs(line.c_str(), stderr);
}

void formatInto(char (&text)[1024], const char* format, va_list args) {
    // Longer messages are cut to 1023 characters plus the ending 0.
    std::vsnprintf(text, sizeof text, format, args);
}

std::FILE* makeFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failing open below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    // An older file keeps its mode through O_CREAT; the log is the user's alone.
    (void)::fchmod(fd, 0600);
    std::FILE* f = ::fdopen(fd, "w");
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    if (f == nullptr) ::close(fd);
    return f;
}

}  // namespace

Sink setSink(Sink sink) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Sink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

void write(Level level, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    formatInto(text, format, args);
    va_end(args);
    State& s = state();
    std::lock_guard lock(s.mutex);
    emit(s, level, tag, text);
}

void writeOnce(Level level, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    formatInto(text, format, args);
    va_end(args);
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The key is the formatted text, so one format with two file names gives two messages. Texts
    // that differ only beyond the 1023rd character count as the same.
    if (!s.writtenOnce.insert(std::string(tag) + '\n' + text).second) return;
    emit(s, level, tag, text);
}

void forgetWrittenOnce() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.writtenOnce.clear();
}

std::filesystem::path userLogFile() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // An empty value fails the test of its first character and so counts as unset.
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "quarvelind" / "quarvelind.log";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "state" / "quarvelind" / "quarvelind.log";
    }
    return {};
}

bool openLogFile(const std::filesystem::path& file) {
    std::FILE* made = file.empty() ? nullptr : makeFile(file);
    // Saved at once, since the calls below may change errno before the warning uses it.
    const int error = errno;
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // The old file is closed even when the new one could not be made, so a failed call ends
        // logging to a file.
        if (s.file != nullptr) std::fclose(s.file);
        s.file = made;
        const bool first = !s.fileEverOpened;
        s.fileEverOpened = true;
        if (made != nullptr) {
            if (first) {
                for (const std::string& line : s.earlyLines) std::fputs(line.c_str(), made);
            }
            std::fflush(made);
        }
        s.earlyLines.clear();
    }
    // The lock's block has to end before this point, because write takes the same mutex.
    if (made == nullptr) {
        write(Level::Warning, "log", "cannot write the log file %s: %s", file.c_str(),
              file.empty() ? "no folder for it (neither XDG_STATE_HOME nor HOME is set)" : std::strerror(error));
        return false;
    }
    return true;
}

void closeLogFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) std::fclose(s.file);
    // A null pointer keeps emit off the closed stream and lets a later openLogFile skip the
    // fclose.
    s.file = nullptr;
}

}  // namespace qxlog
