#pragma once
// The waiting room: gathers the players of one networked match and then starts it. The
// lobby opens it as the host of a listed game or to join one; the main menu's instant
// match opens it to be paired by the service. The host accepts clients and learns their
// names and aircraft, the clients learn the whole player list, and when every place is
// taken or the wait is over the host sends the start and every machine builds and runs its
// match, which takes over the room's connections. After the match the room closes the
// network and ends. Escape leaves at any time before the start.
//
// Threads: main thread only, but for the workers of the pairing request and of a lobby
// game's removal from the service's list; the room polls them and joins each before it
// goes on without it (the removal after the match, before the network closes).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/screen.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "net/net_messages.h"
#include "net/net_peer.h"
#include "net/web_request.h"
#include "platform/net/interfaces.h"
#include "screens/match_hand_over.h"
#include "screens/service_address.h"

namespace screens {

// The port on which a host listens and clients connect.
inline constexpr std::uint16_t kGamePort = 4001;

enum class WaitingMode {
    Host,     // the host of a lobby game
    Join,     // a client of a lobby game
    Instant,  // paired by the service; the reply says which role
};

struct WaitingRoomServices {
    ServiceAddress service;  // pairing, and the removal of a lobby game from the list
    MatchFactory matchFactory;  // none: the program's
    std::uint16_t gamePort = kGamePort;
    const net::InterfaceList* interfaces = nullptr;  // none: the system's
};

// What the room's creator tells it.
struct WaitingRoomSetup {
    WaitingMode mode = WaitingMode::Instant;
    // This pilot: slot 0 until the host's list says otherwise.
    std::string userName;
    std::string aircraftName;
    std::int32_t rank = 0;
    std::string gameName;  // a lobby host's game, taken off the service's list at the start
    std::string landscapeName = "Mars";
    std::int32_t playerCount = 6;  // places, people and computer pilots; held within 1..6
    std::string hostAddress;       // join: the host's dotted address, zero-padded or not
};

class WaitingScreen;

// The room's end of the star. It hands what the peer reports to the room.
class WaitingPeer final : public net::NetPeer {
public:
    explicit WaitingPeer(WaitingScreen& owner) : room(owner) {}

protected:
    void hostPoll() override;
    void clientPoll() override;
    void handleMessage(const net::NetMessage* message) override;
    void onJoined(const net::Address& remote) override;
    void onFull() override;
    void onConnectionLost() override;
    void onError() override;

private:
    WaitingScreen& room;
};

class WaitingScreen : public app::Screen {
public:
    static constexpr std::int32_t kHostWaitMs = 40000;
    static constexpr std::int32_t kClientWaitMs = 50000;
    // The console keeps this many characters; what does not fit is dropped.
    static constexpr std::size_t kConsoleCapacity = 4095;
    static constexpr std::int32_t kSendLimitMs = 1000;
    static constexpr std::int32_t kPlayerInfoLimitMs = 5000;
    static constexpr std::int32_t kRemovalTimeoutMs = 7000;
    static constexpr std::uint32_t kBandColour = 0xAAFFFFFFu;
    static constexpr const char* kConsoleStart = "Debug info:";
    static constexpr const char* kWaitingText = "Waiting for other players to join...";
    static constexpr const char* kLandscapeMissing = "You do not currently have that landscape installed.";
    static constexpr const char* kHostClosed = "The host closed the connection.";
    static constexpr const char* kCouldNotConnect = "Could not connect to the host: ";

    // One place's player as the room knows it.
    struct Player {
        std::string userName;      // at most 16 characters
        std::string aircraftName;  // at most 32 characters
        std::int32_t rank = 0;
        bool filled = false;  // the player's data has arrived
    };

    WaitingScreen(WaitingRoomServices services, WaitingRoomSetup setup);
    ~WaitingScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void update() override;
    void render() override;

    // Builds and runs the match, then closes the network and ends the room. Once.
    void startMultiplayerGame();

    // The debug console; written only while the debug flag is set.
    void clearConsole();
    // Appends the text, shows it and holds the room for 1.5 x the delay so the step can be
    // read.
    void consoleLine(std::string_view text, std::uint32_t delayMs = 0);
    // The socket layer's last error of this thread.
    void showNetError();

