// Three lobbies in one process, standing for three machines: one hosts a game registered
// with the service's stand-in, the others find it in their lists and join it, and their
// real waiting rooms meet over the loopback interface and start the match.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/process_flags.h"
#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "screens/lobby_screen.h"
#include "screens/waiting_screen.h"
#include "tests/screens/lobby_fixture.h"
#include "tests/screens/service_stub.h"
#include "tests/screens/waiting_room_rig.h"
#include "tests/service/service_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using screens::LobbyScreen;
using screens::WaitingScreen;
using screenstest::KeepingPeer;
using screenstest::MatchRecord;

struct Pilot {
    const char* userName;
    const char* password;
    std::int32_t rank;
};

constexpr Pilot kHost{lobbytest::kUser, lobbytest::kPassword, 4};
constexpr Pilot kAnn{"ann", "annpass1", 2};
constexpr Pilot kBen{"ben", "benpass1", 7};

// One process holds one pilot's statistics; each lobby acts as its own pilot.
void actAs(const Pilot& pilot) {
    game::PilotStats& stats = game::globalPilotStats();
    stats.userName = pilot.userName;
    stats.password = pilot.password;
    stats.rank = pilot.rank;
}

// The lobby's own waiting room, loaded and handed to `inRoom` instead of being run in a
// loop of its own, so that the test can drive every machine's room in one thread.
class RoomLobby : public LobbyScreen {
public:
    using LobbyScreen::LobbyScreen;
    std::function<void(WaitingScreen&)> inRoom;
    int roomsOpened = 0;

protected:
    void runWaitingRoom(const screens::LobbyRoomOrder& order) override {
        std::unique_ptr<WaitingScreen> room = makeWaitingRoom(order);
        ++roomsOpened;
        ASSERT_EQ(room->load(), S_OK);
        if (inRoom) inRoom(*room);
    }
};

class LobbyLoopbackTest : public lobbytest::LobbyFixture {
protected:
    LobbyLoopbackTest() {
        // Without the debug console the set-up runs without its reading pauses.
        app::loopFlags().debugOverlay = false;
        EXPECT_TRUE(net::nlInit());
        gamePort = screenstest::freeTcpPort();
    }
    ~LobbyLoopbackTest() override {
        lobbies.clear();
        net::nlShutdown();
    }

    [[nodiscard]] bool startService() {
        folder.write("seed.txt", std::string("pilot ") + kHost.userName + " " + kHost.password + "\npilot " +
                                     kAnn.userName + " " + kAnn.password + "\npilot " + kBen.userName + " " +
                                     kBen.password + "\n");
        service = std::make_unique<servicetest::ServiceProcess>(
            folder.path(), std::vector<std::string>{"--seed", (folder.path() / "seed.txt").string()});
        return service->start();
    }

    // A lobby of the pilot's, loaded and at rest, whose matches are recorded.
    RoomLobby& openLobby(const Pilot& pilot) {
        actAs(pilot);
        records.push_back(std::make_unique<MatchRecord>());
        screens::LobbyServices s = services(service->port(), "127.0.0.1");
        s.matchFactory = screenstest::recordingFactory(*records.back());
        s.gamePort = gamePort;
        lobbies.push_back(std::make_unique<RoomLobby>(std::move(s)));
        RoomLobby& lobby = *lobbies.back();
        EXPECT_EQ(lobby.load(), S_OK);
        settle(lobby);
        return lobby;
    }
    [[nodiscard]] const MatchRecord& recordOf(const RoomLobby& lobby) const {
        for (std::size_t i = 0; i < lobbies.size(); ++i) {
            if (lobbies[i].get() == &lobby) return *records[i];
        }
        ADD_FAILURE() << "no such lobby";
        return *records.front();
    }

    // The host's game as the pilot would make it.
    void createGame(RoomLobby& host, const std::string& name, int players) {
        actAs(kHost);
        while (host.playerCount() > players) click(host, *host.playersDownButton());
        host.gameNameField()->setText(name.c_str());
        click(host, *host.createButton());
    }

    // The pilot fetches the list, finds the game in row 0, selects it and joins.
    void joinFirstGame(RoomLobby& lobby, const Pilot& pilot, const std::string& game, const std::string& players) {
        actAs(pilot);
        // The click that opened the room we are in is still held; a new click starts from
        // a released button.
        keys->setMouseButton(0, false);
        frame(lobby);
        lobby.queueLobbyRequest(screens::LobbyRequestKind::FetchGames);
        settle(lobby);
        ASSERT_EQ(text(lobby.rowNameButton(0)), game);
        EXPECT_EQ(text(lobby.rowLandscapeButton(0)), "Mars");
        EXPECT_EQ(text(lobby.rowPlayersButton(0)), players);
        click(lobby, *lobby.rowNameButton(0));
        click(lobby, *lobby.joinButton());
    }

