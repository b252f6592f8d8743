#pragma once
// One tile of the terrain of a 3-D landscape (type TER_SPLAT): a mesh from the Scene's
// cache whose texture coordinates lie in the terrain's shared texture space (0..1 over
// the whole terrain). The splat renderer draws every visible tile together; each tile
// carries what it needs for that (a sub-mesh per splat layer and one of its shadowed
// faces, with flags for the layers it has none of), culls itself by its box too, and
// receives the shadows of the landscape's own objects through shadow maps of its own,
// drawn once per detail level and kept. A repeated copy (the terrain repeated around
// itself) shares its source's meshes and flags. Read from the shared record; main
// thread only.

#include <array>
#include <memory>

#include "engine/image/device_context.h"
#include "engine/mesh/mesh.h"
#include "world/objects/scene_object.h"

namespace world {

inline constexpr int kMaxSplatLayers = 6;

// What the splat renderer prepares for a tile after loading, shared by the tile and its
// repeated copies, which may outlive one another in any order.
struct SplatTileMeshes {
    // Per layer, the faces under which its alpha map covers the terrain; none before
    // preparation or where the layer has no coverage.
    std::array<std::unique_ptr<mesh::Mesh>, kMaxSplatLayers> layerMeshes;
    // The faces under which the terrain shadow map has shadow.
    std::unique_ptr<mesh::Mesh> shadowMesh;
    // Layer j covers nothing of the tile.
    std::array<bool, kMaxSplatLayers> layerEmpty{};
    // The terrain shadow map has shadow somewhere over the tile.
    bool hasShadow = true;
};

class TerrainSplat final : public SceneObject {
public:
    // Receives shadows, casts none and never collides. `device` (may be null) is what the
    // tile's own shadow textures are made on; without it the tile has no shadow of its own.
    explicit TerrainSplat(const image::DeviceContext* device);
    ~TerrainSplat() override;

    // Draws the scene's static casters that have a mesh into the tile's own rasters, once
    // per detail level for the scene's life (moving ones would leave their shadows baked
    // into the ground), and uploads each level. Nothing without both shadow sets.
    void drawOwnShadowMaps(DrawLayer& layer) override;
    // drawOwnShadowMaps, then the tile's own shadow texture of this frame's level (0..2)
    // projected onto it; every state it sets is undone.
    void drawOwnShadow(DrawLayer& layer) override;
    // The sphere test, then the mesh box moved by the world translation; once per frame.
    void frustumCull(const CullFrustum& frustum) override;
    // Shadow sets of its own when it receives shadows, the scene's shadows are possible
    // and some landscape caster's column reaches it.
    void afterLoad() override;

    // A copy of this tile moved by `offset`, sharing its mesh, sub-meshes and flags: same
    // orientation and scale, no model name, not written back. Its scene is this tile's.
    [[nodiscard]] std::unique_ptr<TerrainSplat> makeRepeatCopy(d3dx::Vector3 offset) const;

    [[nodiscard]] bool isCopy() const { return copy; }
    [[nodiscard]] SplatTileMeshes& splatMeshes() { return *meshes; }
    [[nodiscard]] const SplatTileMeshes& splatMeshes() const { return *meshes; }
    // Mesh bounds moved by the world translation, without rotation or scale.
    [[nodiscard]] d3dx::Vector3 boxMinimum() const;
    [[nodiscard]] d3dx::Vector3 boxMaximum() const;

private:
    void drawShadowLevel(int level);

    const image::DeviceContext* device;
    std::shared_ptr<SplatTileMeshes> meshes;
    bool copy = false;
};

[[nodiscard]] std::unique_ptr<TerrainSplat> terrainSplatCreate(const image::DeviceContext* device);

}  // namespace world
