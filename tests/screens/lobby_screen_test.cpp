/*
 * Drives the lobby screen frame by frame on a manual clock against an in-process service whose
 * answers each test chooses. A test sets the reply bodies, opens a lobby, clicks or presses keys,
 * and lets the requests settle; it then reads the widgets, the paths the service was asked for,
 * and the rooms and selection screens that the noting lobby recorded. Bodies must be set before
 * the lobby is opened if its first fetches are to see them, since loading queues a chat and a list
 * fetch. Settings, name lists and pilot are process-wide and come from the fixture, while the
 * reply bodies are shared with the thread that answers.
 */
#include "screens/lobby_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/base/log.h"
#include "screens/aircraft_select_screen.h"
#include "screens/landscape_select_screen.h"
#include "tests/screens/lobby_fixture.h"
#include "tests/screens/service_stub.h"

namespace {

using lobbytest::NotingLobby;
using screens::LobbyRequestKind;
using screens::LobbyRoomOrder;
using screens::LobbyScreen;

// Skips the seven characters of "action=" and lets atoi stop at the next "&": "action=31&data="
// gives 31. A path without an action gives -1, which matches no body.
int actionOf(const std::string& path) {
    const std::size_t at = path.find("action=");
    return at == std::string::npos ? -1 : std::atoi(path.c_str() + at + 7);
}

// In reply order, oldest first; the lobby's rows show them the other way round.
std::string threeGames() {
    return "1\ngame1=Mars=010.000.000.001=3\ngame2=Mars=010.000.000.002=4\ngame3=Meadow=010.000.000.003=5\n";
}

// The lobby against an in-process stand-in whose answer a test sets per action.
class LobbyTest : public lobbytest::LobbyFixture {
protected:
    LobbyTest() : stub([this](const std::string& path) { return answer(path); }) { EXPECT_TRUE(stub.ready()); }

    // Takes effect from the next answer on. An action without a body is answered with a failure,
    // so a test that expects success for a new action must set one.
    void setBody(int action, std::string body) {
        const std::lock_guard<std::mutex> guard(mutex);
        bodies[action] = std::move(body);
    }

    // Settling runs frames of 0 ms, so the returned lobby has made its first chat and list fetch
    // while no time has passed on the manual clock.
    std::unique_ptr<NotingLobby> openLobby(std::optional<std::string> address = "10.0.0.7") {
        auto lobby = std::make_unique<NotingLobby>(services(stub.serverPort(), std::move(address)));
        EXPECT_EQ(lobby->load(), S_OK);
        settle(*lobby);
        return lobby;
    }

    // The paths asked for with this action, in order.
    std::vector<std::string> asked(int action) {
        // Filtering by action lets a test count one kind of request without regard to the others
        // made in between.
        std::vector<std::string> out;
        for (const std::string& path : stub.paths()) {
            if (actionOf(path) == action) out.push_back(path);
        }
        return out;
    }