    // One frame of every open room, the clock moving on by stepMs, until `done` holds.
    bool roomsUntil(const std::function<bool()>& done, std::uint32_t stepMs = 20, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            sys::advanceManualClock(stepMs);
            for (WaitingScreen* room : rooms) {
                if (room->isDone()) continue;
                room->update();
                if (!room->isDone()) room->render();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    [[nodiscard]] bool roomsDone() const {
        return std::all_of(rooms.begin(), rooms.end(), [](const WaitingScreen* r) { return r->isDone(); });
    }

    [[nodiscard]] std::string listedGames() const {
        return servicetest::fetch(service->port(), net::gameListUrl(kAnn.userName, kAnn.password, 1, 12)).body;
    }

    testsupport::TempFolder folder;
    std::unique_ptr<servicetest::ServiceProcess> service;
    std::uint16_t gamePort = 0;
    std::vector<std::unique_ptr<MatchRecord>> records;
    std::vector<std::unique_ptr<RoomLobby>> lobbies;
    std::vector<WaitingScreen*> rooms;  // the rooms open now, the host's first
};

TEST_F(LobbyLoopbackTest, AHostAndTwoJoiningLobbiesStartAMatchOfThreeAndTheGameLeavesTheList) {
    ASSERT_TRUE(startService()) << "the stand-in did not start";
    RoomLobby& host = openLobby(kHost);
    RoomLobby& ann = openLobby(kAnn);
    RoomLobby& ben = openLobby(kBen);
    std::string listedWhileWaiting;
    int hostClientLimit = -1;

    host.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        hostClientLimit = room.peer().maxClients;
        ASSERT_TRUE(roomsUntil([&] { return room.peer().active; }));
        listedWhileWaiting = listedGames();
        joinFirstGame(ann, kAnn, "duel", "3");
    };
    ann.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        ASSERT_TRUE(roomsUntil([&] { return rooms[0]->player(1).filled; }));
        joinFirstGame(ben, kBen, "duel", "3");
    };
    ben.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        // The host's room takes its game off the list as its pilot.
        actAs(kHost);
        ASSERT_TRUE(roomsUntil([&] { return roomsDone(); }));
    };
    createGame(host, "duel", 3);
    settle(host);

    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(hostClientLimit, 2) << "one place is the host's own";
    EXPECT_EQ(listedWhileWaiting, "1\nduel=Mars=127.000.000.001=3\n");
    EXPECT_EQ(listedGames(), "1\n") << "the game left the list when the match started";
    // Back in its lobby, the host's list no longer shows the game.
    EXPECT_EQ(host.rowGameLine(0), "");

    const MatchRecord& h = recordOf(host);
    ASSERT_EQ(h.runs, 1);
    EXPECT_TRUE(h.handOver.network.isHost);
    EXPECT_EQ(h.handOver.network.clientCount, 2);
    EXPECT_EQ(h.handOver.humanCount, 3);
    EXPECT_EQ(h.handOver.playerCount, 3);
    EXPECT_EQ(h.handOver.slots[0].userName, kHost.userName);
    EXPECT_EQ(h.handOver.slots[1].userName, kAnn.userName) << "the first to join plays slot 1";
    EXPECT_EQ(h.handOver.slots[2].userName, kBen.userName);
    EXPECT_EQ(h.handOver.slots[2].rank, kBen.rank);
    for (const auto& [lobby, slot] : {std::pair{&ann, 1}, std::pair{&ben, 2}}) {
        const MatchRecord& c = recordOf(*lobby);
        ASSERT_EQ(c.runs, 1);
        EXPECT_FALSE(c.handOver.network.isHost);
        EXPECT_EQ(c.handOver.network.ownSlot, slot);
        EXPECT_EQ(c.handOver.humanCount, 3);
        EXPECT_EQ(c.handOver.slots, h.handOver.slots) << "every machine plays the same places";
        EXPECT_EQ(lobby->roomsOpened, 1);
        EXPECT_NE(lobby->chatField(), nullptr) << "the lobby is loaded again after the room";
    }
}

