/*
 * Plays whole waiting rooms over real loopback sockets, up to the hand-over to a match, and checks
 * who gets which place, when a room stops waiting and what becomes of the connections. The rooms'
 * time is the manual clock, moved on by each frame's step, while the traffic arrives in real time
 * during the short pause in frame(). Some tests pair host and client rooms; others play one side
 * by hand with a KeepingPeer, which sends and reads only when told to. The match is a recording
 * one whose copy of the hand-over can still be read after the room has finished.
 */
#include "screens/waiting_screen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/sys/names.h"
#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "tests/screens/service_stub.h"
#include "tests/screens/waiting_room_rig.h"

namespace {

using namespace screenstest;
using net::MessageType;
using screens::WaitingScreen;

// The position in the list the fixture installed, which is how a match slot names its aircraft.
int aircraftIndex(const std::string& name) { return sys::findName(app::startupData().aircraftNames, name); }

class WaitingRoomTest : public WaitingRoomFixture {
protected:
    // Frames until the room's own end has accepted `count` clients.
    void acceptClients(const Room& host, int count) {
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(framesUntil([&] { return host->peer().clientCount == count; }));
    }
    // Frames until the hand-made end has received `count` messages, polling it each frame.
    void receive(KeepingPeer& peer, std::size_t count) {
        // The count is the total since the peer was made, not the number of new messages. One poll
        // can bring several, hence at least and not exactly.
        ASSERT_TRUE(framesUntil([&] {
            peer.netPeerPoll();
            return peer.received.size() >= count;
        }));
    }
};

TEST_F(WaitingRoomTest, AFullRoomStartsAtOnceAndEveryMachinePlaysTheSamePlaces) {
    // Rooms are updated in the order they were added, so the host has its turn in each frame
    // before the clients that connect to it.
    Room& host = addRoom(hostSetup(3));
    Room& ann = addRoom(joinSetup(3, "Ann", "Fokker", 2));
    Room& ben = addRoom(joinSetup(3, "Ben", "Camel", 7));
    const std::uint32_t begin = sys::timeMs();
    ASSERT_TRUE(framesUntil([&] { return allDone(); }));
    // At 20 ms a frame this allows 250 frames, far less than the forty seconds a host waits for
    // missing players.
    EXPECT_LT(sys::elapsedMs(begin, sys::timeMs()), 5000u) << "a full room does not wait";

    EXPECT_NE(host->consoleHistory.find("\nGame is full, starting..."), std::string::npos);
    // The record holds a copy made when the match was created, so its socket handles can be used
    // further down to ask whether each has been closed since.
    const screens::MatchHandOver& h = host.record->handOver;
    ASSERT_EQ(host.record->runs, 1);
    EXPECT_TRUE(h.network.isHost);
    EXPECT_TRUE(h.network.active);
    // The client count leaves out the host itself: two clients and the host make three humans.
    EXPECT_EQ(h.network.clientCount, 2);
    EXPECT_EQ(h.humanCount, 3);
    EXPECT_EQ(h.playerCount, 3);
    EXPECT_EQ(h.matchLengthMs, screens::kMatchLengthMs);
    // Index 1 is Mars in the fixture's list of Desert and Mars.
    EXPECT_EQ(h.landscapeIndex, 1);
    EXPECT_EQ(h.slots[0], (screens::MatchSlot{aircraftIndex("Me109"), "Hana", 5}));
    EXPECT_EQ(host.record->adopted, h.network) << "the match took over the room's connections";

    // Either client may be accepted first, so both orders are right. Each slot is read from the
    // client's own hand-over, and it is asserted before it is used as an index into the host's
    // table.
    const int annSlot = ann.record->handOver.network.ownSlot;
    const int benSlot = ben.record->handOver.network.ownSlot;
    ASSERT_TRUE((annSlot == 1 && benSlot == 2) || (annSlot == 2 && benSlot == 1)) << annSlot << " " << benSlot;
    EXPECT_EQ(h.slots[static_cast<std::size_t>(annSlot)], (screens::MatchSlot{aircraftIndex("Fokker"), "Ann", 2}));
    EXPECT_EQ(h.slots[static_cast<std::size_t>(benSlot)], (screens::MatchSlot{aircraftIndex("Camel"), "Ben", 7}));
    for (const Room* client : {&ann, &ben}) {
        const screens::MatchHandOver& c = client->record->handOver;
        EXPECT_FALSE(c.network.isHost);
        EXPECT_EQ(c.viewedSlot, c.network.ownSlot);
        EXPECT_EQ(c.humanCount, 3);
        EXPECT_EQ(c.slots, h.slots) << "every machine flies the same aircraft in the same places";
        // Shows that there was a real handle to close; without this the next check would prove
        // nothing.
        EXPECT_NE(c.network.hostConnection, net::kInvalidSocket);
        EXPECT_FALSE(isOpen(c.network.hostConnection)) << "the room closes what the match handed back";
    }
    EXPECT_FALSE(isOpen(h.network.listeningSocket));
    EXPECT_FALSE(isOpen(h.network.clientSockets[0]));
    EXPECT_FALSE(host->peer().active);
}

TEST_F(WaitingRoomTest, FourPlacesAndTwoClientsStartAfterFortySecondsWithOneComputerPilot) {
    Room& host = addRoom(hostSetup(4));
    Room& ann = addRoom(joinSetup(4, "Ann", "Fokker", 2));
    Room& ben = addRoom(joinSetup(4, "Ben", "Camel", 7));
    // Steps of 100 ms get through the long wait in fewer frames, each of which costs at least a
    // real millisecond.
    ASSERT_TRUE(framesUntil([&] { return host->peer().humanPlayers == 3; }, 100));
    const std::uint32_t setUpAt = sys::timeMs();
    ASSERT_TRUE(framesUntil([&] { return host.record->made > 0; }, 100, 500));
    // The bound is less than the full forty seconds because the clock had already moved on while
    // the two clients joined.
    EXPECT_GE(sys::elapsedMs(setUpAt, sys::timeMs()), 38000u) << "the host waited for the fourth player";
    ASSERT_TRUE(framesUntil([&] { return allDone(); }, 100));

    EXPECT_NE(host->consoleHistory.find("Starting game with 3 human players, 1 computer players."), std::string::npos);
    const screens::MatchHandOver& h = host.record->handOver;
    EXPECT_EQ(h.humanCount, 3);
    EXPECT_EQ(h.playerCount, 4);
    // The place left empty is slot 3; the computer pilot's name counts from 1, so it is number 4.
    EXPECT_EQ(h.slots[3].userName, "Player 4");
    for (const Room* client : {&ann, &ben}) {
        EXPECT_EQ(client->record->handOver.humanCount, 3);
        EXPECT_EQ(client->record->handOver.playerCount, 4);
        EXPECT_EQ(client->record->handOver.slots, h.slots);
    }
}

TEST_F(WaitingRoomTest, AClientWithoutAStartPlaysAloneAsHostAfterFiftySeconds) {
    KeepingPeer fakeHost;
    fakeHost.isHost = true;
    fakeHost.active = true;
    // The port has to be listening before Ann's room is made, or her connection would be refused.
    fakeHost.listeningSocket = net::nlOpen(port, net::kTcpStream);
    ASSERT_TRUE(net::nlListen(fakeHost.listeningSocket));
    Room& ann = addRoom(joinSetup(3, "Ann", "Fokker", 2));
    ASSERT_TRUE(framesUntil([&] {
        fakeHost.netPeerAccept();
        return fakeHost.clientCount == 1;
    }));
    // The host's list arrives, naming another host in slot 0, but no start.
    std::vector<std::uint8_t> list;
    // The own mark in the second entry gives Ann slot 1. Playing alone later has to undo this and
    // move her to slot 0.
    for (const auto& e : {entry(0, false, "Hana", "Me109", 5), entry(1, true, "Ann", "Fokker", 2)}) {
        const auto bytes = nettest::encode(e);
        list.insert(list.end(), bytes.begin(), bytes.end());
    }
    // A short write would leave a cut message in the stream, so the whole size is required.
    ASSERT_EQ(net::nlWrite(fakeHost.clientSockets[0], list), static_cast<int>(list.size()));
    // Once Hana's name shows, the list has been read. Only then do the checks at the end prove
    // that the room dropped it when it went on alone.
    ASSERT_TRUE(framesUntil([&] { return ann->player(0).userName == "Hana"; }));

    const std::uint32_t start = sys::timeMs();
    // 700 frames of 100 ms give 70 seconds of clock for a wait of fifty.
    ASSERT_TRUE(framesUntil([&] { return ann->isDone(); }, 100, 700));
    EXPECT_GE(sys::elapsedMs(start, sys::timeMs()), 49000u);
    EXPECT_NE(ann->consoleHistory.find("\nFinished waiting. Starting game anyway."), std::string::npos);
    const screens::MatchHandOver& h = ann.record->handOver;
    // Ann ends as the host of a match without any connection: she has the host's role and slot 0,
    // but both socket handles are invalid.
    EXPECT_TRUE(h.network.isHost);
    EXPECT_EQ(h.network.ownSlot, 0);
    EXPECT_EQ(h.network.clientCount, 0);
    EXPECT_EQ(h.network.hostConnection, net::kInvalidSocket);
    EXPECT_EQ(h.network.listeningSocket, net::kInvalidSocket);
    EXPECT_EQ(h.humanCount, 1);
    EXPECT_EQ(h.slots[0], (screens::MatchSlot{aircraftIndex("Fokker"), "Ann", 2})) << "alone, the pilot is slot 0";
    EXPECT_EQ(h.slots[1].userName, "Player 2");
}

TEST_F(WaitingRoomTest, PlayerDataInReverseOrderStillGiveEachClientTheSlotOfItsConnection) {
    Room& host = addRoom(hostSetup(3));
    ASSERT_TRUE(framesUntil([&] { return host->peer().active; }));
    const std::uint32_t begin = sys::timeMs();
    // Ann is accepted before Ben connects, which fixes her as slot 1 and him as slot 2. Connecting
    // both at once would leave the order open.
    auto ann = connectClient();
    acceptClients(host, 1);
    auto ben = connectClient();
    acceptClients(host, 2);

    net::StartGameMsg claim;
    claim.humanCount = 3;
    // The slots written in the clients' data are wrong for both, 1 from Ben and 2 from Ann. The
    // host has to go by the connection the data came in on.
    ASSERT_TRUE(ben->netPeerSendTo(0, entry(1, false, "Ben", "NoSuchPlane", 3)));
    ASSERT_TRUE(ben->netPeerSendTo(0, claim)) << "a client cannot start the host's match";
    // Ann's data are sent only after Ben's have arrived, so the reverse order is certain and not a
    // matter of timing.
    ASSERT_TRUE(framesUntil([&] { return host->player(2).filled; }));
    ASSERT_TRUE(ann->netPeerSendTo(0, entry(2, false, "Ann", "Fokker", 1)));
    ASSERT_TRUE(ann->netPeerSendTo(0, entry(2, false, "Mallory", "Camel", 9))) << "a second entry changes nothing";
    // 200 frames of 20 ms are 4 seconds, too short for the waiting time to run out, so only a full
    // room can end it here.
    ASSERT_TRUE(framesUntil([&] { return host->isDone(); }, 20, 200));
    EXPECT_LT(sys::elapsedMs(begin, sys::timeMs()), 30000u) << "it started because it was full";

    const screens::MatchHandOver& h = host.record->handOver;
    EXPECT_EQ(h.humanCount, 3);
    EXPECT_EQ(h.slots[1], (screens::MatchSlot{aircraftIndex("Fokker"), "Ann", 1}));
    EXPECT_EQ(h.slots[2], (screens::MatchSlot{0, "Ben", 3})) << "an aircraft not installed is the first one";
    for (auto [client, slot, name] : {std::tuple{ann.get(), 1, "Ann"}, std::tuple{ben.get(), 2, "Ben"}}) {
        SCOPED_TRACE(name);
        // Three player entries and the start. They have been waiting in the client's socket, since
        // a hand-made end reads only when it is polled.
        receive(*client, 4);
        const auto entries = client->all<net::InitPlayerDataMsg>(MessageType::InitPlayerData);
        ASSERT_EQ(entries.size(), 3u);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(entries[static_cast<std::size_t>(s)]->playerSlot, s);
            // Each client gets its own copy of the list with the own mark on one entry, slot 1 for
            // Ann and slot 2 for Ben.
            EXPECT_EQ(entries[static_cast<std::size_t>(s)]->ownSlot != 0, s == slot);
        }
        EXPECT_EQ(entries[static_cast<std::size_t>(slot)]->userNameView(), name);
        const auto starts = client->all<net::StartGameMsg>(MessageType::StartGame);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]->humanCount, 3);
    }
}

