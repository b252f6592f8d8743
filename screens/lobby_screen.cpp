/*
 * Builds the lobby's widgets, turns clicks and keys into queued requests or nested screens, and
 * draws the result. Widgets exist only between load() and release(), while the queue, replies,
 * page, selection and timers live on in the object, so a reload can pick up where the lobby was.
 * Input handling mostly just queues a kind; update() advances the timers and then runs the queue,
 * whose replies fill the labels and rows. Selection screens and waiting rooms run to their end
 * inside a call from the lobby, with release() before and load() after, so no widget pointer may
 * be held across such a call.
 */
#include "screens/lobby_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "engine/sys/names.h"
#include "game/pilot_stats.h"
#include "platform/base/log.h"
#include "screens/aircraft_select_screen.h"
#include "screens/game_pairing.h"
#include "screens/landscape_select_screen.h"

namespace screens {

namespace {

constexpr int kReturn = 28;
constexpr int kKeypadEnter = 156;

// Where a helper takes a separate y, the rectangle's own y is ignored, so one rectangle can serve
// a whole column.
struct Rect {
    float x;
    float y;
    float width;
    float height;
};

constexpr float kChatX = 0.05f;
constexpr float kChatTop = 0.278f;
// Twelve lines from 0.278 put the last one's top at 0.553 before the raise, which leaves it clear
// of the entry field at 0.626.
constexpr float kChatStep = 0.025f;
constexpr float kChatWidth = 0.3f;
// A message's text line sits a little closer under its name line.
constexpr float kChatTextRaise = 0.006f;
constexpr Rect kChatField{0.032f, 0.626f, 0.35f, 0.028f};
constexpr float kSendGap = 0.01f;
constexpr float kSendWidth = 0.082f;

constexpr float kRowTop = 0.278f;
// The twelfth row starts at 0.278 + 11 * 0.026 = 0.564 and ends at 0.59, above the join button at
// 0.62.
constexpr float kRowStep = 0.026f;
constexpr float kRowHeight = 0.026f;
constexpr Rect kRowNumber{0.53f, 0.0f, 0.03f, kRowHeight};
constexpr Rect kRowName{0.57f, 0.0f, 0.16f, kRowHeight};
constexpr Rect kRowLandscape{0.69f, 0.0f, 0.2f, kRowHeight};
constexpr Rect kRowPlayers{0.87f, 0.0f, 0.04f, kRowHeight};
// The bar behind a row reaches a little left of the name and right of the players.
constexpr float kRowBarLeft = 0.007f;
// Added to a width measured from the name's left edge, while the bar itself starts 0.007 further
// left; it therefore ends 0.013 beyond the players column.
constexpr float kRowBarExtra = 0.02f;

constexpr Rect kPageUp{0.953f, 0.278f, 0.023f, 0.03f};
constexpr Rect kPageDown{0.953f, 0.571f, 0.023f, 0.03f};
constexpr Rect kGameNameField{0.032f, 0.727f, 0.202f, 0.026f};
constexpr Rect kPlayerCount{0.72f, 0.723f, 0.071f, 0.03f};
constexpr Rect kPlayersUp{0.789f, 0.723f, 0.02f, 0.03f};
constexpr Rect kPlayersDown{0.699f, 0.723f, 0.02f, 0.03f};
constexpr Rect kLandscapeChoice{0.25f, 0.723f, 0.218f, 0.03f};
constexpr Rect kAircraftChoice{0.48f, 0.723f, 0.205f, 0.03f};
constexpr Rect kCreate{0.827f, 0.723f, 0.137f, 0.03f};
constexpr Rect kJoin{0.66f, 0.62f, 0.168f, 0.03f};
constexpr Rect kLeave{0.819f, 0.776f, 0.164f, 0.04f};
constexpr Rect kStatus{0.1f, 0.776f, 0.2f, 0.03f};

constexpr std::uint32_t kPlainTint = 0xFFFFFFFFu;

std::unique_ptr<gui::TextLabel> label(const char* text, const Rect& at, float y, int horizontal) {
    auto element =
        std::make_unique<gui::TextLabel>(text, at.x, y, at.width, at.height, app::currentRenderer(), app::services().input);
    element->setTextAlign(gui::align::Centre, horizontal);
    return element;
}

std::unique_ptr<gui::Button> button(const Rect& at, image::Texture* picture, float y) {
    auto element = std::make_unique<gui::Button>(at.x, y, at.width, at.height, app::currentRenderer(), picture,
                                                 app::services().input);
    element->setTextAlign(gui::align::Centre, gui::align::Left);
    return element;
}

std::unique_ptr<gui::Button> button(const Rect& at, image::Texture* picture) { return button(at, picture, at.y); }

// A null button counts as not clicked, so input handling also works when no widgets are loaded.
bool clicked(gui::Button* b) { return b != nullptr && b->wasClicked(); }
bool clickedOrRepeated(gui::Button* b) { return b != nullptr && b->wasClickedOrRepeated(); }
// A missing element and a null text both read as empty; clearRows() sets null texts, and
// rowShowsGame() relies on this.
std::string textOf(const gui::ScreenElement* element) {
    const char* text = element != nullptr ? element->getText() : nullptr;
    return text != nullptr ? text : "";
}

// The name at a setting's index, the index held within the list first.
std::string listedName(const std::vector<std::string>& names, std::int32_t index) {
    // Without this return an empty list would give the clamp an upper bound of -1. With 3 names,
    // index -1 gives the first and 7 the third.
    if (names.empty()) return {};
    return names[static_cast<std::size_t>(std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(names.size()) - 1))];
}

// Runs in the constructor's initialiser list. A filter file that cannot be read costs only a
// warning, and the lobby opens all the same.
game::ChatFilter loadChatFilter() {
    game::ChatFilter filter;
    const sys::ContentFolder folder = app::screenEnvironment().startFolder.subfolder(game::kChatFolder);
    if (!filter.load(folder)) {
        qxlog::writeOnce(qxlog::Level::Warning, "lobby", "chat filter %s not read; chat goes out unfiltered",
                         folder.pathForNotice(game::kChatFilterFile).c_str());
    }
    return filter;
}

}  // namespace

