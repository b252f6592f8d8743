#pragma once
// The terrain splat renderer of a landscape: draws every visible terrain tile together in
// four passes: a base texture over the whole terrain, up to six splat layers (a repeating
// colour texture shown through an alpha map that spans the whole terrain), a repeating
// detail texture near the camera and the static terrain shadow map. A Scene owns at most
// one and deletes it with itself, after its objects and before its grids; a Scene
// without one draws no splat layers. The landscape loader gives it its textures and
// values and registers every tile; after loading it prepares the tiles once (coverage
// flags, detail fading, sub-meshes). Every missing texture only removes its pass or
// layer. Main thread only.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "engine/mesh/mesh.h"
#include "platform/d3dx/math.h"
#include "world/scene/draw_layer.h"
#include "world/terrain/terrain_splat.h"

namespace world {

inline constexpr int kMaxSplatTiles = 2560;

// One splat layer: its name as the scene file gives it, its colour texture ("%s.jpg")
// and its alpha map ("%smap.jpg"); either texture may be missing, which skips the layer.
struct SplatLayer {
    std::string name;
    std::unique_ptr<image::Texture> texture;
    std::unique_ptr<image::Texture> alphaMap;
};

class SplatRenderer {
public:
    // No tiles, layers or textures; every pass on; the default values below.
    SplatRenderer();
    virtual ~SplatRenderer();
    SplatRenderer(const SplatRenderer&) = delete;
    SplatRenderer& operator=(const SplatRenderer&) = delete;

    // ---- filled by the landscape loader ----
    // Appends a tile (not owned: the Scene owns it and outlives this table's use). False,
    // keeping nothing, once kMaxSplatTiles are held: further tiles are not drawn here.
    bool addSplatTile(TerrainSplat& tile);
    // Appends a layer. False, dropping it, once kMaxSplatLayers are held.
    bool addSplatLayer(std::string name, std::unique_ptr<image::Texture> texture,
                       std::unique_ptr<image::Texture> alphaMap);
    void setBaseTexture(std::unique_ptr<image::Texture> texture) { baseTexture = std::move(texture); }
    void setDetailMap(std::unique_ptr<image::Texture> texture) { detailMap = std::move(texture); }
    // The Scene's terrain shadow map, not owned; it must outlive the renderer's use of it.
    void setShadowMap(gfx::Texture* texture) { shadowMap = texture; }
    // The squared distance is kept.
    void setLayerDistance(float distance) { layerDistanceSq = distance * distance; }

    // ---- after loading, in this order ----
    // Every tile's layer-empty flags (a missing alpha map counts as empty) and has-shadow
    // flag (a missing shadow map gives no shadow), from the texels under it.
    void markTileCoverage();
    // Clears the alpha of the detail map's mip levels from detailFadeLevel on, so that the
    // detail fades out where the lower levels are sampled.
    void fadeDetailMipLevels();
    // Every tile's sub-mesh of each layer it is not empty of, and of its shadow when it
    // has shadow, replacing those it had. Copies share their source's and are skipped.
    void prepareSplatTileMeshes(gfx::Device& device, mesh::TextureSource& textures);

    // ---- every frame ----
    // The four passes over the given tiles (the frame's visible TER_SPLAT objects; other
    // objects and tiles without a mesh are passed over); `eye` in world space. Lighting,
    // blending, depth writes, the texture stages' textures, transforms and mip filters
    // are put back to the frame's afterwards.
    void renderSplats(std::span<SceneObject* const> tiles, DrawLayer& layer, d3dx::Vector3 eye);
    // The tiles with the base texture only, each placed by its world matrix x mirror, for
    // the water reflection pass.
    void renderSplatsReflected(std::span<SceneObject* const> tiles, DrawLayer& layer, const d3dx::Matrix& mirror);

    [[nodiscard]] int tileCount() const { return static_cast<int>(tiles.size()); }
    [[nodiscard]] TerrainSplat* tile(int index) const;
    [[nodiscard]] int layerCount() const { return static_cast<int>(layers.size()); }
    [[nodiscard]] const SplatLayer& layer(int index) const { return layers.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] image::Texture* base() const { return baseTexture.get(); }
    [[nodiscard]] image::Texture* detail() const { return detailMap.get(); }
    [[nodiscard]] gfx::Texture* terrainShadowMap() const { return shadowMap; }

    // ---- switches and values ----
    // The frame's environment renders switch the layer pass off while they draw.
    bool basePass = true;
    bool layerPass = true;
    bool detailPass = true;
    bool shadowPass = true;
    // How often a layer texture repeats across the terrain.
    float layerRepeat = 32.0f;
    // How often the detail map repeats across the terrain.
    float detailRepeat = 256.0f;
    // A tile gets its layers while its squared camera distance is below this.
    float layerDistanceSq = 1000000.0f;
    // The detail map is drawn on a tile while the eye is within this of the tile's box.
    float detailMargin = 100.0f;
    // First mip level of the detail map whose alpha is cleared.
    int detailFadeLevel = 1;
    // The layer pass samples with linear mip filtering; point filtering when off.
    bool linearLayerMipmaps = true;

private:
    void collectTiles(std::span<SceneObject* const> objects);
    void basePassDraw(DrawLayer& layer);
    void layerPassDraw(DrawLayer& layer);
    void detailPassDraw(DrawLayer& layer, d3dx::Vector3 eye);
    void shadowPassDraw(DrawLayer& layer);

    std::vector<TerrainSplat*> tiles;
    std::vector<SplatLayer> layers;
    std::unique_ptr<image::Texture> baseTexture;
    std::unique_ptr<image::Texture> detailMap;
    gfx::Texture* shadowMap = nullptr;
    // The tiles of the call being drawn, reserved once at kMaxSplatTiles.
    std::vector<TerrainSplat*> drawing;
};

}  // namespace world
