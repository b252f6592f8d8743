// Six machines, each a MatchNetwork on its own stub match, with every client's connection
// carried through a delay proxy (50 ms each way, +-20 ms jitter, 2 % of writes held
// 200 ms): kills, pickups contested by two clients, a medal and a kill after the game over
// end with the same score table on every machine. Paced in real time, since the proxy's
// delays are.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "game/match_network.h"
#include "tests/game/match_network_fakes.h"
#include "tests/game/match_network_star.h"
#include "tests/support/delay_proxy.h"

namespace {

using game::MatchNetwork;
using gametest::FakeMatch;
using Clock = std::chrono::steady_clock;

constexpr int kMachines = 6;
constexpr std::int32_t kFrameMs = 20;
constexpr int kFuelPickup = 10;       // 10 + slot: one for each machine
constexpr int kContestedPickup = 30;  // taken by clients 1 and 2 in the same frame
constexpr int kMedal = 20;

class SixMachinesThroughADelayProxy : public gametest::LoopbackStar {
protected:
    void SetUp() override {
        LoopbackStar::SetUp();
        for (int m = 0; m < kMachines; ++m) {
            auto match = std::make_unique<FakeMatch>(kMachines);
            match->step = 1;
            match->clockMs = game::kIntroMs - 1000;  // the last second of the intro
            for (int i = 0; i < kMachines; ++i) match->objects[kFuelPickup + i] = {gametest::TakeableKind::Pickup, true, 1};
            match->objects[kContestedPickup] = {gametest::TakeableKind::Pickup, true, 2};
            match->objects[kMedal] = {gametest::TakeableKind::Pickup, true, 7};
            nets[static_cast<std::size_t>(m)] = std::make_unique<MatchNetwork>(*match);
            matches[static_cast<std::size_t>(m)] = std::move(match);
        }
        const game::MatchNetworkSetup setup{kMachines, kMachines, 600000};
        for (int m = 1; m < kMachines; ++m) {
            auto proxy = std::make_unique<testsupport::DelayProxy>(hostAddress, testsupport::DelayProxyOptions{
                                                                                   50, 20, 2, 200, static_cast<std::uint32_t>(m)});
            ASSERT_TRUE(proxy->start());
            net(m).startMatch(connectClientThrough(proxy->address()), setup);
            proxies.push_back(std::move(proxy));
        }
        net(0).startMatch(hostRoom, setup);
    }
    void TearDown() override {
        for (auto& proxy : proxies) proxy->stop();
        LoopbackStar::TearDown();
    }

    FakeMatch& match(int m) { return *matches[static_cast<std::size_t>(m)]; }
    MatchNetwork& net(int m) { return *nets[static_cast<std::size_t>(m)]; }

    // What the machine that flies `victim` does when `killer` shoots it down: its own
    // table at once, the others through the restart of the wreck.
    void shootDown(int victim, int killer) {
        match(victim).scoreTable[static_cast<std::size_t>(victim)] -= 50;
        match(victim).scoreTable[static_cast<std::size_t>(killer)] += 50;
        net(victim).play().sendRespawn(victim, net::RespawnMsg::kShotDown, killer);
    }
    // A pickup touched on machine m: the host takes it and scores it, a client reports it.
    void touchPickup(int m, std::int32_t index) {
        if (m == 0) {
            match(0).scoreTable[0] += 5;
            match(0).objects[index].available = false;
        }
        net(m).play().sendPickup(m, index);
    }

    void events(int frame) {
        if (frame == 60) {
            for (int m = 0; m < kMachines; ++m) net(m).play().sendChat("hello from " + std::to_string(m));
        }
        for (int m = 0; m < kMachines; ++m) {
            if (frame == 80 + 10 * m) shootDown(m, m == 1 ? 0 : 1);
            if (frame == 150 + 3 * m) touchPickup(m, kFuelPickup + m);
        }
        if (frame == 170) {
            touchPickup(1, kContestedPickup);
            touchPickup(2, kContestedPickup);
        }
        if (frame == 175) {
            match(3).scoreTable[3] += 5;  // the taker's own medal
            net(3).play().sendPickup(3, kMedal);
        }
    }

    std::array<std::unique_ptr<FakeMatch>, kMachines> matches;
    std::array<std::unique_ptr<MatchNetwork>, kMachines> nets;
    std::vector<std::unique_ptr<testsupport::DelayProxy>> proxies;
};

TEST_F(SixMachinesThroughADelayProxy, EveryMachineEndsWithTheSameScores) {
    auto next = Clock::now();
    for (int frame = 0; frame < 250; ++frame) {
        for (int m = 0; m < kMachines; ++m) {
            match(m).step += 1;
            match(m).clockMs += kFrameMs;
            net(m).networkFrame(kFrameMs);
            net(m).play().checkSilence(kFrameMs);
        }
        events(frame);
        next += std::chrono::milliseconds(kFrameMs);
        std::this_thread::sleep_until(next);
    }
    // Slot 4 shot down by slot 5 in the last seconds: its wreck still lies at the game over.
    match(4).scoreTable[4] -= 50;
    match(4).scoreTable[5] += 50;
    match(4).craft(4).wreck = {true, 5};
    for (int m = 0; m < kMachines; ++m) net(m).play().beginGameOver();
    std::array<bool, kMachines> closing{};
    closing.fill(true);
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (std::any_of(closing.begin(), closing.end(), [](bool c) { return c; }) && Clock::now() < giveUp) {
        for (int m = 0; m < kMachines; ++m) {
            if (closing[static_cast<std::size_t>(m)]) closing[static_cast<std::size_t>(m)] = net(m).closingFrame(kFrameMs);
        }
        next += std::chrono::milliseconds(kFrameMs);
        std::this_thread::sleep_until(next);
    }
    ASSERT_TRUE(std::none_of(closing.begin(), closing.end(), [](bool c) { return c; }));

    const auto& table = match(0).scoreTable;
    for (int m = 1; m < kMachines; ++m) EXPECT_EQ(match(m).scoreTable, table) << "machine " << m;
    // Slot 1 shot down the five others, slot 0 shot down slot 1; each took its fuel; slot 3 its medal; slot 5 the
    // last kill; one of slots 1 and 2 the contested pickup.
    EXPECT_EQ(table[0], 50 - 50 + 5);
    EXPECT_EQ(table[3], -50 + 5 + 5);
    EXPECT_EQ(table[4], -50 + 5 - 50);
    EXPECT_EQ(table[5], -50 + 5 + 50);
    EXPECT_EQ(table[1] + table[2], (250 - 50 + 5) + (-50 + 5) + 5);
    for (int m = 0; m < kMachines; ++m) {
        for (int other = 0; other < kMachines; ++other) {
            if (other != m) {
                EXPECT_TRUE(match(m).hasChat(other, "hello from " + std::to_string(other))) << m;
            }
        }
        // Nobody was declared lost on the way.
        EXPECT_EQ(std::count_if(match(m).chat.begin(), match(m).chat.end(),
                                [](const auto& line) { return line.second == game::kLostConnection; }),
                  0);
    }
    int held = 0;
    for (const auto& proxy : proxies) held += proxy->held();
    EXPECT_GT(held, 0);  // the holds happened
}

}  // namespace
