#pragma once
// The landscape choice screen's pictures: "preview.jpg", the relief seen from the
// design's preview point, and "<name>Thumb.tga", the same picture made small. Drawn by
// marching rays over the sampled relief, with the sky, the water and the fog.

#include <filesystem>
#include <string>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/terrain_samples.h"

namespace landgen {

inline constexpr int kPreviewSize = 512;
inline constexpr int kThumbnailSize = 128;

[[nodiscard]] bool writeViewPictures(const LandscapeDesign& design, const TerrainSamples& samples,
                                     const std::filesystem::path& landscapeFolder, std::string& error);

}  // namespace landgen
