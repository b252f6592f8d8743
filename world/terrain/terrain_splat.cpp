/*
 * Each ground tile rasterises the shadows cast on it by the landscape's unmoving objects, keeps
 * them as textures and blends them over its own mesh. afterLoad creates the rasters and textures
 * together, so it has to run before drawing can show a shadow, and the two draw methods return
 * early without them. drawOwnShadowMaps fills the levels not yet marked current, and drawOwnShadow
 * then projects the level held in shadowLod. Both go through the same light view and projection,
 * which keeps a texel over the ground it was rasterised for. Culling and repeat copies are handled
 * here as well.
 */
#include "world/terrain/terrain_splat.h"

#include "world/culling/cull_tree_frustum.h"
#include "world/objects/object_shadow_geometry.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_raster.h"

namespace world {
namespace {

// The tile's light camera sees a square of 2.05 shadow radii; the far distance reaches
// past the tallest caster above the largest tile.
d3dx::Matrix tileLightProjection(float shadowRadius) {
    // The extra 0.05 leaves a thin margin round the tile: a radius of 100 gives a square 205 wide,
    // 2.5 beyond the sphere on each side.
    return d3dx::matrixOrthoLH(2.05f * shadowRadius, 2.05f * shadowRadius, 0.1f, 20000.0f);
}

d3dx::Vector3 translationOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// Only the landscape's own, unmoving meshes darken the ground for good.
bool bakesIntoTerrain(const SceneObject& caster) { return caster.castsShadows && !caster.dynamic && caster.mesh; }

// A level counts when both its raster and its texture exist. The level indexes the arrays
// unchecked, so callers must pass one inside their range.
bool hasLevel(const SceneObject& o, int level) {
    const auto l = static_cast<std::size_t>(level);
    return o.shadowRasters && o.shadowTextures && o.shadowRasters->levelRasters[l] &&
           o.shadowTextures->levelTextures[l];
}

}  // namespace

TerrainSplat::TerrainSplat(const image::DeviceContext* device)
    : device(device), meshes(std::make_shared<SplatTileMeshes>()) {
    type = ObjectType::TerSplat;
    receivesShadows = true;
    castsShadows = false;
    collidable = false;
}

TerrainSplat::~TerrainSplat() = default;

std::unique_ptr<TerrainSplat> terrainSplatCreate(const image::DeviceContext* device) {
    return std::make_unique<TerrainSplat>(device);
}

d3dx::Vector3 TerrainSplat::boxMinimum() const { return meshBounds.minimum + translationOf(worldMatrix); }

d3dx::Vector3 TerrainSplat::boxMaximum() const { return meshBounds.maximum + translationOf(worldMatrix); }

void TerrainSplat::frustumCull(const CullFrustum& frustum) {
    // With viewCulled set, the present value of visible stands and neither test is run.
    if (viewCulled) {
        return;
    }
    SceneObject::frustumCull(frustum);
    // The box can only turn a visible tile invisible; a tile rejected by the base test stays
    // rejected.
    if (visible && frustum.boxOutsideFrustum(boxMinimum(), boxMaximum())) {
        visible = false;
    }
}

void TerrainSplat::afterLoad() {
    SceneObject::afterLoad();
    // The pointers are tested first because the later conditions call through scene, and the
    // creation below reads device.
    if (!receivesShadows || !scene || !device || !scene->shadowsPossible() || !isShadowed()) {
        return;
    }
    const TerrainShadowValues values = scene->terrainShadowValues();
    std::unique_ptr<ShadowRasterSet> rasters = createShadowRasters(values.mapSize);
    std::unique_ptr<ShadowTextureSet> textures =
        createShadowTextures(device->system, device->backBufferFormat, device->device, values.mapSize);
    // Both sets are stored or neither, so a failure of one leaves the tile without a shadow of its
    // own.
    if (!rasters || !textures) {
        return;
    }
    rasters->setShadowDarkness(values.darkness);
    shadowRasters = std::move(rasters);
    shadowTextures = std::move(textures);
    // The light projection is sized from shadowRadius, so it must match the tile's bounding sphere
    // before the first level is drawn.
    shadowRadius = boundRadius;
}

void TerrainSplat::drawOwnShadowMaps(DrawLayer&) {
    if (!shadowRasters || !shadowTextures || !scene) {
        return;
    }
    // drawShadowLevel overwrites shadowLod with the level it fills. Without restoring it,
    // drawOwnShadow would project the last level filled instead of the one chosen for this frame.
    const std::int32_t savedLod = shadowLod;
    for (int level = 0; level < kShadowLevelCount; ++level) {
        if (hasLevel(*this, level) && !shadowRasters->levelCurrent[static_cast<std::size_t>(level)]) {
            drawShadowLevel(level);
        }
    }
    shadowLod = savedLod;
}

void TerrainSplat::drawShadowLevel(int level) {
    const auto l = static_cast<std::size_t>(level);
    shadowLod = level;
    ShadowRaster& raster = *shadowRasters->levelRasters[l];
    const d3dx::Vector3 light = scene->lightPosition();
    const d3dx::Vector3 toLight = d3dx::vec3Normalize(light);
    raster.shadowRasterClear();
    // Matrices apply left to right: world to light view, to the projected square, to raster
    // pixels. Each caster's own world matrix is put in front of this product below.
    const d3dx::Matrix toRaster =
        shadowLightView(light, shadowCentre) * tileLightProjection(shadowRadius) * projectionToRaster(raster.size());
    for (const SceneObject* caster : scene->sceneObjects()) {
        if (!caster || caster == this || !bakesIntoTerrain(*caster)) {
            continue;
        }
        // This is the point of the caster's sphere nearest the light, and the plane through it
        // faces the light. With a tile radius of 50, a tile centre 60 beyond the plane is skipped,
        // since no part of the tile reaches behind it, while one 40 beyond goes on to the overlap
        // test.
        const d3dx::Vector3 top = caster->shadowCentre + toLight * caster->shadowRadius;
        const d3dx::Plane topPlane = d3dx::planeNormalize(d3dx::planeFromPointNormal(top, toLight));
        // The tile lies wholly on the light side of the caster, or beside its column.
        if (d3dx::planeDotCoord(topPlane, boundCentre) > boundRadius ||
            !projectedSpheresOverlap(topPlane, caster->shadowCentre, caster->shadowRadius, boundCentre,
                                     boundRadius)) {
            continue;
        }
        raster.shadowRasterDrawModel(caster->mesh->meshInterface(), caster->worldMatrix * toRaster,
                                     caster->twoSided);
    }
    // This mark stops later calls from rasterising the level again.
    shadowRasters->levelCurrent[l] = true;
    (void)raster.upload(shadowUploadForLevel(level, scene->terrainShadowValues().blurBias),
                        *shadowTextures->levelTextures[l]);
}

void TerrainSplat::drawOwnShadow(DrawLayer& layer) {
    drawOwnShadowMaps(layer);
    // The range check must come before hasLevel, which uses shadowLod as an array index.
    if (!receivesShadows || !scene || !mesh || shadowLod < 0 || shadowLod > 2 || !hasLevel(*this, shadowLod)) {
        return;
    }
    const auto level = static_cast<std::size_t>(shadowLod);
    render::RenderStateLayer& states = layer.states();
    (void)states.disableLight(0);
    // The ambient value is read from the device before it is replaced, so that the end of this
    // method can put the same value back.
    std::uint32_t ambient = 0;
    (void)layer.device().getRenderState(gfx::RenderState::Ambient, ambient);
    (void)states.setAmbient(0xFFFFFFFFu);
    (void)states.alphaBlendOn();
    (void)states.setZBias(1);
    (void)states.setWorld(worldMatrix);
    (void)states.setMaterialDiffuse(1, 1, 1, 1);
    (void)states.setMaterialAmbient(1, 1, 1, 1);

    d3dx::Matrix view = d3dx::matrixIdentity();
    (void)layer.device().getTransform(gfx::TransformState::View, view);
    const int size = shadowRasters->levelRasters[level]->size();
    // The product starts with the inverse view, so it takes camera-space positions back to the
    // world and from there through the light to the texture. Its light part must stay equal to the
    // one in drawShadowLevel, or the shadow would shift on the ground.
    const d3dx::Matrix textureMatrix = d3dx::matrixInverse(view).value_or(d3dx::matrixIdentity()) *
                                       shadowLightView(scene->lightPosition(), shadowCentre) *
                                       tileLightProjection(shadowRadius) * projectionToTexture(size);
    setShadowStages(layer, textureMatrix, &shadowTextures->levelTextures[level]->textureInterface());
    (void)states.drawMeshSubsets(*mesh);

    (void)states.setZBias(0);
    resetShadowStages(layer);
    (void)states.alphaBlendOff();
    (void)states.setAmbient(ambient);
    (void)states.enableLight(0);
}

// The copy gets its own transform but holds the same SplatTileMeshes object, so sub-meshes
// prepared through either tile are seen by both. The position is set before updateWorldMatrix,
// which would otherwise place the copy without the offset. No shadow sets are passed on.
std::unique_ptr<TerrainSplat> TerrainSplat::makeRepeatCopy(d3dx::Vector3 offset) const {
    auto made = std::make_unique<TerrainSplat>(device);
    made->rotation = rotation;
    made->scale = scale;
    made->position = position + offset;
    made->setModel(mesh);
    made->updateWorldMatrix();
    made->writesRecord = false;
    made->copy = true;
    made->meshes = meshes;
    made->scene = scene;
    return made;
}

}  // namespace world
