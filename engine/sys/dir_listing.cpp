/*
 * Lists and counts the entries directly inside a folder, without descending into subfolders.
 * forEachEntry walks the folder once and passes on the names of the wanted kind; file names are
 * then filtered by matchesPattern. A folder that cannot be opened gives zero or an empty list,
 * with no error reported, and names come in whatever order the file system delivers.
 */
#include "engine/sys/dir_listing.h"

#include <cctype>
#include <system_error>

namespace sys {
namespace {

// The cast matters: std::tolower is undefined for negative values, which bytes above 127 become
// where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Iterative wildcard match with single-star backtracking: linear in practice and no
// recursion on hostile patterns.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and lets it match nothing at first. Only the latest star is kept,
            // since widening an earlier one could not help.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the star swallows one more character and the rest is tried again. For
            // "aab" against "*ab", "ab" fails at the second character, the star takes the first
            // "a", and the retry matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

enum class Kind { File, Folder };

template <typename Visit>
void forEachEntry(const std::filesystem::path& folder, Kind kind, Visit visit) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code typeEc;
        const bool isFolder = it->is_directory(typeEc);
        if (typeEc) continue;
        // Whatever is not a folder counts as a file here, special files included.
        if ((kind == Kind::Folder) != isFolder) continue;
        visit(it->path().filename().string());
    }
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (globMatch(name, pattern)) return true;
    // "x.*" also matches "x" itself: a name without a dot has an empty extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
        // So "*.*" accepts "readme" too, by trying again with "*".
        return globMatch(name, pattern.substr(0, pattern.size() - 2));
    }
    return false;
}

int countFiles(const std::filesystem::path& folder, std::string_view pattern) {
    int count = 0;
    forEachEntry(folder, Kind::File, [&](const std::string& name) {
        if (matchesPattern(name, pattern)) ++count;
    });
    return count;
}

std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern, bool keepExtension) {
    std::vector<std::string> names;
    forEachEntry(folder, Kind::File, [&](const std::string& name) {
        if (!matchesPattern(name, pattern)) return;
        if (!keepExtension) {
            // The cut is at the first dot, not the last: "data.tar.gz" becomes "data", and two
            // files may then give the same name.
            const auto dot = name.find('.');
            names.push_back(dot == std::string::npos ? name : name.substr(0, dot));
        } else {
            names.push_back(name);
        }
    });
    return names;
}

int countSubfolders(const std::filesystem::path& folder) {
    int count = 0;
    forEachEntry(folder, Kind::Folder, [&](const std::string&) { ++count; });
    return count;
}

std::vector<std::string> listSubfolders(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    forEachEntry(folder, Kind::Folder, [&](const std::string& name) { names.push_back(name); });
    return names;
}

}  // namespace sys