TEST_F(WaitingRoomTest, AClientWhoseDataHaveNotComeIsTurnedAwayAtTheStart) {
    Room& host = addRoom(hostSetup(3));
    ASSERT_TRUE(framesUntil([&] { return host->peer().active; }));
    // The silent client connects first and so stands before Ben. Turning it away at the start
    // moves Ben from the second client place to the first.
    auto silent = connectClient();
    acceptClients(host, 1);
    auto ben = connectClient();
    acceptClients(host, 2);
    ASSERT_TRUE(ben->netPeerSendTo(0, entry(0, false, "Ben", "Camel", 3)));
    // Without the silent client's data the room does not count as full, so the host waits out its
    // time; 600 frames of 100 ms give it 60 seconds.
    ASSERT_TRUE(framesUntil([&] { return host->isDone(); }, 100, 600));

    const screens::MatchHandOver& h = host.record->handOver;
    EXPECT_EQ(h.network.clientCount, 1);
    EXPECT_EQ(h.humanCount, 2);
    EXPECT_EQ(h.slots[1].userName, "Ben") << "the one left plays slot 1";
    // Host and Ben fill slots 0 and 1, and the freed slot 2 goes to a computer pilot.
    EXPECT_EQ(h.slots[2].userName, "Player 3");
    receive(*ben, 4);
    const auto entries = ben->all<net::InitPlayerDataMsg>(MessageType::InitPlayerData);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[1]->ownSlot, 0);
    EXPECT_EQ(ben->all<net::StartGameMsg>(MessageType::StartGame).at(0)->humanCount, 2);
    // The host's room is done, so frames would do nothing more. The silent end is polled in real
    // time until it notices the close, and it must have been sent neither a list nor a start.
    ASSERT_TRUE(nettest::waitFor([&] {
        silent->netPeerPoll();
        return silent->lost > 0;
    }));
    EXPECT_TRUE(silent->received.empty());
}

