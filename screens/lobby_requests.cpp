// The lobby's request queue, its four service requests and what their replies show.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/settings.h"
#include "app/startup_data.h"
#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "platform/net/sockets.h"
#include "screens/lobby_screen.h"

namespace screens {

namespace {

// The index is held within the list, so an out-of-range setting still names a landscape: with 5
// names, a setting of 9 gives names[4]. The early return for an empty list also keeps the clamp
// from getting an upper bound of -1, below its lower bound.
std::string selectedLandscapeName() {
    const std::vector<std::string>& names = app::startupData().landscapeNames;
    if (names.empty()) return {};
    const std::int32_t last = static_cast<std::int32_t>(names.size()) - 1;
    return names[static_cast<std::size_t>(std::clamp(app::globalSettings().singlePilot.landscape, 0, last))];
}

// Every group of a dotted IPv4 address padded to three digits; none for anything else.
std::optional<std::string> paddedAddress(std::string_view dotted) {
    net::Address address;
    // A colon is refused before the parser sees the text, so an address with a port yields none.
    if (dotted.find(':') != std::string_view::npos || !net::nlStringToAddr(dotted, address)) return std::nullopt;
    char padded[16];
    std::snprintf(padded, sizeof padded, "%03u.%03u.%03u.%03u", (address.ip >> 24) & 0xFFu, (address.ip >> 16) & 0xFFu,
                  (address.ip >> 8) & 0xFFu, address.ip & 0xFFu);
    return std::string(padded);
}

}  // namespace

// Filled slots stand together at the front, so the first empty slot ends the search. A kind
// already waiting, or in flight at the head, is not added again; with four kinds and four slots
// there is room for each.
void LobbyScreen::queueLobbyRequest(LobbyRequestKind kind) {
    if (kind == LobbyRequestKind::None) return;
    for (LobbyRequestKind& slot : queue) {
        if (slot == kind) return;
        if (slot == LobbyRequestKind::None) {
            slot = kind;
            return;
        }
    }
}

// Works on the head's kind, so it must run after everything that asks for headKind(). Resetting
// the timer here makes the next period count from the end of a fetch, not from its start.
void LobbyScreen::dequeueLobbyRequest() {
    if (headKind() == LobbyRequestKind::FetchChat) chatTimer = 0;
    if (headKind() == LobbyRequestKind::FetchGames) {
        // A page fetched for a page the pilot has left: the shown page is still to come.
        listTimer = requestedFirstRow == firstRow ? 0 : kFetchPeriodMs - kPageFetchDelayMs;
    }
    std::rotate(queue.begin(), queue.begin() + 1, queue.end());
    queue.back() = LobbyRequestKind::None;
}

// Safe to call every frame, because each starting method returns at once while a request is in
// flight. A start that fails has already left the queue, and the poll then finds no request.
void LobbyScreen::runLobbyRequest() {
    switch (headKind()) {
        case LobbyRequestKind::PostChat: postChatLine(); break;
        case LobbyRequestKind::FetchChat: fetchLobbyChat(); break;
        case LobbyRequestKind::CreateGame: createLobbyGame(); break;
        case LobbyRequestKind::FetchGames: fetchGamePage(); break;
        case LobbyRequestKind::None: break;
    }
    pollLobbyRequest();
}

void LobbyScreen::startRequest(const std::optional<std::string>& path, std::int32_t timeoutMs) {
    auto next = std::make_unique<net::WebRequest>();
    if (!path || !next->setRequestTarget(services.service.host, *path)) {
        setStatus(kCannotAsk);
        // The failure is handled while the kind is still at the head, since the handler looks
        // there to decide what follows.
        handleLobbyFailure();
        dequeueLobbyRequest();
        return;
    }
    next->setRequestPort(services.service.port);
    next->setRequestTimeout(timeoutMs);
    if (!next->startThread()) {
        setStatus(kCannotStart);
        handleLobbyFailure();
        dequeueLobbyRequest();
        return;
    }
    // Stored only once its thread has started, so a non-null request means one that has to be
    // polled and joined.
    request = std::move(next);
}

void LobbyScreen::pollLobbyRequest() {
    if (!request) return;
    // The thread is joined only after it has stopped running, which keeps the frame from waiting
    // on the network.
    if (request->isThreadRunning()) {
        setStatus(kConnecting);
        return;
    }
    request->joinThread();
    const bool failed = request->requestFailed();
    // The status never holds the request's path, which may carry the password.
    const std::string text = lobbyReplyText(failed ? request->requestStatusText() : request->requestResponseText());
    // Gone before the reply is handled: a hosted or joined game runs nested in the handling.
    request.reset();
    if (failed) {
        setStatus(text.c_str());
        handleLobbyFailure();
    } else {
        setStatus(kComplete);
        handleLobbyReply(text);
    }
    // Last, because the handlers read the head and may queue behind it: after a hosted game
    // [CreateGame, FetchChat, FetchGames] becomes [FetchChat, FetchGames].
    dequeueLobbyRequest();
}

void LobbyScreen::handleLobbyReply(std::string_view reply) {
    switch (headKind()) {
        case LobbyRequestKind::FetchChat: showChatLines(reply); break;
        case LobbyRequestKind::FetchGames:
            if (requestedFirstRow == firstRow) showGameList(reply);
            break;
        case LobbyRequestKind::PostChat: chatPosted(); break;
        case LobbyRequestKind::CreateGame: gameCreated(); break;
        case LobbyRequestKind::None: break;
    }
}

void LobbyScreen::handleLobbyFailure() {
    // The room opens all the same: the pilot may host without a listing, for players who
    // know the address.
    if (headKind() == LobbyRequestKind::CreateGame) hostLobbyGame();
}

void LobbyScreen::fetchLobbyChat() {
    if (request) return;
    startRequest(net::fetchChatUrl(), kChatTimeoutMs);
}

void LobbyScreen::fetchGamePage() {
    if (request) return;
    const game::PilotStats& pilot = game::globalPilotStats();
    // Noted before the start, because a start that fails dequeues at once and compares this row
    // with the shown one. The range asked for includes both ends: rows 1 to 12 for the first page.
    requestedFirstRow = firstRow;
    startRequest(net::gameListUrl(pilot.userName, pilot.password, firstRow, firstRow + kGameRowCount - 1),
                 kListTimeoutMs);
}

void LobbyScreen::postChatLine() {
    if (request) return;
    const std::string typed = chatEntry ? chatEntry->getText() : "";
    if (typed.empty()) {
        // Emptied since it was asked for: there is nothing to send.
        dequeueLobbyRequest();
        return;
    }
    const game::PilotStats& pilot = game::globalPilotStats();
    std::string line = pilot.userName + "> " + typed;
    // The filter changes the whole line in place, the user name included.
    filter.filterChat(line);
    startRequest(net::postChatUrl(pilot.userName, pilot.password, line), kPostTimeoutMs);
}

void LobbyScreen::createLobbyGame() {
    if (request) return;
    const std::optional<std::string> local = services.localAddress ? services.localAddress() : std::nullopt;
    const std::optional<std::string> padded = local ? paddedAddress(*local) : std::nullopt;
    if (!padded) {
        // Out of the queue: asking again every frame would hold back every other request.
        setStatus(kNoLocalAddress);
        dequeueLobbyRequest();
        return;
    }
    // Kept in a member because the waiting room gets this same filtered name later, when the entry
    // field has been released.
    registeredName = gameNameEntry ? gameNameEntry->getText() : "";
    filter.filterChat(registeredName);
    const game::PilotStats& pilot = game::globalPilotStats();
    startRequest(net::createGameUrl(pilot.userName, pilot.password, registeredName, selectedLandscapeName(), *padded,
                                    players),
                 kCreateTimeoutMs);
}

void LobbyScreen::showChatLines(std::string_view reply) {
    // The reply is kept so that the labels can be filled again after a selection screen has
    // replaced them.
    chatReply = lobbyReplyText(reply);
    const ChatLabelTexts texts = chatLabelTexts(chatReply);
    for (std::size_t i = 0; i < chatLines.size(); ++i) {
        if (chatLines[i]) chatLines[i]->setText(texts[i].c_str());
    }
}

void LobbyScreen::showGameList(std::string_view reply) {
    listReply = lobbyReplyText(reply);
    gameLines = gameListLines(listReply);
    // Emptied first, since a shorter list would otherwise leave old games in the lower rows.
    clearRows();
    char count[16];
    for (int i = 0; i < gameLines.count; ++i) {
        Row& row = rows[static_cast<std::size_t>(i)];
        if (!row.name) continue;
        const std::string line = rowGameLine(i);
        if (line.empty()) continue;
        row.name->setText(gameLineName(line).c_str());
        row.landscape->setText(gameLineLandscape(line).c_str());
        std::snprintf(count, sizeof count, "%d", gameLinePlayers(line));
        row.players->setText(count);
    }
}

// The typed text stays in the field until the post has succeeded, so after a failure it can be
// sent again. The fetch queued here brings the new line into view without waiting for the timer.
void LobbyScreen::chatPosted() {
    if (chatEntry) chatEntry->setText("");
    queueLobbyRequest(LobbyRequestKind::FetchChat);
}

void LobbyScreen::gameCreated() { hostLobbyGame(); }

}  // namespace screens
