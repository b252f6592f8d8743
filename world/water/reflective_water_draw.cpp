// Drawing of the reflective water: the surface with its drifting texture, bent by the
// bump texture when there is one, and the reflection layer that looks the frame's
// reflection texture up at each pixel's place on the screen. Stage states the steps do
// not name keep the frame's defaults (alpha is texture alpha times diffuse alpha,
// source-alpha blending).

#include "world/water/reflective_water.h"

#include "world/scene/scene_services.h"

namespace world {
namespace {

using gfx::StageState;

// The status is dropped on purpose: a state the device refuses must not stop the rest of the draw.
void stage(DrawLayer& layer, std::uint32_t index, StageState state, std::uint32_t value) {
    (void)layer.device().setTextureStageState(index, state, value);
}

void bothStages(DrawLayer& layer, StageState state, std::uint32_t value) {
    stage(layer, 0, state, value);
    stage(layer, 1, state, value);
}

// The reflection texture was drawn with the view of the frame: the screen place of a
// camera-space point, half a texel inside the border, through the projection.
d3dx::Matrix screenToTexture(std::int32_t reflectionSize) {
    // For a 256 texel reflection s is 0.4990234, so the screen edges at -1 and 1 land at about
    // 0.00098 and 0.99902 after the division by w. A size of 0, which a water without a scene
    // passes, would divide by zero, so the full half is used. The y scale is negative because v
    // grows downward while screen y grows upward.
    const float s = reflectionSize > 0 ? 0.5f - 0.25f / static_cast<float>(reflectionSize) : 0.5f;
    d3dx::Matrix t = d3dx::matrixIdentity();
    t.m[0][0] = s;
    t.m[1][1] = -s;
    t.m[3][0] = 0.5f;
    t.m[3][1] = 0.5f;
    return t;
}

// Without a bump texture the projection's scales are folded into a three-coordinate
// lookup divided by the depth.
d3dx::Matrix projectedLookup(const d3dx::Matrix& p) {
    // A camera-space point (x, y, z) gives u = 0.5 * p00 * x + 0.5 * p22 * z and a third
    // coordinate q = p22 * z. After the division by q the second term is always 0.5, so a point on
    // the view axis looks up the middle of the texture at every depth. This needs the Count3 and
    // Projected flags.
    d3dx::Matrix m{};
    m.m[0][0] = 0.5f * p.m[0][0];
    m.m[1][1] = -0.5f * p.m[1][1];
    m.m[2][0] = 0.5f * p.m[2][2];
    m.m[2][1] = 0.5f * p.m[2][2];
    m.m[2][2] = p.m[2][2];
    m.m[3][3] = 1.0f;
    return m;
}

}  // namespace

// Used by both passes. The offsets read in stage 0 bend the lookup of stage 1, so the caller must
// bind the texture to be bent to stage 1: the water texture for the surface, the reflection for
// the layer.
void ReflectiveWater::bumpStage(DrawLayer& layer) {
    gfx::Device& d = layer.device();
    (void)layer.states().setTextureStage(0, bump.get());
    stage(layer, 0, StageState::TexCoordIndex, 0);
    stage(layer, 0, StageState::AddressU, gfx::address::Wrap);
    stage(layer, 0, StageState::AddressV, gfx::address::Wrap);
    // Stage states carry 32-bit integers, so the matrix entries go over as the bits of their
    // floats, not as converted numbers.
    stage(layer, 0, StageState::BumpEnvMat00, gfx::floatBits(bumpMat[0]));
    stage(layer, 0, StageState::BumpEnvMat01, gfx::floatBits(bumpMat[1]));
    stage(layer, 0, StageState::BumpEnvMat10, gfx::floatBits(bumpMat[2]));
    stage(layer, 0, StageState::BumpEnvMat11, gfx::floatBits(bumpMat[3]));
    stage(layer, 0, StageState::ColorOp, gfx::top::BumpEnvMap);
    stage(layer, 0, StageState::ColorArg1, gfx::ta::Texture);
    stage(layer, 0, StageState::ColorArg2, gfx::ta::Current);
    // Only the two scales are set, because Count2 uses just u and v; the bump texture itself does
    // not drift, its movement comes from the matrix above or from new texels.
    d3dx::Matrix repeat{};
    repeat.m[0][0] = record.bumpRepeatU;
    repeat.m[1][1] = record.bumpRepeatV;
    (void)d.setTransform(gfx::textureTransform(0), repeat);
    stage(layer, 0, StageState::TextureTransformFlags, gfx::ttff::Count2);
}

// Ends each pass that used two stages. Other objects share these stages, so a transform, clamp or
// camera-space coordinate left behind would distort what is drawn next.
void ReflectiveWater::resetStages(DrawLayer& layer) {
    (void)layer.states().alphaBlendOff();
    bothStages(layer, StageState::AddressU, gfx::address::Wrap);
    bothStages(layer, StageState::AddressV, gfx::address::Wrap);
    bothStages(layer, StageState::TexCoordIndex, 0);
    bothStages(layer, StageState::TextureTransformFlags, gfx::ttff::Disable);
    stage(layer, 0, StageState::ColorArg1, gfx::ta::Texture);
    stage(layer, 0, StageState::ColorArg2, gfx::ta::Diffuse);
    stage(layer, 0, StageState::ColorOp, gfx::top::Modulate);
    for (StageState s : {StageState::BumpEnvMat00, StageState::BumpEnvMat01, StageState::BumpEnvMat10,
                         StageState::BumpEnvMat11}) {
        stage(layer, 0, s, gfx::floatBits(0.0f));
    }
    (void)layer.states().setTextureStage(0, nullptr);
    (void)layer.states().setTextureStage(1, nullptr);
}

// The surface goes first because the reflection is blended over it. The ambient colour is saved
// before it is set to full white and put back at the end, together with light 0, on the one path
// that changes them.
void ReflectiveWater::drawGeometry(DrawLayer& layer) {
    if (!grid) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    gfx::Device& d = layer.device();
    (void)states.disableLight(0);
    std::uint32_t ambient = 0;
    (void)d.getRenderState(gfx::RenderState::Ambient, ambient);
    (void)states.setAmbient(0xFFFFFFFFu);

    // With a bump texture the drift moves to stage 1, since stage 0 is taken by the bump lookup.
    // Both stages read coordinate set 0, each through its own transform.
    if (bump) {
        stage(layer, 1, StageState::ColorArg1, gfx::ta::Texture);
        stage(layer, 1, StageState::ColorArg2, gfx::ta::Current);
        stage(layer, 1, StageState::ColorOp, gfx::top::Modulate);
        bumpStage(layer);
        (void)states.setTextureStage(1, grid->texture(0));
        stage(layer, 1, StageState::TexCoordIndex, 0);
        stage(layer, 1, StageState::TextureTransformFlags, gfx::ttff::Count2);
        (void)d.setTransform(gfx::textureTransform(1), scrollMatrix(scrollOffset));
        (void)states.alphaBlendOn();
        (void)states.setWorld(worldMatrix);
        (void)states.drawMeshMaterialsOnly(*grid);
        (void)states.alphaBlendOff();
        resetStages(layer);
    } else {
        // One stage is enough here: the base draws the mesh with the scroll in the transform of
        // stage 0, and the flag is cleared afterwards so that later meshes do not scroll too.
        stage(layer, 0, StageState::TexCoordIndex, 0);
        stage(layer, 0, StageState::TextureTransformFlags, gfx::ttff::Count2);
        (void)d.setTransform(gfx::textureTransform(0), scrollMatrix(scrollOffset));
        // The reflection is laid over the surface at the same depth.
        if (reflectionTexture) (void)states.setZWrite(0);
        SceneObject::drawGeometry(layer);
        stage(layer, 0, StageState::TextureTransformFlags, gfx::ttff::Disable);
        if (reflectionTexture) (void)states.setZWrite(1);
    }
    if (reflectionTexture) {
        drawReflectionLayer(layer);
    }
    (void)states.setAmbient(ambient);
    (void)states.enableLight(0);
}

// Draws the grid a second time with the reflection as its texture and reflectionAlpha as the
// material's alpha. It relies on drawGeometry having checked that both the grid and the reflection
// texture exist.
void ReflectiveWater::drawReflectionLayer(DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    gfx::Device& d = layer.device();
    stage(layer, 1, StageState::ColorArg1, gfx::ta::Texture);
    stage(layer, 1, StageState::ColorArg2, gfx::ta::Current);
    stage(layer, 1, StageState::ColorOp, gfx::top::Modulate);
    // A lookup pushed past the screen's edge repeats the edge texel instead of showing the
    // opposite side. This has to come before bumpStage, which turns stage 0 back to wrapping so
    // the bump texture can still repeat.
    bothStages(layer, StageState::AddressU, gfx::address::Clamp);
    bothStages(layer, StageState::AddressV, gfx::address::Clamp);
    (void)states.alphaBlendOn();

    d3dx::Matrix projection = d3dx::matrixIdentity();
    (void)d.getTransform(gfx::TransformState::Projection, projection);
    const std::int32_t reflectionSize = scene ? scene->sceneSettings().reflectionSize : 0;
    if (bump) {
        bumpStage(layer);
        (void)d.setTransform(gfx::textureTransform(1), projection * screenToTexture(reflectionSize));
        // Count4 with Projected divides by the fourth coordinate, the w that the projection
        // produces.
        stage(layer, 1, StageState::TextureTransformFlags, gfx::ttff::Count4 | gfx::ttff::Projected);
        stage(layer, 1, StageState::TexCoordIndex, 1 | gfx::tci::CameraSpacePosition);
        (void)states.setTextureStage(1, reflectionTexture);
    } else {
        (void)d.setTransform(gfx::textureTransform(0), projectedLookup(projection));
        // Only three coordinates are passed here, so the divisor is the third one, as
        // projectedLookup lays it out.
        stage(layer, 0, StageState::TextureTransformFlags, gfx::ttff::Count3 | gfx::ttff::Projected);
        stage(layer, 0, StageState::TexCoordIndex, 0 | gfx::tci::CameraSpacePosition);
        (void)states.setTextureStage(0, reflectionTexture);
    }
    (void)states.setMaterialAmbient(1, 1, 1, record.reflectionAlpha);
    (void)states.setMaterialDiffuse(1, 1, 1, record.reflectionAlpha);
    (void)states.setWorld(worldMatrix);
    (void)states.drawMeshSubsets(*grid);

    (void)d.setRenderState(gfx::RenderState::StencilEnable, 0);
    resetStages(layer);
}

}  // namespace world
