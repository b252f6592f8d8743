// One frame of a Scene for one camera: the objects animate, fog and light are set, the
// objects in view are culled (dynamic ones one by one, static ones through the cull
// tree), listed by their alpha switches and sorted, the ground is drawn, the water
// reflection is rendered, the sun tests whether it is hidden, and the opaque and then
// the blended objects draw themselves.

#include "world/culling/cull_tree.h"
#include "world/culling/object_sort.h"
#include "world/photo/panorama_frame_step.h"
#include "world/scene/pass_state_scope.h"
#include "world/scene/scene.h"
#include "world/scene/scene_frame_steps.h"
#include "world/sky/sun.h"
#include "world/terrain/splat_renderer.h"

namespace world {
namespace {

using gfx::RenderState;
using gfx::StageState;

// How often the ground texture repeats across a ground piece's own coordinates when the
// splat renderer does not draw the ground.
constexpr float kGroundTextureRepeat = 32.0f;

// Sky and clouds are visible from construction and stay in the reflection once reached:
// the frame never clears their flags.
bool keepsFrameFlags(const SceneObject& object) {
    return object.type == ObjectType::SkyBox || object.type == ObjectType::SkyDome ||
           object.type == ObjectType::Clouds;
}

bool thirtyTwoBitFormat(gfx::Format format) {
    return format == gfx::Format::A8R8G8B8 || format == gfx::Format::X8R8G8B8;
}

void sortList(std::vector<SceneObject*>& list, bool nearToFar) {
    const int last = static_cast<int>(list.size()) - 1;
    if (nearToFar) {
        sortNearToFar(list, 0, last);
    } else {
        sortFarToNear(list, 0, last);
    }
}

void setFrameLightAndFog(const Scene& scene, DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    gfx::Device& device = layer.device();
    (void)states.setFogRange(scene.fogStart, scene.fogEnd);
    (void)states.setFogColour(scene.fogColour);
    (void)states.fogOn();
    for (const RenderState source : {RenderState::DiffuseMaterialSource, RenderState::SpecularMaterialSource,
                                     RenderState::AmbientMaterialSource, RenderState::EmissiveMaterialSource}) {
        (void)device.setRenderState(source, gfx::mcs::Material);
    }
    (void)device.setTextureStageState(0, StageState::MipFilter, gfx::filter::Point);
    (void)device.setTextureStageState(1, StageState::MipFilter, gfx::filter::Point);
    const SceneLight& light = scene.light;
    (void)states.setDirectionalLight(0, -light.position.x, -light.position.y, -light.position.z, light.diffuse.x,
                                     light.diffuse.y, light.diffuse.z, 1.0f);
    (void)states.setLightSpecular(0, light.specular.x, light.specular.y, light.specular.z, 1.0f);
    (void)states.enableLight(0);
    (void)states.disableLight(1);
    (void)states.setAmbient(scene.ambientColour);
}

// The per-frame flags cleared, dynamic objects culled one by one, shadow levels chosen
// for every caster and receiver in view or not, then the static objects through the tree.
void cullForView(Scene& scene, const CullFrustum& frustum) {
    for (SceneObject* object : scene.sceneObjects()) {
        if (!keepsFrameFlags(*object)) {
            object->visible = false;
            object->viewCulled = false;
            object->reflectionVisible = false;
            object->reflectionCulled = false;
        }
        if (object->dynamic) object->frustumCull(frustum);
        if (object->castsShadows || object->receivesShadows) {
            object->updateDistanceKey(scene.eye);
            object->selectShadowLod();
        }
    }
    if (scene.cullTree) cullTreeCullView(*scene.cullTree, frustum);
}

// The distance key may hide a distant object, so it is updated before the object is
// listed: what is listed is what draws.
void fillViewLists(Scene& scene) {
    scene.opaqueList.clear();
    scene.blendedList.clear();
    for (SceneObject* object : scene.sceneObjects()) {
        if (!object->visible) continue;
        object->updateDistanceKey(scene.eye);
        if (object->visible) appendByAlpha(*object, scene.opaqueList, scene.blendedList);
    }
    // On a 32-bit back buffer opaque objects go near to far, so that the depth test turns
    // hidden pixels away early; on other formats far to near.
    sortList(scene.opaqueList, thirtyTwoBitFormat(scene.deviceContext().backBufferFormat));
    sortList(scene.blendedList, false);
}

// Camera space to the texel of a ground-sized shadow map seen from straight above:
// inverse view, the look from above, the ground's extent, then the texture's range with
// half a texel's shift.
d3dx::Matrix groundShadowMapping(const Scene& scene, const GroundGrid& grid, std::uint32_t textureWidth) {
    const d3dx::Matrix inverseView = d3dx::matrixInverse(scene.viewMatrix).value_or(d3dx::matrixIdentity());
    const d3dx::Matrix fromAbove = d3dx::matrixLookAtLH({0.0f, 1000.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const d3dx::Matrix extent = d3dx::matrixOrthoLH(grid.maxX() - grid.minX(), grid.maxZ() - grid.minZ(), 0.1f, 5000.0f);
    const float halfTexel = 0.5f / static_cast<float>(textureWidth);
    d3dx::Matrix toTexture = d3dx::matrixIdentity();
    toTexture.m[0][0] = 0.5f;
    toTexture.m[1][1] = -0.5f;
    toTexture.m[3][0] = 0.5f + halfTexel;
    toTexture.m[3][1] = 0.5f + halfTexel;
    return inverseView * fromAbove * extent * toTexture;
}

// Stage 1 lays the terrain shadow map, a black picture whose alpha is the shadow, over the
// ground by its alpha.
void terrainShadowStage(const Scene& scene, DrawLayer& layer) {
    const GroundGrid* grid = scene.groundGrid();
    if (!scene.terrainShadowTexture || !grid) return;
    gfx::Texture& shadowMap = scene.terrainShadowTexture->textureInterface();
    gfx::SurfaceDesc desc;
    if (failed(shadowMap.levelDesc(0, desc)) || desc.width == 0) return;
    gfx::Device& device = layer.device();
    (void)device.setTextureStageState(0, StageState::ColorOp, gfx::top::Modulate);
    (void)device.setTextureStageState(0, StageState::ColorArg1, gfx::ta::Texture);
    (void)device.setTextureStageState(0, StageState::ColorArg2, gfx::ta::Diffuse);
    (void)device.setTextureStageState(1, StageState::ColorOp, gfx::top::BlendTextureAlpha);
    (void)device.setTextureStageState(1, StageState::ColorArg1, gfx::ta::Texture);
    (void)device.setTextureStageState(1, StageState::ColorArg2, gfx::ta::Current);
    (void)device.setTextureStageState(1, StageState::AlphaOp, gfx::top::Disable);
    (void)device.setTextureStageState(1, StageState::TexCoordIndex, gfx::tci::CameraSpacePosition);
    (void)device.setTextureStageState(1, StageState::TextureTransformFlags, gfx::ttff::Count4 | gfx::ttff::Projected);
    (void)device.setTransform(gfx::textureTransform(1), groundShadowMapping(scene, *grid, desc.width));
    (void)layer.states().setTextureStage(1, &shadowMap);
}

// Without splat tiles every ground piece of the opaque list draws itself with its texture
// repeated kGroundTextureRepeat times, under the terrain shadow map when there is one.
void groundPassWithoutSplats(Scene& scene, DrawLayer& layer) {
    gfx::Device& device = layer.device();
    PassStateScope scope(device, scene.targets.drawTargets);
    scope.saveStageStates(0, {StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2,
                              StageState::TexCoordIndex, StageState::TextureTransformFlags});
    scope.saveTransform(gfx::textureTransform(0));
    scope.saveStageStates(1, {StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2, StageState::AlphaOp,
                              StageState::TexCoordIndex, StageState::TextureTransformFlags});
    scope.saveTransform(gfx::textureTransform(1));
    scope.saveTexture(1);
    terrainShadowStage(scene, layer);
    const d3dx::Matrix repeat = d3dx::matrixScaling(kGroundTextureRepeat, kGroundTextureRepeat, 1.0f);
    for (SceneObject* object : scene.opaqueList) {
        if (!isGroundPiece(*object)) continue;
        // Set for every piece: the shadows projected onto the one before reset stage 0.
        (void)device.setTextureStageState(0, StageState::TexCoordIndex, 0);
        (void)device.setTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::Count2);
        (void)device.setTransform(gfx::textureTransform(0), repeat);
        (void)object->draw(layer);
    }
}

// The visible tiles of the opaque list drawn together by the splat renderer, then each
// tile's own shadow and the moving casters' shadows on it.
void groundPassWithSplats(Scene& scene, DrawLayer& layer) {
    std::vector<SceneObject*>& tiles = scene.visibleSplatTiles;
    tiles.clear();
    for (SceneObject* object : scene.opaqueList) {
        if (object->type != ObjectType::TerSplat) continue;
        if (tiles.size() >= static_cast<std::size_t>(kMaxVisibleSplatTiles)) break;
        tiles.push_back(object);
    }
    (void)layer.states().setWorld(d3dx::matrixIdentity());
    scene.splatRenderer->renderSplats(tiles, layer, scene.eye);
    for (SceneObject* tile : tiles) {
        tile->drawOwnShadow(layer);
        tile->projectShadows(layer);
    }
}

void groundPass(Scene& scene, DrawLayer& layer) {
    if (hasSplatTiles(scene)) {
        groundPassWithSplats(scene, layer);
    } else {
        groundPassWithoutSplats(scene, layer);
    }
}

void sunOcclusion(Scene& scene) {
    auto* sun = dynamic_cast<Sun*>(scene.sun());
    if (!sun) return;
    sun->sunOcclusionTest(scene.opaqueList, scene.eye);
    sun->sunOcclusionTest(scene.blendedList, scene.eye);
}

// The ground pieces of the opaque list were drawn by the ground pass.
void drawLists(Scene& scene, DrawLayer& layer) {
    for (SceneObject* object : scene.opaqueList) {
        if (!isGroundPiece(*object)) (void)object->draw(layer);
    }
    for (SceneObject* object : scene.blendedList) (void)object->draw(layer);
}

}  // namespace

bool hasSplatTiles(const Scene& scene) { return scene.splatRenderer && scene.splatRenderer->tileCount() > 0; }

void Scene::renderView(DrawLayer& layer, const d3dx::Matrix& view, d3dx::Vector3 eyePosition,
                       d3dx::Vector3 targetPosition, d3dx::Vector3 direction) {
    render::RenderStateLayer& states = layer.states();
    (void)states.setView(view);
    // The frustum comes from the projection current at this moment.
    states.updateFrustumFar(viewDistance);
    const CullFrustum frustum(states.frustumPlanes());
    viewMatrix = view;
    eye = eyePosition;
    target = targetPosition;
    viewDirection = direction;

    animateAll(0.0f);
    // A photo landscape's backdrop, behind everything, with its own projection.
    panoramaFrameStep(*this, layer);
    setFrameLightAndFog(*this, layer);
    cullForView(*this, frustum);
    fillViewLists(*this);
    groundPass(*this, layer);
    reflectionStep(*this, layer, frustum);
    sunOcclusion(*this);
    drawLists(*this, layer);
    (void)states.fogOff();
}

}  // namespace world
