#pragma once
// Reading the service's version reply and the address of a newer version in it. Plain
// functions, callable from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens {

// What a version reply says: line 2 the latest version, line 3 where it lies. Line 1 is
// not read; a trailing carriage return of a line is not part of it.
struct VersionReply {
    std::optional<std::int32_t> latest;   // none: line 2 is missing or holds no number
    std::optional<std::string> address;   // none: there is no line 3
};
[[nodiscard]] VersionReply readVersionReply(std::string_view reply);

// Where the newer version is fetched from and the name it is stored under.
struct UpdateLocation {
    std::string host;
    std::uint16_t port = 80;
    std::string path;      // from the '/' behind the host to the end
    std::string fileName;  // behind the last '/', then behind any '\' or ':'
    bool operator==(const UpdateLocation&) const = default;
};

inline constexpr std::size_t kMaxUpdateHostLength = 127;
inline constexpr std::size_t kMaxUpdatePathLength = 511;

// The host (with an optional ":port") is the text behind the first "//" up to the next
// '/'; the path runs from that '/' on. None when "//" or that '/' is missing, the host is
// empty or over kMaxUpdateHostLength, the port is not 1..65535, the path is over
// kMaxUpdatePathLength, or the file name is empty, "." or "..". The file name keeps no
// path separator, drive colon or parent-folder reference, so it names a file in the
// folder it is stored in and nowhere else.
[[nodiscard]] std::optional<UpdateLocation> parseUpdateLocation(std::string_view address);

}  // namespace screens
