/*
 * Sets up the waiting room, counts its wait down and steps it frame by frame. After the first
 * frames update calls setUpConnection, which opens the game connection at once for Host and Join
 * and starts a web request for Instant. pollPairing watches that request, and finishPairing takes
 * role, slot and host address from the reply or falls back to playAsHostAlone. Once set up, update
 * goes on polling the peer until startPending lets the match begin. The flags setUp, started and
 * done, with the pairing pointer, keep each step from running twice. release drops the drawn
 * elements but not the connection or the request, so the room can be reloaded midway.
 */
#include "screens/waiting_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/message_screen.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/startup_data.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "engine/sys/names.h"
#include "engine/sys/rand15.h"
#include "screens/game_pairing.h"
#include "screens/opponent_aircraft.h"

namespace screens {

namespace {

constexpr std::size_t kUserNameLength = 16;
constexpr std::size_t kAircraftNameLength = 32;
constexpr std::int32_t kMaxRank = 9;
constexpr std::uint32_t kTextColour = 0xFFFFFFFFu;
// The web request's text for a reply that did not come in time.
constexpr std::string_view kRequestTimedOut = "Request timed out.";
// The most of a pairing reply the room reads.
constexpr std::size_t kMaxReplyBytes = 4095;

std::string cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

}  // namespace

// The peer is handed a reference to a room still under construction; its constructor stores it and
// calls nothing on it.
WaitingScreen::WaitingScreen(WaitingRoomServices roomServices, WaitingRoomSetup setup)
    : services(std::move(roomServices)), config(std::move(setup)), network(*this) {
    backgroundName = ".\\blankscreen.jpg";
    // The room has no use for the standard buttons: Escape leaves it.
    showOk = false;
    showBack = false;
    if (!services.matchFactory) services.matchFactory = programMatchFactory();
    playerCount = std::clamp(config.playerCount, 1, kMaxMatchPlayers);
    hostAddress = cut(config.hostAddress, kMaxHostAddressLength);
    const std::vector<std::string>& aircraft = app::startupData().aircraftNames;
    // Every place gets a default, also those beyond playerCount. A negative pick leaves the
    // aircraft name empty.
    for (int slot = 0; slot < kMaxMatchPlayers; ++slot) {
        Player& place = defaults[static_cast<std::size_t>(slot)];
        place.userName = "Player " + std::to_string(slot + 1);
        const int pick = pickOpponentAircraft(aircraft, sys::rand15() / 32767.0);
        if (pick >= 0) place.aircraftName = cut(aircraft[static_cast<std::size_t>(pick)], kAircraftNameLength);
    }
    // Replaces the drawn entry of slot 0 with this pilot, names cut to length and rank held within
    // 0..9. The last value leaves the place unfilled.
    defaults[0] = Player{cut(config.userName, kUserNameLength), cut(config.aircraftName, kAircraftNameLength),
                         std::clamp(config.rank, 0, kMaxRank), false};
    players = defaults;
    // One place is the host's own.
    network.maxClients = std::min(net::NetPeer::kMaxClients, playerCount - 1);
}

WaitingScreen::~WaitingScreen() {
    WaitingScreen::release();
    pairing.reset();  // cancelled and joined
    finishRemoval();
    closeNetwork();
}

// A slot out of range gives the nearest place, the first or the last, instead of reading outside
// the array.
const WaitingScreen::Player& WaitingScreen::player(int slot) const {
    return players[static_cast<std::size_t>(std::clamp(slot, 0, kMaxMatchPlayers - 1))];
}

const net::InterfaceList& WaitingScreen::interfaceList() const {
    return services.interfaces != nullptr ? *services.interfaces : net::systemInterfaces();
}

Status WaitingScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText(nullptr);
    makeElements();
    return S_OK;
}

// The labels start from the kept console and status strings, so a reload shows the text the room
// had before.
void WaitingScreen::makeElements() {
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    consoleView = std::make_unique<gui::TextLabel>(console.c_str(), 0.15f, 0.15f, 0.7f, 0.7f, r, in);
    consoleView->setTextAlign(0, 0);
    statusView = std::make_unique<gui::TextLabel>(status.c_str(), 0.15f, 0.475f, 0.7f, 0.05f, r, in);
    band = std::make_unique<gui::ScreenElement>(0.0f, 0.18f, 1.0f, 0.64f, r, blackTexture(), in);
}

