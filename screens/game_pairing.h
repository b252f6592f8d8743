#pragma once
// Instant-match pairing: the machine's own address as the service takes it, the pairing
// request to the service's game-connect script and the reading of its reply. The request
// runs on a web request's worker while the waiting room goes on drawing; everything else
// here is plain functions, callable from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/web_request.h"
#include "platform/net/interfaces.h"
#include "screens/service_address.h"

namespace screens {

inline constexpr std::int32_t kPairingTimeoutMs = 15000;
// How long a machine tells the service it waits for partners.
inline constexpr std::int32_t kPairingWaitSeconds = 40;
// The host address a reply or a game line gives is cut there.
inline constexpr std::size_t kMaxHostAddressLength = 255;

// The first IPv4 address of an interface that is up and not the loopback, dotted
// ("10.0.0.1"); "127.0.0.1" when there is none. The host name's address is not used: on
// many systems it is a loopback address of its own.
[[nodiscard]] std::string localIpAddress(const net::InterfaceList& interfaces);

// A dotted IPv4 address with every group padded to three digits ("010.000.000.001"), the
// 15 characters the service takes. None for a text that is not four decimal groups 0..255.
[[nodiscard]] std::optional<std::string> padIpAddress(std::string_view dotted);

// The reply's lines: 1 not read, 2 the number of players paired so far (this machine
// included), 3 the host's address, 4 a time stamp. Lines end at a line feed; carriage
// returns are ignored.
struct GameConnectReply {
    enum class Verdict { MissingLine2, MissingLine3, MissingLine4, WrongCount, Valid };
    Verdict verdict = Verdict::MissingLine2;
    std::int32_t humanCount = 0;  // 0 when line 2 is not a number
    std::string hostAddress;      // at most kMaxHostAddressLength characters
    std::int32_t stamp = 0;

    [[nodiscard]] bool valid() const { return verdict == Verdict::Valid; }
    // This machine's slot; the host's is 0.
    [[nodiscard]] std::int32_t ownSlot() const { return humanCount - 1; }
    [[nodiscard]] bool isHost() const { return humanCount == 1; }
};

// Valid when all four lines are there and the count is 1..playerCount. The reply ends at
// its first NUL byte.
[[nodiscard]] GameConnectReply parseGameConnectReply(std::string_view reply, std::int32_t playerCount);

// The console's text for a reply that is not valid; empty for a valid one.
[[nodiscard]] std::string_view gameConnectReplyError(GameConnectReply::Verdict verdict);

// Starts the pairing request for this machine (its padded address) asking for `players`
// places, with the 15 s limit. None when the request cannot be made or started.
[[nodiscard]] std::unique_ptr<net::WebRequest> requestGameConnect(const ServiceAddress& service,
                                                                  std::string_view paddedAddress,
                                                                  std::int32_t players);

}  // namespace screens
