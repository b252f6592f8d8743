// Six machines of one match, each a headless match driver in a process of its own: the
// host and five clients, every client's connection carried by a delay proxy of this process
// (50 ms each way, +-20 ms jitter, 2 % of writes held 200 ms). Every machine ends its
// match with the same score table; the gaps between the host's and each client's shown
// positions are printed, not judged. A client killed with SIGKILL is flown by the host's
// computer once it has been silent for 15 s, and the others end normally.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/sockets.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/matchdriver/driver_process.h"
#include "tools/matchdriver/match_gaps.h"
#include "tools/matchdriver/match_log.h"

namespace {

using Clock = std::chrono::steady_clock;
using matchdrivertest::DriverProcess;
using namespace std::chrono_literals;

constexpr int kClients = 5;

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SixDriverProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net::nlInit()); }
    void TearDown() override {
        for (auto& p : processes) p->killHard();
        proxies.clear();
        net::nlShutdown();
    }

    std::filesystem::path logOf(int machine) const { return dir.path() / ("machine" + std::to_string(machine) + ".log"); }
    std::filesystem::path outputOf(int machine) const {
        return dir.path() / ("machine" + std::to_string(machine) + ".out");
    }

    // The host, once its room listens, then the five clients through their proxies.
    void startMatch(int lengthS, std::uint32_t seed) {
        const std::uint16_t hostPort = freePort();
        ASSERT_NE(hostPort, 0);
        const auto ready = dir.path() / "host.ready";
        start(0, {"--host", "--port", std::to_string(hostPort), "--ready-file", ready.string()}, lengthS, seed);
        const auto limit = Clock::now() + 60s;
        while (!std::filesystem::exists(ready) && Clock::now() < limit) std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(std::filesystem::exists(ready)) << readText(outputOf(0));
        const net::Address host{0x7F000001u, hostPort, true};
        for (int c = 1; c <= kClients; ++c) {
            auto proxy = std::make_unique<testsupport::DelayProxy>(
                host, testsupport::DelayProxyOptions{50, 20, 2, 200, seed * 10 + static_cast<std::uint32_t>(c)});
            ASSERT_TRUE(proxy->start());
            start(c, {"--join", "--port", std::to_string(proxy->address().port)}, lengthS, seed + static_cast<std::uint32_t>(c));
            proxies.push_back(std::move(proxy));
        }
    }

    // Every machine's exit status, -1 for one still running at the limit.
    std::vector<int> waitForAll(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        std::vector<int> statuses;
        for (auto& p : processes) statuses.push_back(p->waitForExit(until));
        return statuses;
    }

    std::optional<matchdriver::MatchLog> readLog(int machine) {
        std::string error;
        auto log = matchdriver::readMatchLog(logOf(machine), error);
        EXPECT_TRUE(log) << "machine " << machine << ": " << error;
        return log;
    }

    void printGaps(const matchdriver::MatchLog& host, const std::vector<matchdriver::MatchLog>& clients) {
        for (const auto& client : clients) {
            const matchdriver::PositionGaps g = matchdriver::positionGaps(host, client);
            std::printf("client slot %d: %zu common steps, p95 %.2f m, largest %.2f m (slot %d, step %d)\n",
                        client.ownSlot, g.steps, static_cast<double>(g.p95M), static_cast<double>(g.largestM),
                        g.largestSlot, g.largestStep);
        }
    }

    testsupport::TempFolder dir;
    std::vector<std::unique_ptr<DriverProcess>> processes;
    std::vector<std::unique_ptr<testsupport::DelayProxy>> proxies;

private:
    static std::uint16_t freePort() {
        const net::Socket probe = net::nlOpen(0, net::kTcpStream);
        net::Address local;
        const bool known = net::nlGetLocalAddr(probe, local);
        (void)net::nlClose(probe);
        return known ? local.port : 0;
    }

    void start(int machine, std::vector<std::string> role, int lengthS, std::uint32_t seed) {
        std::vector<std::string> arguments = std::move(role);
        for (const std::string& a : {std::string("--length-s"), std::to_string(lengthS), std::string("--seed"),
                                     std::to_string(seed), std::string("--log"), logOf(machine).string(),
                                     std::string("--name"), "pilot" + std::to_string(machine), std::string("--timeout-s"),
                                     std::string("400")}) {
            arguments.push_back(a);
        }
        auto process = std::make_unique<DriverProcess>();
        ASSERT_TRUE(process->start(arguments, outputOf(machine)));
        processes.push_back(std::move(process));
    }
};

