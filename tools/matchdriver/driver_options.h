#pragma once
// The headless match driver's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace matchdriver {

struct DriverOptions {
    bool host = true;  // --host, or --join
    // The room's port: where the host listens and a client connects.
    std::uint16_t port = 0;
    std::string hostAddress = "127.0.0.1";
    int players = 6;  // places in the match, people and computer pilots
    std::int32_t matchLengthMs = 60000;
    std::uint32_t seed = 1;
    std::filesystem::path logFile;
    // The host writes this file once its room listens, so that clients are started after.
    std::filesystem::path readyFile;
    std::filesystem::path dataFolder;
    std::string userName;  // none: "host" or "client"
    std::string aircraft = "Cessna";
    // The whole run, room and match, ends as failed past this.
    std::int32_t timeoutS = 300;
};

// The options of argv[1..], or none with the reason in `error`. The data folder defaults to
// $QX_DATA_DIR.
[[nodiscard]] std::optional<DriverOptions> parseDriverOptions(std::span<char* const> arguments, std::string& error);
[[nodiscard]] std::string driverUsage(const char* program);

}  // namespace matchdriver
