/*
 * Shows a table page by page, fetching it through one background request at a time. Page changes
 * go through scheduleHighScoreRefresh, which blanks the rows, drops the running request and sets
 * the delay counter; update then advances the counter, starts the pending request when it is due
 * and polls the running one. A finished list reply fills the labels, while an own-position reply
 * moves topRow and schedules a list request in turn. The flags pending and ownPositionWanted carry
 * the wish from the buttons to the next start, and inFlightKind decides how the reply is read.
 */
#include "screens/high_score_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "app/services.h"
#include "engine/render/renderer.h"
#include "engine/sys/names.h"
#include "net/service_requests.h"

namespace screens {

namespace {

// Row i starts at 0.27 + 0.03 * i, so the last of fifteen starts at 0.69 and ends at 0.72. Step
// and height are equal, which makes the rows touch without overlapping.
constexpr float kRowTop = 0.27f;
constexpr float kRowStep = 0.03f;
constexpr float kRowHeight = 0.03f;
constexpr float kTextScale = 1.5f;
// Both the paging step and the number of places asked for. It has to match kHighScoreRows, the
// number of labels, or pages would skip places or leave labels unfilled.
constexpr std::int32_t kPageRows = 15;
// The own row stands eighth on its page.
constexpr std::int32_t kOwnRowOffset = 7;

constexpr const char* kRetrieving = "Retrieving data...";
constexpr const char* kRetrieved = "Retrieving data...complete";
// A pilot name or host the request line cannot carry; nothing is sent.
constexpr const char* kCannotAsk = "Invalid request.";
constexpr const char* kCannotStart = "Could not start the request.";

std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string_view lineAt(std::string_view text, std::size_t start) {
    // A start equal to the text's length is allowed and gives an empty line, as happens when the
    // reply ends with a line feed.
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The leading decimal number of a line, as a C reader takes it: blanks, a sign, digits.
std::int64_t leadingNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0; ++i) {
        // The cap of 2147483648 stops the product from overflowing on long digit runs, and negated
        // it is exactly the int32 minimum.
        value = std::min(kLimit + 1, value * 10 + (line[i] - '0'));
    }
    return negative ? -value : std::min(value, kLimit);
}

}  // namespace

HighScoreRows highScoreRows(std::string_view reply) {
    reply = untilNul(reply);
    HighScoreRows rows;
    std::size_t lineFeed = reply.find('\n');
    // Here lineFeed is the end of the line before row i. An empty line still uses up its index, so
    // later rows keep their places: "ok\nann=120=x\n\nbob" gives row 0 "ann" with score "120", no
    // row 1, and row 2 "bob" without a score.
    for (int i = 0; i < kHighScoreRows && lineFeed != std::string_view::npos; ++i) {
        const std::string_view line = lineAt(reply, lineFeed + 1);
        lineFeed = reply.find('\n', lineFeed + 1);
        if (line.empty()) continue;
        HighScoreRow row;
        const std::size_t equals = line.find('=');
        row.name = std::string(line.substr(0, equals));
        if (equals != std::string_view::npos) {
            const std::string_view rest = line.substr(equals + 1);
            row.score = std::string(rest.substr(0, rest.find('=')));
        }
        rows[static_cast<std::size_t>(i)] = std::move(row);
    }
    return rows;
}

std::optional<std::int64_t> ownPositionFromReply(std::string_view reply) {
    reply = untilNul(reply);
    const std::size_t lineFeed = reply.find('\n');
    if (lineFeed == std::string_view::npos) return std::nullopt;
    return leadingNumber(lineAt(reply, lineFeed + 1));
}

HighScoreScreen::HighScoreScreen(ServiceAddress service, std::string pilotUserName)
    : address(std::move(service)), pilot(std::move(pilotUserName)) {
    showOk = false;
    showBack = false;
    backgroundName = ".\\highscorescreen.jpg";
}

HighScoreScreen::~HighScoreScreen() {
    // The qualified name states which release runs, since a virtual call in a destructor does not
    // reach a derived class. release leaves the request alone, so the worker is stopped separately
    // before the members go.
    HighScoreScreen::release();
    dropRequest();
}

gui::TextLabel* HighScoreScreen::positionLabel(int row) const {
    return row >= 0 && row < kHighScoreRows ? positions[static_cast<std::size_t>(row)].get() : nullptr;
}

gui::TextLabel* HighScoreScreen::nameLabel(int row) const {
    return row >= 0 && row < kHighScoreRows ? names[static_cast<std::size_t>(row)].get() : nullptr;
}

gui::TextLabel* HighScoreScreen::scoreLabel(int row) const {
    return row >= 0 && row < kHighScoreRows ? scores[static_cast<std::size_t>(row)].get() : nullptr;
}