LobbyScreen::LobbyScreen(LobbyServices lobbyServices)
    : services(std::move(lobbyServices)), filter(loadChatFilter()) {
    // Filled in only when the caller gave none, so createLobbyGame() can rely on a source being
    // there, though that source may still find no address.
    if (!services.localAddress) {
        services.localAddress = [] { return std::optional<std::string>(localIpAddress(net::systemInterfaces())); };
    }
    backgroundName = ".\\lobbyscreen.jpg";
    showOk = false;
    showBack = false;
}

// Cancelling comes before joining, so the join need not wait for the request to run its course,
// and the join comes before the delete because the worker still uses the object.
LobbyScreen::~LobbyScreen() {
    LobbyScreen::release();
    if (request) {
        request->cancelRequest();
        request->joinThread();
        request.reset();
    }
}

LobbyRequestKind LobbyScreen::queuedKind(int slot) const {
    return slot >= 0 && slot < kQueueSlots ? queue[static_cast<std::size_t>(slot)] : LobbyRequestKind::None;
}

// The list is shown in reverse, the reply's last game on top: with 3 games, row 0 shows lines[2]
// and row 2 shows lines[0]. Rows from the count on give an empty line.
std::string LobbyScreen::rowGameLine(int row) const {
    if (row < 0 || row >= gameLines.count) return {};
    return gameLines.lines[static_cast<std::size_t>(gameLines.count - 1 - row)];
}

// This and the row accessors below give null for an index out of range as well as for a widget
// that is not loaded.
gui::TextLabel* LobbyScreen::chatLabel(int i) const {
    return i >= 0 && i < kChatLabelCount ? chatLines[static_cast<std::size_t>(i)].get() : nullptr;
}
gui::TextLabel* LobbyScreen::rowNumberLabel(int row) const {
    return row >= 0 && row < kGameRowCount ? rows[static_cast<std::size_t>(row)].number.get() : nullptr;
}
gui::Button* LobbyScreen::rowNameButton(int row) const {
    return row >= 0 && row < kGameRowCount ? rows[static_cast<std::size_t>(row)].name.get() : nullptr;
}
gui::Button* LobbyScreen::rowLandscapeButton(int row) const {
    return row >= 0 && row < kGameRowCount ? rows[static_cast<std::size_t>(row)].landscape.get() : nullptr;
}
gui::Button* LobbyScreen::rowPlayersButton(int row) const {
    return row >= 0 && row < kGameRowCount ? rows[static_cast<std::size_t>(row)].players.get() : nullptr;
}

