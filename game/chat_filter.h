#pragma once
// The words masked out of outgoing chat, in the match and in the lobby. The list is
// content: one lower-case word per line of "chatfilter.txt" in the "chat" folder.
// Matching is case-sensitive and finds a word inside longer words as well; each found
// word is overwritten with as many '*' as it has letters. Immutable once made, so any
// thread may filter with it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/content_path.h"

namespace game {

inline constexpr std::string_view kChatFolder = "chat";
inline constexpr std::string_view kChatFilterFile = "chatfilter.txt";

class ChatFilter {
public:
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxWordBytes = 64;
    static constexpr char kMask = '*';

    ChatFilter() = default;
    // One entry per line; spaces, tabs and a carriage return around a word are dropped.
    // Lines past kMaxEntries are left out and a longer word is cut to kMaxWordBytes.
    [[nodiscard]] static ChatFilter fromText(std::string_view text);
    // False (and the filter left as it was) when the file cannot be read.
    [[nodiscard]] bool load(const sys::ContentFolder& chatFolder);

    // Passes over the list until one finds nothing; each pass masks the first occurrence
    // of every entry. An empty entry, or one holding the mask character, would match its
    // own mask for ever and is skipped.
    void filterChat(std::string& text) const;
    // A fixed chat buffer: its text ends at the first zero byte or at its end.
    void filterChat(std::span<char> text) const;

    [[nodiscard]] const std::vector<std::string>& entries() const { return words; }

private:
    std::vector<std::string> words;
};

}  // namespace game