    std::mutex mutex;
    // A bare "1" line is a success without content. The tests below see 31 fetch the chat, 42 the
    // game list, 30 post a chat line and 40 create a game.
    std::map<int, std::string> bodies{{31, "1\n"}, {42, "1\n"}, {30, "1\n"}, {40, "1\n"}};
    // Set by the test while the answering thread polls it outside the mutex, hence atomic.
    std::atomic<bool> holdList{false};
    // Declared after the state its callback reads: members are destroyed in reverse order, so the
    // stub goes before the mutex, bodies and flag do.
    screenstest::ServiceStub stub;

private:
    // Runs on the answering side. A held list request waits before the mutex is taken; waiting
    // with it locked would block setBody and the answers to other actions.
    std::string answer(const std::string& path) {
        const int action = actionOf(path);
        while (action == 42 && holdList) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::lock_guard<std::mutex> guard(mutex);
        const auto body = bodies.find(action);
        return screenstest::okReply(body != bodies.end() ? body->second : "0Unknown request.");
    }
};

TEST_F(LobbyTest, LoadsItsWidgetsAndFetchesTheChatThenTheFirstPage) {
    LobbyScreen lobby(services(stub.serverPort()));
    EXPECT_EQ(lobby.backgroundFile(), ".\\lobbyscreen.jpg");
    ASSERT_EQ(lobby.load(), S_OK);
    EXPECT_EQ(lobby.okButton(), nullptr);
    EXPECT_EQ(lobby.backButton(), nullptr);
    EXPECT_EQ(lobby.titleLabel()->getText(), nullptr);
    // Loading only queues the two requests; they go out in the frames that settle runs.
    EXPECT_EQ(lobby.queuedKind(0), LobbyRequestKind::FetchChat);
    EXPECT_EQ(lobby.queuedKind(1), LobbyRequestKind::FetchGames);
    for (int row = 0; row < screens::kGameRowCount; ++row) {
        EXPECT_EQ(text(lobby.rowNumberLabel(row)), std::to_string(row + 1) + ".");
        EXPECT_EQ(text(lobby.rowNameButton(row)), "<none>");
    }
    EXPECT_EQ(text(lobby.statusLabel()), "Status");
    EXPECT_EQ(lobby.chatField()->maxLength(), 34);
    EXPECT_EQ(lobby.gameNameField()->maxLength(), 8);
    EXPECT_FLOAT_EQ(lobby.sendButton()->x(), 0.392f);
    settle(lobby);
    EXPECT_EQ(text(lobby.statusLabel()), "Complete.");
    const std::vector<std::string> paths = stub.paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/cgi-bin/quarvelind2.cgi?action=31&data=");
    // Name and password each follow their two-digit length, 06 for pilot7, and the first and last
    // row wanted follow as six digits each: 000001 and 000012.
    EXPECT_EQ(paths[1], "/cgi-bin/quarvelind2.cgi?action=42&data=06pilot708secret12000001000012");
    // The landscape and aircraft choices name the settings' entries.
    EXPECT_EQ(text(lobby.landscapeChoiceButton()), "Mars");
    EXPECT_EQ(text(lobby.aircraftChoiceButton()), "Fokker");
    EXPECT_EQ(text(lobby.playerCountLabel()), "6");
    lobby.release();
    // The accessors must give null after a release, since the widgets are gone; a caller may not
    // keep a widget pointer across it.
    EXPECT_EQ(lobby.chatField(), nullptr);
    EXPECT_EQ(lobby.rowNameButton(0), nullptr);
}

TEST_F(LobbyTest, QueueHoldsEachKindOnceInOrderAndDequeuingAFetchRestartsItsTimer) {
    auto lobby = openLobby();
    // Lets both timers grow past zero, so that a restart can be told from a timer that never ran.
    for (int i = 0; i < 10; ++i) frame(*lobby);
    const std::int32_t grown = lobby->chatTimerMs();
    ASSERT_GT(grown, 0);
    ASSERT_EQ(lobby->listTimerMs(), grown);
    // Six calls make four entries: the second FetchGames and the second PostChat are dropped, and
    // the first of each keeps its place.
    for (auto kind : {LobbyRequestKind::FetchGames, LobbyRequestKind::PostChat, LobbyRequestKind::FetchGames,
                      LobbyRequestKind::FetchChat, LobbyRequestKind::PostChat, LobbyRequestKind::CreateGame}) {
        lobby->queueLobbyRequest(kind);
    }
    const std::vector<LobbyRequestKind> queued{lobby->queuedKind(0), lobby->queuedKind(1), lobby->queuedKind(2),
                                               lobby->queuedKind(3)};
    EXPECT_EQ(queued, (std::vector{LobbyRequestKind::FetchGames, LobbyRequestKind::PostChat,
                                   LobbyRequestKind::FetchChat, LobbyRequestKind::CreateGame}));
    // Takes FetchGames off the front. Only the list timer restarts, and the remaining entries move
    // up by one.
    lobby->dequeueLobbyRequest();
    EXPECT_EQ(lobby->listTimerMs(), 0);
    EXPECT_EQ(lobby->chatTimerMs(), grown);
    EXPECT_EQ(lobby->queuedKind(0), LobbyRequestKind::PostChat);
    EXPECT_EQ(lobby->queuedKind(3), LobbyRequestKind::None);
    // PostChat is no fetch, so removing it leaves the chat timer running; the FetchChat removed
    // next resets it.
    lobby->dequeueLobbyRequest();
    EXPECT_EQ(lobby->chatTimerMs(), grown);
    lobby->dequeueLobbyRequest();
    EXPECT_EQ(lobby->chatTimerMs(), 0);
    EXPECT_EQ(lobby->queuedKind(0), LobbyRequestKind::CreateGame);
    EXPECT_EQ(lobby->queuedKind(1), LobbyRequestKind::None);
}

TEST_F(LobbyTest, ChatAndListAreFetchedAgainAfterThirtySeconds) {
    auto lobby = openLobby();
    for (int i = 0; i < 1500; ++i) frame(*lobby);  // 30 s of 20 ms frames
    EXPECT_EQ(asked(31).size(), 1u);
    EXPECT_EQ(asked(42).size(), 1u);
    // At exactly 30000 ms nothing is due yet; this frame brings the timers to 30020 ms.
    frame(*lobby);
    settle(*lobby);
    EXPECT_EQ(asked(31).size(), 2u);
    EXPECT_EQ(asked(42).size(), 2u);
}

TEST_F(LobbyTest, ThreeGamesShowNewestFirstAndJoiningTheTopRowJoinsTheThirdGame) {
    setBody(42, threeGames());
    auto lobby = openLobby();
    const std::vector<std::vector<std::string>> expected{
        {"game3", "Meadow", "5"}, {"game2", "Mars", "4"}, {"game1", "Mars", "3"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(lobby->rowNameButton(row)), expected[static_cast<std::size_t>(row)][0]);
        EXPECT_EQ(text(lobby->rowLandscapeButton(row)), expected[static_cast<std::size_t>(row)][1]);
        EXPECT_EQ(text(lobby->rowPlayersButton(row)), expected[static_cast<std::size_t>(row)][2]);
    }
    EXPECT_EQ(text(lobby->rowNameButton(3)), "<none>");
    // Any of a row's buttons selects the whole row; this one is the landscape's, and the name
    // button shows the selection colour.
    click(*lobby, *lobby->rowLandscapeButton(0));
    EXPECT_EQ(lobby->selectedRow(), 0);
    EXPECT_EQ(lobby->rowNameButton(0)->textColour(), LobbyScreen::kSelectedRowColour);
    EXPECT_EQ(lobby->rowNameButton(1)->textColour(), LobbyScreen::kRowColour);
    click(*lobby, *lobby->joinButton());
    ASSERT_EQ(lobby->rooms.size(), 1u);
    // Row 0 stands for the reply's last line, so the order must carry game3's address and places.
    // Taking the row number as an index into the reply would join game1.
    const LobbyRoomOrder& room = lobby->rooms[0];
    EXPECT_EQ(room.mode, LobbyRoomOrder::Mode::Join);
    EXPECT_EQ(room.hostAddress, "010.000.000.003");
    EXPECT_EQ(room.landscapeName, "Meadow");
    EXPECT_EQ(room.playerCount, 5);
    EXPECT_EQ(room.aircraftName, "Fokker");
    EXPECT_EQ(room.userName, lobbytest::kUser);
    EXPECT_EQ(room.rank, 4);
    // Back from the room the lobby is loaded again and fetches chat and list anew.
    ASSERT_NE(lobby->chatField(), nullptr);
    // One fetch of each kind came from opening the lobby, the second from loading it again after
    // the room.
    settle(*lobby);
    EXPECT_EQ(asked(31).size(), 2u);
    EXPECT_EQ(asked(42).size(), 2u);
}

TEST_F(LobbyTest, TwelveGamesFillEveryRowAndAShortLineGivesEmptyTextsAndNoPlayers) {
    std::string reply = "1\nsolo\n";
    // The reply runs solo, g11 down to g1, so reversing it puts g1 in row 0 and the oldest game,
    // solo, in row 11.
    for (int i = 11; i >= 1; --i) reply += "g" + std::to_string(i) + "=Mars=010.000.000.001=6\n";
    setBody(42, reply);
    auto lobby = openLobby();
    for (int row = 0; row < 11; ++row) EXPECT_EQ(text(lobby->rowNameButton(row)), "g" + std::to_string(row + 1));
    EXPECT_EQ(text(lobby->rowNameButton(11)), "solo");
    // A row with a game gets empty text for a missing field, not the null text of an empty row.
    EXPECT_EQ(text(lobby->rowLandscapeButton(11)), "");
    EXPECT_EQ(text(lobby->rowPlayersButton(11)), "0");
}

TEST_F(LobbyTest, ClickingAnEmptyRowClearsTheSelectionAndJoinThenAsksForAGame) {
    setBody(42, "1\nduel=Mars=010.000.000.001=3\n");
    auto lobby = openLobby();
    click(*lobby, *lobby->rowNameButton(0));
    ASSERT_EQ(lobby->selectedRow(), 0);
    // Row 5 has no game behind it, so the click removes the selection instead of moving it.
    click(*lobby, *lobby->rowPlayersButton(5));
    EXPECT_EQ(lobby->selectedRow(), -1);
    click(*lobby, *lobby->joinButton());
    EXPECT_TRUE(lobby->rooms.empty());
    EXPECT_EQ(text(lobby->statusLabel()), LobbyScreen::kSelectAGame);
    EXPECT_TRUE(clicked());
}

TEST_F(LobbyTest, JoiningAGameOnALandscapeNotInstalledOpensNothing) {
    // The fixture installs only Mars and Meadow, so the name is looked up in vain and no room
    // order is made.
    setBody(42, "1\nduel=Moon=010.000.000.001=3\n");
    auto lobby = openLobby();
    click(*lobby, *lobby->rowNameButton(0));
    click(*lobby, *lobby->joinButton());
    EXPECT_TRUE(lobby->rooms.empty());
    EXPECT_EQ(text(lobby->statusLabel()), LobbyScreen::kLandscapeMissing);
}

TEST_F(LobbyTest, PagingStopsAtTheFirstAndTheLastPage) {
    auto lobby = openLobby();
    click(*lobby, *lobby->pageUpButton());
    EXPECT_EQ(lobby->firstRowNumber(), 1);
    EXPECT_EQ(text(lobby->rowNumberLabel(0)), "1.");
    // A full step would lead to 492, past the last page; the number is held at 489, whose twelve
    // rows end at 500.
    lobby->setFirstRowNumber(480);
    click(*lobby, *lobby->pageDownButton());
    EXPECT_EQ(lobby->firstRowNumber(), 489);
    EXPECT_EQ(text(lobby->rowNumberLabel(0)), "489.");
    EXPECT_EQ(text(lobby->rowNumberLabel(11)), "500.");
    click(*lobby, *lobby->pageDownButton());
    EXPECT_EQ(lobby->firstRowNumber(), 489);
}

TEST_F(LobbyTest, TwoPageDownsWithinTheDelayFetchOnceForTheFinalPage) {
    setBody(42, threeGames());
    auto lobby = openLobby();
    ASSERT_EQ(asked(42).size(), 1u);
    click(*lobby, *lobby->pageDownButton());
    // The rows are emptied at once and show their new numbers.
    EXPECT_EQ(text(lobby->rowNameButton(0)), "<none>");
    EXPECT_EQ(text(lobby->rowNumberLabel(0)), "13.");
    for (int i = 0; i < 25; ++i) frame(*lobby);  // 500 ms
    click(*lobby, *lobby->pageDownButton());
    for (int i = 0; i < 65; ++i) frame(*lobby);  // 1300 ms more
    // The second click restarts the delay. About 1860 ms have passed since the first page change,
    // but only about 1320 since the second, so nothing may have been fetched yet.
    settle(*lobby);
    EXPECT_EQ(asked(42).size(), 1u) << "no fetch before the delay has passed since the last change";
    // Another 300 ms bring the time since the second change to about 1620 ms, past the delay.
    for (int i = 0; i < 15; ++i) frame(*lobby);
    settle(*lobby);
    const std::vector<std::string> lists = asked(42);
    ASSERT_EQ(lists.size(), 2u);
    // Two pages of twelve further on, the rows are 25 to 36; the page in between is never asked
    // for.
    EXPECT_TRUE(lists[1].ends_with("000025000036")) << lists[1];
    EXPECT_EQ(text(lobby->rowNameButton(0)), "game3");
}

// A page that arrives after the pilot has paged away is not shown under the new numbers,
// and the new page still comes after the paging delay, not at the next 30 s fetch.
TEST_F(LobbyTest, AReplyForAPageLeftMeanwhileIsNotShownAndTheNewPageFollows) {
    setBody(42, threeGames());
    // Set before the lobby loads, so that its first list request is caught. openLobby would not do
    // here, as it settles and would wait for the held reply.
    holdList = true;
    auto lobby = std::make_unique<NotingLobby>(services(stub.serverPort()));
    ASSERT_EQ(lobby->load(), S_OK);
    // The request for rows 1 to 12 must have reached the service before the page changes;
    // otherwise no reply would be under way for the page being left.
    ASSERT_TRUE(waitFor([&] {
        frame(*lobby, 0);
        return !asked(42).empty();
    }));
    click(*lobby, *lobby->pageDownButton());
    holdList = false;
    // The old page's reply comes in here, with the clock standing, so the paging delay cannot run
    // out meanwhile.
    settle(*lobby);
    EXPECT_EQ(text(lobby->rowNameButton(0)), "<none>");
    EXPECT_EQ(text(lobby->rowNumberLabel(0)), "13.");
    for (int i = 0; i < 80; ++i) frame(*lobby);  // 1600 ms
    settle(*lobby);
    const std::vector<std::string> lists = asked(42);
    // Two list requests in all: the one held and the one for rows 13 to 24.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[1].ends_with("000013000024")) << lists[1];
    EXPECT_EQ(text(lobby->rowNameButton(0)), "game3");
}

TEST_F(LobbyTest, ChatIsSentOnlyWithTextAndReturnOnlyWhileTheFieldHasTheFocus) {
    auto lobby = openLobby();
    click(*lobby, *lobby->sendButton());
    settle(*lobby);
    EXPECT_TRUE(asked(30).empty()) << "an empty line is not sent";
    // The text stays in the field through the refused Return, so the keypad's Enter sends this
    // same line once the focus is back.
    lobby->chatField()->setText("hello there");
    lobby->chatField()->setFocused(false);
    press(*lobby, screenstest::kReturn);
    settle(*lobby);
    EXPECT_TRUE(asked(30).empty()) << "Return outside the field";
    lobby->chatField()->setFocused(true);
    press(*lobby, screenstest::kKeypadEnter);
    settle(*lobby);
    const std::vector<std::string> posts = asked(30);
    ASSERT_EQ(posts.size(), 1u);
    // "pilot7> hello there": 19 characters, escaped after the length is taken.
    EXPECT_TRUE(posts[0].ends_with("data=06pilot708secret1219pilot7%3e%20hello%20there")) << posts[0];
    // The field is emptied once the line is sent, so a second Return would find nothing to send.
    EXPECT_STREQ(lobby->chatField()->getText(), "");
    // The chat is fetched again after a post.
    EXPECT_EQ(actionOf(stub.paths().back()), 31);
}

TEST_F(LobbyTest, AGameNameOutsideThreeToEightCharactersIsRefused) {
    auto lobby = openLobby();
    // Two characters is one short of the minimum, and the refusal comes before any request is
    // queued.
    lobby->gameNameField()->setText("ab");
    click(*lobby, *lobby->createButton());
    settle(*lobby);
    EXPECT_EQ(text(lobby->statusLabel()), LobbyScreen::kNameYourGame);
    EXPECT_TRUE(asked(40).empty());
    EXPECT_TRUE(lobby->rooms.empty());
    lobby->gameNameField()->setText("abcdefghi");  // longer than the field holds: refused
    // The upper limit is kept by the field itself: nine characters exceed its maximum of eight,
    // and the text it had remains, uncut and unreplaced.
    EXPECT_STREQ(lobby->gameNameField()->getText(), "ab");
}

TEST_F(LobbyTest, PlayerCountStaysWithinThreeAndSix) {
    auto lobby = openLobby();
    click(*lobby, *lobby->playersUpButton());
    EXPECT_EQ(lobby->playerCount(), 6);
    // Five steps down from 6 would reach 1; the count stops at 3.
    for (int i = 0; i < 5; ++i) click(*lobby, *lobby->playersDownButton());
    EXPECT_EQ(lobby->playerCount(), 3);
    EXPECT_EQ(text(lobby->playerCountLabel()), "3");
    click(*lobby, *lobby->playersUpButton());
    EXPECT_EQ(lobby->playerCount(), 4);
}

TEST_F(LobbyTest, CreatingRegistersThePaddedAddressAndHostsTheGame) {
    auto lobby = openLobby("10.0.0.7");
    // The count starts at 6, so one step makes the 5 that ends the request as 05.
    click(*lobby, *lobby->playersDownButton());
    lobby->gameNameField()->setText("duel");
    click(*lobby, *lobby->createButton());
    settle(*lobby);
    const std::vector<std::string> creates = asked(40);
    ASSERT_EQ(creates.size(), 1u);
    // Game and landscape names follow their lengths, 04 each. The address needs none: every group
    // is padded to three digits, which makes it fifteen characters long.
    EXPECT_TRUE(creates[0].ends_with("data=06pilot708secret1204duel04Mars010.000.000.00705")) << creates[0];
    ASSERT_EQ(lobby->rooms.size(), 1u);
    const LobbyRoomOrder& room = lobby->rooms[0];
    EXPECT_EQ(room.mode, LobbyRoomOrder::Mode::Host);
    EXPECT_EQ(room.gameName, "duel");
    EXPECT_EQ(room.landscapeName, "Mars");
    EXPECT_EQ(room.playerCount, 5);
    EXPECT_EQ(room.aircraftName, "Fokker");
    EXPECT_EQ(lobby->gameName(), "duel");
}

TEST_F(LobbyTest, SettingsOutsideTheirListsAreHeldWithinThem) {
    // With two names in each list, 7 is held to index 1 and -3 to index 0.
    app::globalSettings().singlePilot.landscape = 7;
    app::globalSettings().singlePilot.aircraft = -3;
    auto lobby = openLobby();
    EXPECT_EQ(text(lobby->landscapeChoiceButton()), "Meadow");
    EXPECT_EQ(text(lobby->aircraftChoiceButton()), "Camel");
    // Called directly, this opens the room without a create request, and shows that the order is
    // held within the lists just as the buttons are.
    lobby->hostLobbyGame();
    ASSERT_EQ(lobby->rooms.size(), 1u);
    EXPECT_EQ(lobby->rooms[0].landscapeName, "Meadow");
    EXPECT_EQ(lobby->rooms[0].aircraftName, "Camel");
}

// The expected players are the count after it has been held in range, not the one in the line.
struct JoinCase {
    const char* name;
    std::string line;
    std::int32_t players;
    std::string address;
};
void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

// LobbyTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LobbyJoinTest : public LobbyTest, public ::testing::WithParamInterface<JoinCase> {};

// The room takes the line's address as text, whatever it holds; the player count is held
// within the places a match has.
TEST_P(LobbyJoinTest, TheLineBecomesTheRoomsHostAndPlaces) {
    auto lobby = openLobby();
    // The line is handed over directly, so neither the list nor a selected row is needed.
    lobby->joinLobbyGame(GetParam().line);
    ASSERT_EQ(lobby->rooms.size(), 1u);
    EXPECT_EQ(lobby->rooms[0].playerCount, GetParam().players);
    EXPECT_EQ(lobby->rooms[0].hostAddress, GetParam().address);
}

// 9 players become 6, and a missing count, read as 0, becomes 1. The lower bound here is 1, not
// the 3 that the lobby's own buttons stop at.
INSTANTIATE_TEST_SUITE_P(Lines, LobbyJoinTest,
                         ::testing::Values(JoinCase{"Padded", "g=Mars=192.168.001.005=4", 4, "192.168.001.005"},
                                           JoinCase{"TooManyPlayers", "g=Mars=10.0.0.1=9", 6, "10.0.0.1"},
                                           JoinCase{"NoPlayers", "g=Mars=10.0.0.1", 1, "10.0.0.1"},
                                           JoinCase{"NotAnAddress", "g=Mars=nowhere=3", 3, "nowhere"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyTest, ALandscapeChoiceStoresTheResultAndShowsTheLastRepliesAtOnce) {
    setBody(31, "1\n4=ann> hi\n");
    setBody(42, threeGames());
    auto lobby = openLobby();
    // The noting lobby returns this from the selection screen within the click's frame, so it must
    // be set beforehand. Index 1 is Meadow.
    lobby->selectionResult = 1;
    click(*lobby, *lobby->landscapeChoiceButton());
    ASSERT_EQ(lobby->children.size(), 1u);
    EXPECT_EQ(lobby->children[0], typeid(screens::LandscapeSelectScreen).name());
    EXPECT_EQ(app::globalSettings().singlePilot.landscape, 1);
    // The widgets are new, and show the kept replies before any fetch has come back.
    EXPECT_EQ(text(lobby->chatLabel(11)), " hi");
    EXPECT_EQ(text(lobby->rowNameButton(0)), "game3");
    // -1 means that nothing was chosen, and must not be written to the settings as an index.
    lobby->selectionResult = -1;
    click(*lobby, *lobby->landscapeChoiceButton());
    EXPECT_EQ(app::globalSettings().singlePilot.landscape, 1);
    frame(*lobby);
    EXPECT_EQ(text(lobby->landscapeChoiceButton()), "Meadow");
}

TEST_F(LobbyTest, AnAircraftChoiceStoresTheResultAndACancelledOneKeepsTheSetting) {
    auto lobby = openLobby();
    ASSERT_EQ(text(lobby->aircraftChoiceButton()), "Fokker");
    // 0 is a valid choice, the first aircraft, and must not be taken for a cancelled one; only the
    // -1 below is.
    lobby->selectionResult = 0;
    click(*lobby, *lobby->aircraftChoiceButton());
    ASSERT_EQ(lobby->children.size(), 1u);
    EXPECT_EQ(lobby->children[0], typeid(screens::AircraftSelectScreen).name());
    EXPECT_EQ(app::globalSettings().singlePilot.aircraft, 0);
    lobby->selectionResult = -1;
    click(*lobby, *lobby->aircraftChoiceButton());
    EXPECT_EQ(lobby->children.size(), 2u);
    EXPECT_EQ(app::globalSettings().singlePilot.aircraft, 0);
    frame(*lobby);
    EXPECT_EQ(text(lobby->aircraftChoiceButton()), "Camel");
}

TEST_F(LobbyTest, LeaveAndEscapeCloseTheLobbyWithTheClick) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Leave");
        auto lobby = openLobby();
        if (escape) {
            keys->setKey(screenstest::kEscape, true);
        } else {
            clickOn(*lobby->leaveButton());
        }
        // A single frame is enough, because the lobby closes on the press and not on the release.
        frame(*lobby);
        EXPECT_TRUE(lobby->isDone());
        EXPECT_TRUE(clicked());
        // Keys, mouse and sound outlive the lobby. They are reset so that the second round does
        // not start with the first one's input or click.
        keys->setKey(screenstest::kEscape, false);
        keys->setMouseButton(0, false);
        app::startupData().clickSound->stopSoundBuffer();
    }
}

TEST_F(LobbyTest, AFailedRequestShowsItsFailureAndTheQueueGoesOn) {
    // The leading 0 marks a failure, and the rest is the message for the status line.
    setBody(31, "0The chat is closed.");
    auto lobby = std::make_unique<NotingLobby>(services(stub.serverPort()));
    ASSERT_EQ(lobby->load(), S_OK);
    // Frames are run one by one and stop at the message; settling would go on to the list fetch,
    // whose own status would replace it.
    ASSERT_TRUE(waitFor([&] {
        frame(*lobby, 0);
        return text(lobby->statusLabel()) == "The chat is closed.";
    }));
    // The failed chat fetch has left the queue instead of being tried again, so the list is next.
    EXPECT_EQ(lobby->queuedKind(0), LobbyRequestKind::FetchGames);
    settle(*lobby);
    EXPECT_EQ(asked(42).size(), 1u);
}

// Neither the screen nor the log ever shows the password, which the list, post and create
// requests carry, whether they succeed or fail.
TEST_F(LobbyTest, ThePasswordIsNeverShownNorLogged) {
    std::vector<std::string> logged;
    std::mutex logMutex;
    // Installed before the lobby opens, so that the log of its first fetches is recorded as well.
    // Messages may come from another thread, hence the mutex.
    const qxlog::Sink previous = qxlog::setSink([&](qxlog::Level, std::string_view tag, std::string_view message) {
        const std::lock_guard<std::mutex> guard(logMutex);
        logged.push_back(std::string(tag) + ": " + std::string(message));
    });
    // The list and the post fail while creating keeps its successful answer, which covers both
    // outcomes for requests that carry the password.
    setBody(42, "0Wrong user name or password.");
    setBody(30, "0No.");
    auto lobby = openLobby();
    std::vector<std::string> shown;
    // Notes the status after every frame, since settle would run past messages that stand for only
    // a frame or so. The round limit keeps a stuck request from hanging the test.
    auto watch = [&] {
        shown.push_back(text(lobby->statusLabel()));
        for (int i = 0; i < 200 && (lobby->requestInFlight() || lobby->queuedKind(0) != LobbyRequestKind::None); ++i) {
            frame(*lobby, 0);
            shown.push_back(text(lobby->statusLabel()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    lobby->chatField()->setText("hi");
    click(*lobby, *lobby->sendButton());
    watch();
    lobby->gameNameField()->setText("duel");
    click(*lobby, *lobby->createButton());
    watch();
    // The sink refers to local variables of this test, so the previous one must be back before
    // they go out of scope.
    qxlog::setSink(previous);
    EXPECT_FALSE(asked(30).empty());
    EXPECT_FALSE(asked(40).empty());
    // Shows that the failure text really passed through the watched label; without it and the two
    // request checks, a missing password would prove nothing.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "No."), shown.end());
    for (const std::string& line : shown) EXPECT_EQ(line.find(lobbytest::kPassword), std::string::npos) << line;
    const std::lock_guard<std::mutex> guard(logMutex);
    for (const std::string& line : logged) EXPECT_EQ(line.find(lobbytest::kPassword), std::string::npos) << line;
}

}  // namespace