// Runs at the start and again after every nested screen or room. A failure of the base returns
// before any widget is made, leaving the pointers null. Kinds still in the queue are not doubled
// by the two calls here.
Status LobbyScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText(nullptr);
    makeElements();
    queueLobbyRequest(LobbyRequestKind::FetchChat);
    queueLobbyRequest(LobbyRequestKind::FetchGames);
    return S_OK;
}

void LobbyScreen::makeElements() {
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    for (std::size_t i = 0; i < chatLines.size(); ++i) {
        float y = kChatTop + kChatStep * static_cast<float>(i);
        // Odd labels hold message texts and move up towards their name line: label 1 stands at
        // 0.278 + 0.025 - 0.006 = 0.297.
        if (i % 2 == 1) y -= kChatTextRaise;
        chatLines[i] = label("", {kChatX, 0.0f, kChatWidth, kChatStep}, y, gui::align::Left);
    }
    chatEntry = std::make_unique<gui::TextField>(kChatField.x, kChatField.y, kChatField.width, kChatField.height, r, in);
    chatEntry->setMaxLength(kChatFieldLength);
    chatEntry->allowSpace = true;
    chatEntry->allowPunctuation = true;
    chatEntry->allowSymbols = true;
    makeRows();
    image::Texture* face = buttonTexture();
    pageUp = button(kPageUp, face);
    pageDown = button(kPageDown, face);
    // One bar serves all rows; drawRow() moves and sizes it before each use, so its place here
    // does not matter.
    rowBar = std::make_unique<gui::ScreenElement>(kRowName.x, kRowTop, kRowName.width, kRowHeight, r, blackTexture(),
                                                  in);
    gameNameEntry = std::make_unique<gui::TextField>(kGameNameField.x, kGameNameField.y, kGameNameField.width,
                                                     kGameNameField.height, r, in);
    gameNameEntry->setMaxLength(kGameNameFieldLength);
    playerCountText = label("", kPlayerCount, kPlayerCount.y, gui::align::Left);
    playersUp = button(kPlayersUp, face);
    playersDown = button(kPlayersDown, face);
    landscapeChoice = button(kLandscapeChoice, face);
    aircraftChoice = button(kAircraftChoice, face);
    // Placed from the chat field's right edge: 0.032 + 0.35 + 0.01 = 0.392. Moving the field moves
    // the button with it.
    send = button({kChatField.x + kChatField.width + kSendGap, kChatField.y, kSendWidth, kChatField.height}, face);
    create = button(kCreate, face);
    join = button(kJoin, face);
    leave = button(kLeave, face);
    status = label(kStatusStart, kStatus, kStatus.y, gui::align::Left);
    status->setTextColours(kStatusColour, 0);
}

// The four widgets of a row are made and released together, which is why other methods test only
// the name before using the rest.
void LobbyScreen::makeRows() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = kRowTop + kRowStep * static_cast<float>(i);
        Row& row = rows[i];
        row.number = label("", kRowNumber, y, gui::align::Right);
        row.name = button(kRowName, nullptr, y);
        row.landscape = button(kRowLandscape, nullptr, y);
        row.players = button(kRowPlayers, nullptr, y);
    }
    showRowNumbers();
}

// Numbers follow firstRow, which outlives a release: a page starting at 13 shows "13." to "24."
// again after a reload.
void LobbyScreen::showRowNumbers() {
    char number[16];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::snprintf(number, sizeof number, "%d.", firstRow + static_cast<int>(i));
        if (rows[i].number) rows[i].number->setText(number);
    }
}

// Only the texts go; gameLines keeps its last reply. Whether a row offers a game must therefore be
// asked of its text, through rowShowsGame().
void LobbyScreen::clearRows() {
    for (Row& row : rows) {
        for (gui::Button* b : {row.name.get(), row.landscape.get(), row.players.get()}) {
            if (b != nullptr) b->setText(nullptr);
        }
    }
}