Status HighScoreScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText("");
    // The labels must exist before the refresh below, which writes the place numbers into them.
    // topRow is not reset, so loading again shows the page last chosen.
    makeElements();
    // The first request starts at the first update.
    sinceChangeMs = kRefreshDelayMs;
    scheduleHighScoreRefresh(0);
    return S_OK;
}

void HighScoreScreen::makeElements() {
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    auto label = [&](const char* text, float x, float y, float width, int horizontal) {
        auto element = std::make_unique<gui::TextLabel>(text, x, y, width, kRowHeight, r, in);
        element->setTextScale(kTextScale);
        element->setTextAlign(gui::align::Centre, horizontal);
        return element;
    };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float y = kRowTop + kRowStep * static_cast<float>(i);
        positions[i] = label("", 0.25f, y, 0.05f, gui::align::Right);
        names[i] = label("Username", 0.32f, y, 0.1f, gui::align::Left);
        scores[i] = label("000000", 0.63f, y, 0.1f, gui::align::Right);
    }
    // The four buttons share the base's picture, which is why Screen::load has to come first and
    // release drops the buttons before the base.
    image::Texture* face = buttonTexture();
    up = std::make_unique<gui::Button>(0.745f, 0.27f, 0.022f, 0.03f, r, face, in);
    down = std::make_unique<gui::Button>(0.745f, 0.702f, 0.022f, 0.03f, r, face, in);
    ownPosition = std::make_unique<gui::Button>(0.811f, 0.71f, 0.142f, 0.043f, r, face, in);
    leave = std::make_unique<gui::Button>(0.049f, 0.71f, 0.142f, 0.043f, r, face, in);
    status = std::make_unique<gui::TextLabel>("", 0.35f, 0.766f, 0.3f, 0.05f, r, in);
    status->setTextScale(kTextScale);
    status->setTextColours(kStatusColour, 0);
}

void HighScoreScreen::release() {
    for (auto* row : {&positions, &names, &scores}) {
        for (auto& element : *row) element.reset();
    }
    up.reset();
    down.reset();
    ownPosition.reset();
    leave.reset();
    status.reset();
    Screen::release();
}

void HighScoreScreen::begin() {}

// The counter starts at 1500 - delayMs and a request is due at 1500: a delay of 0 is due at the
// next update, a delay of 1500 starts again from zero. Paging repeatedly therefore keeps pushing
// the request back. A list is wanted afterwards, so an own-position wish that has not started yet
// is forgotten.
void HighScoreScreen::scheduleHighScoreRefresh(std::int32_t delayMs) {
    pending = true;
    listWanted = true;
    ownPositionWanted = false;
    sinceChangeMs = kRefreshDelayMs - delayMs;
    // Clamped before the labels are written, because their numbers are counted from topRow.
    topRow = std::clamp(topRow, kFirstRowMin, kFirstRowMax);
    dropRequest();
    char place[16];
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (names[i]) names[i]->setText(nullptr);
        if (scores[i]) scores[i]->setText(nullptr);
        std::snprintf(place, sizeof place, "%d.", topRow + static_cast<int>(i));
        if (positions[i]) positions[i]->setText(place);
    }
}

// Cancels before joining, so that the wait on the main thread is for a request told to stop. The
// worker must have been joined before the object it runs on is destroyed.
void HighScoreScreen::dropRequest() {
    if (!request) return;
    request->cancelRequest();
    request->joinThread();
    request.reset();
}

std::optional<std::string> HighScoreScreen::requestPath(RequestKind kind) const {
    if (kind == RequestKind::OwnPosition) return net::pilotRankingUrl(pilot);
    // Both ends are included: a top row of 1 asks for places 1 to 15.
    return net::highScoresUrl(topRow, topRow + kPageRows - 1);
}

void HighScoreScreen::startHighScoreRequest() {
    if (sinceChangeMs < kRefreshDelayMs || request || !pending) return;
    // Cleared before the attempt, so a request that cannot be made or started shows its message
    // once and is not retried each frame. A wish made while another request is in flight stays
    // pending until that one has been polled to its end.
    pending = false;
    const RequestKind kind = ownPositionWanted ? RequestKind::OwnPosition : RequestKind::List;
    const std::optional<std::string> path = requestPath(kind);
    auto next = std::make_unique<net::WebRequest>();
    if (!path || !next->setRequestTarget(address.host, *path)) {
        if (status) status->setText(kCannotAsk);
        return;
    }
    next->setRequestPort(address.port);
    next->setRequestTimeout(kRequestTimeoutMs);
    if (!next->startThread()) {
        if (status) status->setText(kCannotStart);
        return;
    }
    // Set only once the worker has started, together with the request it describes.
    inFlightKind = kind;
    request = std::move(next);
}

void HighScoreScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click.
    if (done) return;
    if (up && up->wasClickedOrRepeated()) {
        app::playClickSound();
        pageBy(-kPageRows);
    }
    if (down && down->wasClickedOrRepeated()) {
        app::playClickSound();
        pageBy(kPageRows);
    }
    if (ownPosition && ownPosition->wasClicked()) {
        app::playClickSound();
        // After whatever remains of the current delay: the counter is left as it is.
        pending = true;
        listWanted = false;
        ownPositionWanted = true;
    }
    if (leave && leave->wasClicked()) {
        app::playClickSound();
        done = true;
    }
}

void HighScoreScreen::pageBy(std::int32_t rows) {
    // Within the table's range before the step, so the sum cannot overflow.
    topRow = std::clamp(topRow, kFirstRowMin, kFirstRowMax) + rows;
    scheduleHighScoreRefresh(kRefreshDelayMs);
}

void HighScoreScreen::update() {
    Screen::update();
    // Held at the delay: an idle screen must not count on until the counter overflows.
    sinceChangeMs = std::min(kRefreshDelayMs, sinceChangeMs + frameTimeMs());
    startHighScoreRequest();
    // Polling after the start lets a request begun in this update show its progress text at once.
    pollRequest();
}

void HighScoreScreen::pollRequest() {
    if (!request) return;
    if (request->isThreadRunning()) {
        if (status) status->setText(kRetrieving);
        return;
    }
    // The worker is joined before its result is read, so nothing is still writing to the status or
    // the response.
    request->joinThread();
    if (request->requestFailed()) {
        if (status) status->setText(request->requestStatusText().c_str());
        request.reset();
        return;
    }
    std::string reply = request->requestResponseText();
    if (reply.size() > kMaxReplyBytes) reply.resize(kMaxReplyBytes);
    // The reply has been copied out, so the request can go before parsing. It has to be empty by
    // the next update for the list request that parseOwnPosition schedules to start.
    request.reset();
    if (status) status->setText(kRetrieved);
    if (inFlightKind == RequestKind::List) {
        parseHighScoreList(reply);
    } else {
        parseOwnPosition(reply);
    }
}

void HighScoreScreen::parseHighScoreList(std::string_view reply) {
    const HighScoreRows rows = highScoreRows(reply);
    for (int i = 0; i < kHighScoreRows; ++i) showRow(i, rows[static_cast<std::size_t>(i)]);
}

void HighScoreScreen::showRow(int row, const std::optional<HighScoreRow>& entry) {
    gui::TextLabel* name = nameLabel(row);
    gui::TextLabel* score = scoreLabel(row);
    if (name == nullptr || score == nullptr) return;
    // The labels are reused from page to page, so the plain colour comes back first; otherwise the
    // green of the pilot's row would stay on whoever fills it next.
    name->setTextColours(kRowColour, 0);
    score->setTextColours(kRowColour, 0);
    if (!entry) {
        name->setText(nullptr);
        score->setText(nullptr);
        return;
    }
    name->setText(entry->name.c_str());
    score->setText(entry->score ? entry->score->c_str() : nullptr);
    if (!entry->name.empty() && sys::equalsNoCase(entry->name, pilot)) {
        name->setTextColours(kOwnRowColour, kOwnRowShadow);
        score->setTextColours(kOwnRowColour, kOwnRowShadow);
    }
}

void HighScoreScreen::parseOwnPosition(std::string_view reply) {
    const std::optional<std::int64_t> place = ownPositionFromReply(reply);
    if (!place) return;
    // Place 100 gives a top row of 93 and stands eighth. Near the ends the clamp wins: place 3
    // gives 1 and place 49999 gives 49986, so the row stands elsewhere on the page. The
    // subtraction is done in 64 bits, as the place may be the int32 minimum.
    const std::int64_t first = std::clamp<std::int64_t>(*place - kOwnRowOffset, kFirstRowMin, kFirstRowMax);
    topRow = static_cast<std::int32_t>(first);
    scheduleHighScoreRefresh(0);
}

void HighScoreScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    // Elements are checked one by one, since they are null before load and after release.
    for (auto* row : {&positions, &names, &scores}) {
        for (auto& element : *row) {
            if (element) (void)element->draw(r, kRowColour);
        }
    }
    for (gui::Button* b : {up.get(), down.get(), ownPosition.get(), leave.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
    if (status) (void)status->draw(r, kStatusColour);
}

}  // namespace screens
