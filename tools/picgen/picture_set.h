#pragma once
// Every picture the screens load from "pics", encoded as its file name's extension says.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace picgen {

// The file names, in the order they are written.
[[nodiscard]] std::vector<std::string> startupPictureNames();

// The whole file of one picture; empty for a name that is not one of them or when its
// encoder fails.
[[nodiscard]] std::vector<std::uint8_t> encodePicture(std::string_view name);

// Writes them all into `folder`, each file atomically. False when any fails.
[[nodiscard]] bool writeStartupPictures(const std::filesystem::path& folder);

}  // namespace picgen