// Leaves the request in flight, the queue and the stored replies alone, since the lobby comes back
// after a nested screen. The destructor deals with the request itself.
void LobbyScreen::release() {
    for (auto& line : chatLines) line.reset();
    chatEntry.reset();
    for (Row& row : rows) row = Row{};
    for (auto* element : {&pageUp, &pageDown, &playersUp, &playersDown, &landscapeChoice, &aircraftChoice, &send,
                          &create, &join, &leave}) {
        element->reset();
    }
    rowBar.reset();
    gameNameEntry.reset();
    playerCountText.reset();
    status.reset();
    Screen::release();
}

// Without widgets the text is dropped, and the label made by the next load starts again at
// kStatusStart.
void LobbyScreen::setStatus(const char* text) {
    if (status) status->setText(text);
}

void LobbyScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click.
    if (done) return;
    if (clicked(leave.get())) {
        app::playClickSound();
        done = true;
        return;
    }
    const input::InputEngine* in = app::services().input;
    const bool enter = in != nullptr && (in->isKeyPressed(kReturn) || in->isKeyPressed(kKeypadEnter));
    // Enter posts only while the chat field has the focus, so pressing it in the game name field
    // sends nothing. The text itself is read later, when the request reaches the head of the
    // queue.
    if (chatEntry && chatEntry->getText()[0] != '\0' &&
        (clicked(send.get()) || (enter && chatEntry->isFocused()))) {
        app::playClickSound();
        queueLobbyRequest(LobbyRequestKind::PostChat);
    }
    if (clicked(create.get())) askToCreate();
    if (clicked(join.get())) askToJoin();
    if (clickedOrRepeated(pageUp.get())) pageBy(-kGameRowCount);
    if (clickedOrRepeated(pageDown.get())) pageBy(kGameRowCount);
    if (clicked(landscapeChoice.get())) {
        // The reference points into the global settings, not into a widget, so it stays valid
        // while the lobby is released and reloaded. The checks further down then read the newly
        // made buttons.
        std::int32_t& landscape = app::globalSettings().singlePilot.landscape;
        runSelection(std::make_unique<LandscapeSelectScreen>(landscape), landscape);
    }
    if (clicked(aircraftChoice.get())) {
        std::int32_t& aircraft = app::globalSettings().singlePilot.aircraft;
        runSelection(std::make_unique<AircraftSelectScreen>(aircraft), aircraft);
    }
    if (clicked(playersUp.get())) {
        app::playClickSound();
        players = std::min(players + 1, kMaxPlayers);
    }
    if (clicked(playersDown.get())) {
        app::playClickSound();
        players = std::max(players - 1, kMinPlayers);
    }
}

// Checks the length only and queues the request; createLobbyGame() reads the field again when its
// turn comes. Both limits are inclusive, so names of 3 and 8 characters pass.
void LobbyScreen::askToCreate() {
    app::playClickSound();
    const std::size_t length = std::string_view(gameNameEntry ? gameNameEntry->getText() : "").size();
    if (length >= static_cast<std::size_t>(kMinGameNameLength) &&
        length <= static_cast<std::size_t>(kGameNameFieldLength)) {
        queueLobbyRequest(LobbyRequestKind::CreateGame);
    } else {
        setStatus(kNameYourGame);
    }
}

void LobbyScreen::askToJoin() {
    app::playClickSound();
    // A page change empties the rows before its page arrives: a row that shows nothing
    // holds no game to join, whatever it showed before.
    if (selected < 0 || !rowShowsGame(selected)) {
        setStatus(kSelectAGame);
        return;
    }
    const std::string line = rowGameLine(selected);
    // A negative index means the landscape is not in the installed list, and the game is refused
    // before any room opens. Joining itself makes no service request from the lobby.
    if (sys::findName(app::startupData().landscapeNames, gameLineLandscape(line)) < 0) {
        setStatus(kLandscapeMissing);
        return;
    }
    joinLobbyGame(line);
}

void LobbyScreen::pageBy(std::int32_t step) {
    app::playClickSound();
    // Held before the step as well, because setFirstRowNumber() stores any number. The sum is held
    // again in changeGamePage(): 481 + 12 = 493 becomes 489, and paging back from there gives 477,
    // not 481.
    firstRow = std::clamp(firstRow, kFirstRowMin, kFirstRowMax) + step;
    changeGamePage();
}