class SixMachinesThroughDelayProxies : public SixDriverProcesses, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SixMachinesThroughDelayProxies, EveryMachineEndsItsMatchWithTheSameScores) {
    startMatch(60, GetParam());
    const std::vector<int> statuses = waitForAll(400s);
    for (int m = 0; m <= kClients; ++m) {
        EXPECT_EQ(statuses[static_cast<std::size_t>(m)], 0) << "machine " << m << ":\n" << readText(outputOf(m));
    }
    const auto host = readLog(0);
    ASSERT_TRUE(host && host->scores);
    EXPECT_TRUE(host->isHost);
    EXPECT_EQ(host->players, 6);
    // The world ran its whole length on the host: 60 s of 20 ms steps.
    ASSERT_FALSE(host->positions.empty());
    EXPECT_GE(host->positions.rbegin()->first, 3000);
    std::vector<matchdriver::MatchLog> clients;
    std::vector<int> slots;
    for (int c = 1; c <= kClients; ++c) {
        auto log = readLog(c);
        ASSERT_TRUE(log && log->scores) << "machine " << c;
        EXPECT_EQ(*log->scores, *host->scores) << "machine " << c << ", slot " << log->ownSlot;
        slots.push_back(log->ownSlot);
        clients.push_back(std::move(*log));
    }
    // The clients took the places 1..5, one each.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4, 5}));
    // The own aircraft flew: each slot moved on the host's screen.
    const auto& first = host->positions.begin()->second;
    const auto& last = host->positions.rbegin()->second;
    for (int slot = 0; slot < 6; ++slot) {
        const auto& a = first[static_cast<std::size_t>(slot)];
        const auto& b = last[static_cast<std::size_t>(slot)];
        EXPECT_GT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 1.0f) << "slot " << slot;
    }
    // No machine was taken for lost on the way.
    EXPECT_TRUE(host->computerPilots.empty());
    std::printf("scores:");
    for (const std::int32_t s : *host->scores) std::printf(" %d", s);
    std::printf("\n");
    printGaps(*host, clients);
    int held = 0;
    for (const auto& proxy : proxies) held += proxy->held();
    EXPECT_GT(held, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, SixMachinesThroughDelayProxies, ::testing::Values(11u, 23u, 37u));

TEST_F(SixDriverProcesses, AKilledClientIsFlownByTheHostsComputerAfterFifteenSecondsOfSilence) {
    startMatch(40, 5);
    constexpr int kKilled = 3;
    // Killed once its match runs: its world has stepped.
    const auto limit = Clock::now() + 120s;
    std::optional<matchdriver::MatchLog> victim;
    while (Clock::now() < limit) {
        std::string error;
        victim = matchdriver::readMatchLog(logOf(kKilled), error);
        if (victim && victim->positions.size() > 100) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(victim && victim->positions.size() > 100) << readText(outputOf(kKilled));
    processes[kKilled]->killHard();
    const auto killedAtMs = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());

    const std::vector<int> statuses = waitForAll(400s);
    for (int m = 0; m <= kClients; ++m) {
        if (m == kKilled) continue;
        EXPECT_EQ(statuses[static_cast<std::size_t>(m)], 0) << "machine " << m << ":\n" << readText(outputOf(m));
    }
    const auto host = readLog(0);
    ASSERT_TRUE(host && host->scores);
    ASSERT_EQ(host->computerPilots.size(), 1u);
    const matchdriver::PilotChange& change = host->computerPilots[0];
    EXPECT_EQ(change.slot, victim->ownSlot);
    // Its last messages were on their way for at most a few hundred milliseconds after the
    // kill; the silence counts from the last one, and the frames' times never run ahead of
    // the clock.
    const std::int64_t afterMs = change.monotonicMs - killedAtMs;
    EXPECT_GE(afterMs, 14500);
    EXPECT_LE(afterMs, 25000);
    for (int c = 1; c <= kClients; ++c) {
        if (c == kKilled) continue;
        const auto log = readLog(c);
        ASSERT_TRUE(log && log->scores) << "machine " << c;
        EXPECT_EQ(*log->scores, *host->scores) << "machine " << c;
    }
}

}  // namespace
