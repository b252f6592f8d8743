// The projected shadows of the base object: a caster renders its silhouette from the
// light into the shadow raster of its level, a receiver gathers the triangles that the
// columns of nearby casters fall on and draws them with the caster's shadow texture, and
// a receiver can ask once after loading whether any caster can reach it at all.

#include <optional>

#include "world/objects/object_shadow_geometry.h"
#include "world/objects/scene_object.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"
#include "world/shadows/shadow_column.h"

namespace world {
namespace {

// Level-3 shadows fade out with distance.
float shadowAlpha(const SceneObject& caster) {
    if (caster.shadowLod != 3) {
        return 1.0f;
    }
    // The alpha falls in a straight line from 1 at ratio 2700 to 0 at about 6000, so 4350 gives
    // 0.5; larger ratios are held at 0.
    const double alpha = 1.0 - (static_cast<double>(caster.distanceRatio()) - 2700.0) * 0.0003030303;
    return alpha < 0.0 ? 0.0f : static_cast<float>(alpha);
}

// The range test comes first because shadowLod, which can be -1, indexes both arrays after it.
bool hasLevel(const SceneObject& o) {
    return o.shadowLod >= 0 && o.shadowLod < kShadowLevelCount && o.shadowRasters && o.shadowTextures &&
           o.shadowRasters->levelRasters[static_cast<std::size_t>(o.shadowLod)] &&
           o.shadowTextures->levelTextures[static_cast<std::size_t>(o.shadowLod)];
}

// The column of `caster` in the model space of `receiver`, when the receiver passes the
// pre-test.
bool columnOver(const SceneObject& receiver, const SceneObject& caster, const ShadowAxes& axes,
                d3dx::Vector3 lightPosition, ShadowColumn& column) {
    // The pre-test needs only the first plane and the two spheres, so casters that miss are
    // dropped before the column is taken into model space, where the receiver's triangles can be
    // tested as stored.
    const auto planes = shadowColumnPlanes(axes, caster.shadowCentre, caster.shadowRadius);
    if (!receiverMayBeShadowed(planes[0], caster.shadowCentre, caster.shadowRadius, receiver.boundCentre,
                               receiver.boundRadius)) {
        return false;
    }
    return shadowColumnInModelSpace(lightPosition, caster.shadowCentre, planes, receiver.worldMatrix,
                                    !receiver.scaled, column);
}

// The drawing state of projected shadows, set before the first caster's batch is drawn
// and undone after the last.
class ShadowDrawState {
public:
    ShadowDrawState(DrawLayer& layer, SceneObject& receiver) : layer(layer), receiver(receiver) {}
    // Runs when projectShadows returns, after the last caster; without a begin there is nothing to
    // undo.
    ~ShadowDrawState() {
        if (!active) return;
        render::RenderStateLayer& states = layer.states();
        (void)states.setZWrite(1);
        (void)states.setZBias(0);
        receiver.resetShadowStages(layer);
        (void)states.alphaBlendOff();
        (void)states.setAmbient(savedAmbient);
        (void)states.enableLight(0);
    }
    ShadowDrawState(const ShadowDrawState&) = delete;
    ShadowDrawState& operator=(const ShadowDrawState&) = delete;