void LobbyScreen::changeGamePage() {
    firstRow = std::clamp(firstRow, kFirstRowMin, kFirstRowMax);
    showRowNumbers();
    clearRows();
    // Each change sets the timer back to 28500, so quick paging leads to one fetch, about 1.5 s
    // after the last click, instead of one for every page passed.
    listTimer = kFetchPeriodMs - kPageFetchDelayMs;
}

std::int32_t LobbyScreen::runChild(std::unique_ptr<app::Screen> child) {
    app::playClickSound();
    // The lobby's widgets go before the child runs, and the child is deleted before they are made
    // again, so the two sets do not exist side by side.
    release();
    const std::int32_t result = child->run();
    child.reset();
    (void)load();
    return result;
}

void LobbyScreen::runSelection(std::unique_ptr<app::Screen> selection, std::int32_t& setting) {
    const std::int32_t chosen = runChild(std::move(selection));
    // A negative result leaves the setting as it was.
    if (chosen >= 0) setting = chosen;
    // The reloaded widgets show the last replies at once; copies, as each call stores its reply.
    showChatLines(std::string(chatReply));
    showGameList(std::string(listReply));
}

// Timers come before the queue, so a fetch that falls due can start in the same frame. The queue
// runs last because handling a reply may open a waiting room and replace all widgets before it
// returns.
void LobbyScreen::update() {
    Screen::update();
    if (chatEntry) chatEntry->update(frameTimeMs());
    if (gameNameEntry) gameNameEntry->update(frameTimeMs());
    advanceTimers();
    trackRows();
    showChoices();
    runLobbyRequest();
}

// Both timers count frame time and queue a fetch only once they exceed the period. A fetch still
// waiting or running is not queued twice, and its completion resets the timer again.
void LobbyScreen::advanceTimers() {
    chatTimer += frameTimeMs();
    if (chatTimer > kFetchPeriodMs) {
        queueLobbyRequest(LobbyRequestKind::FetchChat);
        chatTimer = 0;
    }
    listTimer += frameTimeMs();
    if (listTimer > kFetchPeriodMs) {
        queueLobbyRequest(LobbyRequestKind::FetchGames);
        listTimer = 0;
    }
}

bool LobbyScreen::rowShowsGame(int row) const {
    const gui::Button* name = rowNameButton(row);
    return name != nullptr && !textOf(name).empty();
}

// The hovered row is found anew on each call, while the selection lasts until the next click on a
// row. Any of the three cells counts, and clicking a row without a game clears the selection.
void LobbyScreen::trackRows() {
    hovered = -1;
    for (int i = 0; i < kGameRowCount; ++i) {
        Row& row = rows[static_cast<std::size_t>(i)];
        if (!row.name) continue;
        const std::array<gui::Button*, 3> buttons{row.name.get(), row.landscape.get(), row.players.get()};
        if (std::any_of(buttons.begin(), buttons.end(), [](gui::Button* b) { return b->wasClicked(); })) {
            selected = rowShowsGame(i) ? i : -1;
        }
        if (std::any_of(buttons.begin(), buttons.end(), [](gui::Button* b) { return b->isMouseOver(); })) hovered = i;
    }
}

// Written on every update, so a changed setting or player count shows without being announced by
// whoever changed it.
void LobbyScreen::showChoices() {
    const app::Settings& s = app::globalSettings();
    if (landscapeChoice) {
        landscapeChoice->setText(listedName(app::startupData().landscapeNames, s.singlePilot.landscape).c_str());
    }
    if (aircraftChoice) {
        aircraftChoice->setText(listedName(app::startupData().aircraftNames, s.singlePilot.aircraft).c_str());
    }
    if (playerCountText) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", players);
        playerCountText->setText(count);
    }
}

// Fills what hosting and joining have in common; the callers add the game's own fields, and those
// they leave out keep their defaults.
LobbyRoomOrder LobbyScreen::roomOrder(LobbyRoomOrder::Mode mode) const {
    const game::PilotStats& pilot = game::globalPilotStats();
    LobbyRoomOrder order;
    order.mode = mode;
    order.userName = pilot.userName;
    order.rank = pilot.rank;
    order.aircraftName = listedName(app::startupData().aircraftNames, app::globalSettings().singlePilot.aircraft);
    return order;
}

