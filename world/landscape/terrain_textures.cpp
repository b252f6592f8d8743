/*
 * Loads the terrain and splat pictures while the scene header is read, so calls that take tokens
 * must run in the order the header lists its values. Splat results gather in a SplatFiles, filled
 * by readSplatSection and later emptied into the renderer by installSplatFiles. The terrain shadow
 * texture goes straight to the Scene, and the bump picture's red channel to the caller's
 * GroundBump. A picture that fails to load becomes a null pointer or an empty bump and loading
 * goes on, while an unreadable header value ends the section with false.
 */
#include "world/landscape/terrain_textures.h"

#include "engine/image/image_loader.h"
#include "platform/d3dx/image.h"
#include "world/landscape/landscape_loader.h"

namespace world {
namespace {

constexpr std::uint32_t kShadowMapColour = 0xFF000000u;
constexpr std::uint32_t kLayerAlphaColour = 0xFFFFFFFFu;

// The texture is taken by reference so that the load call written as the first argument has filled
// it before this body runs, whichever argument is evaluated first. A failed load gives null, even
// if the loader left something in the pointer.
std::unique_ptr<image::Texture> loadOptional(Status status, std::unique_ptr<image::Texture>& texture) {
    if (failed(status)) texture.reset();
    return std::move(texture);
}

}  // namespace

// Read from the file itself: the ground grid only keeps the red channel, which a surface
// in a 16-bit back-buffer format would quantise.
void loadGroundBump(const sys::ContentFolder& terrainFolder, GroundBump& bump) {
    std::vector<std::uint8_t> bytes;
    if (terrainFolder.readFile(kGroundBumpMapName, bytes) != sys::NameError::None) return;
    d3dx::ArgbImage picture;
    if (failed(d3dx::decodeImage(bytes, picture))) return;
    // The size is set after decoding has succeeded, because GroundBump::loaded() goes by the
    // width.
    bump.width = picture.width;
    bump.height = picture.height;
    bump.red.resize(picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Pixels are ARGB with red in bits 16 to 23: 0xFF123456 shifted right by 16 is 0xFF12, and
        // the mask leaves 0x12.
        bump.red[i] = static_cast<std::uint8_t>((picture.pixels[i] >> 16) & 0xFFu);
    }
}

namespace {

SplatLayerFiles loadLayer(const Scene& scene, const sys::ContentFolder& splatsFolder, std::string name,
                          bool withTextures) {
    SplatLayerFiles layer;
    layer.name = std::move(name);
    // The layer still goes back with its name, so it keeps its place in the list when its textures
    // are not wanted.
    if (!withTextures) return layer;
    const image::DeviceContext& device = scene.deviceContext();
    std::unique_ptr<image::Texture> texture;
    layer.texture = loadOptional(image::loadTexture(texture, device, splatsFolder, layer.name + ".jpg"), texture);
    std::unique_ptr<image::Texture> alpha;
    layer.alphaMap = loadOptional(image::loadTextureEx(alpha, device, splatsFolder, layer.name + "map.jpg",
                                                       pixel::Format::A8L8, 1, true, kLayerAlphaColour),
                                  alpha);
    return layer;
}

}  // namespace

void loadTerrainFolderFiles(Scene& scene, const sys::ContentFolder& terrainFolder, GroundBump& bump) {
    if (scene.settings.terrainDetail) {
        std::unique_ptr<image::Texture> shadow;
        scene.terrainShadowTexture = loadOptional(
            image::loadTextureAlpha(shadow, scene.deviceContext(), terrainFolder, kTerrainShadowMapName, true,
                                    kShadowMapColour),
            shadow);
    }
    loadGroundBump(terrainFolder, bump);
}

bool readSplatSection(SceneValueReader& in, const Scene& scene, const sys::ContentFolder& splatsFolder,
                      SplatFiles& out) {
    std::int32_t layerCount = 0;
    // A negative count is refused here, but there is no upper limit; the loop below deals with a
    // surplus.
    if (!in.keyedCount(layerCount, "splat layer count")) return false;
    const image::DeviceContext& device = scene.deviceContext();
    if (scene.settings.terrainBumpMapping) {
        std::unique_ptr<image::Texture> detail;
        out.detailMap =
            loadOptional(image::loadTextureAlpha(detail, device, splatsFolder, kDetailMapName, true, 0), detail);
    }
    std::unique_ptr<image::Texture> base;
    out.baseTexture = loadOptional(
        image::loadTexture(base, device, splatsFolder,
                           scene.settings.terrainDetail ? kBaseTextureName : kCombinedBaseTextureName),
        base);
    // The Scene asked the device once, when it was made.
    const bool layerTextures = layerCount > 0 && scene.settings.terrainDetail && scene.shadowsPossible();
    // The loop runs over every declared layer, even past kMaxSceneSplatLayers, because the surplus
    // names must be taken from the reader before the splat values can be read. Stopping early
    // would make readSplatValues start on a layer name.
    for (std::int32_t i = 0; i < layerCount; ++i) {
        std::string name;
        if (!in.keyedWord(name, "splat layer name")) return false;
        if (i < kMaxSceneSplatLayers) out.layers.push_back(loadLayer(scene, splatsFolder, std::move(name), layerTextures));
    }
    return readSplatValues(in, out.values);
}

// Textures are moved, so `files` no longer owns them afterwards. Layers are added in file order,
// and null textures are handed on like loaded ones.
void installSplatFiles(SplatRenderer& renderer, SplatFiles&& files) {
    renderer.setBaseTexture(std::move(files.baseTexture));
    renderer.setDetailMap(std::move(files.detailMap));
    for (SplatLayerFiles& layer : files.layers) {
        (void)renderer.addSplatLayer(std::move(layer.name), std::move(layer.texture), std::move(layer.alphaMap));
    }
    renderer.setLayerDistance(files.values.layerDistance);
    renderer.detailMargin = files.values.detailMargin;
    renderer.layerRepeat = files.values.layerRepeat;
    renderer.detailRepeat = files.values.detailRepeat;
    renderer.detailFadeLevel = files.values.detailFadeLevel;
}

}  // namespace world
