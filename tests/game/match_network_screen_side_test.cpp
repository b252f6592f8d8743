// The network play as a match screen's network side, on the generated landscape and
// aircraft: remote inputs catch the real world up, a late correction is flown on by ODE and
// drawn smoothed, chat, a kill and a silent player reach the screen, the screen's timers
// start again, a client whose host leaves plays on as host, and the host's closing exchange
// at the game over, with the restart of a wreck that still lies, reaches a connected client.

#include "game/match_network_screen_side.h"

#include <gtest/gtest.h>

#include "tests/game/match_network_star.h"
#include "tests/game/match_rig.h"

namespace {

class NetworkScreenSideTest : public matchtest::MatchRig {
protected:
    matchtest::RecordingMatch& networkedMatch(int players, bool host, int ownSlot) {
        game::MatchServices given = services();
        auto side = std::make_unique<game::MatchNetworkScreenSide>();
        network = side.get();
        given.networkSide = std::move(side);
        matchtest::RecordingMatch& m = makeMatch(players, players, host, ownSlot, std::move(given));
        m.active = true;  // a star without sockets: every send reaches nobody
        EXPECT_EQ(m.load(), S_OK);
        pastIntro();
        for (int i = 0; i < 60; ++i) matchFrame(20);
        return m;
    }
    game::MatchNetworkPlay& play() { return *network->play(); }

    // The host of two places with one real loopback client, loaded and past the intro.
    matchtest::RecordingMatch& hostWithOneClient() {
        EXPECT_TRUE(net::nlInit());
        started = true;
        game::MatchServices given = services();
        auto side = std::make_unique<game::MatchNetworkScreenSide>();
        network = side.get();
        given.networkSide = std::move(side);
        matchtest::RecordingMatch& m = makeMatch(2, 2, true, 0, std::move(given));
        m.active = true;
        m.listeningSocket = net::nlOpen(0, net::kTcpStream);
        EXPECT_TRUE(net::nlListen(m.listeningSocket));
        net::Address local;
        EXPECT_TRUE(net::nlGetLocalAddr(m.listeningSocket, local));
        client = std::make_unique<gametest::RecordingPeer>();
        client->hostConnection = net::nlOpen(0, net::kTcpStream);
        EXPECT_TRUE(net::nlConnect(client->hostConnection, net::Address{0x7F000001u, local.port, true}));
        client->active = true;
        EXPECT_TRUE(gametest::waitFor([&] {
            m.netPeerAccept();
            return m.clientCount == 1;
        }));
        EXPECT_EQ(m.load(), S_OK);
        pastIntro();
        return m;
    }
    void TearDown() override {
        if (!started) return;
        match.reset();
        client.reset();
        net::nlShutdown();
    }

