/*
 * Brings the machine's address into the service's form, starts the pairing request and takes the
 * reply apart. The dotted text from localIpAddress suits padIpAddress, whose padded result goes
 * into the URL that requestGameConnect builds. That function hands back a request already running.
 * Its reply text is for parseGameConnectReply, and the verdict found there selects the text in
 * gameConnectReplyError. The functions share no state, so the order of calls follows from the data
 * alone.
 */
#include "screens/game_pairing.h"

#include <cstdio>
#include <limits>

#include "net/service_requests.h"

namespace screens {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001u;

std::string dotted(std::uint32_t ip) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu,
                  ip & 0xFFu);
    return text;
}

// A line's leading decimal number as a C reader takes it (blanks, a sign, digits), held
// within the int32 range; 0 when there is none.
std::int32_t leadingNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        // Capping at 2147483648 after each digit keeps the next multiplication far inside int64,
        // however long the digit run is. The cap is one above the int32 maximum so that
        // -2147483648 can still be reached; a positive value is cut to 2147483647 at the return.
        value = std::min(kLimit + 1, value * 10 + (line[i] - '0'));
    }
    return static_cast<std::int32_t>(negative ? -std::min(value, kLimit + 1) : std::min(value, kLimit));
}

// The line that starts at `from`, up to its line feed or carriage return.
std::string_view lineFrom(std::string_view text, std::size_t from) {
    const std::string_view rest = text.substr(from);
    return rest.substr(0, rest.find_first_of("\r\n"));
}

}  // namespace

std::string localIpAddress(const net::InterfaceList& interfaces) {
    for (const net::NetInterface& entry : interfaces.interfaces()) {
        if (entry.up && !entry.loopback) return dotted(entry.ipv4);
    }
    return dotted(kLoopback);
}

std::optional<std::string> padIpAddress(std::string_view text) {
    net::Address address;
    if (text.find(':') != std::string_view::npos || !net::nlStringToAddr(text, address)) return std::nullopt;
    const std::uint32_t ip = address.ip;
    char padded[16];
    std::snprintf(padded, sizeof padded, "%03u.%03u.%03u.%03u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu,
                  (ip >> 8) & 0xFFu, ip & 0xFFu);
    return std::string(padded);
}

GameConnectReply parseGameConnectReply(std::string_view reply, std::int32_t playerCount) {
    reply = reply.substr(0, reply.find('\0'));
    GameConnectReply result;
    const std::size_t end1 = reply.find('\n');
    // The verdict still has its initial value MissingLine2 here, and the count, address and stamp
    // stay at their defaults in all three early returns.
    if (end1 == std::string_view::npos) return result;
    const std::size_t end2 = reply.find('\n', end1 + 1);
    if (end2 == std::string_view::npos) {
        result.verdict = GameConnectReply::Verdict::MissingLine3;
        return result;
    }
    const std::size_t end3 = reply.find('\n', end2 + 1);
    if (end3 == std::string_view::npos) {
        result.verdict = GameConnectReply::Verdict::MissingLine4;
        return result;
    }
    result.humanCount = leadingNumber(lineFrom(reply, end1 + 1));
    result.hostAddress = std::string(lineFrom(reply, end2 + 1).substr(0, kMaxHostAddressLength));
    result.stamp = leadingNumber(lineFrom(reply, end3 + 1));
    result.verdict = result.humanCount >= 1 && result.humanCount <= playerCount ? GameConnectReply::Verdict::Valid
                                                                                : GameConnectReply::Verdict::WrongCount;
    return result;
}

std::string_view gameConnectReplyError(GameConnectReply::Verdict verdict) {
    switch (verdict) {
    case GameConnectReply::Verdict::MissingLine2: return "Error in data (L2) - check script integrity!";
    case GameConnectReply::Verdict::MissingLine3: return "Error in data (L3) - check script integrity!";
    case GameConnectReply::Verdict::MissingLine4: return "Error in data (L4) - check script integrity!";
    case GameConnectReply::Verdict::WrongCount: return "\nGame data invalid - wrong number of players";
    case GameConnectReply::Verdict::Valid: return {};
    }
    return {};
}

std::unique_ptr<net::WebRequest> requestGameConnect(const ServiceAddress& service, std::string_view paddedAddress,
                                                    std::int32_t players) {
    const std::optional<std::string> path =
        net::gameConnectUrl(paddedAddress, net::kGameConnectId, players, kPairingWaitSeconds);
    auto request = std::make_unique<net::WebRequest>();
    // Leaving here or after a failed start destroys the request, so the caller gets either a
    // started one or null. Target, port and timeout are all set before the worker starts.
    if (!path || !request->setRequestTarget(service.host, *path)) return nullptr;
    request->setRequestPort(service.port);
    request->setRequestTimeout(kPairingTimeoutMs);
    if (!request->startThread()) return nullptr;
    return request;
}

}  // namespace screens
