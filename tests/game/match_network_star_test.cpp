// A host and two clients, each a MatchNetwork on its own stub match, over real loopback
// sockets in one process: rates, relays, chat and events, the end-of-match scores, silent
// and vanished players, and a hostile peer in a client's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "game/match_network.h"
#include "tests/game/match_network_fakes.h"
#include "tests/game/match_network_star.h"

namespace {

using game::MatchNetwork;
using gametest::FakeMatch;
using gametest::waitFor;
using nettest::Bytes;
using nettest::encode;

class ThreeMachines : public gametest::LoopbackStar {
protected:
    // The host (machine 0) and clients 1 and 2; players from 3 on are computer pilots.
    void start(int players, int humans) {
        for (int m = 0; m < 3; ++m) {
            matches[static_cast<std::size_t>(m)] = std::make_unique<FakeMatch>(players);
            nets[static_cast<std::size_t>(m)] = std::make_unique<MatchNetwork>(match(m));
            match(m).step = 1;
            for (int slot = humans; slot < players; ++slot) {
                match(m).craft(slot).computerPiloted = m == 0;
            }
        }
        net::NetPeer& firstRoom = connectClient();
        net::NetPeer& secondRoom = connectClient();
        const game::MatchNetworkSetup setup{players, humans, 600000};
        net(0).startMatch(hostRoom, setup);
        net(1).startMatch(firstRoom, setup);
        net(2).startMatch(secondRoom, setup);
    }

    FakeMatch& match(int m) { return *matches[static_cast<std::size_t>(m)]; }
    MatchNetwork& net(int m) { return *nets[static_cast<std::size_t>(m)]; }

    // One frame of `frameMs` on each machine that is listed, its world one step on per 20 ms.
    void frame(std::int32_t frameMs, std::initializer_list<int> machines = {0, 1, 2}) {
        for (const int m : machines) {
            match(m).step += frameMs / 20;
            net(m).networkFrame(frameMs);
        }
    }

    // Reads what has arrived without sending anything, until `done`.
    bool readUntil(const std::function<bool()>& done) {
        return waitFor([&] {
            net(0).netPeerHostRead();
            net(1).netPeerClientRead();
            net(2).netPeerClientRead();
            return done();
        });
    }

