#pragma once
// The stand-in's one log: a line per request naming the action, the pilot and the outcome,
// and a line for each start, stop and failure. It never takes a request's data field, so
// no password can reach it. Any thread: each line is written whole.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace service {

class ServiceLog {
public:
    // Standard error.
    ServiceLog();
    // Appends to the file (created 0600); standard error when it cannot be opened, which
    // `opened` reports.
    explicit ServiceLog(const std::filesystem::path& file);
    ~ServiceLog();
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    [[nodiscard]] bool opened() const { return out != nullptr; }

    // `user` is empty when the request names none or its name was not valid.
    void request(std::string_view action, std::string_view user, std::string_view outcome);
    void notice(std::string_view text);

private:
    void write(std::string_view text);

    std::FILE* out = nullptr;  // null: standard error
    std::mutex mutex;
};

}  // namespace service
