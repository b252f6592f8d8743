#pragma once
// Listing of a content folder by a Windows-style pattern: '*' and '?' wildcards,
// letters compared without case, and "*.*" (any pattern ending in ".*") also matching
// names that have no dot. The folder is always passed in: nothing changes the
// process's current directory. Names come in the order the file system gives them;
// "." and ".." are never listed. An unreadable or missing folder lists nothing.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

[[nodiscard]] bool matchesPattern(std::string_view name, std::string_view pattern);

// Entries of `folder` matching `pattern` that are not folders.
[[nodiscard]] int countFiles(const std::filesystem::path& folder, std::string_view pattern);
// The same entries' names; with keepExtension false a name is cut before its first dot.
[[nodiscard]] std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern,
                                                 bool keepExtension);

[[nodiscard]] int countSubfolders(const std::filesystem::path& folder);
[[nodiscard]] std::vector<std::string> listSubfolders(const std::filesystem::path& folder);

}  // namespace sys
