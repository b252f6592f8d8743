/*
 * Writes one timestamped line per call to a file opened for appending, or to standard error while
 * no file is open. Both public writers end in write(), which takes the time in UTC and holds the
 * mutex while it prints and flushes, so lines from different threads do not mix.
 */
#include "service/service_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace service {

ServiceLog::ServiceLog() = default;

ServiceLog::ServiceLog(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        out = ::fdopen(fd, "a");
        // Once fdopen succeeds the stream owns the descriptor and fclose releases both; only after
        // a failure is it closed here.
        if (out == nullptr) {
            ::close(fd);
        }
    }
}

ServiceLog::~ServiceLog() {
    if (out != nullptr) {
        std::fclose(out);
    }
}

void ServiceLog::request(std::string_view action, std::string_view user, std::string_view outcome) {
    std::string text(action);
    text += " user=";
    text += user.empty() ? std::string_view("-") : user;
    text += ' ';
    text += outcome;
    write(text);
}

void ServiceLog::notice(std::string_view text) { write(text); }

void ServiceLog::write(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::lock_guard<std::mutex> guard(mutex);
    std::FILE* target = out != nullptr ? out : stderr;
    std::fprintf(target, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
    std::fflush(target);
}

}  // namespace service
