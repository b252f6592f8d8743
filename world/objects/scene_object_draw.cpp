// Drawing of the base object: the plain, two-sided and face-sorted paths, the mirrored
// draw of the water reflection pass and the texture-stage set-up of projected shadows.
// Draw results are not acted on: a failed draw leaves nothing to undo.

#include "world/objects/scene_object.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

using gfx::StageState;

void drawMesh(DrawLayer& layer, mesh::Mesh& m) { (void)layer.states().drawMeshWithMaterials(m); }

void stage0(DrawLayer& layer, StageState state, std::uint32_t value) {
    (void)layer.device().setTextureStageState(0, state, value);
}

}  // namespace

void SceneObject::drawGeometry(DrawLayer& layer) {
    if (!mesh) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    if (!lit) (void)states.lightingOff();
    if (alphaTest) (void)layer.alphaTestOn();
    if (alphaBlend) (void)states.alphaBlendOn();
    if (specular) (void)layer.specularOn();

    if (faceSorted && (alphaTest || alphaBlend) && faceSorter && scene) {
        (void)faceSorter->sortFaces(scene->eyePosition());
    }
    (void)states.setWorld(worldMatrix);
    if (faceSorted) {
        // Sorted faces are drawn in one pass; two-sided ones without culling.
        if (twoSided) (void)states.setCullMode(gfx::cull::None);
        drawMesh(layer, *mesh);
        if (twoSided) (void)states.setCullMode(gfx::cull::Ccw);
    } else {
        if (twoSided) {
            // The back faces first, so the front faces are drawn over them.
            (void)states.setCullMode(gfx::cull::Cw);
            drawMesh(layer, *mesh);
            (void)states.setCullMode(gfx::cull::Ccw);
        }
        drawMesh(layer, *mesh);
    }

    if (alphaTest) (void)layer.alphaTestOff();
    if (alphaBlend) (void)states.alphaBlendOff();
    if (specular) (void)layer.specularOff();
    if (!lit) (void)states.lightingOn();
}

bool SceneObject::draw(DrawLayer& layer) {
    if (!visible) {
        return false;
    }
    (void)layer.setNormalizeNormals(scaled);
    drawGeometry(layer);
    drawOwnShadow(layer);
    projectShadows(layer);
    return true;
}

void SceneObject::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    if (!mesh) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    if (alphaTest) (void)layer.alphaTestOn();
    if (alphaBlend) (void)states.alphaBlendOn();
    (void)states.setWorld(worldMatrix * d3dx::matrixReflect(mirrorPlane));
    if (twoSided) {
        // The mirror turns the winding over: the back faces are the counter-clockwise ones.
        (void)states.setCullMode(gfx::cull::Ccw);
        drawMesh(layer, *mesh);
        (void)states.setCullMode(gfx::cull::Cw);
    }
    drawMesh(layer, *mesh);
    if (alphaTest) (void)layer.alphaTestOff();
    if (alphaBlend) (void)states.alphaBlendOff();
}

void SceneObject::setShadowStages(DrawLayer& layer, const d3dx::Matrix& textureMatrix, gfx::BaseTexture* texture) {
    stage0(layer, StageState::AddressU, gfx::address::Clamp);
    stage0(layer, StageState::AddressV, gfx::address::Clamp);
    stage0(layer, StageState::TextureTransformFlags, gfx::ttff::Count3);
    stage0(layer, StageState::TexCoordIndex, gfx::tci::CameraSpacePosition);
    stage0(layer, StageState::MipFilter, gfx::filter::None);
    stage0(layer, StageState::MaxMipLevel, 0);
    (void)layer.states().setTextureStage(0, texture);
    (void)layer.device().setTransform(gfx::textureTransform(0), textureMatrix);
    stage0(layer, StageState::ColorOp, gfx::top::Modulate);
    stage0(layer, StageState::ColorArg1, gfx::ta::Texture);
    stage0(layer, StageState::ColorArg2, gfx::ta::Diffuse);
    stage0(layer, StageState::AlphaOp, gfx::top::Modulate);
    stage0(layer, StageState::AlphaArg1, gfx::ta::Texture);
    stage0(layer, StageState::AlphaArg2, gfx::ta::Diffuse);
}

void SceneObject::resetShadowStages(DrawLayer& layer) {
    stage0(layer, StageState::TexCoordIndex, 0);
    stage0(layer, StageState::TextureTransformFlags, gfx::ttff::Disable);
    stage0(layer, StageState::MipFilter, gfx::filter::Point);
    stage0(layer, StageState::MaxMipLevel, 0);
    stage0(layer, StageState::AddressU, gfx::address::Wrap);
    stage0(layer, StageState::AddressV, gfx::address::Wrap);
    (void)layer.states().setTextureStage(0, nullptr);
}

}  // namespace world