// A connection that the system resets at once: closed with a zero linger time.
void openAndReset(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // Linger switched on with a time of zero makes close() reset the connection instead of ending
    // it in the orderly way.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    ::close(fd);
}

TEST_F(WaitingRoomTest, ConnectionsThatOpenAndResetLeaveTheRealPlayersTheirPlaces) {
    Room& host = addRoom(hostSetup(3));
    ASSERT_TRUE(framesUntil([&] { return host->peer().active; }));
    // No frame runs in between, so the host meets what is left of these connections together in
    // its next updates. A dead connection must not keep one of the two client places.
    for (int i = 0; i < 50; ++i) openAndReset(port);
    addRoom(joinSetup(3, "Ann", "Fokker", 2));
    addRoom(joinSetup(3, "Ben", "Camel", 7));
    const std::uint32_t begin = sys::timeMs();
    ASSERT_TRUE(framesUntil([&] { return allDone(); }));
    EXPECT_LT(sys::elapsedMs(begin, sys::timeMs()), 30000u) << "it started because it was full";

    const screens::MatchHandOver& h = host.record->handOver;
    EXPECT_EQ(h.humanCount, 3);
    EXPECT_EQ(h.network.clientCount, 2);
    // Which of the two gets slot 1 depends on who is accepted first, so the names are sorted
    // before they are compared.
    std::vector<std::string> names{h.slots[1].userName, h.slots[2].userName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Ben"}));
}

TEST_F(WaitingRoomTest, AClientStartsOnlyOnAStartAfterItsOwnPlaceAndTheMessagesBehindItReachTheMatch) {
    KeepingPeer fakeHost;
    fakeHost.isHost = true;
    fakeHost.active = true;
    fakeHost.listeningSocket = net::nlOpen(port, net::kTcpStream);
    ASSERT_TRUE(net::nlListen(fakeHost.listeningSocket));
    Room& ann = addRoom(joinSetup(3, "Ann", "Fokker", 2));
    ASSERT_TRUE(framesUntil([&] {
        fakeHost.netPeerAccept();
        return fakeHost.clientCount == 1;
    }));
    const net::Socket toAnn = fakeHost.clientSockets[0];
    // Writes the messages as one block, then runs frames until Ann's end has received as many
    // bytes as were sent on this connection so far, or until her room is done. One more frame lets
    // the room act on them. Without the byte count, a check that she has not started could pass
    // merely because the data were still on their way.
    auto send = [&](std::initializer_list<const net::NetMessage*> messages) {
        std::vector<std::uint8_t> block;
        for (const net::NetMessage* m : messages) {
            const auto bytes = nettest::encode(*m);
            block.insert(block.end(), bytes.begin(), bytes.end());
        }
        ASSERT_EQ(net::nlWrite(toAnn, block), static_cast<int>(block.size()));
        const std::int64_t sent = net::nlGetSocketStat(toAnn, net::SocketStat::BytesSent);
        ASSERT_TRUE(framesUntil([&] {
            return ann->isDone() ||
                   net::nlGetSocketStat(ann->peer().hostConnection, net::SocketStat::BytesReceived) >= sent;
        }));
        frame();
    };

    net::StartGameMsg start;
    start.humanCount = 6;  // more than the places: held to 3
    send({&start});
    EXPECT_FALSE(ann->hasStarted()) << "no own place yet";
    const auto asHost = entry(0, true, "Usurper", "Camel", 1);
    const auto beyond = entry(5, true, "Far", "Camel", 1);
    // A room of three has slots 0 to 2, and slot 0 is the host's. Neither own mark gives Ann a
    // place, so the start behind them must have no effect either.
    send({&asHost, &beyond, &start});
    EXPECT_FALSE(ann->hasStarted()) << "an own place in slot 0 or beyond the places is no place";

    const auto hana = entry(0, false, "Hana", "Me109", 5);
    const auto own = entry(1, true, "Ann", "Fokker", 9);
    const auto other = entry(2, false, "Ben", "Camel", 7);
    net::SynchMsg synch;
    synch.time = 1234;
    net::ChatMsg chat;
    chat.setText("hello");
    // The second entry gives Ann a valid place, so this start counts. The last two messages stand
    // behind it in the same block: the room has to stop reading at the start and leave them to the
    // match, whose first poll then delivers them.
    send({&hana, &own, &other, &start, &synch, &chat});
    ASSERT_TRUE(ann->isDone());
    const MatchRecord& record = *ann.record;
    EXPECT_EQ(record.received, (std::vector<MessageType>{MessageType::Synch, MessageType::Chat}));
    EXPECT_EQ(record.handOver.network.ownSlot, 1);
    EXPECT_EQ(record.handOver.humanCount, 3);
    EXPECT_EQ(record.handOver.slots[0].userName, "Hana");
}

struct JoinFailureCase {
    const char* name;
    bool hostTurnsAway;  // false: nothing listens on the port
    const char* status;  // what the status label starts with
};

void PrintTo(const JoinFailureCase& c, std::ostream* out) { *out << c.name; }

class JoinFailureTest : public WaitingRoomTest, public ::testing::WithParamInterface<JoinFailureCase> {};

TEST_P(JoinFailureTest, AJoinThatCannotConnectNamesTheCauseAndStays) {
    net::Socket listening = net::kInvalidSocket;
    // If the host turns players away, the port listens and each connection is closed as soon as it
    // is accepted. Otherwise the handle stays invalid and nothing listens.
    if (GetParam().hostTurnsAway) {
        listening = net::nlOpen(port, net::kTcpStream);
        ASSERT_TRUE(net::nlListen(listening));
    }
    Room& ann = addRoom(joinSetup(3, "Ann", "Fokker", 2));
    ASSERT_TRUE(framesUntil([&] {
        if (listening != net::kInvalidSocket) {
            if (const net::Socket s = net::nlAcceptConnection(listening); s != net::kInvalidSocket) {
                (void)net::nlClose(s);
            }
        }
        // An inactive peer alone could also mean that the room has not tried yet; isSetUp() tells
        // that the attempt has been made.
        return !ann->peer().active && ann->isSetUp();
    }));
    // This is 70 seconds of clock, past the fifty after which a connected client plays alone. A
    // failed join must not end that way.
    for (int i = 0; i < 700; ++i) frame(100);
    EXPECT_FALSE(ann->isDone()) << "the room stays until Escape";
    EXPECT_EQ(ann.record->made, 0);
    // rfind from position 0 tests for a prefix, which leaves room for the cause after the colon.
    EXPECT_EQ(ann->statusText().rfind(GetParam().status, 0), 0u) << ann->statusText();
    ASSERT_NE(ann->statusLabel(), nullptr);
    EXPECT_EQ(std::string(ann->statusLabel()->getText()), ann->statusText());
    // frame() does not read the keyboard, so poll() and keys() are called here to bring Escape to
    // the room.
    keys->setKey(kEscape, true);
    ann->poll();
    ann->keys();
    EXPECT_TRUE(ann->isDone());
}

INSTANTIATE_TEST_SUITE_P(Causes, JoinFailureTest,
                         ::testing::Values(JoinFailureCase{"refused", false, "Could not connect to the host: "},
                                           JoinFailureCase{"turned_away", true, "The host closed the connection."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitingRoomTest, TheConsoleKeepsAtMost4095CharactersAndOnlyWithTheDebugFlag) {
    Room& room = addRoom(hostSetup(3));
    room->consoleLine(std::string(5000, 'x'));
    // A line that is too long is cut and not refused: the heading takes 11 characters, so 4084 of
    // the 5000 fit.
    EXPECT_EQ(room->consoleText().size(), WaitingScreen::kConsoleCapacity);
    EXPECT_EQ(room->consoleText().rfind("Debug info:x", 0), 0u);
    room->consoleLine("more");
    EXPECT_EQ(room->consoleText().size(), WaitingScreen::kConsoleCapacity);
    room->clearConsole();
    // The fixture switched the flag on. clearConsole() leaves the heading in place, so the heading
    // alone shows that the hidden line was dropped.
    app::loopFlags().debugOverlay = false;
    room->consoleLine("\nhidden");
    EXPECT_EQ(room->consoleText(), "Debug info:");
}

TEST_F(WaitingRoomTest, ALandscapeThatIsNotInstalledEndsTheRoomWithItsNotice) {
    screens::WaitingRoomSetup setup = hostSetup(3);
    setup.landscapeName = "Venus";
    Room& room = addRoom(setup);
    // Ten frames are only 200 ms of clock, so the room must give up at once and not after its
    // waiting time.
    ASSERT_TRUE(framesUntil([&] { return room->isDone(); }, 20, 10));
    EXPECT_EQ(room->notices, (std::vector<std::string>{WaitingScreen::kLandscapeMissing}));
    EXPECT_FALSE(room->peer().active);
    EXPECT_EQ(room.record->made, 0);
}

TEST_F(WaitingRoomTest, ALobbyHostTakesItsGameOffTheListWhenItStarts) {
    std::string asked;
    ServiceStub stub([&](const std::string&) { return okReply("1\n"); });
    ASSERT_TRUE(stub.ready());
    // The removal request carries the pilot's name and password. This record is shared by the
    // whole program, so the test puts it back to its defaults at the end.
    game::globalPilotStats().userName = "Hana";
    game::globalPilotStats().password = "pw";
    screens::WaitingRoomSetup setup = hostSetup(3);
    setup.gameName = "duel";
    Room& host = addRoom(setup, screens::ServiceAddress{"127.0.0.1", stub.serverPort()});
    // No client joins, so the host waits out its forty seconds and then starts; 600 frames of 100
    // ms leave enough time for that.
    ASSERT_TRUE(framesUntil([&] { return host->isDone(); }, 100, 600));
    EXPECT_EQ(host.record->runs, 1);
    // The whole list of requests is compared, so a second removal or any other request would fail
    // the test too.
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{*net::removeGameUrl("Hana", "pw", "duel")}));
    EXPECT_NE(host->consoleHistory.find("Removing game from list..."), std::string::npos);
    game::globalPilotStats() = game::PilotStats{};
}

}  // namespace
