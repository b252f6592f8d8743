/*
 * Builds the request URLs for the statistics service and the game-connect script. RequestData
 * joins a request's fields into one string, using length prefixes or fixed widths where the parts
 * must be told apart, and a field that does not fit marks the whole request bad. Its url method
 * passes the string to statsRequestUrl, which refuses control characters, escapes the rest and
 * checks the length. A refused request yields an empty optional, not a shortened URL.
 * gameConnectUrl bypasses all this and writes named parameters without escaping.
 */
#include "net/service_requests.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace net {

namespace {

// The percent sign is in the table itself, so a literal % in the data becomes %25 and is not taken
// for an escape. Bytes from 0x80 up are not in it and pass unchanged.
constexpr std::array<bool, 256> makeEscapeTable() {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view(" \"#$%&'+,/:;<=>?@[\\]^`{|}~")) {
        table[c] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kEscaped = makeEscapeTable();

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool hasControl(std::string_view text) {
    for (const unsigned char c : text) {
        if (isControl(c)) {
            return true;
        }
    }
    return false;
}

// True when the text goes into a path unchanged and still means itself.
bool isPathSafe(std::string_view text) {
    for (const unsigned char c : text) {
        if (isControl(c) || kEscaped[c]) {
            return false;
        }
    }
    return true;
}

// The local address goes into the game list without a length, so the service finds the
// player count behind it only when it has exactly its fixed width.
bool isLocalAddressText(std::string_view text) {
    return text.size() == kLocalAddressLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || c == '.';
           });
}

}  // namespace

std::string urlEscape(std::string_view input) {
    std::string out;
    out.reserve(input.size() * 3);
    for (const unsigned char c : input) {
        if (kEscaped[c]) {
            // Room for the percent sign, two hex digits and the terminator. Space, 0x20, is the
            // lowest character in the table, so %x gives two digits without padding.
            char code[4];
            std::snprintf(code, sizeof code, "%%%x", static_cast<unsigned>(c));
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

RequestData& RequestData::text(std::string_view value) {
    if (value.size() > kMaxPrefixedTextLength) {
        good = false;
        return *this;
    }
    // The prefix counts the bytes before escaping: Ann B is stored as 05Ann B and leaves as
    // 05Ann%20B. An empty text gives 00.
    number(static_cast<std::int64_t>(value.size()), 2);
    fields += value;
    return *this;
}

RequestData& RequestData::raw(std::string_view value) {
    fields += value;
    return *this;
}

RequestData& RequestData::number(std::int64_t value, int digits) {
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i) {
        limit *= 10;
    }
    // A value too wide is refused, since an extra digit would shift the fields behind it: with two
    // digits 7 becomes 07 and 100 fails. Eighteen is the top because 10^18 is the largest power of
    // ten a signed 64-bit integer holds.
    if (digits < 1 || digits > 18 || value < 0 || value >= limit) {
        good = false;
        return *this;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%.*lld", digits, static_cast<long long>(value));
    fields += text;
    return *this;
}

// Written without width or prefix, so its end could not be told from a digit that follows;
// versionCheckUrl uses it as the only field.
RequestData& RequestData::plainNumber(std::int64_t value) {
    fields += std::to_string(value);
    return *this;
}

std::optional<std::string> RequestData::url(ServiceAction action) const {
    // One bad field is enough: no later call in the chain sets good back, so a chain can run to
    // its end and be checked here once.
    if (!good) {
        return std::nullopt;
    }
    return statsRequestUrl(action, fields);
}

std::optional<std::string> statsRequestUrl(ServiceAction action, std::string_view data) {
    if (hasControl(data)) {
        return std::nullopt;
    }
    const std::string escaped = urlEscape(data);
    // Measured after escaping, which can triple the length, so data that was short enough before
    // may still fail.
    if (escaped.size() > kMaxEscapedDataLength) {
        return std::nullopt;
    }
    std::string url(kStatsScriptPath);
    url += "action=";
    url += std::to_string(static_cast<int>(action));
    url += "&data=";
    url += escaped;
    return url;
}

std::optional<std::string> versionCheckUrl(std::int32_t programVersion) {
    return RequestData().plainNumber(programVersion).url(ServiceAction::VersionCheck);
}

std::optional<std::string> loginUrl(std::string_view userName, std::string_view password) {
    return RequestData().text(userName).text(password).url(ServiceAction::Login);
}

std::optional<std::string> postChatUrl(std::string_view userName, std::string_view password,
                                       std::string_view chatLine) {
    return RequestData().text(userName).text(password).text(chatLine).url(ServiceAction::PostChat);
}

std::optional<std::string> fetchChatUrl() { return RequestData().url(ServiceAction::FetchChat); }

std::optional<std::string> createGameUrl(std::string_view userName, std::string_view password,
                                         std::string_view gameName, std::string_view landscapeName,
                                         std::string_view localAddress, std::int32_t playerCount) {
    // raw checks nothing itself, so the width has to be established before the address joins the
    // string.
    if (!isLocalAddressText(localAddress)) {
        return std::nullopt;
    }
    return RequestData()
        .text(userName)
        .text(password)
        .text(gameName)
        .text(landscapeName)
        .raw(localAddress)
        .number(playerCount, 2)
        .url(ServiceAction::CreateGame);
}

std::optional<std::string> removeGameUrl(std::string_view userName, std::string_view password,
                                         std::string_view gameName) {
    return RequestData().text(userName).text(password).text(gameName).url(ServiceAction::RemoveGame);
}

std::optional<std::string> gameListUrl(std::string_view userName, std::string_view password,
                                       std::int32_t firstEntry, std::int32_t lastEntry) {
    return RequestData()
        .text(userName)
        .text(password)
        .number(firstEntry, 6)
        .number(lastEntry, 6)
        .url(ServiceAction::GameList);
}

std::optional<std::string> pilotRankingUrl(std::string_view userName) {
    return RequestData().text(userName).url(ServiceAction::PilotRanking);
}

std::optional<std::string> highScoresUrl(std::int32_t firstPlace, std::int32_t lastPlace) {
    return RequestData().number(firstPlace, 6).number(lastPlace, 6).url(ServiceAction::HighScores);
}

std::optional<std::string> playerInfoUrl(std::string_view userName) {
    return RequestData().text(userName).url(ServiceAction::PlayerInfo);
}

std::optional<std::string> gameConnectUrl(std::string_view localAddress, std::string_view gameId,
                                          std::int32_t playerCount, std::int32_t waitSeconds) {
    // These texts are refused rather than escaped, so an id with a space or an ampersand gives no
    // URL. An empty text passes.
    if (!isPathSafe(localAddress) || !isPathSafe(gameId)) {
        return std::nullopt;
    }
    std::string url(kGameConnectScriptPath);
    url += "addr=";
    url += localAddress;
    url += "&id=";
    url += gameId;
    url += "&players=";
    url += std::to_string(playerCount);
    url += "&time=";
    url += std::to_string(waitSeconds);
    return url;
}

}  // namespace net
