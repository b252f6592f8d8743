// The finish of a loaded landscape: what depends on the whole object set.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "world/landscape/landscape_loader.h"
#include "world/terrain/terrain_splat.h"

namespace world {
namespace {

bool isTerrainObject(const SceneObject& object) {
    return object.type == ObjectType::TerSplat || object.type == ObjectType::TerSquare;
}

// The union of the terrain meshes' x and z bounds, in their own coordinates (terrain
// meshes are written in world coordinates), and their total face count.
struct TerrainExtent {
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minZ = std::numeric_limits<float>::max();
    float maxZ = std::numeric_limits<float>::lowest();
    std::int64_t faces = 0;
};

TerrainExtent terrainExtentOf(const Scene& scene) {
    TerrainExtent e;
    for (SceneObject* object : scene.sceneObjects()) {
        if (!isTerrainObject(*object) || !object->mesh) continue;
        const mesh::Mesh& m = *object->mesh;
        e.minX = std::min(e.minX, m.boundsMin().x);
        e.maxX = std::max(e.maxX, m.boundsMax().x);
        e.minZ = std::min(e.minZ, m.boundsMin().z);
        e.maxZ = std::max(e.maxZ, m.boundsMax().z);
        e.faces += m.faceCount();
    }
    if (e.faces == 0) e = TerrainExtent{0.0f, 0.0f, 0.0f, 0.0f, 0};
    return e;
}

// The tiles' coverage, detail fading and sub-meshes, then with the terrain repeated
// around itself eight copies of every tile, row by row from the lower corner.
void prepareSplatTiles(Scene& scene) {
    SplatRenderer* splats = scene.splatRenderer.get();
    if (!splats || splats->tileCount() == 0) return;
    splats->setShadowMap(scene.terrainShadowTexture ? &scene.terrainShadowTexture->textureInterface() : nullptr);
    splats->markTileCoverage();
    splats->fadeDetailMipLevels();
    splats->prepareSplatTileMeshes(scene.device(), scene.textureSource());
    const GroundGrid* ground = scene.groundGrid();
    if (!scene.settings.terrainExtent || !ground) return;
    const float width = ground->maxX() - ground->minX();
    const float depth = ground->maxZ() - ground->minZ();
    std::vector<TerrainSplat*> sources;
    for (SceneObject* object : scene.sceneObjects()) {
        auto* tile = dynamic_cast<TerrainSplat*>(object);
        if (tile && !tile->isCopy()) sources.push_back(tile);
    }
    static constexpr int kOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (TerrainSplat* source : sources) {
        for (const auto& offset : kOffsets) {
            const d3dx::Vector3 shift{static_cast<float>(offset[0]) * width, 0.0f, static_cast<float>(offset[1]) * depth};
            std::unique_ptr<SceneObject> copy = source->makeRepeatCopy(shift);
            auto& made = static_cast<TerrainSplat&>(*copy);
            // A full table keeps the copy out, and with it out of the splat renderer.
            if (scene.addObject(copy)) (void)splats->addSplatTile(made);
        }
    }
}

void buildCullTree(Scene& scene) {
    std::vector<SceneObject*> staticObjects;
    for (SceneObject* object : scene.sceneObjects()) {
        if (!object->dynamic) staticObjects.push_back(object);
    }
    scene.cullTree = cullTreeBuild(nullptr, scene.boxOrigin.x, scene.boxOrigin.y, scene.boxOrigin.z, scene.boxSize.x,
                                   scene.boxSize.y, scene.boxSize.z, staticObjects);
}

std::unique_ptr<BroadphaseGrid> makeGrid(const Scene& scene) {
    return BroadphaseGrid::broadphaseGridCreate(scene.gridColumns, scene.gridRows, scene.gridOrigin.x,
                                                scene.gridOrigin.y, scene.gridSize.x, scene.gridSize.y);
}

void buildBroadphaseGrids(Scene& scene) {
    scene.staticGrid = makeGrid(scene);
    if (scene.staticGrid) {
        for (SceneObject* object : scene.sceneObjects()) {
            if (object->collidable && !object->dynamic) scene.staticGrid->gridInsert(*object);
        }
    }
    scene.dynamicGrid = makeGrid(scene);
    if (scene.dynamicGrid) {
        for (SceneObject* object : scene.movingCollidables()) {
            scene.dynamicGrid->gridRemove(*object);
            scene.dynamicGrid->gridInsert(*object);
        }
    }
}

}  // namespace

void buildGroundGrid(Scene& scene) {
    const TerrainExtent e = terrainExtentOf(scene);
    const auto capacity = static_cast<std::int32_t>(std::min<std::int64_t>(e.faces, GroundGrid::kMaxTriangles));
    std::unique_ptr<GroundGrid> grid = GroundGrid::groundGridCreate(capacity, e.minX, e.maxX, e.minZ, e.maxZ);
    if (!grid) return;
    for (SceneObject* object : scene.sceneObjects()) {
        // A mesh whose buffers cannot be read, or that would pass the capacity, adds what it
        // can; the ground elsewhere stays as it is.
        if (isTerrainObject(*object) && object->mesh) (void)grid->addGroundMesh(object->mesh->meshInterface());
    }
    if (!scene.hasPanorama()) {
        const double halfWidth = (static_cast<double>(e.maxX) - e.minX) / 2.0;
        const double halfDepth = (static_cast<double>(e.maxZ) - e.minZ) / 2.0;
        const double radius = std::sqrt(halfWidth * halfWidth + halfDepth * halfDepth);
        scene.landscapeRadius = static_cast<float>(radius);
        scene.landscapeRadiusMeasure = static_cast<float>(1.25 * radius * radius);
    }
    if (scene.settings.terrainExtent && e.maxX > e.minX && e.maxZ > e.minZ) grid->setRepeat(true);
    scene.setGroundGrid(std::move(grid));
}

void finishLandscape(Scene& scene) {
    buildGroundGrid(scene);
    prepareSplatTiles(scene);
    buildCullTree(scene);
    buildBroadphaseGrids(scene);
    // By index: an object's afterLoad may add objects of its own, which get theirs too.
    for (std::int32_t i = 0; i < scene.objectCount(); ++i) scene.object(i)->afterLoad();
}

}  // namespace world
