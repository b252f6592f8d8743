// The lobby against the service's stand-in, run as the program it is.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/service_requests.h"
#include "screens/lobby_screen.h"
#include "tests/screens/lobby_fixture.h"
#include "tests/service/service_fixture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace {

using lobbytest::NotingLobby;
using screens::LobbyRoomOrder;
using screens::LobbyScreen;

class LobbyServiceTest : public lobbytest::LobbyFixture {
protected:
    // The stand-in with this pilot and the seed's further lines, and the test's options.
    [[nodiscard]] bool startService(const std::string& seedLines = {}, std::vector<std::string> options = {}) {
        folder.write("seed.txt", "pilot pilot7 secret12\npilot ann annpass1\n" + seedLines);
        options.insert(options.begin(), {"--seed", (folder.path() / "seed.txt").string()});
        service = std::make_unique<servicetest::ServiceProcess>(folder.path(), std::move(options));
        return service->start();
    }

    [[nodiscard]] std::unique_ptr<NotingLobby> openLobby(std::optional<std::string> address = "10.0.0.7") {
        auto lobby = std::make_unique<NotingLobby>(services(service->port(), std::move(address)));
        EXPECT_EQ(lobby->load(), S_OK);
        settle(*lobby);
        return lobby;
    }

    // The stand-in's list as another pilot sees it.
    [[nodiscard]] std::string listedGames() const {
        return servicetest::fetch(service->port(), net::gameListUrl("ann", "annpass1", 1, 12)).body;
    }

    testsupport::TempFolder folder;
    std::unique_ptr<servicetest::ServiceProcess> service;
};

TEST_F(LobbyServiceTest, CreateRegistersThePaddedAddressAndPlayerCountAndHostsTheGame) {
    ASSERT_TRUE(startService());
    auto lobby = openLobby("10.0.0.7");
    click(*lobby, *lobby->playersDownButton());
    click(*lobby, *lobby->playersDownButton());
    lobby->gameNameField()->setText("duel");
    std::string listedWhileHosting;
    lobby->inRoom = [&] { listedWhileHosting = listedGames(); };
    click(*lobby, *lobby->createButton());
    settle(*lobby);
    ASSERT_EQ(lobby->rooms.size(), 1u);
    const LobbyRoomOrder& room = lobby->rooms[0];
    EXPECT_EQ(room.mode, LobbyRoomOrder::Mode::Host);
    EXPECT_EQ(room.gameName, "duel");
    EXPECT_EQ(room.landscapeName, "Mars");
    EXPECT_EQ(room.playerCount, 4);
    EXPECT_EQ(room.userName, lobbytest::kUser);
    EXPECT_EQ(listedWhileHosting, "1\nduel=Mars=010.000.000.007=4\n");
    // Back in the lobby the list is fetched again and shows the game.
    EXPECT_EQ(text(lobby->rowNameButton(0)), "duel");
    EXPECT_EQ(text(lobby->rowPlayersButton(0)), "4");
}

TEST_F(LobbyServiceTest, JoinOpensTheRoomInJoinModeWithTheLinesAddress) {
    ASSERT_TRUE(startService("game duel Meadow 192.168.001.005 3 ann\ngame solo Mars 010.000.000.009 6 ann\n"));
    auto lobby = openLobby();
    int duelRow = -1;
    for (int row = 0; row < 2; ++row) {
        if (text(lobby->rowNameButton(row)) == "duel") duelRow = row;
    }
    ASSERT_GE(duelRow, 0);
    click(*lobby, *lobby->rowNameButton(duelRow));
    click(*lobby, *lobby->joinButton());
    ASSERT_EQ(lobby->rooms.size(), 1u);
    const LobbyRoomOrder& room = lobby->rooms[0];
    EXPECT_EQ(room.mode, LobbyRoomOrder::Mode::Join);
    EXPECT_EQ(room.hostAddress, "192.168.001.005");
    EXPECT_EQ(room.landscapeName, "Meadow");
    EXPECT_EQ(room.playerCount, 3);
    EXPECT_EQ(room.aircraftName, "Fokker");
}

