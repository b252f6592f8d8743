/*
 * Reads the argument words in one pass from left to right, then checks that the needed ones were
 * given. Values settle in layers: the struct's defaults, then QX_DATA_DIR, then the options
 * themselves, where a repeated option replaces its earlier value. A failure at any point leaves
 * its reason in `error` and returns no options, so a caller never sees a half-filled set.
 */
#include "tools/matchdriver/driver_options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace matchdriver {

namespace {

template <class Number>
bool parseNumber(std::string_view text, Number low, Number high, Number& out) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x" converts to 12 but stops before the x and is
    // refused. A value too large for the type is reported through `ec`, and `out` keeps its old
    // value on refusal.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<DriverOptions> parseDriverOptions(std::span<char* const> arguments, std::string& error) {
    DriverOptions o;
    bool roleGiven = false;
    if (const char* data = std::getenv("QX_DATA_DIR"); data != nullptr) o.dataFolder = data;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view name = arguments[i];
        if (name == "--host" || name == "--join") {
            o.host = name == "--host";
            roleGiven = true;
            continue;
        }
        // The options below all take a value, and the next word is taken as it stands: "--log
        // --seed" names the log file "--seed".
        if (i + 1 >= arguments.size()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = arguments[++i];
        bool ok = true;
        int seconds = 0;
        if (name == "--port") {
            ok = parseNumber<std::uint16_t>(value, 1, 65535, o.port);
        } else if (name == "--host-address") {
            o.hostAddress = value;
        } else if (name == "--players") {
            ok = parseNumber(value, 1, 6, o.players);
        } else if (name == "--length-s") {
            ok = parseNumber(value, 1, 3600, seconds);
            // The limit of 3600 s gives at most 3600000 ms, well inside 32 bits.
            o.matchLengthMs = seconds * 1000;
        } else if (name == "--seed") {
            ok = parseNumber<std::uint32_t>(value, 0, 0xFFFFFFFFu, o.seed);
        } else if (name == "--log") {
            o.logFile = value;
        } else if (name == "--ready-file") {
            o.readyFile = value;
        } else if (name == "--data") {
            o.dataFolder = value;
        } else if (name == "--name") {
            o.userName = value;
            ok = !value.empty() && value.size() <= 16;
        } else if (name == "--aircraft") {
            o.aircraft = value;
        } else if (name == "--timeout-s") {
            ok = parseNumber(value, 1, 86400, o.timeoutS);
        } else {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + std::string(name) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    if (!roleGiven) error = "--host or --join is needed";
    else if (o.port == 0) error = "--port is needed";
    else if (o.logFile.empty()) error = "--log is needed";
    else if (o.dataFolder.empty()) error = "--data or QX_DATA_DIR is needed";
    // The text itself is the failure flag, so the caller must pass `error` in empty.
    if (!error.empty()) return std::nullopt;
    if (o.userName.empty()) o.userName = o.host ? "host" : "client";
    return o;
}

std::string driverUsage(const char* program) {
    return std::string("usage: ") + program +
           " --host|--join --port N --log FILE [--host-address A] [--players N] [--length-s S] [--seed N]\n"
           "       [--ready-file FILE] [--data FOLDER] [--name NAME] [--aircraft NAME] [--timeout-s S]\n"
           "One machine of a networked match on the null backends: the waiting room as host or client on\n"
           "port N, then the match; each world step's shown positions and the final scores go to FILE.\n"
           "Exit status: 0 a match played to its end, 1 the start failed, 2 bad options, 3 no normal end.\n";
}

}  // namespace matchdriver
