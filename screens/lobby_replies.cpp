#include "screens/lobby_replies.h"

#include <algorithm>
#include <limits>

namespace screens {

namespace {

// The field after `skip` separators, up to the next one; empty when the line has fewer.
std::string_view gameLineField(std::string_view line, int skip) {
    line = line.substr(0, kMaxGameLineLength);
    for (int i = 0; i < skip; ++i) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return {};
        line.remove_prefix(equals + 1);
    }
    return line.substr(0, line.find('='));
}

std::string cutField(std::string_view field) { return std::string(field.substr(0, kMaxGameFieldLength)); }

std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(kLimit + 1, value * 10 + (text[i] - '0'));
    }
    return static_cast<std::int32_t>(negative ? -value : std::min(value, kLimit));
}

// Walks the lines of a reply from its end: each line is the text behind a line feed, up to
// the next one, so the text before the first line feed is never one of them.
class LinesFromEnd {
public:
    explicit LinesFromEnd(std::string_view text) : text(text), end(text.size()) {}
    // False once the first line feed has been passed.
    bool next(std::string_view& line) {
        if (end == 0 || end == std::string_view::npos) return false;
        const std::size_t feed = text.rfind('\n', end - 1);
        if (feed == std::string_view::npos) return false;
        line = text.substr(feed + 1, end - feed - 1);
        end = feed;
        return true;
    }

private:
    std::string_view text;
    std::size_t end;
};

int lineFeeds(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

std::string lobbyReplyText(std::string_view reply) {
    reply = reply.substr(0, reply.find('\0'));
    return std::string(reply.substr(0, kMaxLobbyReplyLength));
}

std::string gameLineName(std::string_view line) { return cutField(gameLineField(line, 0)); }
std::string gameLineLandscape(std::string_view line) { return cutField(gameLineField(line, 1)); }
std::string gameLineAddress(std::string_view line) { return cutField(gameLineField(line, 2)); }

std::int32_t gameLinePlayers(std::string_view line) {
    line = line.substr(0, kMaxGameLineLength);
    for (int i = 0; i < 3; ++i) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return 0;
        line.remove_prefix(equals + 1);
    }
    return leadingNumber(line);
}

ChatLabelTexts chatLabelTexts(std::string_view reply) {
    ChatLabelTexts labels;
    const int most = std::min(kChatMessagesShown, lineFeeds(reply) - 1);
    int shown = 0;
    int free = kChatLabelCount;  // labels 0 .. free-1 are still empty
    LinesFromEnd lines(reply);
    std::string_view line;
    while (shown < most && free > 0 && lines.next(line)) {
        const std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos) continue;
        const std::string_view rest = line.substr(equals + 1);
        const std::size_t close = rest.find('>');
        if (close == std::string_view::npos) {
            labels[static_cast<std::size_t>(--free)] = std::string(rest);
        } else {
            // A name line and its text need two labels; the last one left stays empty.
            if (free < 2) break;
            labels[static_cast<std::size_t>(--free)] = std::string(rest.substr(close + 1));
            labels[static_cast<std::size_t>(--free)] = std::string(rest.substr(0, close + 1));
        }
        ++shown;
    }
    return labels;
}

GameListLines gameListLines(std::string_view reply) {
    GameListLines list;
    list.count = std::clamp(lineFeeds(reply) - 1, 0, kGameRowCount);
    int index = list.count;
    LinesFromEnd lines(reply);
    std::string_view line;
    while (index > 0 && lines.next(line)) {
        if (line.empty()) continue;
        list.lines[static_cast<std::size_t>(--index)] = std::string(line.substr(0, kMaxGameLineLength));
    }
    return list;
}

}  // namespace screens
