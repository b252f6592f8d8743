/*
 * Takes a version reply apart into a number and an address, and such an address into host, port,
 * path and a local file name. readVersionReply picks its lines with lineAfter and reads the number
 * with leadingNumber. parseUpdateLocation splits the address, leaves host and port to
 * parseServiceAddress and gets the file name from storedName. Neither keeps state, and what cannot
 * be read comes back as an empty optional.
 */
#include "screens/update_location.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "screens/service_address.h"

namespace screens {

namespace {

// The line after the n-th line feed (n from 1), up to the next line feed; none when the
// reply has fewer line feeds.
std::optional<std::string_view> lineAfter(std::string_view text, int lineFeeds) {
    // For "a\r\n12\r\nx" and one line feed, start becomes 3 and end 6, and dropping the carriage
    // return leaves "12". A text that ends in the counted line feed gives an empty line, not none.
    std::size_t start = 0;
    for (int i = 0; i < lineFeeds; ++i) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) return std::nullopt;
        start = feed + 1;
    }
    const std::size_t end = text.find('\n', start);
    std::string_view line = end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Blanks, an optional sign, then digits, as a C reader takes a number; none without digits.
// Held within the int32 range.
std::optional<std::int32_t> leadingNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])) != 0) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    bool digits = false;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0; ++i) {
        // Capped at every digit, so value * 10 cannot overflow 64 bits however long the number is.
        // "99999999999" gives 2147483647, and with a minus sign -2147483647.
        value = std::min(kLimit, value * 10 + (line[i] - '0'));
        digits = true;
    }
    if (!digits) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Windows also takes '\' and ':' as separators, so only the text behind the last of them is kept:
// "a\b:c.exe" becomes "c.exe".
std::string storedName(std::string_view name) {
    const std::size_t cut = name.find_last_of("\\:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    return std::string(name);
}

}  // namespace

VersionReply readVersionReply(std::string_view reply) {
    reply = reply.substr(0, reply.find('\0'));
    VersionReply read;
    if (const std::optional<std::string_view> line2 = lineAfter(reply, 1)) read.latest = leadingNumber(*line2);
    if (const std::optional<std::string_view> line3 = lineAfter(reply, 2)) read.address = std::string(*line3);
    return read;
}

std::optional<UpdateLocation> parseUpdateLocation(std::string_view address) {
    const std::size_t slashes = address.find("//");
    if (slashes == std::string_view::npos) return std::nullopt;
    const std::string_view rest = address.substr(slashes + 2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view hostAndPort = rest.substr(0, slash);
    UpdateLocation location;
    location.path = std::string(rest.substr(slash));
    const std::size_t colon = hostAndPort.find(':');
    const std::string_view host = hostAndPort.substr(0, colon);
    if (host.empty() || host.size() > kMaxUpdateHostLength || location.path.size() > kMaxUpdatePathLength) {
        return std::nullopt;
    }
    // The host and port read as the service's own address does.
    const std::optional<ServiceAddress> server = parseServiceAddress(hostAndPort);
    if (!server) return std::nullopt;
    location.host = server->host;
    location.port = server->port;
    location.fileName = storedName(std::string_view(location.path).substr(location.path.rfind('/') + 1));
    // A path that ends in '/' arrives here with an empty name.
    if (location.fileName.empty() || location.fileName == "." || location.fileName == "..") return std::nullopt;
    return location;
}

}  // namespace screens