    game::MatchNetworkScreenSide* network = nullptr;
    std::unique_ptr<gametest::RecordingPeer> client;
    bool started = false;
};

TEST_F(NetworkScreenSideTest, RemoteMessagesMoveTheMatchOnItsPhysicsScene) {
    matchtest::RecordingMatch& m = networkedMatch(2, true, 0);
    ASSERT_NE(network->play(), nullptr);
    EXPECT_GT(m.positionTimerMs, 0);  // started again after each position send

    const std::int32_t step = m.currentWorldStep();
    net::InputDataMsg input;
    input.slot = 1;
    input.time = step + 12;
    input.aileron = 500;
    play().handleGameMessage(&input);
    EXPECT_EQ(m.currentWorldStep(), step + 12);

    net::PosDataMsg pos;
    pos.slot = 1;
    pos.aircraftSlot = 1;
    pos.time = m.currentWorldStep() - 25;
    pos.position = {0.0f, 300.0f, 0.0f};
    pos.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    pos.linearVelocity = {0.0f, 0.0f, 30.0f};
    const d3dx::Matrix drawnBefore = m.players[1].aircraft->getPart(0)->worldMatrix;
    play().handleGameMessage(&pos);
    EXPECT_EQ(m.currentWorldStep(), step + 12);
    // Half a second at about 30 m/s since its stamp.
    const d3dx::Vector3 at = m.players[1].aircraft->craftPosition();
    EXPECT_GT(at.z, 5.0f);
    EXPECT_LT(at.z, 16.0f);
    EXPECT_EQ(m.players[1].lastCorrectionStep, step + 12);
    m.smoothRemoteCraft();
    EXPECT_EQ(m.displayPoses[1].pose.m[3][1], drawnBefore.m[3][1]);
    EXPECT_TRUE(m.displayPoses[1].correcting);

    net::ChatMsg chat;
    chat.slot = 1;
    chat.setText("hello");
    const int lines = m.display().chatLineCount();
    play().handleGameMessage(&chat);
    EXPECT_EQ(m.display().chatLineCount(), lines + 1);

    net::RespawnMsg respawn;
    respawn.slot = 1;
    respawn.kind = net::RespawnMsg::kShotDown;
    respawn.killerSlot = 0;
    const std::int32_t before = m.playerScore(0);
    play().handleGameMessage(&respawn);
    EXPECT_EQ(m.playerScore(0), before + 50);
    EXPECT_EQ(m.ownKills, 1);

    // Slot 1 says nothing more: after 15 s the host's computer pilot flies it.
    for (int i = 0; i < 160; ++i) matchFrame(100);
    EXPECT_TRUE(m.players[1].aircraft->computerPiloted);
    EXPECT_GT(m.players[1].silenceMs, game::kLostConnectionMs);
}

TEST_F(NetworkScreenSideTest, AClientWhoseHostLeavesPlaysOnAsHost) {
    matchtest::RecordingMatch& m = networkedMatch(3, false, 1);
    net::DisconnectMsg bye;
    bye.slot = 0;
    play().handleGameMessage(&bye);
    EXPECT_TRUE(m.isHost);
    EXPECT_TRUE(m.players[0].aircraft->computerPiloted);
    EXPECT_FALSE(m.players[1].aircraft->computerPiloted);
    EXPECT_TRUE(m.players[2].aircraft->computerPiloted);
}

TEST_F(NetworkScreenSideTest, TheHostSendsItsClosingScoresAndFarewellTwoSecondsAfterTheGameOver) {
    matchtest::RecordingMatch& m = hostWithOneClient();
    ASSERT_FALSE(HasFatalFailure());
    const auto received = [&](net::MessageType type) {
        client->netPeerPoll();
        return std::count_if(client->received.begin(), client->received.end(),
                             [&](const auto& r) { return r.type == type; });
    };

    m.matchLengthMs = 0;
    while (!m.gameOver) matchFrame(20);
    client->netPeerPoll();  // what was sent while the match ran
    client->received.clear();
    for (int i = 0; i < 15; ++i) matchFrame(100);
    EXPECT_EQ(received(net::MessageType::Disconnect), 0) << "the host still reads its clients";
    EXPECT_TRUE(m.closingRunning);
    ASSERT_TRUE(gametest::waitFor([&] {
        matchFrame(100);
        return received(net::MessageType::Disconnect) == 1;
    }));
    EXPECT_GE(m.timeSinceGameOverMs, game::kHostClosingMs);
    ASSERT_EQ(received(net::MessageType::Scores), 1);
    EXPECT_EQ(client->received.front().type, net::MessageType::Scores) << "the closing scores come first";
    EXPECT_FALSE(m.closingRunning);
    for (int i = 0; i < 5; ++i) matchFrame(100);
    EXPECT_EQ(received(net::MessageType::Disconnect), 1) << "a farewell once";

}

TEST_F(NetworkScreenSideTest, AWreckThatStillLiesAtTheGameOverIsReportedAtOnce) {
    matchtest::RecordingMatch& m = hostWithOneClient();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 20; ++i) matchFrame(20);
    // Slot 1 shoots the host's aircraft down in the last moment of the match: its restart
    // would only be due 3 s later.
    m.players[0].aircraft->breakOff(0, 1);
    m.matchLengthMs = 0;
    while (!m.gameOver) matchFrame(20);
    const auto restarts = [&] {
        client->netPeerPoll();
        std::vector<net::RespawnMsg> found;
        for (const auto& r : client->received) {
            if (r.type != net::MessageType::Respawn) continue;
            const auto decoded = net::netMessageDecode(r.bytes);
            found.push_back(static_cast<const net::RespawnMsg&>(*decoded));
        }
        return found;
    };
    ASSERT_TRUE(gametest::waitFor([&] { return !restarts().empty(); }));
    const std::vector<net::RespawnMsg> sent = restarts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 0);
    EXPECT_EQ(sent[0].kind, net::RespawnMsg::kShotDown);
    EXPECT_EQ(sent[0].killerSlot, 1);
    EXPECT_TRUE(m.closingRunning) << "sent at the game over, ahead of the closing scores";
}

}  // namespace
