#pragma once
// Whole-file reads and atomic writes for every file the program itself writes (settings,
// pictures, meshes, downloads). A write goes to "<file>.tmp" in the same folder, is
// flushed to the disk and then renamed over the file, so a crash or a failed write leaves
// the old file whole. One writer per file at a time (the temporary name is fixed).

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace files {

enum class ReadResult { Ok, Missing, TooLarge, Failed };

// Regular files only; symbolic links are not followed.
[[nodiscard]] ReadResult readWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                       std::vector<std::uint8_t>& bytes);

// `mode` is applied to the new file whatever the umask (0600 for private files).
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                                       unsigned mode);

// Creates the folder and its parents; new folders get mode 0700.
[[nodiscard]] bool makePrivateFolder(const std::filesystem::path& folder);

}  // namespace files