    std::array<std::unique_ptr<FakeMatch>, 3> matches;
    std::array<std::unique_ptr<MatchNetwork>, 3> nets;
};

TEST_F(ThreeMachines, SendsAtItsRatesAndEveryMachineFliesTheControlsItsSenderApplied) {
    start(4, 3);
    match(0).craft(0).sampled = {100, -200, 300, 400};
    match(0).craft(3).sampled = {-5, 6, -7, 800};  // the host's computer pilot
    match(1).craft(1).sampled = {11, 12, 13, 14};
    match(2).craft(2).sampled = {-21, -22, -23, 24};
    match(0).craft(0).state.position = {12.5f, 200.0f, -3.25f};
    match(1).craft(1).state.position = {-40.0f, 150.5f, 7.0f};

    for (int i = 0; i < 60; ++i) frame(20);  // 1.2 s
    // Inputs: the host's every 50 ms (every third 20 ms frame), a client's every frame.
    ASSERT_TRUE(readUntil([&] {
        return net(0).play().inputHistory(1).size() == 60 && net(0).play().inputHistory(2).size() == 60 &&
               net(1).play().inputHistory(0).size() == 20 && net(1).play().inputHistory(3).size() == 20 &&
               net(1).play().inputHistory(2).size() == 60 && net(2).play().inputHistory(1).size() == 60 &&
               net(1).play().correctionPoses(0).lastCorrectionStep > 0 && net(0).play().correctionPoses(1).lastCorrectionStep > 0;
    }));
    // Each axis lands in the channel the sender applied it to: 0 aileron, 1 elevator,
    // 2 throttle, 3 rudder.
    EXPECT_EQ(match(1).craft(0).channels, (std::array<std::int32_t, 4>{100, -200, 400, 300}));
    EXPECT_EQ(match(2).craft(3).channels, (std::array<std::int32_t, 4>{-5, 6, 800, -7}));
    EXPECT_EQ(match(0).craft(1).channels, (std::array<std::int32_t, 4>{11, 12, 14, 13}));
    EXPECT_EQ(match(1).craft(2).channels, (std::array<std::int32_t, 4>{-21, -22, 24, -23}));
    // Positions once a second: the host's for every craft but the receiver's own.
    EXPECT_EQ(match(1).craft(0).state.position, match(0).craft(0).state.position);
    EXPECT_EQ(match(0).craft(1).state.position, (d3dx::Vector3{-40.0f, 150.5f, 7.0f}));
    EXPECT_EQ(net(1).play().correctionPoses(1).lastCorrectionStep, 0);
    EXPECT_GT(net(2).play().correctionPoses(3).lastCorrectionStep, 0);
    // Nobody speaks for a client's own craft to it.
    EXPECT_EQ(net(1).play().inputHistory(1).size(), 0);
}

TEST_F(ThreeMachines, ChatAndEventsReachEveryMachineAndTheFinalScoresAgree) {
    start(3, 3);
    for (int m = 0; m < 3; ++m) {
        match(m).objects[3] = {gametest::TakeableKind::Pickup, true, 1};
        match(m).objects[8] = {gametest::TakeableKind::Pickup, true, 7};
    }
    net(1).play().sendChat("hello");
    // The host takes the fuel, client 1 the medal: each scores what its own machine does.
    match(0).scoreTable[0] += 5;
    match(0).objects[3].available = false;
    net(0).play().sendPickup(0, 3);
    match(1).scoreTable[1] += 5;
    net(1).play().sendPickup(1, 8);
    ASSERT_TRUE(readUntil([&] {
        return match(2).hasChat(1, "hello") && match(0).hasChat(1, "hello") && match(1).takenBy.count(8) > 0 &&
               match(2).takenBy.count(8) > 0 && match(2).takenBy.count(3) > 0;
    }));
    EXPECT_FALSE(match(1).hasChat(1, "hello"));  // the sender shows its own line itself

    // Client 2 was shot down by client 1 in the last seconds: its machine scored the hit,
    // and at the game over everywhere it sends the restart of the wreck that still lies.
    match(2).scoreTable[2] -= 50;
    match(2).scoreTable[1] += 50;
    match(2).craft(2).wreck = {true, 1};
    for (int m = 0; m < 3; ++m) net(m).play().beginGameOver();
    std::array<bool, 3> closing{true, true, true};
    ASSERT_TRUE(waitFor([&] {
        for (int m = 0; m < 3; ++m) {
            if (closing[static_cast<std::size_t>(m)]) closing[static_cast<std::size_t>(m)] = net(m).closingFrame(20);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::none_of(closing.begin(), closing.end(), [](bool c) { return c; });
    }));
    const std::array<std::int32_t, 6> expected{5, 55, -50, 0, 0, 0};
    for (int m = 0; m < 3; ++m) EXPECT_EQ(match(m).scoreTable, expected) << "machine " << m;
    EXPECT_EQ(match(1).kills, std::vector<int>{2});
    // The clients ended on the host's farewell, not on their time limit.
    EXPECT_TRUE(net(1).isHost && net(2).isHost);
}

TEST_F(ThreeMachines, AClientThatFallsSilentIsFlownByTheHostsComputerAndItsSocketClosed) {
    start(3, 3);
    // Client 2 stops reading and sending; client 1 goes on.
    for (int i = 0; i < 40; ++i) {
        const int before = net(0).play().inputHistory(1).size();
        frame(500, {0, 1});
        ASSERT_TRUE(waitFor([&] {
            net(0).netPeerHostRead();
            return net(0).play().inputHistory(1).size() > before;
        }));
        net(0).play().checkSilence(500);
    }
    EXPECT_TRUE(match(0).craft(2).computerPiloted);
    EXPECT_FALSE(match(0).craft(1).computerPiloted);
    EXPECT_EQ(net(0).clientSockets[1], net::kInvalidSocket);
    EXPECT_NE(net(0).clientSockets[0], net::kInvalidSocket);
    const auto lost = std::count(match(0).chat.begin(), match(0).chat.end(),
                                 std::pair<int, std::string>{2, std::string(game::kLostConnection)});
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(match(0).hasChat(1, game::kLostConnection));
    // From now on the host speaks for that craft: client 1 hears its inputs.
    match(0).craft(2).sampled = {1, 2, 3, 4};
    frame(60, {0});
    ASSERT_TRUE(readUntil([&] { return match(1).craft(2).channels == std::array<std::int32_t, 4>{1, 2, 4, 3}; }));
}

TEST_F(ThreeMachines, AVanishedHostLeavesEachClientPlayingOnAsHost) {
    start(3, 3);
    for (net::Socket& socket : net(0).clientSockets) {
        if (socket != net::kInvalidSocket) (void)net::nlClose(socket);
        socket = net::kInvalidSocket;
    }
    for (int i = 0; i < 31; ++i) {
        frame(500, {1, 2});
        net(1).play().checkSilence(500);
        net(2).play().checkSilence(500);
    }
    for (int m = 1; m < 3; ++m) {
        EXPECT_TRUE(net(m).isHost) << m;
        EXPECT_EQ(net(m).hostConnection, net::kInvalidSocket) << m;
        EXPECT_TRUE(match(m).hasChat(0, game::kLostConnection)) << m;
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(match(m).craft(slot).computerPiloted, slot != m) << m;
    }
}

// ---- a hostile peer in client 2's place ------------------------------------------------

class HostileClient : public gametest::LoopbackStar {
protected:
    void startStar() {
        clientNet.startMatch(connectClient(), {3, 3, 600000});
        hostile.adoptConnections(connectClient());
        hostNet.startMatch(hostRoom, {3, 3, 600000});
        hostMatch.step = 50;
        clientMatch.step = 50;
        for (FakeMatch* m : {&hostMatch, &clientMatch}) m->objects[3] = {gametest::TakeableKind::Pickup, true, 1};
    }

    void sendRaw(const Bytes& bytes) {
        ASSERT_GE(net::nlWrite(hostile.hostConnection, bytes), 0);
    }

    // The honest pair runs on until both have ended their match with the same table.
    void finishAndCompareScores() {
        hostMatch.scoreTable[0] += 5;
        hostMatch.objects[3].available = false;
        hostNet.play().sendPickup(0, 3);
        ASSERT_TRUE(waitFor([&] {
            hostNet.networkFrame(20);
            clientNet.networkFrame(20);
            return clientMatch.takenBy.count(3) > 0;
        }));
        hostNet.play().beginGameOver();
        clientNet.play().beginGameOver();
        bool hostClosing = true;
        bool clientClosing = true;
        ASSERT_TRUE(waitFor([&] {
            if (hostClosing) hostClosing = hostNet.closingFrame(20);
            if (clientClosing) clientClosing = clientNet.closingFrame(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return !hostClosing && !clientClosing;
        }));
        EXPECT_EQ(hostMatch.scoreTable, clientMatch.scoreTable);
    }

    FakeMatch hostMatch{3};
    FakeMatch clientMatch{3};
    MatchNetwork hostNet{hostMatch};
    MatchNetwork clientNet{clientMatch};
    gametest::RecordingPeer hostile;
};

Bytes rawMessage(const net::NetMessage& message, int slotBits) {
    Bytes bytes = encode(message);
    bytes[1] = static_cast<std::uint8_t>((bytes[1] & 0x1F) | (slotBits << 5));
    return bytes;
}

TEST_F(HostileClient, ForgedAndOutOfRangeMessagesChangeNothing) {
    startStar();
    Bytes stream;
    auto append = [&](const Bytes& b) { stream.insert(stream.end(), b.begin(), b.end()); };
    net::PosDataMsg otherSlot;
    otherSlot.aircraftSlot = 1;
    otherSlot.time = 50;
    otherSlot.position = {999.0f, 999.0f, 999.0f};
    append(rawMessage(otherSlot, 2));
    net::RespawnMsg killer;
    killer.kind = net::RespawnMsg::kShotDown;
    Bytes killerBytes = rawMessage(killer, 2);
    killerBytes[3] = 99;
    append(killerBytes);
    net::AvatarLineMsg line;
    Bytes lineBytes = rawMessage(line, 2);
    lineBytes[2] = 200;
    append(lineBytes);
    net::InputDataMsg farAhead;
    farAhead.time = (1 << 24) - 1;
    append(rawMessage(farAhead, 2));
    net::PickupMsg noPickup;
    noPickup.objectIndex = 12345;
    append(rawMessage(noPickup, 2));
    net::ChatMsg claimsSeven;
    claimsSeven.setText("slot seven");
    append(rawMessage(claimsSeven, 7));  // no such slot: does not decode
    net::ChatMsg claimsHost;
    claimsHost.setText("the host speaking");
    append(rawMessage(claimsHost, 0));  // the host takes it as slot 2's
    sendRaw(stream);
    ASSERT_TRUE(waitFor([&] {
        hostNet.networkFrame(0);
        clientNet.networkFrame(0);
        return clientMatch.hasChat(2, "the host speaking");
    }));
    EXPECT_TRUE(hostMatch.hasChat(2, "the host speaking"));
    EXPECT_EQ(hostMatch.chat.size(), 1u);
    EXPECT_EQ(hostMatch.step, 50);  // the far stamp was refused

    // More messages in one read than a connection's queue holds.
    stream.clear();
    net::InputDataMsg flood;
    flood.time = 51;
    flood.aileron = 700;
    for (int i = 0; i < 600; ++i) append(rawMessage(flood, 2));
    sendRaw(stream);
    ASSERT_TRUE(waitFor([&] {
        hostNet.networkFrame(0);
        clientNet.networkFrame(0);
        return clientMatch.craft(2).channels[0] == 700 && hostMatch.craft(2).channels[0] == 700;
    }));
    EXPECT_EQ(hostMatch.craft(1).state.position, (d3dx::Vector3{10.0f, 100.0f, 0.0f}));
    EXPECT_EQ(clientMatch.craft(1).state.position, (d3dx::Vector3{10.0f, 100.0f, 0.0f}));
    EXPECT_EQ(hostMatch.step, 51);
    EXPECT_TRUE(hostMatch.takenBy.empty());
    EXPECT_TRUE(hostMatch.avatarLines.empty());
    EXPECT_EQ(hostMatch.craft(2).placedAtStart, 0);
    finishAndCompareScores();
}

struct BrokenStream {
    const char* name;
    std::size_t bytes;
    bool zeroLengthFirst;
};

class BrokenFramingTest : public HostileClient, public ::testing::WithParamInterface<BrokenStream> {};

TEST_P(BrokenFramingTest, TheHostClosesThatConnectionAndTheOthersPlayOn) {
    startStar();
    net::ChatMsg before;
    before.setText("still framed");
    sendRaw(rawMessage(before, 2));
    // Garbage, as much as the connection takes, or a length byte of 0.
    Bytes garbage(GetParam().bytes, 0);
    std::uint32_t state = 12345;
    for (std::size_t i = GetParam().zeroLengthFirst ? 1 : 0; i < garbage.size(); ++i) {
        state = state * 214013u + 2531011u;
        garbage[i] = static_cast<std::uint8_t>(state >> 16);
    }
    std::size_t sent = 0;
    constexpr std::size_t kChunk = 16 * 1024;
    ASSERT_TRUE(waitFor([&] {
        while (sent < garbage.size()) {
            const std::size_t n = std::min(kChunk, garbage.size() - sent);
            if (net::nlWrite(hostile.hostConnection, std::span(garbage).subspan(sent, n)) < 0) break;
            sent += n;
        }
        hostNet.networkFrame(0);
        clientNet.networkFrame(0);
        return sent >= garbage.size() || hostNet.clientSockets[1] == net::kInvalidSocket;
    }));
    ASSERT_TRUE(waitFor([&] {
        hostNet.networkFrame(0);
        return hostNet.clientSockets[1] == net::kInvalidSocket;
    }));
    EXPECT_TRUE(hostMatch.hasChat(2, "still framed"));
    EXPECT_NE(hostNet.clientSockets[0], net::kInvalidSocket);
    finishAndCompareScores();
}

INSTANTIATE_TEST_SUITE_P(Streams, BrokenFramingTest,
                         ::testing::Values(BrokenStream{"length_byte_zero", 1, true},
                                           BrokenStream{"ten_megabytes_of_garbage", 10u * 1024u * 1024u, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The room stops handing on at the start message, as the waiting room does.
class StartingRoom : public net::NetPeer {
public:
    bool started = false;
    int afterStart = 0;

protected:
    void handleMessage(const net::NetMessage* message) override {
        if (started) ++afterStart;
        if (message != nullptr && message->messageType() == net::MessageType::StartGame) {
            started = true;
            holdMessages();
        }
    }
};

using RoomHandOver = gametest::LoopbackStar;

TEST_F(RoomHandOver, MessagesRightBehindTheStartReachTheMatch) {
    StartingRoom room;
    room.adoptConnections(connectClient());
    hostRoom.humanPlayers = 2;
    net::StartGameMsg start;
    start.humanCount = 2;
    net::SynchMsg clock;
    clock.time = 11000;
    net::AvatarLineMsg line;
    line.lineNumber = 3;
    line.pixels.fill(0xFF00FF00u);
    Bytes stream = encode(start);
    for (const Bytes& b : {encode(clock), encode(line)}) stream.insert(stream.end(), b.begin(), b.end());
    ASSERT_GE(net::nlWrite(hostRoom.clientSockets[0], stream), 0);
    ASSERT_TRUE(waitFor([&] {
        room.netPeerPoll();
        return room.started;
    }));
    EXPECT_EQ(room.afterStart, 0);

    FakeMatch match{2};
    match.clockMs = 5000;
    MatchNetwork network{match};
    network.startMatch(room, {2, 2, 600000});
    EXPECT_FALSE(room.active);
    EXPECT_EQ(network.ownSlot, 1);
    ASSERT_TRUE(waitFor([&] {
        network.networkFrame(20);
        return match.avatarLines.count({0, 3}) > 0;
    }));
    EXPECT_EQ(match.clockMs, 11000);
    EXPECT_EQ(match.avatarLines.at({0, 3}), 0xFF00FF00u);
}

}  // namespace

namespace {

// ---- the end of the match -------------------------------------------------------------

using ClosingExchange = gametest::LoopbackStar;

TEST_F(ClosingExchange, TheHostSendsItsClosingScoresAndOneFarewellAfterReadingOnForTwoSeconds) {
    gametest::RecordingPeer client;
    client.adoptConnections(connectClient());
    FakeMatch match{2};
    match.scoreTable = {7, 8, 0, 0, 0, 0};
    MatchNetwork host{match};
    host.startMatch(hostRoom, {2, 2, 600000});
    host.play().beginGameOver();
    int frames = 0;
    while (host.closingFrame(100)) ++frames;
    EXPECT_EQ(frames, 19);  // 2000 ms of 100 ms frames, the last one sends
    host.play().sendDisconnect();  // the match's own end sends nothing more
    ASSERT_TRUE(waitFor([&] {
        client.netPeerPoll();
        return client.received.size() >= 2;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.netPeerPoll();
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_EQ(client.received[0].type, net::MessageType::Scores);
    EXPECT_EQ(client.received[1].type, net::MessageType::Disconnect);
    const auto scores = net::netMessageDecode(client.received[0].bytes);
    EXPECT_EQ(static_cast<const net::ScoresMsg&>(*scores).scores[1], 8);
}

TEST_F(ClosingExchange, AMachineWithNobodyToWaitForEndsAtOnce) {
    // A host without clients.
    FakeMatch alone{1};
    net::NetPeer noRoom;
    MatchNetwork solo{alone};
    solo.startMatch(noRoom, {1, 1, 600000});
    solo.play().beginGameOver();
    EXPECT_FALSE(solo.closingFrame(20));

    // A client whose host connection has ended.
    net::NetPeer& room = connectClient();
    FakeMatch match{2};
    MatchNetwork client{match};
    client.startMatch(room, {2, 2, 600000});
    (void)net::nlClose(hostRoom.clientSockets[0]);
    client.play().beginGameOver();
    int frames = 0;
    ASSERT_TRUE(waitFor([&] {
        ++frames;
        return !client.closingFrame(20);
    }));
    EXPECT_FALSE(client.isHost);
    // Before its 5 s (250 frames of 20 ms) of waiting: it noticed the end.
    EXPECT_LT(frames, 250);
}

}  // namespace

namespace {

using IntroSends = gametest::LoopbackStar;

TEST_F(IntroSends, TheAvatarGoesTwoHalfRowsAFrameAndTheClockEveryTenthFrame) {
    gametest::RecordingPeer client;
    client.adoptConnections(connectClient());
    FakeMatch match{2};
    match.clockMs = 0;
    MatchNetwork host{match};
    host.startMatch(hostRoom, {2, 2, 600000});
    for (int frame = 0; frame < 70; ++frame) {
        host.networkFrame(20);
        match.clockMs += 20;
    }
    const auto count = [&](net::MessageType type) {
        return std::count_if(client.received.begin(), client.received.end(),
                             [&](const auto& r) { return r.type == type; });
    };
    ASSERT_TRUE(waitFor([&] {
        client.netPeerPoll();
        return count(net::MessageType::AvatarLine) == net::AvatarLineMsg::kLines && count(net::MessageType::Synch) == 7;
    }));
    // In order, line n carrying the own picture's line n; the clocks of frames 0, 10, 20 ...
    int line = 0;
    std::int32_t clock = 0;
    for (const auto& r : client.received) {
        const auto decoded = net::netMessageDecode(r.bytes);
        if (r.type == net::MessageType::AvatarLine) {
            const auto& avatar = static_cast<const net::AvatarLineMsg&>(*decoded);
            EXPECT_EQ(avatar.lineNumber, line);
            EXPECT_EQ(avatar.pixels[0], 0xFF000000u + static_cast<std::uint32_t>(line));
            ++line;
        } else if (r.type == net::MessageType::Synch) {
            EXPECT_EQ(static_cast<const net::SynchMsg&>(*decoded).time, clock);
            clock += 200;
        }
    }
    // Nothing but the intro's messages: the polls' inputs wait for its end.
    EXPECT_EQ(client.received.size(), static_cast<std::size_t>(net::AvatarLineMsg::kLines + 7));
}

}  // namespace
