/*
 * Maps names written in content to real files below a root folder. normaliseName checks a name by
 * its text alone; resolveParts then walks the cleaned parts from the root, letting findEntry match
 * each one against the disk. The public lookups, the notice paths and readFile build on that walk,
 * so the naming rules are kept in one place. Results reach the caller's output only on success.
 */
#include "engine/sys/content_path.h"

#include <fstream>
#include <system_error>

#include "engine/sys/names.h"

namespace sys {
namespace {

// The parts are views into `name`, so its text must outlive them. "a//./b/" gives "a" and "b".
std::vector<std::string_view> splitParts(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// Finds `part` in `folder`: the exact name first, then the first entry equal without case.
bool findEntry(const std::filesystem::path& folder, std::string_view part, std::filesystem::path& found) {
    std::error_code ec;
    const std::filesystem::path exact = folder / std::string(part);
    if (std::filesystem::exists(exact, ec)) {
        found = exact;
        return true;
    }
    // Directory order is unspecified, so when two entries differ only in case and neither is
    // exact, either may be found. Opening fails when `folder` is missing or is a file, which
    // counts as not found.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (equalsNoCase(it->path().filename().string(), part)) {
            found = it->path();
            return true;
        }
    }
    return false;
}

}  // namespace

const char* nameErrorText(NameError error) {
    switch (error) {
    case NameError::None: return "no error";
    case NameError::Empty: return "empty file name";
    case NameError::TooLong: return "file name too long";
    case NameError::Absolute: return "absolute file name refused";
    case NameError::ParentReference: return "file name leaving its folder refused";
    case NameError::NotFound: return "file not found";
    case NameError::TooLarge: return "file too large";
    case NameError::ReadFailed: return "file could not be read";
    }
    return "unknown file error";
}

NameError normaliseName(std::string_view name, std::string& out) {
    if (name.empty()) return NameError::Empty;
    if (name.size() > kMaxNameLength) return NameError::TooLong;
    std::string converted(name);
    for (char& c : converted) {
        if (c == '\\') c = '/';
        // An embedded zero would end the name early once it reaches the system as a C string.
        if (c == '\0') return NameError::Empty;
    }
    // Tested after the conversion, so a leading backslash is caught as well.
    if (converted.front() == '/') return NameError::Absolute;
    std::string joined;
    for (const std::string_view part : splitParts(converted)) {
        // The comparison is with the whole part: "a..b" passes, while "a/../b" is refused even
        // though it would stay inside the folder.
        if (part == "..") return NameError::ParentReference;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    // Names such as "." or "./" have text but no parts left, and would otherwise name the folder
    // itself.
    if (joined.empty()) return NameError::Empty;
    // A drive prefix, also behind "./" parts that the joining dropped.
    if (joined.size() >= 2 && joined[1] == ':') return NameError::Absolute;
    out = std::move(joined);
    return NameError::None;
}

NameError ContentFolder::resolveParts(std::string_view name, bool forWriting, std::filesystem::path& out) const {
    std::string clean;
    if (const NameError e = normaliseName(name, clean); e != NameError::None) return e;
    const std::vector<std::string_view> parts = splitParts(clean);
    std::filesystem::path current = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::filesystem::path next;
        if (findEntry(current, parts[i], next)) {
            current = next;
        } else if (forWriting && i + 1 == parts.size()) {
            current /= std::string(parts[i]);
        } else {
            return NameError::NotFound;
        }
    }
    out = current;
    return NameError::None;
}

NameError ContentFolder::resolve(std::string_view name, std::filesystem::path& out) const {
    return resolveParts(name, false, out);
}

NameError ContentFolder::resolveForWriting(std::string_view name, std::filesystem::path& out) const {
    return resolveParts(name, true, out);
}

ContentFolder ContentFolder::subfolder(std::string_view name) const {
    std::filesystem::path found;
    if (resolve(name, found) == NameError::None) return ContentFolder(found);
    std::string clean;
    // Keep a path that cannot exist so that every lookup below it fails cleanly.
    if (normaliseName(name, clean) == NameError::None) return ContentFolder(root / clean);
    // Handing back the plain root would let lookups below a refused name find this folder's own
    // files.
    return ContentFolder(root / "\x01invalid");
}

bool ContentFolder::exists(std::string_view name) const {
    std::filesystem::path found;
    // True for a folder as well as a file.
    return resolve(name, found) == NameError::None;
}

std::string ContentFolder::pathForNotice(std::string_view name) const {
    std::filesystem::path found;
    // Tried first because it yields the spelling on disk. It fails when a folder on the way is
    // missing, and then the cleaned name is joined to the root as it stands.
    if (resolveForWriting(name, found) == NameError::None) return found.string();
    std::string clean;
    if (normaliseName(name, clean) == NameError::None) return (root / clean).string();
    return std::string(name);
}

NameError ContentFolder::readFile(std::string_view name, std::vector<std::uint8_t>& bytes) const {
    std::filesystem::path file;
    if (const NameError e = resolve(name, file); e != NameError::None) return e;
    std::error_code ec;
    // resolve also accepts folders, so they are turned away here.
    if (!std::filesystem::is_regular_file(file, ec)) return NameError::NotFound;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return NameError::ReadFailed;
    // Checked before the allocation, so an oversized file costs no memory.
    if (size > kMaxContentFileBytes) return NameError::TooLarge;
    std::ifstream in(file, std::ios::binary);
    if (!in) return NameError::ReadFailed;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds with no bytes. A file that shrank after its size
    // was taken comes up short here and fails.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
        return NameError::ReadFailed;
    }
    bytes = std::move(data);
    return NameError::None;
}

}  // namespace sys
