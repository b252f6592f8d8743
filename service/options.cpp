/*
 * Turns the command line into an Options value, or into an error text or a help request.
 * parseOptions starts from the defaults, looks each argument up in one of two tables, and lets the
 * matching entry write into the local options or set the shared error string. The first error ends
 * the loop. Only when the loop ends without one does checkTogether test the rules that span
 * several options, since those need the final values.
 */
#include "service/options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace service {

namespace {

constexpr std::string_view kUsage =
    "usage: quarvelind-service [options]\n"
    "  --address A           IPv4 address to listen on (127.0.0.1)\n"
    "  --port N              port to listen on (80); 0 picks a free one, named in the log\n"
    "  --database FILE       the SQLite database ($XDG_DATA_HOME/quarvelind/service.db)\n"
    "  --latest-version N    the latest version the version check names (106); needs --update-file\n"
    "  --update-file FILE    the file the version check's address names\n"
    "  --hash-cost C         password-hash cost: min, interactive (default), moderate, sensitive\n"
    "  --register            unknown pilots register at login (default)\n"
    "  --no-register         unknown pilots are refused at login\n"
    "  --seed FILE           put the pilots, chat lines and games of FILE in place at start\n"
    "  --log FILE            append the log to FILE instead of standard error\n"
    "test modes, for the clients' failure paths:\n"
    "  --test-delay-ms N     answer every request N ms late\n"
    "  --test-never-answer   read every request and never answer it\n"
    "  --test-close          read every request and close without a reply\n"
    "  --test-status N       answer every request with status N and no body\n"
    "  --test-cut-body N     send only the first N bytes of every body\n"
    "  --test-fail-action N  answer statistics action N with a failure\n"
    "  --test-fail-text T    the text of that failure\n";

// The whole text must be one number within low and high, both included. For a port, "80" gives 80,
// "80x" fails because parsing stops before the x, "-1" parses but lies below 0, and an empty text
// is refused by from_chars.
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The name goes into the update address without escaping and is compared with the raw request
// path, so only characters that need no escaping are let through. Refusing a leading dot also
// rules out "." and "..".
bool isServableName(const std::string& name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::optional<HashCost> parseHashCost(std::string_view text) {
    if (text == "min") return HashCost::Minimum;
    if (text == "interactive") return HashCost::Interactive;
    if (text == "moderate") return HashCost::Moderate;
    if (text == "sensitive") return HashCost::Sensitive;
    return std::nullopt;
}

// Checks that need every option: returns the error, empty when the set holds together.
std::string checkTogether(const Options& options) {
    // The parsed value is thrown away; only whether inet_pton accepts the text counts, so host
    // names and IPv6 addresses are refused.
    in_addr parsed{};
    if (inet_pton(AF_INET, options.address.c_str(), &parsed) != 1) {
        return "--address needs a dotted IPv4 address";
    }
    // Naming 106 itself passes without a file. An update file with the default version passes too.
    if (options.latestVersion != kProgramVersion && !options.updateFile) {
        return "--latest-version needs --update-file";
    }
    // Only the last path component is checked, as only that is shown to clients. A path ending in
    // a slash has an empty last component and is refused.
    if (options.updateFile && !isServableName(options.updateFile->filename().string())) {
        return "--update-file: the file name may hold only letters, digits, '.', '_' and '-'";
    }
    return {};
}

}  // namespace

std::filesystem::path defaultDatabasePath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is passed over in favour of HOME. With HOME=/home/u the result is
    // /home/u/.local/share/quarvelind/service.db.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        // With neither variable usable the path is relative, so it depends on the directory the
        // program is started in.
        base = ".";
    }
    return base / "quarvelind" / "service.db";
}

// The view covers a whole string literal, so its data() ends in a NUL and main can hand it to C
// output functions.
std::string_view usageText() { return kUsage; }

