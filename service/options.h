#pragma once
// The stand-in's command line: where it listens, where it keeps its data, what it tells
// clients about updates, how hard its password hashes are, and the test modes that change
// how (never what) it answers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

inline constexpr std::int32_t kProgramVersion = 106;

enum class HashCost { Minimum, Interactive, Moderate, Sensitive };

// Each changes how every request is answered; none adds a request, line or field.
struct TestModes {
    std::int32_t delayMs = 0;              // wait this long before answering
    bool neverAnswer = false;              // read the request, then hold the connection silently
    bool closeWithoutReply = false;        // read the request, then close
    std::optional<int> status;             // answer every request with this status and no body
    std::optional<std::size_t> cutBodyBytes;  // send only this much of each body
    std::optional<int> failAction;         // answer this statistics action with a "0" failure
    std::string failText = "The service is not available for this request.";
};

struct Options {
    std::string address = "127.0.0.1";
    std::uint16_t port = 80;  // 0: a free port the system picks (the log names it)
    std::filesystem::path database;
    std::int32_t latestVersion = kProgramVersion;
    std::optional<std::filesystem::path> updateFile;
    HashCost hashCost = HashCost::Interactive;
    bool registerUnknownPilots = true;
    std::optional<std::filesystem::path> seedFile;
    std::optional<std::filesystem::path> logFile;  // none: standard error
    TestModes test;
};

struct ParsedOptions {
    std::optional<Options> options;  // none: see `error`, or help was asked for
    std::string error;               // empty with help
    bool help = false;
};

// The default database: $XDG_DATA_HOME/quarvelind/service.db, or ~/.local/share/... when
// that is unset.
[[nodiscard]] std::filesystem::path defaultDatabasePath();

[[nodiscard]] ParsedOptions parseOptions(const std::vector<std::string_view>& arguments);

[[nodiscard]] std::string_view usageText();

}  // namespace service
