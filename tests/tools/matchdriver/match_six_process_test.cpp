// Six machines of one match, each a headless match driver in a process of its own: the
// host and five clients, every client's connection carried by a delay proxy of this process
// (50 ms each way, +-20 ms jitter, 2 % of writes held 200 ms). Every machine ends its
// match with the same score table; the gaps between the host's and each client's shown
// positions are printed, not judged. A client killed with SIGKILL is flown by the host's
// computer once it has been silent for 15 s, and the others end normally.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/sockets.h"
#include "tests/support/temp_folder.h"
#include "tools/matchdriver/six_machine_match.h"

namespace {

using Clock = std::chrono::steady_clock;
using matchdriver::kSixMachines;
using namespace std::chrono_literals;

class SixDriverProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net::nlInit()); }
    void TearDown() override {
        match.reset();
        net::nlShutdown();
    }

    void startMatch(int lengthS, std::uint32_t seed) {
        matchdriver::SixMachineOptions options;
        options.driver = QX_MATCH_DRIVER_PATH;
        options.folder = dir.path();
        options.lengthS = lengthS;
        options.seed = seed;
        match.emplace(options);
        std::string error;
        ASSERT_TRUE(match->start(error)) << error;
    }

    std::optional<matchdriver::MatchLog> readLog(int machine) const {
        std::string error;
        auto log = match->log(machine, error);
        EXPECT_TRUE(log) << "machine " << machine << ": " << error;
        return log;
    }

    void expectEndedNormally(const std::vector<int>& statuses, int except = -1) const {
        for (int m = 0; m < kSixMachines; ++m) {
            if (m == except) continue;
            EXPECT_EQ(statuses[static_cast<std::size_t>(m)], 0) << "machine " << m << ":\n" << match->outputText(m);
        }
    }

    testsupport::TempFolder dir;
    std::optional<matchdriver::SixMachineMatch> match;
};

class SixMachinesThroughDelayProxies : public SixDriverProcesses, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SixMachinesThroughDelayProxies, EveryMachineEndsItsMatchWithTheSameScores) {
    ASSERT_NO_FATAL_FAILURE(startMatch(60, GetParam()));
    const std::vector<int> statuses = match->waitForAll(400s);
    expectEndedNormally(statuses);
    const auto host = readLog(0);
    ASSERT_TRUE(host && host->scores);
    EXPECT_TRUE(host->isHost);
    EXPECT_EQ(host->players, kSixMachines);
    // The world ran its whole length on the host: 60 s of 20 ms steps.
    ASSERT_FALSE(host->positions.empty());
    EXPECT_GE(host->positions.rbegin()->first, 3000);
    std::vector<int> slots;
    for (int c = 1; c < kSixMachines; ++c) {
        const auto log = readLog(c);
        ASSERT_TRUE(log && log->scores) << "machine " << c;
        EXPECT_EQ(*log->scores, *host->scores) << "machine " << c << ", slot " << log->ownSlot;
        slots.push_back(log->ownSlot);
    }
    // The clients took the places 1..5, one each.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4, 5}));
    // Every aircraft flew: each slot moved away from its start on the host's screen at some
    // step (by the last step a restart may have put it back there).
    const auto& first = host->positions.begin()->second;
    for (int slot = 0; slot < kSixMachines; ++slot) {
        const auto& a = first[static_cast<std::size_t>(slot)];
        float farthestM = 0.0f;
        for (const auto& [step, shown] : host->positions) {
            const auto& b = shown[static_cast<std::size_t>(slot)];
            farthestM = std::max(farthestM, std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
        }
        EXPECT_GT(farthestM, 1.0f) << "slot " << slot;
    }
    // Nobody was taken for lost on the way.
    EXPECT_TRUE(host->computerPilots.empty());
    EXPECT_GT(match->heldWrites(), 0);

    const matchdriver::SixMachineOutcome outcome = matchdriver::judgeSixMachineMatch(*match, statuses);
    std::printf("scores:");
    for (const std::int32_t s : outcome.hostScores) std::printf(" %d", s);
    std::printf("\n");
    for (const auto& g : outcome.gaps) {
        std::printf("client slot %d: p95 %.2f m, largest %.2f m\n", g.slot, static_cast<double>(g.p95M),
                    static_cast<double>(g.largestM));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SixMachinesThroughDelayProxies, ::testing::Values(11u, 23u, 37u));

TEST_F(SixDriverProcesses, AKilledClientIsFlownByTheHostsComputerAfterFifteenSecondsOfSilence) {
    ASSERT_NO_FATAL_FAILURE(startMatch(40, 5));
    constexpr int kKilled = 3;
    // Killed once its match runs: its world has stepped.
    const auto limit = Clock::now() + 120s;
    std::optional<matchdriver::MatchLog> victim;
    while (Clock::now() < limit) {
        std::string error;
        victim = match->log(kKilled, error);
        if (victim && victim->positions.size() > 100) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(victim && victim->positions.size() > 100) << match->outputText(kKilled);
    match->kill(kKilled);
    // The drivers stamp with the same system-wide monotonic clock.
    const auto killedAtMs = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());

    const std::vector<int> statuses = match->waitForAll(400s);
    expectEndedNormally(statuses, kKilled);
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
    for (int c = 1; c < kSixMachines; ++c) {
        if (c == kKilled) continue;
        const auto log = readLog(c);
        ASSERT_TRUE(log && log->scores) << "machine " << c;
        EXPECT_EQ(*log->scores, *host->scores) << "machine " << c;
    }
}

}  // namespace
