#pragma once
// The puffs damage smoke and gun smoke are drawn with: soft round blots fading to clear
// at their edge, "blackSmoke.qxi" and "fireSmoke.qxi" in the own image format and
// "gunFireSmoke.tga".

#include <filesystem>
#include <string>

namespace modelgen {

[[nodiscard]] bool writeSmokePictures(const std::filesystem::path& picturesFolder, std::string& error);

}  // namespace modelgen
