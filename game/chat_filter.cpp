/*
 * Builds a word list from text and overwrites listed words found in a message with mask
 * characters, in place and without changing its length. Loading reads the whole file first and
 * replaces the list only if that succeeds. The string overload wraps its characters in a span, so
 * both overloads run the same loop.
 */
#include "game/chat_filter.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

bool maskable(const std::string& word) {
    return !word.empty() && word.find(ChatFilter::kMask) == std::string::npos;
}

}  // namespace

ChatFilter ChatFilter::fromText(std::string_view text) {
    ChatFilter filter;
    while (!text.empty() && filter.words.size() < kMaxEntries) {
        const std::size_t end = text.find('\n');
        const std::string_view word = trimmed(text.substr(0, end));
        // A blank line becomes an empty entry: it counts toward kMaxEntries but is never masked,
        // since maskable refuses it.
        filter.words.emplace_back(word.substr(0, kMaxWordBytes));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return filter;
}

bool ChatFilter::load(const sys::ContentFolder& chatFolder) {
    std::vector<std::uint8_t> bytes;
    if (chatFolder.readFile(kChatFilterFile, bytes) != sys::NameError::None) return false;
    *this = fromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

void ChatFilter::filterChat(std::span<char> text) const {
    const auto* zero = static_cast<const char*>(std::memchr(text.data(), 0, text.size()));
    const std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - text.data()) : text.size();
    // The view looks at the same bytes the masks are written to, so each search sees the earlier
    // masks. With the one entry "ab" and the text "abab", the first pass masks the first pair, the
    // second pass the other, and the third finds nothing and ends the loop.
    const std::string_view view(text.data(), length);
    // Every mask turns letters into '*' that no entry holds, so the passes end.
    for (bool found = true; found;) {
        found = false;
        for (const std::string& word : words) {
            if (!maskable(word)) continue;
            const std::size_t at = view.find(word);
            if (at == std::string_view::npos) continue;
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), word.size(), kMask);
            found = true;
        }
    }
}

void ChatFilter::filterChat(std::string& text) const { filterChat(std::span<char>(text.data(), text.size())); }

}  // namespace game