void WaitingScreen::release() {
    consoleView.reset();
    statusView.reset();
    band.reset();
    Screen::release();
}

void WaitingScreen::update() {
    Screen::update();
    if (done) return;
    // In Instant mode setUp stays false until the reply is dealt with, so the pairing test is what
    // prevents a second request meanwhile.
    if (!setUp && pairing == nullptr && frameCount() > 2) setUpConnection();
    if (done) return;
    if (pairing != nullptr) pollPairing();
    if (!started) network.netPeerPoll();
    // Never from inside the peer's poll: the match takes over the connections, and the
    // poll must have returned before they change hands.
    if (startPending && !started) startMultiplayerGame();
    // The match runs to its end inside startMultiplayerGame, and the room may be over when it
    // returns.
    if (done) return;
    if (app::loopFlags().debugOverlay && consoleView) consoleView->setText(console.c_str());
    showCountdown();
}

void WaitingScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    if (band) (void)band->draw(r, kBandColour);
    if (statusView) (void)statusView->draw(r, kTextColour);
    if (app::loopFlags().debugOverlay && consoleView) (void)consoleView->draw(r, kTextColour);
}

void WaitingScreen::setUpConnection() {
    // Checked before any connection is opened, since a match cannot be played on a landscape this
    // machine lacks. setUp is set ahead of the message so that the setup is not entered again.
    if (sys::findName(app::startupData().landscapeNames, config.landscapeName) < 0) {
        setUp = true;
        showMessage(kLandscapeMissing);
        done = true;
        return;
    }
    switch (config.mode) {
    case WaitingMode::Host:
        setUp = true;
        network.isHost = true;
        network.ownSlot = 0;
        waitLength = kHostWaitMs;
        (void)openGameConnection();
        startWaiting(kHostWaitMs);
        return;
    case WaitingMode::Join:
        setUp = true;
        network.isHost = false;
        waitLength = kClientWaitMs;
        if (!openGameConnection()) {
            failJoin(connectFailure);
            return;
        }
        startWaiting(kClientWaitMs);
        return;
    case WaitingMode::Instant: startPairing(); return;
    }
}

void WaitingScreen::startWaiting(std::int32_t lengthMs) {
    waitLength = lengthMs;
    waitStart = sys::timeMs();
    counting = true;
}

// False until startWaiting has run. The wait must be exceeded: with 40000 ms, an elapsed time of
// exactly 40000 is not yet over.
bool WaitingScreen::waitIsOver() const {
    return counting && sys::elapsedMs(waitStart, sys::timeMs()) > static_cast<std::uint32_t>(waitLength);
}

void WaitingScreen::showCountdown() {
    if (counting && !joinFailed) {
        // Signed 64-bit, so an overrun wait turns negative instead of wrapping to a huge number.
        // At 12500 of 40000 ms, 27500 are left and 27 is shown; below 1000 ms the last text stays.
        const std::int64_t leftMs =
            static_cast<std::int64_t>(waitLength) - sys::elapsedMs(waitStart, sys::timeMs());
        if (const std::int64_t seconds = leftMs / 1000; seconds > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%d", kWaitingText, static_cast<int>(seconds));
            status = text;
        }
    }
    // Outside the test above, so a status set elsewhere reaches the label too.
    if (statusView) statusView->setText(status.c_str());
}

void WaitingScreen::startPairing() {
    consoleLine("\nObtaining IP Address...");
    const std::optional<std::string> address = padIpAddress(localIpAddress(interfaceList()));
    consoleLine(address.value_or("failed"));
    // The count runs while the service answers; the role's own wait starts with the answer.
    startWaiting(kHostWaitMs);
    // Without an address no request is made, and pairing stays null just as when the request
    // itself cannot be made; both end in playing alone.
    if (address) pairing = requestGameConnect(services.service, *address, playerCount);
    if (pairing == nullptr) {
        consoleLine("\nThe pairing request could not be made.");
        setUp = true;
        playAsHostAlone();
        return;
    }
    pairingStatus.clear();
    consoleLine("\nRetrieving data (15 sec timeout)...", 2000);
}

