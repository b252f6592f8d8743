#pragma once
// The program's user-visible texts, by number, from one language file. Entry 0 is the
// window title and the caption of every message box. Filled once at start; main thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"

namespace app {

// The language every other one falls back on for the texts it lacks or leaves empty: the
// English file that comes with the program.
inline constexpr std::string_view kFallbackLanguage = "English";

class LanguageTable {
public:
    static constexpr int kEntryCount = 400;
    static constexpr std::size_t kMaxEntryBytes = 1023;

    // "" for an entry the file did not fill and for a number outside 0..399.
    [[nodiscard]] const std::string& entry(int n) const;
    // How many entries the file filled.
    [[nodiscard]] int filledCount() const { return filled; }

    // A language file is bytes: each text between a pair of double quotes is the next entry,
    // line ends included, with no escapes; bytes outside quotes are comments. A longer entry
    // is cut to kMaxEntryBytes and the entries after it keep their numbers; at most
    // kEntryCount entries are read; a last quote without its partner is dropped.
    [[nodiscard]] static LanguageTable decode(std::span<const std::uint8_t> bytes);

    // Gives every empty entry the text of the same number in `fallback`; returns how many
    // it gave. The filled count is left as the file made it.
    int fillEmptyFrom(const LanguageTable& fallback);

private:
    std::array<std::string, kEntryCount> entries{};
    int filled = 0;
};

// True when the bytes can be a language file's text: a file holding a zero byte or a
// control code other than tab, line feed and carriage return is damaged (or not a
// language file at all), whatever quotes it happens to hold.
[[nodiscard]] bool isLanguageText(std::span<const std::uint8_t> bytes);

// Reads "languages/<name>.lng" below the start folder into `table`, and fills the entries
// it lacks or leaves empty from the kFallbackLanguage file beside it. False, with the table
// unchanged, when the file cannot be read, is damaged, yields no entry at all, or the name
// is not a plain name inside that folder: start-up then treats the language as missing.
[[nodiscard]] bool loadLanguageFile(const sys::ContentFolder& startFolder, std::string_view languageName,
                                    LanguageTable& table);

// The program's one table.
[[nodiscard]] LanguageTable& languageTable();

}  // namespace app