// Between a peer that claims the host's place, sends a start and floods the host with
// player data, and four places taken by three clients, a fourth is turned away.
TEST_F(LobbyLoopbackTest, AMisbehavingPeerChangesNothingOnTheHostAndAFourthClientIsTurnedAway) {
    ASSERT_TRUE(startService()) << "the stand-in did not start";
    RoomLobby& host = openLobby(kHost);
    RoomLobby& ann = openLobby(kAnn);
    RoomLobby& ben = openLobby(kBen);
    std::unique_ptr<KeepingPeer> mallory;
    std::unique_ptr<KeepingPeer> dora;
    std::string benStatus;
    bool startedByPeer = true;
    std::vector<WaitingScreen::Player> afterFlood;

    host.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        ASSERT_TRUE(roomsUntil([&] { return room.peer().active; }));
        mallory = screenstest::connectKeepingClient(gamePort);
        ASSERT_TRUE(roomsUntil([&] { return room.peer().clientCount == 1; }));
        // Its sender byte and its place both name slot 0, as the host's own entry would.
        ASSERT_TRUE(mallory->netPeerSendTo(0, screenstest::playerEntry(0, true, "Mallory", "Camel", 9)));
        net::StartGameMsg start;
        start.humanCount = 4;
        ASSERT_TRUE(mallory->netPeerSendTo(0, start));
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(mallory->netPeerSendTo(
                0, screenstest::playerEntry(i % 6, i % 2 == 0, "Flood" + std::to_string(i), "Fokker", i % 10)));
        }
        const std::int64_t sent = net::nlGetSocketStat(mallory->hostConnection, net::SocketStat::BytesSent);
        ASSERT_TRUE(roomsUntil([&] {
            return net::nlGetSocketStat(room.peer().clientSockets[0], net::SocketStat::BytesReceived) >= sent;
        }));
        (void)roomsUntil([] { return false; }, 20, 10);  // what is still on its way
        startedByPeer = room.hasStarted() || room.isDone();
        for (int slot = 0; slot < 4; ++slot) afterFlood.push_back(room.player(slot));
        joinFirstGame(ann, kAnn, "duel", "4");
    };
    ann.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        ASSERT_TRUE(roomsUntil([&] { return rooms[0]->player(2).filled; }));
        // A third client that has not sent its data yet holds the last place.
        dora = screenstest::connectKeepingClient(gamePort);
        ASSERT_TRUE(roomsUntil([&] { return rooms[0]->peer().clientCount == 3; }));
        joinFirstGame(ben, kBen, "duel", "4");
    };
    ben.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        ASSERT_TRUE(roomsUntil([&] { return room.isSetUp() && !room.peer().active; }));
        benStatus = room.statusText();
        EXPECT_FALSE(room.isDone()) << "a room turned away stays until Escape";
        rooms.pop_back();
        actAs(kHost);
        ASSERT_TRUE(dora->netPeerSendTo(0, screenstest::playerEntry(3, false, "Dora", "Camel", 1)));
        ASSERT_TRUE(roomsUntil([&] { return roomsDone(); }));
    };
    createGame(host, "duel", 4);
    settle(host);

    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_FALSE(startedByPeer) << "a client's start message does not start the host";
    ASSERT_EQ(afterFlood.size(), 4u);
    EXPECT_EQ(afterFlood[0].userName, kHost.userName) << "the host's place stays the host's";
    EXPECT_EQ(afterFlood[1].userName, "Mallory") << "the peer plays the place of its connection, once";
    EXPECT_FALSE(afterFlood[2].filled);
    EXPECT_FALSE(afterFlood[3].filled);
    EXPECT_EQ(benStatus.rfind(WaitingScreen::kHostClosed, 0), 0u) << benStatus;
    EXPECT_EQ(recordOf(ben).made, 0);

    const MatchRecord& h = recordOf(host);
    ASSERT_EQ(h.runs, 1);
    EXPECT_EQ(h.handOver.humanCount, 4);
    EXPECT_EQ(h.handOver.network.clientCount, 3);
    std::vector<std::string> names;
    for (int slot = 0; slot < 4; ++slot) names.push_back(h.handOver.slots[static_cast<std::size_t>(slot)].userName);
    EXPECT_EQ(names, (std::vector<std::string>{kHost.userName, "Mallory", kAnn.userName, "Dora"}));
    EXPECT_EQ(recordOf(ann).handOver.slots, h.handOver.slots);
    EXPECT_EQ(listedGames(), "1\n");
}

// A listed address that is not four decimal groups opens a room that names the failed
// connection and stays, rather than connecting somewhere else.
TEST_F(LobbyLoopbackTest, AGameWhoseAddressDoesNotParseOpensARoomThatNamesTheFailedConnection) {
    screenstest::ServiceStub stub([](const std::string&) { return screenstest::okReply("1\nfar=Mars=300.000.000.001=3\n"); });
    ASSERT_TRUE(stub.ready());
    screens::LobbyServices s = services(stub.serverPort());
    s.gamePort = gamePort;
    RoomLobby lobby(std::move(s));
    ASSERT_EQ(lobby.load(), S_OK);
    settle(lobby);
    ASSERT_EQ(text(lobby.rowNameButton(0)), "far");
    std::string status;
    bool connected = true;
    lobby.inRoom = [&](WaitingScreen& room) {
        rooms.push_back(&room);
        ASSERT_TRUE(roomsUntil([&] { return room.isSetUp(); }));
        (void)roomsUntil([] { return false; }, 20, 10);
        status = room.statusText();
        connected = room.peer().active;
        EXPECT_FALSE(room.isDone()) << "the room stays until Escape";
    };
    click(lobby, *lobby.rowNameButton(0));
    click(lobby, *lobby.joinButton());
    EXPECT_EQ(lobby.roomsOpened, 1);
    EXPECT_FALSE(connected);
    EXPECT_EQ(status.rfind(WaitingScreen::kCouldNotConnect, 0), 0u) << status;
}

}  // namespace