void WaitingScreen::pollPairing() {
    if (pairing->isThreadRunning()) {
        // Only a changed status is written, or every frame of the wait would add a line to the
        // console.
        if (std::string now = pairing->requestStatusText(); now != pairingStatus) {
            pairingStatus = std::move(now);
            consoleLine("\n" + pairingStatus);
        }
        return;
    }
    pairing->joinThread();
    // Moved to a local first, so pairing is already null while the result is handled. The request
    // lives until this method returns, which covers the reference finishPairing gets.
    const std::unique_ptr<net::WebRequest> ended = std::move(pairing);
    finishPairing(*ended);
}

void WaitingScreen::finishPairing(net::WebRequest& ended) {
    // With pairing now null, this flag alone stops update from starting the setup over.
    setUp = true;
    if (ended.requestFailed()) {
        const std::string why = ended.requestStatusText();
        consoleLine(why == kRequestTimedOut ? std::string("\nTimed out.") : "\n" + why);
        playAsHostAlone();
        return;
    }
    const std::string reply = cut(ended.requestResponseText(), kMaxReplyBytes);
    consoleLine("\nReceived: " + reply, 1000);
    const GameConnectReply parsed = parseGameConnectReply(reply, playerCount);
    // A wrong count passes this test so that its numbers still reach the summary; the valid() test
    // below then decides.
    if (parsed.verdict != GameConnectReply::Verdict::Valid &&
        parsed.verdict != GameConnectReply::Verdict::WrongCount) {
        consoleLine(gameConnectReplyError(parsed.verdict));
        playAsHostAlone();
        return;
    }
    clearConsole();
    char summary[512];
    std::snprintf(summary, sizeof summary, "\nGame data:\nNum players: %d\nHost IP: %s\nTimestamp: %d",
                  parsed.humanCount, parsed.hostAddress.c_str(), parsed.stamp);
    consoleLine(summary);
    if (!parsed.valid()) {
        consoleLine(gameConnectReplyError(parsed.verdict));
        playAsHostAlone();
        return;
    }
    consoleLine("\nGame data appears valid");
    // Role, slot and address go into the members before openGameConnection, which takes no
    // arguments.
    stamp = parsed.stamp;
    hostAddress = parsed.hostAddress;
    network.humanPlayers = parsed.humanCount;
    network.ownSlot = parsed.ownSlot();
    network.isHost = parsed.isHost();
    waitLength = network.isHost ? kHostWaitMs : kClientWaitMs;
    if (!openGameConnection()) {
        playAsHostAlone();
        return;
    }
    // Starts the count afresh, replacing the one begun in startPairing.
    startWaiting(waitLength);
}

void WaitingScreen::clearConsole() { console = kConsoleStart; }

void WaitingScreen::consoleLine(std::string_view text, std::uint32_t delayMs) {
    if (!app::loopFlags().debugOverlay) return;
    // The comparison keeps the unsigned subtraction from wrapping. With 4000 characters held, 95
    // more fit.
    const std::size_t room = console.size() < kConsoleCapacity ? kConsoleCapacity - console.size() : 0;
    console.append(text.substr(0, room));
    if (consoleView) consoleView->setText(console.c_str());
    presentConsole(delayMs);
}

void WaitingScreen::showNetError() {
    const int code = net::nlGetError();
    char text[512];
    // This code only says that the cause lies with the system, so the text comes from the system's
    // own error.
    if (code == net::kSystemError) {
        std::snprintf(text, sizeof text, "failed\nSystem error: %s\n",
                      net::nlGetSystemErrorStr(net::nlGetSystemError()).c_str());
    } else {
        std::snprintf(text, sizeof text, "failed\nNetwork error # %d: %s\n", code, net::nlGetErrorStr(code));
    }
    consoleLine(text, 3000);
}

void WaitingScreen::presentConsole(std::uint32_t delayMs) {
    // Drawn here and not left to the next frame, because the sleep below holds the main thread and
    // the line would not be seen until after it. A delay of 2000 sleeps 3000 ms.
    render();
    if (app::GraphicsHost* graphics = app::services().graphics; graphics != nullptr && graphics->hasDevice()) {
        (void)graphics->present();
    }
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs * 3 / 2));
}

void WaitingScreen::showMessage(const std::string& text) {
    // The room's elements are dropped while the message screen runs and rebuilt by load
    // afterwards.
    release();
    {
        // The inner block destroys the message screen before the room loads again.
        app::MessageScreen message(text);
        (void)message.run();
    }
    (void)load();
}

}  // namespace screens
