// The water reflection of a frame: the scene mirrored in the plane of the first listed
// reflective water, clipped at the surface, drawn into the reflection target and copied
// into the reflection texture that every listed water lays over itself.

#include <memory>

#include "world/culling/cull_tree.h"
#include "world/culling/object_sort.h"
#include "world/scene/pass_state_scope.h"
#include "world/scene/scene.h"
#include "world/scene/scene_frame_steps.h"
#include "world/scene/water_surface.h"
#include "world/terrain/splat_renderer.h"
#include "world/terrain/terrain_splat.h"

namespace world {
namespace {

using gfx::RenderState;

bool anyListedWaterVisible(const Scene& scene) {
    for (std::int32_t i = 0; i < scene.reflectiveWaterCount(); ++i) {
        if (scene.reflectiveWater(i)->visible) return true;
    }
    return false;
}

void fillReflectedLists(Scene& scene, const CullFrustum& frustum, const d3dx::Matrix& mirror,
                        const d3dx::Plane& plane) {
    if (scene.cullTree) cullTreeCullReflection(*scene.cullTree, frustum, mirror, plane);
    scene.reflectedOpaqueList.clear();
    scene.reflectedBlendedList.clear();
    for (SceneObject* object : scene.sceneObjects()) {
        if (object->dynamic) object->reflectionCull(frustum, mirror, plane);
        if (object->reflectionVisible) appendByAlpha(*object, scene.reflectedOpaqueList, scene.reflectedBlendedList);
    }
    sortNearToFar(scene.reflectedOpaqueList, 0, static_cast<int>(scene.reflectedOpaqueList.size()) - 1);
    sortFarToNear(scene.reflectedBlendedList, 0, static_cast<int>(scene.reflectedBlendedList.size()) - 1);
}

bool isRepeatCopy(const SceneObject& object) {
    const auto* tile = dynamic_cast<const TerrainSplat*>(&object);
    return tile && tile->isCopy();
}

// With splat tiles the mirrored terrain is the splat renderer's, with its base texture
// only; the repeated copies around the terrain stay out of the mirror.
void drawReflectedLists(Scene& scene, DrawLayer& layer, const d3dx::Plane& plane, const d3dx::Matrix& mirror) {
    const bool splats = hasSplatTiles(scene);
    if (splats) {
        std::vector<SceneObject*>& tiles = scene.visibleSplatTiles;
        tiles.clear();
        for (SceneObject* object : scene.reflectedOpaqueList) {
            if (object->type != ObjectType::TerSplat || isRepeatCopy(*object)) continue;
            if (tiles.size() >= static_cast<std::size_t>(kMaxVisibleSplatTiles)) break;
            tiles.push_back(object);
        }
        (void)layer.states().setWorld(mirror);
        scene.splatRenderer->renderSplatsReflected(tiles, layer, mirror);
    }
    for (SceneObject* object : scene.reflectedOpaqueList) {
        if (!splats || object->type != ObjectType::TerSplat) object->drawReflected(layer, plane);
    }
    for (SceneObject* object : scene.reflectedBlendedList) object->drawReflected(layer, plane);
}

// The mirrored scene into the reflection surface. Everything it sets is put back before it
// returns, also when a step fails.
Status drawIntoReflectionTarget(Scene& scene, DrawLayer& layer, const d3dx::Plane& plane,
                                const d3dx::Matrix& mirror) {
    SceneRenderTargets& targets = scene.targets;
    gfx::Device& device = layer.device();
    PassStateScope scope(device, targets.drawTargets);
    scope.saveTargets();
    scope.saveViewport();
    scope.saveClipPlane(0);
    scope.saveRenderStates({RenderState::ClipPlaneEnable, RenderState::ZWriteEnable, RenderState::StencilEnable,
                            RenderState::AlphaBlendEnable, RenderState::SrcBlend, RenderState::DestBlend,
                            RenderState::CullMode});
    scope.saveStageStates(0, {gfx::StageState::MaxMipLevel});

    Status s = scope.setTargets(*targets.reflectionSurface, targets.reflectionDepth.get());
    if (failed(s)) return s;
    const auto size = static_cast<std::uint32_t>(scene.settings.reflectionSize);
    s = device.setViewport({0, 0, size, size, 0.0f, 1.0f});
    if (failed(s)) return s;
    // Mirrored geometry lies below the surface; whatever the mirror lifts above it was
    // under water and is clipped away.
    s = device.setClipPlane(0, {-plane.a, -plane.b, -plane.c, -plane.d});
    if (failed(s)) return s;
    (void)device.setRenderState(RenderState::ClipPlaneEnable, 1);
    (void)device.setRenderState(RenderState::ZWriteEnable, 1);
    (void)device.setRenderState(RenderState::StencilEnable, 0);
    (void)device.setRenderState(RenderState::AlphaBlendEnable, 0);
    (void)device.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)device.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    // The mirror turns every winding over.
    (void)device.setRenderState(RenderState::CullMode, gfx::cull::Cw);
    const std::uint32_t clearFlags =
        scene.clearReflectionWithBackground ? gfx::clearflag::Target | gfx::clearflag::ZBuffer : gfx::clearflag::ZBuffer;
    s = device.clear(0, nullptr, clearFlags, scene.backgroundColour, 1.0f, 0);
    if (failed(s)) return s;
    // Stage 0 samples from its second mip level down: the reflection is small and soft.
    (void)device.setTextureStageState(0, gfx::StageState::MaxMipLevel, 1);
    drawReflectedLists(scene, layer, plane, mirror);
    return scope.restore();
}

Status copyIntoReflectionTexture(Scene& scene) {
    SceneRenderTargets& targets = scene.targets;
    std::unique_ptr<gfx::Surface> level;
    const Status s = targets.reflectionTexture->surfaceLevel(0, level);
    if (failed(s)) return s;
    return scene.device().copyRects(*targets.reflectionSurface, nullptr, *level, 0, 0);
}

// S_OK when the reflection was drawn or had nothing to be drawn for: no target, inside an
// environment render, or no listed water in view (the texture then keeps what it had).
Status reflectionPass(Scene& scene, DrawLayer& layer, const d3dx::Plane& plane, const d3dx::Matrix& mirror) {
    const SceneRenderTargets& targets = scene.targets;
    if (!targets.reflectionDepth || !targets.reflectionSurface || !targets.reflectionTexture ||
        targets.environmentPass || !anyListedWaterVisible(scene)) {
        return S_OK;
    }
    const Status s = drawIntoReflectionTarget(scene, layer, plane, mirror);
    if (failed(s)) return s;
    return copyIntoReflectionTexture(scene);
}

void tellWaters(const Scene& scene, gfx::BaseTexture* texture) {
    for (std::int32_t i = 0; i < scene.reflectiveWaterCount(); ++i) {
        if (WaterSurface* water = scene.reflectiveWaterSurface(i)) water->setReflectionTexture(texture);
    }
}

}  // namespace

void reflectionStep(Scene& scene, DrawLayer& layer, const CullFrustum& frustum) {
    const WaterSurface* first = scene.reflectiveWaterCount() > 0 ? scene.reflectiveWaterSurface(0) : nullptr;
    if (!first || scene.settings.reflectionSize < 1) {
        tellWaters(scene, nullptr);
        return;
    }
    const d3dx::Plane plane = first->waterPlane();
    // The surface lies at y = -d; an eye on or below it sees no reflection.
    if (!(scene.eye.y > -plane.d)) {
        tellWaters(scene, nullptr);
        return;
    }
    const d3dx::Matrix mirror = d3dx::matrixReflect(plane);
    fillReflectedLists(scene, frustum, mirror, plane);
    // A reflection that could not be drawn is not offered: the texture would show an
    // older frame or a half-drawn one.
    const Status drawn = reflectionPass(scene, layer, plane, mirror);
    tellWaters(scene, succeeded(drawn) ? scene.targets.reflectionTexture.get() : nullptr);
}

}  // namespace world
