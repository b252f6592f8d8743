/*
 * Runs a host and five clients as separate processes and compares what their logs say. start()
 * brings up the host, waits for its ready file, then puts a delay proxy in front of the host's
 * port for each client. waitForAll() collects the exit statuses, and the judging reads the log
 * files back from disk, so it belongs after the wait. The machine number ties it together: 0 is
 * the host, 1 to 5 the clients, and the same number names the log, the output file and the process
 * entry.
 */
#include "tools/matchdriver/six_machine_match.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "tools/matchdriver/match_gaps.h"

namespace matchdriver {

namespace {

using Clock = std::chrono::steady_clock;

// A port nobody listens on just now.
std::uint16_t freePort() {
    // Port 0 leaves the choice to the system, so the port is read back while the probe is still
    // open; 0 is returned on failure.
    const net::Socket probe = net::nlOpen(0, net::kTcpStream);
    net::Address local;
    const bool known = probe != net::kInvalidSocket && net::nlGetLocalAddr(probe, local);
    (void)net::nlClose(probe);
    return known ? local.port : 0;
}

}  // namespace

std::filesystem::path SixMachineMatch::logOf(int machine) const {
    return options.folder / ("machine" + std::to_string(machine) + ".log");
}

std::filesystem::path SixMachineMatch::outputOf(int machine) const {
    return options.folder / ("machine" + std::to_string(machine) + ".out");
}

std::string SixMachineMatch::outputText(int machine) const {
    std::ifstream in(outputOf(machine), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<MatchLog> SixMachineMatch::log(int machine, std::string& error) const {
    return readMatchLog(logOf(machine), error);
}

bool SixMachineMatch::startMachine(int machine, std::vector<std::string> role, std::uint32_t seed) {
    std::vector<std::string> arguments = std::move(role);
    const std::vector<std::string> common{"--length-s", std::to_string(options.lengthS),
                                          "--seed",     std::to_string(seed),
                                          "--log",      logOf(machine).string(),
                                          "--name",     "pilot" + std::to_string(machine),
                                          "--timeout-s", std::to_string(options.timeoutS)};
    arguments.insert(arguments.end(), common.begin(), common.end());
    auto process = std::make_unique<DriverProcess>();
    if (!process->start(options.driver, arguments, outputOf(machine))) return false;
    // Only a started process is kept. Machines start in number order and the first failure ends
    // start(), so the index here is the machine number, which kill() and the statuses of
    // waitForAll() rely on.
    processes.push_back(std::move(process));
    return true;
}

bool SixMachineMatch::start(std::string& error) {
    std::filesystem::create_directories(options.folder);
    const std::uint16_t hostPort = freePort();
    if (hostPort == 0) {
        error = "no free port";
        return false;
    }
    const auto ready = options.folder / "host.ready";
    // A ready file left by an earlier run in the same folder would end the wait below before this
    // host listens.
    std::filesystem::remove(ready);
    if (!startMachine(0, {"--host", "--port", std::to_string(hostPort), "--ready-file", ready.string()}, options.seed)) {
        error = "the host driver does not start";
        return false;
    }
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!std::filesystem::exists(ready)) {
        error = "the host's room did not listen:\n" + outputText(0);
        return false;
    }
    const net::Address host{0x7F000001u, hostPort, true};
    for (int c = 1; c < kSixMachines; ++c) {
        testsupport::DelayProxyOptions carried = options.proxy;
        // Seed 1000 gives the proxies 10001 to 10005, while the drivers get 1000 for the host and
        // 1001 to 1005 for the clients.
        carried.seed = options.seed * 10 + static_cast<std::uint32_t>(c);
        auto proxy = std::make_unique<testsupport::DelayProxy>(host, carried);
        if (!proxy->start()) {
            error = "a delay proxy cannot listen";
            return false;
        }
        const std::uint16_t port = proxy->address().port;
        // The proxy has to outlive this loop, since the client's connection runs through it; its
        // port is read before the move empties `proxy`.
        proxies.push_back(std::move(proxy));
        if (!startMachine(c, {"--join", "--port", std::to_string(port)}, options.seed + static_cast<std::uint32_t>(c))) {
            error = "a client driver does not start";
            return false;
        }
    }
    return true;
}

std::vector<int> SixMachineMatch::waitForAll(std::chrono::seconds limit) {
    // One deadline for all: time spent waiting on an early machine is gone for the later ones.
    const auto until = Clock::now() + limit;
    std::vector<int> statuses;
    for (auto& p : processes) statuses.push_back(p->waitForExit(until));
    return statuses;
}

void SixMachineMatch::kill(int machine) {
    if (machine >= 0 && machine < static_cast<int>(processes.size())) {
        processes[static_cast<std::size_t>(machine)]->killHard();
    }
}

int SixMachineMatch::heldWrites() const {
    int held = 0;
    for (const auto& proxy : proxies) held += proxy->held();
    return held;
}

SixMachineOutcome judgeSixMachineMatch(const SixMachineMatch& match, const std::vector<int>& statuses) {
    SixMachineOutcome outcome;
    const auto note = [&](const std::string& what) {
        if (outcome.problem.empty()) outcome.problem = what;
    };
    outcome.allEnded = statuses.size() == static_cast<std::size_t>(kSixMachines);
    for (std::size_t m = 0; m < statuses.size(); ++m) {
        if (statuses[m] != 0) {
            outcome.allEnded = false;
            note("machine " + std::to_string(m) + " ended with " + std::to_string(statuses[m]));
        }
    }
    std::string error;
    const auto host = match.log(0, error);
    // Without the host's table there is nothing to compare with: scoresEqual stays false, the
    // scores stay zero and no gaps are measured.
    if (!host || !host->scores) {
        note("the host's log has no scores " + error);
        return outcome;
    }
    outcome.hostScores = *host->scores;
    outcome.scoresEqual = true;
    for (int c = 1; c < kSixMachines; ++c) {
        const auto client = match.log(c, error);
        // A client without scores adds no gaps, while one with other scores still does, so `gaps`
        // can hold fewer than five entries and is told apart by slot.
        if (!client || !client->scores) {
            outcome.scoresEqual = false;
            note("machine " + std::to_string(c) + " has no scores " + error);
            continue;
        }
        if (*client->scores != *host->scores) {
            outcome.scoresEqual = false;
            note("machine " + std::to_string(c) + " ended with other scores");
        }
        const PositionGaps g = positionGaps(*host, *client);
        outcome.gaps.push_back({client->ownSlot, g.p95M, g.largestM});
    }
    return outcome;
}

}  // namespace matchdriver
