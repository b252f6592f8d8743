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

private:
    std::array<std::string, kEntryCount> entries{};
    int filled = 0;
};

// Reads "languages/<name>.lng" below the start folder into `table`. False, with the table
// unchanged, when the file cannot be read or the name is not a plain name inside that folder.
[[nodiscard]] bool loadLanguageFile(const sys::ContentFolder& startFolder, std::string_view languageName,
                                    LanguageTable& table);

// The program's one table.
[[nodiscard]] LanguageTable& languageTable();

}  // namespace app
