#pragma once
// The online meeting place, opened from the main menu: the service's chat (the last six
// messages) with a field to post a line, the service's list of open games twelve rows a
// page, and the means to register a game of one's own and host it or to join a listed
// one. Hosting and joining run a waiting room nested in the lobby's frame; the lobby is
// released meanwhile and loaded again afterwards. All service traffic goes through one
// request at a time, chosen from a small queue of request kinds in the order they were
// asked for; chat and list are fetched again every 30 s. Construct, run, delete.
//
// Threads: main thread only, but for the worker of the one request in flight. The lobby
// reads the request only through its locked accessors and joins it before deleting it; a
// request still running when the lobby goes is cancelled and joined.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_field.h"
#include "engine/gui/text_label.h"
#include "game/chat_filter.h"
#include "net/web_request.h"
#include "screens/lobby_replies.h"
#include "screens/match_hand_over.h"
#include "screens/service_address.h"
#include "screens/waiting_screen.h"

namespace screens {

enum class LobbyRequestKind : int {
    None = -1,  // an empty queue slot
    PostChat = 0,
    FetchChat = 1,
    CreateGame = 2,
    FetchGames = 3,
};

// What the lobby needs of the program around it.
struct LobbyServices {
    ServiceAddress service;
    // The machine's own dotted IPv4 address, which a hosted game is registered under; none
    // when it cannot be found. Left empty: the first address of the system's interfaces.
    std::function<std::optional<std::string>()> localAddress;
    MatchFactory matchFactory;  // the waiting rooms'; none: the program's
    std::uint16_t gamePort = kGamePort;
};

// What the lobby hands the waiting room it opens.
struct LobbyRoomOrder {
    enum class Mode { Host, Join };
    Mode mode = Mode::Host;
    std::string gameName;  // host: the name the game was registered under
    std::string landscapeName;
    std::string aircraftName;
    std::int32_t playerCount = 6;  // 1..6; the host takes one client fewer
    std::string hostAddress;       // join: as the game line gives it
    std::string userName;
    std::int32_t rank = 0;
};

class LobbyScreen : public app::Screen {
public:
    static constexpr int kQueueSlots = 4;
    static constexpr std::int32_t kFirstRowMin = 1;
    static constexpr std::int32_t kFirstRowMax = 489;
    static constexpr std::int32_t kFetchPeriodMs = 30000;
    // A page change fetches its page this long after the last change.
    static constexpr std::int32_t kPageFetchDelayMs = 1500;
    static constexpr std::int32_t kMinPlayers = 3;
    static constexpr std::int32_t kMaxPlayers = 6;
    static constexpr int kChatFieldLength = 34;
    static constexpr int kGameNameFieldLength = 8;
    static constexpr int kMinGameNameLength = 3;
    static constexpr std::int32_t kChatTimeoutMs = 7000;
    static constexpr std::int32_t kListTimeoutMs = 10000;
    static constexpr std::int32_t kPostTimeoutMs = 7000;
    static constexpr std::int32_t kCreateTimeoutMs = 8000;
    static constexpr std::uint32_t kStatusColour = 0xFFFF0000u;
    static constexpr std::uint32_t kRowColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSelectedRowColour = 0xFF00FF00u;
    static constexpr std::uint32_t kRowBarColour = 0x77FFFFFFu;

    static constexpr const char* kStatusStart = "Status";
    static constexpr const char* kConnecting = "Connecting...";
    static constexpr const char* kComplete = "Complete.";
    static constexpr const char* kNameYourGame = "Please enter a name for your game (3-8 characters)";
    static constexpr const char* kSelectAGame = "Please select a game from the list";
    static constexpr const char* kLandscapeMissing = "You do not currently have that landscape installed.";
    static constexpr const char* kNoLocalAddress = "Fatal: Error resolving local address.";
    // A request the service could not read (a field too long for its place); nothing is sent.
    static constexpr const char* kCannotAsk = "Invalid request.";
    static constexpr const char* kCannotStart = "Could not start the request.";

