#pragma once
// One landscape folder, written whole from its design: the scene file and its integrity
// file, the terrain tiles and pictures, the splat textures, the sky, water and particle
// pictures, the object meshes with their shape files and textures, the sounds, the radar
// map, the preview and the thumbnail. Every file is written atomically.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/landgen/landscape_design.h"

namespace landgen {

// The designs the generator writes, in name order.
[[nodiscard]] std::vector<LandscapeDesign> allDesigns();

// Into `landscapesFolder`/<name>; false with the reason on the first failure.
[[nodiscard]] bool writeLandscape(const LandscapeDesign& design, const std::filesystem::path& landscapesFolder,
                                  std::string& error);

}  // namespace landgen