TEST_F(LobbyServiceTest, AFailedRegistrationStillOpensTheRoomAsHost) {
    ASSERT_TRUE(startService({}, {"--test-fail-action", "40"}));
    auto lobby = openLobby();
    lobby->gameNameField()->setText("duel");
    click(*lobby, *lobby->createButton());
    ASSERT_TRUE(waitFor([&] {
        frame(*lobby, 0);
        return !lobby->rooms.empty();
    }));
    settle(*lobby);
    ASSERT_EQ(lobby->rooms.size(), 1u);
    EXPECT_EQ(lobby->rooms[0].mode, LobbyRoomOrder::Mode::Host);
    EXPECT_EQ(lobby->rooms[0].gameName, "duel");
    EXPECT_EQ(listedGames(), "1\n");
}

// The lookup fails while the chat fetch is in flight, with the list, the registration
// and a chat post waiting behind it: the message shows once, and the post still goes out.
TEST_F(LobbyServiceTest, AFailingAddressLookupShowsItsMessageOnceAndTheOtherKindsRunOn) {
    ASSERT_TRUE(startService({}, {"--test-delay-ms", "200"}));
    int lookups = 0;
    screens::LobbyServices s = services(service->port());
    s.localAddress = [&lookups]() -> std::optional<std::string> {
        ++lookups;
        return std::nullopt;
    };
    NotingLobby lobby(s);
    ASSERT_EQ(lobby.load(), S_OK);
    frame(lobby);
    ASSERT_TRUE(lobby.requestInFlight());
    lobby.gameNameField()->setText("duel");
    click(lobby, *lobby.createButton());
    lobby.chatField()->setText("hello");
    click(lobby, *lobby.sendButton());
    EXPECT_EQ(lobby.queuedKind(2), screens::LobbyRequestKind::CreateGame);
    EXPECT_EQ(lobby.queuedKind(3), screens::LobbyRequestKind::PostChat);
    int shown = 0;
    std::string last;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((lobby.requestInFlight() || lobby.queuedKind(0) != screens::LobbyRequestKind::None) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame(lobby, 0);
        const std::string now = text(lobby.statusLabel());
        if (now != last && now == LobbyScreen::kNoLocalAddress) ++shown;
        last = now;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(lobby.rooms.empty());
    EXPECT_EQ(listedGames(), "1\n");
    const std::string chat = servicetest::fetch(service->port(), net::fetchChatUrl()).body;
    EXPECT_NE(chat.find("=pilot7> hello\n"), std::string::npos) << chat;
    // The post was followed by a fetch of the chat, which shows the line.
    EXPECT_EQ(text(lobby.chatLabel(10)), "pilot7>");
    EXPECT_EQ(text(lobby.chatLabel(11)), " hello");
}

// With a service that takes requests and never answers, the lobby goes on drawing and
// paging; the request waits out its limit in its own thread.
TEST_F(LobbyServiceTest, ASilentServiceLeavesTheLobbyDrawingAndPaging) {
    ASSERT_TRUE(startService({}, {"--test-never-answer"}));
    auto lobby = std::make_unique<NotingLobby>(services(service->port()));
    ASSERT_EQ(lobby->load(), S_OK);
    frame(*lobby);
    const int drawsBefore = testsupport::recordingDevice(renderer).drawCount();
    for (int page = 1; page <= 5; ++page) {
        click(*lobby, *lobby->pageDownButton());
        for (int i = 0; i < 10; ++i) frame(*lobby);
        EXPECT_EQ(text(lobby->rowNumberLabel(0)), std::to_string(1 + 12 * page) + ".");
    }
    EXPECT_TRUE(lobby->requestInFlight());
    EXPECT_EQ(text(lobby->statusLabel()), LobbyScreen::kConnecting);
    EXPECT_GT(testsupport::recordingDevice(renderer).drawCount(), drawsBefore);
    // Leaving does not wait for the request's limit.
    const auto before = std::chrono::steady_clock::now();
    lobby.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(LobbyScreen::kChatTimeoutMs));
}

}  // namespace
