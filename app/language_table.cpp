#include "app/language_table.h"

#include <vector>


namespace app {

const std::string& LanguageTable::entry(int n) const {
    static const std::string empty;
    return (n >= 0 && n < kEntryCount) ? entries[static_cast<std::size_t>(n)] : empty;
}

LanguageTable LanguageTable::decode(std::span<const std::uint8_t> bytes) {
    LanguageTable table;
    bool inside = false;
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (table.filled == kEntryCount) {
            break;
        }
        if (b == '"') {
            if (inside) {
                table.entries[static_cast<std::size_t>(table.filled++)] = std::move(text);
                text.clear();
            }
            inside = !inside;
        } else if (inside && text.size() < kMaxEntryBytes) {
            text.push_back(static_cast<char>(b));
        }
    }
    return table;
}

bool loadLanguageFile(const sys::ContentFolder& startFolder, std::string_view languageName, LanguageTable& table) {
    const std::string name = std::string(languageName) + ".lng";
    if (languageName.empty() || languageName.find_first_of("/\\") != std::string_view::npos) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    const sys::NameError error = startFolder.subfolder("languages").readFile(name, bytes);
    if (error != sys::NameError::None) {
        return false;  // start-up answers this by choosing another language
    }
    table = LanguageTable::decode(bytes);
    return true;
}

LanguageTable& languageTable() {
    static LanguageTable table;
    return table;
}

}  // namespace app
