#pragma once
// One match of six machines on this computer: the host and five clients, each a headless
// match driver in a process of its own, every client's connection carried by a delay proxy
// of the calling process (tests/support/delay_proxy.h). Used by the tests and by the hand
// run (quarvelind-sixmatch). The caller keeps the socket layer started while it lives; one
// thread drives it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/delay_proxy.h"
#include "tools/matchdriver/driver_process.h"
#include "tools/matchdriver/match_log.h"

namespace matchdriver {

inline constexpr int kSixMachines = 6;

struct SixMachineOptions {
    std::filesystem::path driver;  // the driver executable
    std::filesystem::path folder;  // logs and outputs go here
    int lengthS = 60;
    std::uint32_t seed = 1;
    int timeoutS = 400;  // each driver's own limit
    testsupport::DelayProxyOptions proxy;  // its seed is drawn from `seed` per client
};

class SixMachineMatch {
public:
    explicit SixMachineMatch(SixMachineOptions options) : options(std::move(options)) {}

    // The host, once its room listens (within 60 s), then the five clients through their
    // proxies; false with the reason.
    [[nodiscard]] bool start(std::string& error);
    // Every machine's exit status, -1 for one still running at the limit.
    [[nodiscard]] std::vector<int> waitForAll(std::chrono::seconds limit);
    void kill(int machine);

    [[nodiscard]] std::filesystem::path logOf(int machine) const;
    [[nodiscard]] std::filesystem::path outputOf(int machine) const;
    [[nodiscard]] std::string outputText(int machine) const;
    // The machine's log, or none with the reason.
    [[nodiscard]] std::optional<MatchLog> log(int machine, std::string& error) const;
    // Writes the proxies held back for their longer delay.
    [[nodiscard]] int heldWrites() const;

private:
    [[nodiscard]] bool startMachine(int machine, std::vector<std::string> role, std::uint32_t seed);
    SixMachineOptions options;
    std::vector<std::unique_ptr<DriverProcess>> processes;
    std::vector<std::unique_ptr<testsupport::DelayProxy>> proxies;
};

// What a finished match gave: whether every machine ended normally with the host's score
// table, and the gaps of each client to the host.
struct SixMachineOutcome {
    bool allEnded = false;
    bool scoresEqual = false;
    std::string problem;  // the first thing that went wrong
    std::array<std::int32_t, kLogSlots> hostScores{};
    struct ClientGaps {
        int slot = 0;
        float p95M = 0.0f;
        float largestM = 0.0f;
    };
    std::vector<ClientGaps> gaps;
};
[[nodiscard]] SixMachineOutcome judgeSixMachineMatch(const SixMachineMatch& match, const std::vector<int>& statuses);

}  // namespace matchdriver