ParsedOptions parseOptions(const std::vector<std::string_view>& arguments) {
    Options options;
    options.database = defaultDatabasePath();
    std::string error;

    using Flag = std::function<void()>;
    using Valued = std::function<void(std::string_view)>;
    // Builds the handler of a numeric option: it checks the range, then passes the number to
    // assign, or leaves a message naming the option and its range.
    const auto number = [&](std::string_view name, std::int64_t low, std::int64_t high, auto assign) {
        // Only error is captured by reference. The rest are parameters of the outer lambda, gone
        // once it returns, so they must be copied.
        return [&error, name, low, high, assign](std::string_view text) {
            if (const auto value = parseInteger(text, low, high)) {
                assign(*value);
            } else {
                error = std::string(name) + " needs a number from " + std::to_string(low) + " to " +
                        std::to_string(high);
            }
        };
    };
    // Options that take no value. An option belongs in just one of the two tables, because this
    // one is searched first.
    const std::map<std::string_view, Flag> flags = {
        {"--register", [&] { options.registerUnknownPilots = true; }},
        {"--no-register", [&] { options.registerUnknownPilots = false; }},
        {"--test-never-answer", [&] { options.test.neverAnswer = true; }},
        {"--test-close", [&] { options.test.closeWithoutReply = true; }},
    };
    // Options that consume the next argument. The range given to each numeric one keeps its
    // narrowing cast exact: 65535 is the most a 16-bit port holds.
    const std::map<std::string_view, Valued> valued = {
        {"--address", [&](std::string_view v) { options.address = v; }},
        {"--port", number("--port", 0, 65535, [&](std::int64_t v) { options.port = static_cast<std::uint16_t>(v); })},
        {"--database", [&](std::string_view v) { options.database = v; }},
        {"--latest-version", number("--latest-version", 1, 999999999,
                                    [&](std::int64_t v) { options.latestVersion = static_cast<std::int32_t>(v); })},
        {"--update-file", [&](std::string_view v) { options.updateFile = std::filesystem::path(v); }},
        {"--hash-cost",
         [&](std::string_view v) {
             if (const auto cost = parseHashCost(v)) {
                 options.hashCost = *cost;
             } else {
                 error = "--hash-cost needs min, interactive, moderate or sensitive";
             }
         }},
        {"--seed", [&](std::string_view v) { options.seedFile = std::filesystem::path(v); }},
        {"--log", [&](std::string_view v) { options.logFile = std::filesystem::path(v); }},
        {"--test-delay-ms", number("--test-delay-ms", 0, 600000,
                                   [&](std::int64_t v) { options.test.delayMs = static_cast<std::int32_t>(v); })},
        {"--test-status",
         number("--test-status", 100, 599, [&](std::int64_t v) { options.test.status = static_cast<int>(v); })},
        {"--test-cut-body", number("--test-cut-body", 0, 1 << 30,
                                   [&](std::int64_t v) { options.test.cutBodyBytes = static_cast<std::size_t>(v); })},
        {"--test-fail-action", number("--test-fail-action", 0, 9999,
                                      [&](std::int64_t v) { options.test.failAction = static_cast<int>(v); })},
        {"--test-fail-text", [&](std::string_view v) { options.test.failText = v; }},
    };

    // Options apply from left to right, so a repeated one ends with its last value: "--port 80
    // --port 81" listens on 81.
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        // Help wins over whatever was read before it, but an earlier bad option has already ended
        // the loop and is reported instead.
        if (argument == "--help" || argument == "-h") {
            return ParsedOptions{std::nullopt, {}, true};
        }
        if (const auto flag = flags.find(argument); flag != flags.end()) {
            flag->second();
        } else if (const auto option = valued.find(argument); option != valued.end()) {
            if (i + 1 >= arguments.size()) {
                error = std::string(argument) + " needs a value";
            } else {
                // The next argument is taken as it stands, even if it looks like an option:
                // "--seed --help" names a seed file called "--help". The increment keeps the loop
                // from reading it again.
                option->second(arguments[++i]);
            }
        } else {
            error = "unknown option " + std::string(argument);
        }
    }
    if (error.empty()) {
        error = checkTogether(options);
    }
    if (!error.empty()) {
        return ParsedOptions{std::nullopt, error, false};
    }
    return ParsedOptions{options, {}, false};
}

}  // namespace service
