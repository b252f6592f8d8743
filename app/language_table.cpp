/*
 * Turns a file of quoted texts into a numbered table and fills its gaps from the fallback
 * language. A load checks the name, reads the bytes, rejects control codes, decodes and then
 * merges. It works on local tables and moves the result to the caller as its last step.
 * languageTable() holds the one table the program reads its texts from.
 */
#include "app/language_table.h"

#include <algorithm>
#include <vector>

#include "engine/sys/names.h"
#include "platform/base/log.h"

namespace app {

namespace {

// The file's entries, or false (logged) when it is missing, damaged or holds none.
bool readLanguage(const sys::ContentFolder& languages, std::string_view languageName, LanguageTable& out) {
    const std::string name = std::string(languageName) + ".lng";
    std::vector<std::uint8_t> bytes;
    if (languages.readFile(name, bytes) != sys::NameError::None) {
        return false;  // start-up answers this by choosing another language
    }
    const std::string path = (languages.path() / name).string();
    if (!isLanguageText(bytes)) {
        qxlog::write(qxlog::Level::Warning, "language", "%s is damaged: it holds bytes no text holds", path.c_str());
        return false;
    }
    LanguageTable table = LanguageTable::decode(bytes);
    // An empty pair of quotes counts as filled, so this rejects only files without a complete
    // pair.
    if (table.filledCount() == 0) {
        qxlog::write(qxlog::Level::Warning, "language", "%s holds no texts", path.c_str());
        return false;
    }
    out = std::move(table);
    return true;
}

}  // namespace

// Returns a reference, so a number out of range needs a string that outlives the call: the static
// empty one.
const std::string& LanguageTable::entry(int n) const {
    static const std::string empty;
    return (n >= 0 && n < kEntryCount) ? entries[static_cast<std::size_t>(n)] : empty;
}

// A quote switches between inside and outside, and each closing quote stores an entry. The bytes
// "Yes" x "" "No give entry 0 Yes and an empty entry 1, so two are filled; x is skipped and No is
// dropped.
LanguageTable LanguageTable::decode(std::span<const std::uint8_t> bytes) {
    LanguageTable table;
    bool inside = false;
    std::string text;
    for (const std::uint8_t b : bytes) {
        // Keeps the index below inside the array once the table is full.
        if (table.filled == kEntryCount) {
            break;
        }
        if (b == '"') {
            if (inside) {
                table.entries[static_cast<std::size_t>(table.filled++)] = std::move(text);
                // A moved-from string has no promised content, so it is emptied before the next
                // entry.
                text.clear();
            }
            inside = !inside;
        } else if (inside && text.size() < kMaxEntryBytes) {
            text.push_back(static_cast<char>(b));
        }
    }
    return table;
}

// Goes by slot and not by the filled count, so entries past the file's last one are given too: a
// file with 3 texts gains entries 3 and 4 from a fallback with 5.
int LanguageTable::fillEmptyFrom(const LanguageTable& fallback) {
    int given = 0;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        if (entries[n].empty() && !fallback.entries[n].empty()) {
            entries[n] = fallback.entries[n];
            ++given;
        }
    }
    return given;
}

// Bytes from 0x80 up pass, as accented letters need them. An empty file passes too; the filled
// count catches it later.
bool isLanguageText(std::span<const std::uint8_t> bytes) {
    return std::none_of(bytes.begin(), bytes.end(),
                        [](std::uint8_t b) { return b < 0x20 && b != '\t' && b != '\n' && b != '\r'; });
}

bool loadLanguageFile(const sys::ContentFolder& startFolder, std::string_view languageName, LanguageTable& table) {
    if (languageName.empty() || languageName.find_first_of("/\\") != std::string_view::npos) {
        return false;
    }
    const sys::ContentFolder languages = startFolder.subfolder("languages");
    LanguageTable chosen;
    if (!readLanguage(languages, languageName, chosen)) {
        return false;
    }
    LanguageTable fallback;
    // The fallback language itself is not read twice, whatever its letter case. A fallback that
    // cannot be read is no failure: the gaps stay empty.
    if (!sys::equalsNoCase(languageName, kFallbackLanguage) && readLanguage(languages, kFallbackLanguage, fallback)) {
        if (const int given = chosen.fillEmptyFrom(fallback); given > 0) {
            qxlog::write(qxlog::Level::Info, "language", "%d texts that %.*s.lng lacks are taken from %.*s.lng", given,
                         static_cast<int>(languageName.size()), languageName.data(),
                         static_cast<int>(kFallbackLanguage.size()), kFallbackLanguage.data());
        }
    }
    table = std::move(chosen);
    return true;
}

LanguageTable& languageTable() {
    static LanguageTable table;
    return table;
}

}  // namespace app