    void begin() {
        if (active) return;
        active = true;
        // The ambient value is saved before it is overwritten, for the destructor. Depth writes go
        // off and a bias of 1 is set because the shadow triangles lie exactly on the receiver's
        // own, which `draw` has already drawn.
        render::RenderStateLayer& states = layer.states();
        (void)states.disableLight(0);
        (void)layer.device().getRenderState(gfx::RenderState::Ambient, savedAmbient);
        (void)states.setAmbient(0xFFFFFFFFu);
        (void)states.alphaBlendOn();
        (void)states.setZWrite(0);
        (void)states.setZBias(1);
        (void)states.setWorld(receiver.worldMatrix);
    }

private:
    DrawLayer& layer;
    SceneObject& receiver;
    bool active = false;
    std::uint32_t savedAmbient = 0;
};

}  // namespace

void SceneObject::renderShadowMap(DrawLayer&) {
    if (!hasLevel(*this) || !mesh || !scene) {
        return;
    }
    const auto level = static_cast<std::size_t>(shadowLod);
    // The flag is kept per level, so several receivers share one rasterisation, while a caster
    // that changes level is drawn into the other level's raster.
    if (shadowRasters->levelCurrent[level]) {
        return;
    }
    ShadowRaster& raster = *shadowRasters->levelRasters[level];
    const d3dx::Vector3 light = scene->lightPosition();
    // With row vectors the product reads left to right: model to world, to the light's view of the
    // caster, to raster coordinates.
    const d3dx::Matrix toRaster =
        worldMatrix * casterLightMatrix(light, shadowCentre, shadowRadius) * projectionToRaster(raster.size());
    raster.shadowRasterClear();
    raster.shadowRasterDrawModel(mesh->meshInterface(), toRaster, twoSided);
    shadowRasters->levelCurrent[level] = true;
    (void)raster.upload(shadowUploadForLevel(shadowLod), *shadowTextures->levelTextures[level]);
}

void SceneObject::projectShadows(DrawLayer& layer) {
    if (!receivesShadows || !scene || shadowLod < 0 || !mesh) {
        return;
    }
    const d3dx::Vector3 light = scene->lightPosition();
    const ShadowAxes axes = shadowAxes(light);
    const ShadowReceiverMesh receiver = shadowReceiverOf(mesh->meshInterface());
    ShadowBatch& batch = scene->shadowBatch();
    ShadowDrawState drawState(layer, *this);
    for (SceneObject* caster : scene->movingCollidables()) {
        if (!caster || caster == this || !caster->castsShadows || !hasLevel(*caster)) {
            continue;
        }
        // A caster out of view can still throw a shadow into it, so it is dropped only when a
        // sphere of 2.5 times its radius is outside as well: radius 4 is tested as 10.
        if (!caster->visible && layer.states().sphereOutsideFrustum(caster->boundCentre, 2.5f * caster->boundRadius)) {
            continue;
        }
        ShadowColumn column;
        if (!columnOver(*this, *caster, axes, light, column)) {
            continue;
        }
        caster->renderShadowMap(layer);
        // A column that passed the pre-test can still touch no triangle; skipping here leaves the
        // drawing state alone until some caster has something to draw.
        if (failed(batch.shadowBatchAdd(receiver, column)) || !batch.anyAdded()) {
            continue;
        }
        drawState.begin();
        const float alpha = shadowAlpha(*caster);
        (void)layer.states().setMaterialDiffuse(1, 1, 1, alpha);
        (void)layer.states().setMaterialAmbient(1, 1, 1, alpha);
        const auto level = static_cast<std::size_t>(caster->shadowLod);
        const int size = caster->shadowRasters->levelRasters[level]->size();
        // Stage 0 supplies camera-space positions, so the texture matrix first undoes the view to
        // get back to world space, then applies the same light matrix the raster was drawn with,
        // then maps to the texture. A view without an inverse is treated as identity.
        d3dx::Matrix view = d3dx::matrixIdentity();
        (void)layer.device().getTransform(gfx::TransformState::View, view);
        const d3dx::Matrix textureMatrix = d3dx::matrixInverse(view).value_or(d3dx::matrixIdentity()) *
                                           casterLightMatrix(light, caster->shadowCentre, caster->shadowRadius) *
                                           projectionToTexture(size);
        setShadowStages(layer, textureMatrix, &caster->shadowTextures->levelTextures[level]->textureInterface());
        (void)batch.shadowBatchFlush(layer.device());
    }
}

bool SceneObject::isShadowed() {
    if (!scene || !scene->shadowsPossible() || !mesh) {
        return false;
    }
    const d3dx::Vector3 light = scene->lightPosition();
    const ShadowAxes axes = shadowAxes(light);
    const ShadowReceiverMesh receiver = shadowReceiverOf(mesh->meshInterface());
    // Goes over all scene objects, not only the moving ones, and asks for no shadow level or
    // visibility, so the answer does not depend on this frame's culling.
    for (const SceneObject* caster : scene->sceneObjects()) {
        if (!caster || caster == this || !caster->castsShadows) {
            continue;
        }
        ShadowColumn column;
        // The order matters: `column` is not filled when the pre-test fails, so the triangles may
        // be tested only after columnOver has succeeded.
        if (columnOver(*this, *caster, axes, light, column) && anyTriangleShadowed(receiver, column)) {
            return true;
        }
    }
    return false;
}

}  // namespace world
