// At its game over a machine reports the wrecks it flies that still lie, so that a kill in
// the last seconds (whose restart would have come 3 s later) is credited elsewhere: one
// end of the star a MatchNetwork on a stub match, the other a recording peer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/match_network.h"
#include "tests/game/match_network_fakes.h"
#include "tests/game/match_network_star.h"

namespace {

using game::MatchNetwork;
using gametest::FakeMatch;
using gametest::RecordingPeer;
using gametest::waitFor;

struct SentRestart {
    int slot;
    int kind;
    int killer;
    bool operator==(const SentRestart&) const = default;
};

struct GameOverCase {
    const char* name;
    bool onHost;      // else the machine is client 1
    int wreckSlot;    // of three slots: 0 host, 1 client, 2 the host's computer pilot
    bool lying;
    int shooterSlot;
    std::optional<SentRestart> expected;
};
void PrintTo(const GameOverCase& c, std::ostream* out) { *out << c.name; }

class WrecksAtTheGameOver : public gametest::LoopbackStar, public ::testing::WithParamInterface<GameOverCase> {
protected:
    void SetUp() override {
        LoopbackStar::SetUp();
        net::NetPeer& clientRoom = connectClient();
        const game::MatchNetworkSetup setup{3, 2, 600000};
        if (GetParam().onHost) {
            match.craft(2).computerPiloted = true;
            machine.startMatch(hostRoom, setup);
            other.adoptConnections(clientRoom);
        } else {
            machine.startMatch(clientRoom, setup);
            other.adoptConnections(hostRoom);
        }
    }

    // What reached the other end before the machine's farewell.
    std::vector<SentRestart> restartsBeforeFarewell() {
        std::vector<SentRestart> restarts;
        const auto farewell = [&] {
            for (const auto& r : other.received) {
                if (r.type == net::MessageType::Disconnect) return true;
            }
            return false;
        };
        EXPECT_TRUE(waitFor([&] {
            if (GetParam().onHost) {
                other.netPeerClientRead();
            } else {
                other.netPeerHostRead();
            }
            return farewell();
        }));
        for (const auto& r : other.received) {
            if (r.type == net::MessageType::Disconnect) break;
            if (r.type != net::MessageType::Respawn) continue;
            const auto decoded = net::netMessageDecode(r.bytes);
            const auto& restart = static_cast<const net::RespawnMsg&>(*decoded);
            restarts.push_back({restart.slot, restart.kind, restart.killerSlot});
        }
        return restarts;
    }

    FakeMatch match{3};
    MatchNetwork machine{match};
    RecordingPeer other;
};

TEST_P(WrecksAtTheGameOver, TheMachineThatFliesAWreckSendsItsRestartAtOnce) {
    const GameOverCase& c = GetParam();
    match.craft(c.wreckSlot).wreck = {c.lying, c.shooterSlot};
    machine.play().beginGameOver();
    // A second game over sends nothing more.
    machine.play().beginGameOver();
    machine.play().sendDisconnect();
    std::vector<SentRestart> expected;
    if (c.expected) expected.push_back(*c.expected);
    EXPECT_EQ(restartsBeforeFarewell(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Wrecks, WrecksAtTheGameOver,
    ::testing::Values(
        GameOverCase{"host_own_shot_down", true, 0, true, 1, SentRestart{0, net::RespawnMsg::kShotDown, 1}},
        GameOverCase{"host_computer_pilot_crashed", true, 2, true, -1, SentRestart{2, net::RespawnMsg::kCrashedAlone, -1}},
        GameOverCase{"host_leaves_the_clients_wreck_to_it", true, 1, true, 0, std::nullopt},
        GameOverCase{"host_craft_flying", true, 0, false, -1, std::nullopt},
        GameOverCase{"shooter_outside_the_match_is_a_crash", true, 0, true, 5,
                     SentRestart{0, net::RespawnMsg::kCrashedAlone, -1}},
        GameOverCase{"client_own_shot_down_by_the_host", false, 1, true, 0, SentRestart{1, net::RespawnMsg::kShotDown, 0}},
        GameOverCase{"client_leaves_the_computer_pilots_wreck_to_the_host", false, 2, true, 1, std::nullopt},
        GameOverCase{"client_leaves_the_hosts_wreck_to_it", false, 0, true, 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
