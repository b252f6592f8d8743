#pragma once
// The files of a landscape's "terrain" and "splats" folders that the loader reads before
// the object records: the terrain shadow map and the ground's bump picture, then the
// splat renderer's base texture, detail map, layers and values. A texture that does not
// load only leaves its feature out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "engine/sys/content_path.h"
#include "world/grids/ground_grid.h"
#include "world/landscape/scene_file_header.h"
#include "world/landscape/scene_value_reader.h"
#include "world/scene/scene.h"
#include "world/terrain/splat_renderer.h"

namespace world {

// The red channel of "bumpmap.bmp", kept from before the records are read until the
// ground grid exists.
struct GroundBump {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> red;

    [[nodiscard]] bool loaded() const { return width > 0; }
    [[nodiscard]] GroundBumpImage image() const { return {width, height, red}; }
};

// The red channel of "bumpmap.bmp" in the folder (the terrain folder, or a photo
// landscape's own); `bump` stays empty when it is missing or cannot be decoded.
void loadGroundBump(const sys::ContentFolder& folder, GroundBump& bump);

// With terrainDetail the shadow map (a black texture whose alpha is the red of
// "shadowmap_a.jpg") becomes the Scene's terrain shadow texture; "bumpmap.bmp" is read
// whatever the settings. Either may be missing.
void loadTerrainFolderFiles(Scene& scene, const sys::ContentFolder& terrainFolder, GroundBump& bump);

// One splat layer as the scene file names it, with its textures when they were loaded.
struct SplatLayerFiles {
    std::string name;
    std::unique_ptr<image::Texture> texture;
    std::unique_ptr<image::Texture> alphaMap;
};

struct SplatFiles {
    std::unique_ptr<image::Texture> baseTexture;
    std::unique_ptr<image::Texture> detailMap;
    // At most kMaxSceneSplatLayers.
    std::vector<SplatLayerFiles> layers;
    SplatValues values;
};

// The layer count, the detail map (with terrainBumpMapping), the base texture ("basetex.jpg"
// with terrainDetail, else "basetex_combined.jpg"), each layer's name and, with
// terrainDetail on a device that takes A8L8 textures, its colour texture "<name>.jpg" and
// alpha map (white with the red of "<name>map_a.jpg" as alpha), then the splat values.
// Layer names beyond kMaxSceneSplatLayers are read and dropped.
[[nodiscard]] bool readSplatSection(SceneValueReader& in, const Scene& scene, const sys::ContentFolder& splatsFolder,
                                    SplatFiles& out);

// Hands the textures, layers and values over to the splat renderer.
void installSplatFiles(SplatRenderer& renderer, SplatFiles&& files);

}  // namespace world
