#pragma once
// The file layer: every content file the program opens goes through here.
// Names are written by the content with '\' and in any letter case; on this file system
// '\' becomes '/', and each part of a name is found exactly first, then without regard
// to case. A name read from content, a setting or the network must stay inside its
// folder: absolute names, drive prefixes and ".." are refused, and so is a name longer
// than kMaxNameLength.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>


namespace sys {

inline constexpr std::size_t kMaxNameLength = 255;
// The largest file readFile loads into memory; content files are far smaller.
inline constexpr std::uintmax_t kMaxContentFileBytes = 256u * 1024u * 1024u;

enum class NameError { None, Empty, TooLong, Absolute, ParentReference, NotFound, TooLarge, ReadFailed };

[[nodiscard]] const char* nameErrorText(NameError error);

// Checks a relative name and writes it with '/' separators, "." parts and empty parts
// dropped. On an error `out` is left unchanged.
[[nodiscard]] NameError normaliseName(std::string_view name, std::string& out);

// A folder content is read from, passed around in place of a current directory.
class ContentFolder {
public:
    ContentFolder() = default;
    explicit ContentFolder(std::filesystem::path root) : root(std::move(root)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return root; }

    // The existing file or folder that `name` names inside this folder.
    [[nodiscard]] NameError resolve(std::string_view name, std::filesystem::path& out) const;

    // Where a new file called `name` would go: existing folders are matched as resolve
    // does, the last part is kept as written when no entry matches it.
    [[nodiscard]] NameError resolveForWriting(std::string_view name, std::filesystem::path& out) const;

    // A folder below this one, matched as resolve does; an absent folder yields a
    // ContentFolder whose files all fail to resolve.
    [[nodiscard]] ContentFolder subfolder(std::string_view name) const;

    [[nodiscard]] bool exists(std::string_view name) const;

    // The Linux path a notice names for `name`: the entry resolve finds, or where the name
    // points when it is missing; the name as written when it breaks the rules above.
    [[nodiscard]] std::string pathForNotice(std::string_view name) const;

    // Reads a whole file; `bytes` is replaced only on success.
    [[nodiscard]] NameError readFile(std::string_view name, std::vector<std::uint8_t>& bytes) const;

private:
    NameError resolveParts(std::string_view name, bool forWriting, std::filesystem::path& out) const;
    std::filesystem::path root;
};

}  // namespace sys