// Reached after a successful and a failed registration alike; registeredName was set before the
// request started, so it holds in both cases.
void LobbyScreen::hostLobbyGame() {
    LobbyRoomOrder order = roomOrder(LobbyRoomOrder::Mode::Host);
    order.gameName = registeredName;
    order.landscapeName = listedName(app::startupData().landscapeNames, app::globalSettings().singlePilot.landscape);
    order.playerCount = players;
    openRoom(order);
}

void LobbyScreen::joinLobbyGame(std::string_view gameLine) {
    LobbyRoomOrder order = roomOrder(LobbyRoomOrder::Mode::Join);
    order.landscapeName = gameLineLandscape(gameLine);
    order.hostAddress = gameLineAddress(gameLine);
    // A line without a player number reads as 0 and becomes 1, while 40 becomes 6. The lower bound
    // is 1, not the minimum for hosting.
    order.playerCount = std::clamp(gameLinePlayers(gameLine), 1, kMaxPlayers);
    openRoom(order);
}

// The order holds copies of its strings, so releasing the widgets cannot disturb it. The call
// returns only when the room has ended.
void LobbyScreen::openRoom(const LobbyRoomOrder& order) {
    release();
    runWaitingRoom(order);
    // Loading queues the chat and the list again.
    (void)load();
}

// The room is a temporary, destroyed at the end of this statement and so before the lobby loads
// again.
void LobbyScreen::runWaitingRoom(const LobbyRoomOrder& order) { (void)makeWaitingRoom(order)->run(); }

// The services are copied, not moved, because the lobby may open further rooms from them. A host's
// order has no address and a joining one no game name; those fields pass on empty.
std::unique_ptr<WaitingScreen> LobbyScreen::makeWaitingRoom(const LobbyRoomOrder& order) const {
    WaitingRoomServices room;
    room.service = services.service;
    room.matchFactory = services.matchFactory;
    room.gamePort = services.gamePort;
    WaitingRoomSetup setup;
    setup.mode = order.mode == LobbyRoomOrder::Mode::Host ? WaitingMode::Host : WaitingMode::Join;
    setup.userName = order.userName;
    setup.aircraftName = order.aircraftName;
    setup.rank = order.rank;
    setup.gameName = order.gameName;
    setup.landscapeName = order.landscapeName;
    setup.playerCount = order.playerCount;
    setup.hostAddress = order.hostAddress;
    return std::make_unique<WaitingScreen>(std::move(room), std::move(setup));
}

// Later elements are drawn over earlier ones. The null tests let a lobby whose widgets failed to
// load still draw its base.
void LobbyScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    for (auto& line : chatLines) {
        if (line) (void)line->draw(r, kPlainTint);
    }
    if (chatEntry) (void)chatEntry->draw(r, kPlainTint);
    for (int i = 0; i < kGameRowCount; ++i) drawRow(i, *r);
    for (gui::Button* b : {pageUp.get(), pageDown.get(), landscapeChoice.get(), aircraftChoice.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
    if (gameNameEntry) (void)gameNameEntry->draw(r, kPlainTint);
    if (playerCountText) (void)playerCountText->draw(r, kPlainTint);
    for (gui::Button* b : {playersUp.get(), playersDown.get(), send.get(), create.get(), join.get(), leave.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
    if (status) (void)status->draw(r, kStatusColour);
}

void LobbyScreen::drawRow(int i, render::Renderer& r) {
    Row& row = rows[static_cast<std::size_t>(i)];
    if (!row.name) return;
    // Drawn before the number and the cells so that it lies behind them. A selected row emptied by
    // a page change gets no bar, though its index is still selected.
    if (rowBar && rowShowsGame(i) && (i == selected || i == hovered)) {
        rowBar->setPosition(row.name->x() - kRowBarLeft, row.name->y());
        // Measured from the name's left edge to the players' right edge: 0.87 + 0.04 - 0.57 + 0.02
        // = 0.36.
        rowBar->setSize(row.players->x() + row.players->width() - row.name->x() + kRowBarExtra, row.name->height());
        (void)rowBar->draw(&r, kRowBarColour);
    }
    (void)row.number->draw(&r, kPlainTint);
    const std::uint32_t ink = i == selected ? kSelectedRowColour : kRowColour;
    for (gui::Button* b : {row.name.get(), row.landscape.get(), row.players.get()}) {
        b->setTextColours(ink, 0);
        (void)b->draw(&r, kPlainTint);
    }
}

}  // namespace screens
