// How a physics body is drawn: the environment reflections of a craft's parts, the shadow
// raster of a whole craft, and the splash it makes on reflective water.

#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"
#include "world/objects/object_shadow_geometry.h"
#include "world/scene/scene.h"
#include "world/scene/water_surface.h"

namespace flight {
namespace {

using gfx::RenderState;
using gfx::StageState;

// Camera-space x and y (-1..1) onto texture coordinates 0..1, v turned over.
d3dx::Matrix viewPassTextureMatrix() {
    // Row vectors: u = 0.5x + 0.5 and v = 0.5 - 0.5y. A camera-space normal facing the viewer (0,
    // 0) samples the middle (0.5, 0.5), one pointing straight up (0, 1) samples the top edge (0.5,
    // 0).
    d3dx::Matrix m = d3dx::matrixIdentity();
    m.m[0][0] = 0.5f;
    m.m[1][1] = -0.5f;
    m.m[3][0] = 0.5f;
    m.m[3][1] = 0.5f;
    return m;
}

// Camera-space reflection vectors back into world directions: the view's inverse without
// its translation.
d3dx::Matrix cubePassTextureMatrix(const d3dx::Matrix& view) {
    // A view matrix with no inverse falls back to identity, so the pass still draws, with its
    // lookups left in camera space.
    d3dx::Matrix m = d3dx::matrixInverse(view).value_or(d3dx::matrixIdentity());
    // Row 3 holds the camera's position in the world. Left in, it would be added to each
    // reflection vector and turn the lookup as the camera moves.
    m.m[3][0] = 0.0f;
    m.m[3][1] = 0.0f;
    m.m[3][2] = 0.0f;
    return m;
}

// The device states a reflection pass changes, taken before it and put back after it.
class ReflectionStates {
public:
    explicit ReflectionStates(world::DrawLayer& layer) : layer(layer) {
        const gfx::Device& d = layer.device();
        (void)d.getRenderState(RenderState::NormalizeNormals, normalize);
        (void)d.getRenderState(RenderState::LocalViewer, localViewer);
        (void)d.getTextureStageState(0, StageState::TexCoordIndex, texCoordIndex);
        (void)d.getTextureStageState(0, StageState::TextureTransformFlags, transformFlags);
        (void)d.getTextureStageState(0, StageState::AddressU, addressU);
        (void)d.getTextureStageState(0, StageState::AddressV, addressV);
        (void)d.getTransform(gfx::textureTransform(0), textureMatrix);
        (void)d.getTexture(0, texture);
        (void)d.getMaterial(material);
    }
    // Runs when the pass's scope ends. The texture goes back through the state layer, the way the
    // pass set it, while the rest goes straight to the device. Blending and the world matrix are
    // not kept here: the pass turns blending off itself and leaves its world matrix set.
    ~ReflectionStates() {
        gfx::Device& d = layer.device();
        (void)d.setRenderState(RenderState::NormalizeNormals, normalize);
        (void)d.setRenderState(RenderState::LocalViewer, localViewer);
        (void)d.setTextureStageState(0, StageState::TexCoordIndex, texCoordIndex);
        (void)d.setTextureStageState(0, StageState::TextureTransformFlags, transformFlags);
        (void)d.setTextureStageState(0, StageState::AddressU, addressU);
        (void)d.setTextureStageState(0, StageState::AddressV, addressV);
        (void)d.setTransform(gfx::textureTransform(0), textureMatrix);
        (void)layer.states().setTextureStage(0, texture);
        (void)d.setMaterial(material);
    }
    // A copy would put the same states back a second time, at the end of its own life.
    ReflectionStates(const ReflectionStates&) = delete;
    ReflectionStates& operator=(const ReflectionStates&) = delete;

private:
    // Held by reference, so the layer must outlive this object.
    world::DrawLayer& layer;
    std::uint32_t normalize = 0;
    std::uint32_t localViewer = 1;
    std::uint32_t texCoordIndex = 0;
    std::uint32_t transformFlags = gfx::ttff::Disable;
    std::uint32_t addressU = gfx::address::Wrap;
    std::uint32_t addressV = gfx::address::Wrap;
    d3dx::Matrix textureMatrix = d3dx::matrixIdentity();
    gfx::BaseTexture* texture = nullptr;
    gfx::Material material{};
};

}  // namespace

// The ordinary model is drawn first and the reflections are blended over it, so the order matters.
// With both textures present both passes run, the cube one first.
void PhysicsBody::drawGeometry(world::DrawLayer& layer) {
    if (hide) {
        return;
    }
    SceneObject::drawGeometry(layer);
    // Only a craft's parts mirror their surroundings; the textures are the Scene's.
    auto* drawnIn = dynamic_cast<world::Scene*>(scene);
    // A null scene also ends here, since the cast of a null pointer gives null.
    if (!owner || !drawnIn || !mesh) {
        return;
    }
    if (drawnIn->targets.cubeEnvironment) {
        drawReflectionPass(layer, *drawnIn->targets.cubeEnvironment, true, drawnIn->viewMatrix);
    }
    if (drawnIn->targets.environmentTexture) {
        drawReflectionPass(layer, *drawnIn->targets.environmentTexture, false, drawnIn->viewMatrix);
    }
}

// Draws the mesh once more with texture coordinates generated from its normals: reflection vectors
// turned into world directions for a cube map, or the normal's x and y for a flat texture.
// Reflectivity goes in as the material's alpha, and the specular colour is black. Normals are
// renormalised because a scaled world matrix would otherwise stretch them and shift the lookup.
void PhysicsBody::drawReflectionPass(world::DrawLayer& layer, gfx::BaseTexture& texture, bool cube,
                                     const d3dx::Matrix& viewMatrix) {
    // Must come before the first state change, or it would record the pass's own values and put
    // those back.
    const ReflectionStates saved(layer);
    gfx::Device& d = layer.device();
    render::RenderStateLayer& states = layer.states();
    (void)d.setTextureStageState(
        0, StageState::TexCoordIndex, cube ? gfx::tci::CameraSpaceReflectionVector : gfx::tci::CameraSpaceNormal);
    (void)d.setTextureStageState(0, StageState::TextureTransformFlags, cube ? gfx::ttff::Count3 : gfx::ttff::Count2);
    (void)states.setTextureStage(0, &texture);
    (void)d.setTextureStageState(0, StageState::AddressU, gfx::address::Mirror);
    (void)d.setTextureStageState(0, StageState::AddressV, gfx::address::Mirror);
    (void)states.setMaterialAmbient(1.0f, 1.0f, 1.0f, reflectivity);
    (void)states.setMaterialDiffuse(1.0f, 1.0f, 1.0f, reflectivity);
    (void)states.setMaterialSpecular(0.0f, 0.0f, 0.0f, 0.0f);
    (void)layer.setNormalizeNormals(true);
    (void)d.setRenderState(RenderState::LocalViewer, 1);
    (void)d.setTransform(gfx::textureTransform(0), cube ? cubePassTextureMatrix(viewMatrix) : viewPassTextureMatrix());
    (void)states.alphaBlendOn();
    (void)states.setWorld(worldMatrix);
    (void)states.drawMeshSubsets(*mesh);
    (void)states.alphaBlendOff();
}

// One part draws the raster for its whole craft. The first to arrive at a level that is not
// current rasterises the parts and sets the flag; later calls on the same rasters return early. A
// fresh shadow therefore needs levelCurrent cleared beforehand.
void PhysicsBody::renderShadowMap(world::DrawLayer& layer) {
    if (hide) {
        return;
    }
    if (!owner) {
        SceneObject::renderShadowMap(layer);
        return;
    }
    // The range test guards the array indexing below; a negative shadowLod means no shadow from
    // this body.
    if (!shadowRasters || !shadowTextures || !scene || shadowLod < 0 || shadowLod >= world::kShadowLevelCount) {
        return;
    }
    const auto level = static_cast<std::size_t>(shadowLod);
    world::ShadowRaster* raster = shadowRasters->levelRasters[level].get();
    image::Texture* texture = shadowTextures->levelTextures[level].get();
    if (!raster || !texture || shadowRasters->levelCurrent[level]) {
        return;
    }
    // Applied left to right: world to light space, then to raster cells. It is framed by this
    // part's shadowCentre and shadowRadius and shared by the parts in the loop, so they land in
    // one common picture.
    const d3dx::Matrix toRaster = world::casterLightMatrix(scene->lightPosition(), shadowCentre, shadowRadius) *
                                  world::projectionToRaster(raster->size());
    // Cleared only after the early returns, so a raster that is still current keeps its contents.
    raster->shadowRasterClear();
    for (int i = 0; i < kMaxCraftParts; ++i) {
        PhysicsBody* part = owner->getPart(i);
        // Empty slots, broken-off parts and parts without a mesh add nothing to the craft's
        // shadow. A part's own level need only be non-negative, not equal to the one drawn.
        if (!part || part->brokenOff || part->shadowLod < 0 || !part->mesh) {
            continue;
        }
        raster->shadowRasterDrawModel(part->mesh->meshInterface(), part->worldMatrix * toRaster, twoSided);
    }
    // Set before the upload, whose result is dropped, so a failed upload is not retried while the
    // flag stands.
    shadowRasters->levelCurrent[level] = true;
    (void)raster->upload(world::shadowUploadForLevel(shadowLod), *texture);
}

// Only water of type WaterRef reacts. The splash is placed at the body's bounding centre, not at
// the contact points, and takes the linear velocity of the part's own ODE body.
void PhysicsBody::onCollision(const world::CollisionContacts& /*contacts*/, world::SceneObject* other) {
    if (!other || other->type != world::ObjectType::WaterRef) {
        return;
    }
    if (auto* water = dynamic_cast<world::WaterSurface*>(other)) {
        water->waterSplash(boundCentre, fromOde(dBodyGetLinearVel(body)));
    }
}

}  // namespace flight
