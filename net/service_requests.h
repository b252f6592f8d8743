#pragma once
// The request paths of the online service: one statistics script that takes an action number
// and a data field, and the instant-match pairing script. Plain functions, callable from any
// thread. Every builder refuses (nullopt) what it cannot write as the service reads it, rather
// than cutting it into a different request. The paths of the login, the chat and the upload
// carry the pilot's password: they must never be logged or shown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Where the service lives until the screens pass in the service host from the settings.
inline constexpr std::string_view kDefaultServiceHost = "localhost";
inline constexpr std::uint16_t kServicePort = 80;

inline constexpr std::string_view kStatsScriptPath = "/cgi-bin/quarvelind2.cgi?";
inline constexpr std::string_view kGameConnectScriptPath = "/cgi-bin/gameconnect.cgi?";
inline constexpr std::string_view kGameConnectId = "quarvel";

// The escaped data field must fit the service's 512-byte field.
inline constexpr std::size_t kMaxEscapedDataLength = 511;
// The machine's own address as the service takes it: every group padded to three digits.
inline constexpr std::size_t kLocalAddressLength = 15;
// Texts inside the data carry a two-digit length.
inline constexpr std::size_t kMaxPrefixedTextLength = 99;

enum class ServiceAction : int {
    VersionCheck = 1,
    Login = 13,
    PostChat = 30,
    FetchChat = 31,
    CreateGame = 40,
    RemoveGame = 41,
    GameList = 42,
    PilotRanking = 50,
    HighScores = 51,
    PlayerInfo = 52,
    UploadStats = 53,
};

// Writes each of the 26 characters that mean something in a query as '%' and its lower-case
// hexadecimal code; every other byte, 128..255 included, is copied as it is.
[[nodiscard]] std::string urlEscape(std::string_view input);

// The data field of a statistics request, built field by field in the service's formats.
// A field that cannot be written (a text of 100 characters or more, a number that does not
// fit its digits) makes the whole request fail.
class RequestData {
public:
    // The length as two digits, then the text.
    RequestData& text(std::string_view value);
    // Written as it is, without a length (the fixed-width address, the medal flags).
    RequestData& raw(std::string_view value);
    // Zero-padded to exactly `digits` digits; negative values and values that need more digits fail.
    RequestData& number(std::int64_t value, int digits);
    // In decimal, as long as it needs.
    RequestData& plainNumber(std::int64_t value);

    [[nodiscard]] bool ok() const { return good; }
    [[nodiscard]] const std::string& data() const { return fields; }
    // The statistics path for the action with this data; nullopt when a field failed.
    [[nodiscard]] std::optional<std::string> url(ServiceAction action) const;

private:
    std::string fields;
    bool good = true;
};

// The script path, "action=", the number, "&data=" and the escaped data. Refused when the
// data holds a control character (it would end the request line) or when the escaped data
// is longer than kMaxEscapedDataLength.
[[nodiscard]] std::optional<std::string> statsRequestUrl(ServiceAction action, std::string_view data);

[[nodiscard]] std::optional<std::string> versionCheckUrl(std::int32_t programVersion);
[[nodiscard]] std::optional<std::string> loginUrl(std::string_view userName, std::string_view password);
[[nodiscard]] std::optional<std::string> postChatUrl(std::string_view userName, std::string_view password,
                                                     std::string_view chatLine);
[[nodiscard]] std::optional<std::string> fetchChatUrl();
// `localAddress` is the zero-padded dotted address ("010.000.000.001"): anything but
// kLocalAddressLength characters of digits and dots is refused.
[[nodiscard]] std::optional<std::string> createGameUrl(std::string_view userName, std::string_view password,
                                                       std::string_view gameName, std::string_view landscapeName,
                                                       std::string_view localAddress, std::int32_t playerCount);
[[nodiscard]] std::optional<std::string> removeGameUrl(std::string_view userName, std::string_view password,
                                                       std::string_view gameName);
[[nodiscard]] std::optional<std::string> gameListUrl(std::string_view userName, std::string_view password,
                                                     std::int32_t firstEntry, std::int32_t lastEntry);
[[nodiscard]] std::optional<std::string> pilotRankingUrl(std::string_view userName);
[[nodiscard]] std::optional<std::string> highScoresUrl(std::int32_t firstPlace, std::int32_t lastPlace);
[[nodiscard]] std::optional<std::string> playerInfoUrl(std::string_view userName);

// The pairing path. Its fields are not escaped, so an address or id holding a character that
// would need escaping, or a control character, is refused.
[[nodiscard]] std::optional<std::string> gameConnectUrl(std::string_view localAddress, std::string_view gameId,
                                                        std::int32_t playerCount, std::int32_t waitSeconds);

}  // namespace net