    explicit LobbyScreen(LobbyServices services);
    ~LobbyScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    // The request queue: each kind at most once, in the order asked for.
    void queueLobbyRequest(LobbyRequestKind kind);
    void dequeueLobbyRequest();
    // Starts the head kind's request when none is in flight, then polls it.
    void runLobbyRequest();
    void pollLobbyRequest();
    void fetchLobbyChat();
    void fetchGamePage();
    void postChatLine();
    void createLobbyGame();
    void handleLobbyReply(std::string_view reply);
    void handleLobbyFailure();

    void showChatLines(std::string_view reply);
    void showGameList(std::string_view reply);
    void chatPosted();
    void gameCreated();
    // The waiting room as the host of the registered game, then the lobby again.
    void hostLobbyGame();
    // The waiting room as a client of the line's game, then the lobby again.
    void joinLobbyGame(std::string_view gameLine);
    // Shows the rows of the page at the first row number (held within 1..489) and fetches
    // the page kPageFetchDelayMs later.
    void changeGamePage();

    [[nodiscard]] const LobbyServices& lobbyServices() const { return services; }
    [[nodiscard]] LobbyRequestKind queuedKind(int slot) const;
    [[nodiscard]] bool requestInFlight() const { return request != nullptr; }
    [[nodiscard]] std::int32_t chatTimerMs() const { return chatTimer; }
    [[nodiscard]] std::int32_t listTimerMs() const { return listTimer; }
    [[nodiscard]] std::int32_t firstRowNumber() const { return firstRow; }
    void setFirstRowNumber(std::int32_t row) { firstRow = row; }
    [[nodiscard]] std::int32_t playerCount() const { return players; }
    [[nodiscard]] int selectedRow() const { return selected; }
    [[nodiscard]] int hoveredRow() const { return hovered; }
    [[nodiscard]] const std::string& gameName() const { return registeredName; }
    [[nodiscard]] const std::string& chatText() const { return chatReply; }
    [[nodiscard]] const std::string& listText() const { return listReply; }
    // The game line row 0..11 shows; empty for a row without a game.
    [[nodiscard]] std::string rowGameLine(int row) const;

    // None before load and after release.
    [[nodiscard]] gui::TextLabel* chatLabel(int i) const;
    [[nodiscard]] gui::TextLabel* rowNumberLabel(int row) const;
    [[nodiscard]] gui::Button* rowNameButton(int row) const;
    [[nodiscard]] gui::Button* rowLandscapeButton(int row) const;
    [[nodiscard]] gui::Button* rowPlayersButton(int row) const;
    [[nodiscard]] gui::TextField* chatField() const { return chatEntry.get(); }
    [[nodiscard]] gui::TextField* gameNameField() const { return gameNameEntry.get(); }
    [[nodiscard]] gui::TextLabel* playerCountLabel() const { return playerCountText.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }
    [[nodiscard]] gui::ScreenElement* rowBarElement() const { return rowBar.get(); }
    [[nodiscard]] gui::Button* pageUpButton() const { return pageUp.get(); }
    [[nodiscard]] gui::Button* pageDownButton() const { return pageDown.get(); }
    [[nodiscard]] gui::Button* playersUpButton() const { return playersUp.get(); }
    [[nodiscard]] gui::Button* playersDownButton() const { return playersDown.get(); }
    [[nodiscard]] gui::Button* landscapeChoiceButton() const { return landscapeChoice.get(); }
    [[nodiscard]] gui::Button* aircraftChoiceButton() const { return aircraftChoice.get(); }
    [[nodiscard]] gui::Button* sendButton() const { return send.get(); }
    [[nodiscard]] gui::Button* createButton() const { return create.get(); }
    [[nodiscard]] gui::Button* joinButton() const { return join.get(); }
    [[nodiscard]] gui::Button* leaveButton() const { return leave.get(); }

protected:
    // A selection screen run as a child: the click, the lobby released, the child run to
    // its end and deleted, the lobby loaded again. The child's result.
    virtual std::int32_t runChild(std::unique_ptr<app::Screen> child);
    // Opens the waiting room of the order and runs it to its end; the lobby is released
    // around it by the caller.
    virtual void runWaitingRoom(const LobbyRoomOrder& order);
    // The waiting room of the order, not yet loaded: its mode, this pilot and the game.
    [[nodiscard]] std::unique_ptr<WaitingScreen> makeWaitingRoom(const LobbyRoomOrder& order) const;

private:
    struct Row {
        std::unique_ptr<gui::TextLabel> number;
        std::unique_ptr<gui::Button> name;
        std::unique_ptr<gui::Button> landscape;
        std::unique_ptr<gui::Button> players;
    };

