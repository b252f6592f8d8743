/*
 * Turns text into IPv4 addresses with ports and back. Both text parsers first split off the port,
 * then try the host as four decimal groups; nlGetAddrFromName alone goes on to ask the system's
 * resolver, which may block the calling thread. Results are built in locals and stored once
 * everything has succeeded, so a failed parse leaves the caller's address as it was and records an
 * error for the thread.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>

#include "platform/net/error_state.h"
#include "platform/net/sockets.h"

namespace net {

namespace {

constexpr std::size_t kMaxHostNameLength = 255;

// Decimal digits only, from..to of them, value at most `maximum`. Leading zeros are
// decimal too: the pairing service pads every group to three digits.
bool parseDecimal(std::string_view text, std::size_t minDigits, std::size_t maxDigits, unsigned maximum,
                  unsigned& value) {
    // The digit limit also bounds the sum below: the callers allow at most five digits, so it
    // cannot pass 99999 and overflow before the check against the maximum.
    if (text.size() < minDigits || text.size() > maxDigits) {
        return false;
    }
    unsigned result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    if (result > maximum) {
        return false;
    }
    value = result;
    return true;
}

bool parseDotted(std::string_view text, std::uint32_t& ip) {
    std::uint32_t result = 0;
    for (int group = 0; group < 4; ++group) {
        // The last group takes all the remaining text, so "1.2.3.4.5" fails when parseDecimal
        // meets the dot in "4.5".
        const std::size_t dot = group < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) {
            return false;
        }
        unsigned value = 0;
        if (!parseDecimal(text.substr(0, dot), 1, 3, 255, value)) {
            return false;
        }
        result = (result << 8) | value;
        text.remove_prefix(group < 3 ? dot + 1 : dot);
    }
    ip = result;
    return true;
}

// Splits "host:port" into its parts; a text without a colon has no port.
bool splitPort(std::string_view text, std::string_view& host, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    // Without a colon, rfind gives npos and substr then takes the whole text as host.
    host = text.substr(0, colon);
    port = 0;
    if (colon == std::string_view::npos) {
        return true;
    }
    unsigned value = 0;
    // At least one digit is required, so "host:" is refused rather than read as port 0.
    if (!parseDecimal(text.substr(colon + 1), 1, 5, 65535, value)) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool resolveName(const std::string& host, std::uint32_t& ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    const auto* inet = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address lies inside the resolver's list, so it has to be copied out before the list is
    // freed.
    ip = ntohl(inet->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

}  // namespace

bool nlStringToAddr(std::string_view text, Address& address) {
    std::string_view host;
    std::uint16_t port = 0;
    std::uint32_t ip = 0;
    if (!splitPort(text, host, port) || !parseDotted(host, ip)) {
        detail::setError(kBadAddress);
        return false;
    }
    address = Address{ip, port, true};
    return true;
}

bool nlSetAddrPort(Address& address, int port) {
    if (port < 0 || port > 65535) {
        detail::setError(kBadArgument);
        return false;
    }
    address.port = static_cast<std::uint16_t>(port);
    return true;
}

bool nlAddrToString(const Address& address, std::string& text) {
    text.clear();
    if (!address.valid) {
        detail::setError(kBadAddress);
        return false;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", (address.ip >> 24) & 0xFFu, (address.ip >> 16) & 0xFFu,
                  (address.ip >> 8) & 0xFFu, address.ip & 0xFFu, static_cast<unsigned>(address.port));
    text = buffer;
    return true;
}

bool nlGetAddrFromName(std::string_view name, Address& address) {
    std::string_view host;
    std::uint16_t port = 0;
    if (name.empty() || name.size() > kMaxHostNameLength || !splitPort(name, host, port) || host.empty()) {
        detail::setError(kBadAddress);
        return false;
    }
    std::uint32_t ip = 0;
    // Dotted text is tried first, so a numeric address needs no lookup.
    if (!parseDotted(host, ip) && !resolveName(std::string(host), ip)) {
        detail::setError(kUnknownHost);
        return false;
    }
    address = Address{ip, port, true};
    return true;
}

}  // namespace net
