#pragma once
// What the waiting room hands to the match it starts, and the seam through which it makes
// one: the program's factory, or a recording one in tests. Main thread only.
//
// The hand-over carries the room's network state by value, and the match takes over the
// room's connections themselves, with what they have received but not yet handed on
// (net::NetPeer::adoptConnections): messages that came right behind the start message
// reach the match. After the match has run, the room takes the connections back from the
// match's peer and closes each socket still open, once.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/net_peer.h"
#include "screens/service_address.h"

namespace game {
struct MatchSetup;
}

namespace screens {

inline constexpr std::int32_t kMatchLengthMs = 600000;
inline constexpr std::int32_t kInstantMatchLengthMs = 360000;
inline constexpr int kMaxMatchPlayers = 6;

// The room's end of the star when the match starts.
struct MatchNetworkState {
    net::Socket listeningSocket = net::kInvalidSocket;  // host
    net::Socket hostConnection = net::kInvalidSocket;   // client
    // Host: client i plays slot i + 1; those from clientCount on are invalid.
    std::array<net::Socket, kMaxMatchPlayers> clientSockets{net::kInvalidSocket, net::kInvalidSocket,
                                                            net::kInvalidSocket, net::kInvalidSocket,
                                                            net::kInvalidSocket, net::kInvalidSocket};
    std::int32_t clientCount = 0;
    std::int32_t ownSlot = 0;  // 0 on the host
    bool isHost = true;
    bool active = false;  // false: no network; the match is played alone
    bool operator==(const MatchNetworkState&) const = default;
};

struct MatchSlot {
    std::int32_t aircraftIndex = 0;  // into the sorted aircraft name list
    std::string userName;
    std::int32_t rank = 0;  // 0..9
    bool operator==(const MatchSlot&) const = default;
};

struct MatchHandOver {
    MatchNetworkState network;
    std::int32_t viewedSlot = 0;   // the own slot, whose camera is drawn
    std::int32_t humanCount = 1;   // slots 0..humanCount-1 are people, the rest computer pilots
    std::int32_t playerCount = 1;  // 1..6
    std::int32_t landscapeIndex = 0;  // into the sorted landscape name list
    std::array<MatchSlot, kMaxMatchPlayers> slots;  // those below playerCount
    std::int32_t matchLengthMs = kMatchLengthMs;     // also the time left at the start
};

// A match as the room runs it.
class MultiplayerMatch {
public:
    virtual ~MultiplayerMatch() = default;
    // Runs the match to its end in the program's loop; the loop's result.
    [[nodiscard]] virtual std::int32_t run() = 0;
    // The match's end of the star, holding the room's connections from the match's making
    // until the room takes them back after run.
    [[nodiscard]] virtual net::NetPeer& network() = 0;
};

// Makes the match of a hand-over; the match adopts the connections of `room`, which hold
// exactly the sockets the hand-over names. None when no match can be made: the room then
// closes the network itself.
using MatchFactory =
    std::function<std::unique_ptr<MultiplayerMatch>(const MatchHandOver& handOver, net::NetPeer& room)>;

// What the match screen is handed of a room's hand-over.
[[nodiscard]] game::MatchSetup matchSetupOf(const MatchHandOver& handOver);

// The program's factory: the match screen over the hand-over, uploading the pilot's
// statistics to `service` at its end.
[[nodiscard]] MatchFactory programMatchFactory(ServiceAddress service);

}  // namespace screens