    void makeElements();
    void makeRows();
    void showRowNumbers();
    void clearRows();
    void setStatus(const char* text);
    void pageBy(std::int32_t rows);
    void advanceTimers();
    void trackRows();
    void showChoices();
    [[nodiscard]] bool rowShowsGame(int row) const;
    void askToJoin();
    void askToCreate();
    // Runs a selection screen for one of the "Landscape" or "Aircraft" settings and shows
    // the last replies again in the reloaded widgets.
    void runSelection(std::unique_ptr<app::Screen> selection, std::int32_t& setting);
    void openRoom(const LobbyRoomOrder& order);
    [[nodiscard]] LobbyRoomOrder roomOrder(LobbyRoomOrder::Mode mode) const;
    // Starts the head kind's request on the path; a path the builders refused, or a
    // request that cannot start, is reported and leaves the queue.
    void startRequest(const std::optional<std::string>& path, std::int32_t timeoutMs);
    [[nodiscard]] LobbyRequestKind headKind() const { return queue[0]; }
    void drawRow(int row, render::Renderer& renderer);

    LobbyServices services;
    game::ChatFilter filter;
    std::array<std::unique_ptr<gui::TextLabel>, kChatLabelCount> chatLines;
    std::unique_ptr<gui::TextField> chatEntry;
    GameListLines gameLines;
    std::array<Row, kGameRowCount> rows;
    std::unique_ptr<gui::Button> pageUp;
    std::unique_ptr<gui::Button> pageDown;
    int selected = -1;
    int hovered = -1;
    std::unique_ptr<gui::ScreenElement> rowBar;
    std::int32_t firstRow = kFirstRowMin;
    std::int32_t listTimer = kFetchPeriodMs;
    std::unique_ptr<gui::TextField> gameNameEntry;
    std::unique_ptr<gui::TextLabel> playerCountText;
    std::unique_ptr<gui::Button> playersUp;
    std::unique_ptr<gui::Button> playersDown;
    std::unique_ptr<gui::Button> landscapeChoice;
    std::unique_ptr<gui::Button> aircraftChoice;
    std::int32_t players = kMaxPlayers;
    std::string registeredName;
    std::unique_ptr<gui::Button> send;
    std::unique_ptr<gui::Button> create;
    std::unique_ptr<gui::Button> join;
    std::unique_ptr<gui::Button> leave;
    std::unique_ptr<gui::TextLabel> status;
    std::int32_t chatTimer = 0;
    std::array<LobbyRequestKind, kQueueSlots> queue{LobbyRequestKind::None, LobbyRequestKind::None,
                                                     LobbyRequestKind::None, LobbyRequestKind::None};
    std::unique_ptr<net::WebRequest> request;
    // The first row number of the page the list request in flight asks for: a reply for a
    // page the pilot has paged away from is not shown, and the new page's fetch stays due.
    std::int32_t requestedFirstRow = kFirstRowMin;
    std::string listReply;
    std::string chatReply;
};

}  // namespace screens