    [[nodiscard]] const WaitingRoomSetup& setup() const { return config; }
    [[nodiscard]] const WaitingRoomServices& roomServices() const { return services; }
    [[nodiscard]] const std::string& consoleText() const { return console; }
    [[nodiscard]] const std::string& statusText() const { return status; }
    [[nodiscard]] const WaitingPeer& peer() const { return network; }
    [[nodiscard]] const Player& player(int slot) const;
    [[nodiscard]] bool isSetUp() const { return setUp; }
    [[nodiscard]] bool hasStarted() const { return started; }
    [[nodiscard]] bool pairingRunning() const { return pairing != nullptr; }
    [[nodiscard]] std::int32_t waitLengthMs() const { return waitLength; }
    [[nodiscard]] std::int32_t pairingStamp() const { return stamp; }
    [[nodiscard]] const std::string& joinAddress() const { return hostAddress; }
    // None before load and after release.
    [[nodiscard]] gui::TextLabel* consoleLabel() const { return consoleView.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return statusView.get(); }
    [[nodiscard]] gui::ScreenElement* bandElement() const { return band.get(); }

protected:
    // A notice over the room, in a message screen.
    virtual void showMessage(const std::string& text);
    // After each console line: the room drawn and presented, then a sleep of 1.5 x the delay.
    virtual void presentConsole(std::uint32_t delayMs);

private:
    friend class WaitingPeer;

    // Frame steps.
    void setUpConnection();
    void startPairing();
    void pollPairing();
    void finishPairing(net::WebRequest& request);
    void startWaiting(std::int32_t lengthMs);
    void showCountdown();
    [[nodiscard]] bool waitIsOver() const;

    // Connections (waiting_screen_network.cpp).
    [[nodiscard]] bool openGameConnection();
    [[nodiscard]] bool openHostSocket();
    [[nodiscard]] bool openClientConnection();
    // "Could not connect to the host: " and the socket layer's last error.
    [[nodiscard]] static std::string connectionFailureText();
    void playAsHostAlone();
    void dropToPlayingAlone();
    void failJoin(std::string text);
    void closeNetwork();
    void hostPoll();
    void clientPoll();
    void onJoined(const net::Address& remote);
    void onFull();
    void onConnectionLost(int client);
    void dropClientsWithoutData(bool onlyLost);
    void dropClient(int client);
    [[nodiscard]] int filledClients() const;

    // Messages (waiting_screen_messages.cpp).
    void handleMessage(const net::NetMessage* message);
    void takePlayerData(const net::InitPlayerDataMsg& entry);
    void takeListEntry(const net::InitPlayerDataMsg& entry);
    void takeStart(const net::StartGameMsg& start);
    [[nodiscard]] net::InitPlayerDataMsg entryFor(int slot, bool own) const;

    // The start (waiting_screen_start.cpp).
    void sendPlayerList();
    void startRemoval();
    void finishRemoval();
    [[nodiscard]] MatchHandOver handOver() const;
    void runMatch();

    void makeElements();
    [[nodiscard]] const net::InterfaceList& interfaceList() const;

    WaitingRoomServices services;
    WaitingRoomSetup config;
    WaitingPeer network;
    std::unique_ptr<gui::TextLabel> consoleView;
    std::unique_ptr<gui::TextLabel> statusView;
    std::unique_ptr<gui::ScreenElement> band;
    std::string console = kConsoleStart;
    std::string status = kWaitingText;
    bool setUp = false;
    bool started = false;
    bool startPending = false;
    bool counting = false;
    bool joinFailed = false;
    bool ownEntry = false;       // client: the host's list has named this machine's place
    std::string connectFailure;  // why the last client connection could not be opened
    std::int32_t stamp = 0;
    std::string hostAddress;
    std::int32_t playerCount = 6;
    std::array<Player, kMaxMatchPlayers> players;
    // What each place holds before anyone's data arrive: this pilot in slot 0, names
    // "Player n" and drawn aircraft elsewhere. A room that plays alone goes back to it.
    std::array<Player, kMaxMatchPlayers> defaults;
    std::uint32_t waitStart = 0;
    std::int32_t waitLength = kHostWaitMs;
    std::unique_ptr<net::WebRequest> pairing;
    std::string pairingStatus;  // the pairing request's last status shown
    std::unique_ptr<net::WebRequest> removal;
    bool removalReported = false;
    // What the last read of the host connection reported when it failed: whether the host
    // ended it, and the socket layer's text for why.
    bool hostLost = false;
    bool hostClosed = false;
    std::string hostLostText;
    std::array<bool, kMaxMatchPlayers> clientLost{};
};

}  // namespace screens
