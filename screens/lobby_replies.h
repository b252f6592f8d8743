#pragma once
// How the lobby reads the service's chat and game-list replies. Both begin with a line the
// lobby does not read; every further line is expected to end with a line feed. A chat line
// is "<number>=<user>> <text>", a game line "<name>=<landscape>=<address>=<players>".
// Plain functions, callable from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screens {

// The most of a reply the lobby keeps; the rest is cut.
inline constexpr std::size_t kMaxLobbyReplyLength = 4095;
// A game line, and each of its fields, is cut to these lengths.
inline constexpr std::size_t kMaxGameLineLength = 127;
inline constexpr std::size_t kMaxGameFieldLength = 63;

inline constexpr int kChatLabelCount = 12;
inline constexpr int kChatMessagesShown = 6;
inline constexpr int kGameRowCount = 12;

// The reply up to its first NUL byte, cut to kMaxLobbyReplyLength characters.
[[nodiscard]] std::string lobbyReplyText(std::string_view reply);

// The text before the first '=', between the first and second, between the second and
// third; a field that is missing is empty. Each is cut to kMaxGameFieldLength.
[[nodiscard]] std::string gameLineName(std::string_view line);
[[nodiscard]] std::string gameLineLandscape(std::string_view line);
[[nodiscard]] std::string gameLineAddress(std::string_view line);
// The decimal number behind the third '=' as a C reader takes it (blanks, a sign, digits),
// held within the int32 range; 0 without a third '=' or a number there.
[[nodiscard]] std::int32_t gameLinePlayers(std::string_view line);

// The twelve chat labels, top to bottom: label 2k is a message's name line ("user>"),
// label 2k + 1 its text. The most recent messages fill them from the bottom up, so the
// oldest shown stands at the top; a line with '=' but no '>' is a text alone and takes one
// label; lines without '=' are skipped. At most kChatMessagesShown messages, and no more
// than the reply has line feeds less one.
using ChatLabelTexts = std::array<std::string, kChatLabelCount>;
[[nodiscard]] ChatLabelTexts chatLabelTexts(std::string_view reply);

// The last games of a list reply, in reply order: lines[0 .. count-1], each cut to
// kMaxGameLineLength. The number taken is the reply's line feeds less one, at most
// kGameRowCount; empty lines are passed over (and leave an empty line at the front).
struct GameListLines {
    std::array<std::string, kGameRowCount> lines;
    int count = 0;
};
[[nodiscard]] GameListLines gameListLines(std::string_view reply);

}  // namespace screens
