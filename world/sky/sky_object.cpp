/*
 * Holds what the kinds of sky share: the flags that keep them out of collision and shadows,
 * visibility that ignores the frustum, placement at the origin, and helpers for meshes and render
 * states. A derived sky supplies its size through skyExtent and calls the state helpers in pairs
 * around its own drawing.
 */
#include "world/sky/sky_object.h"

#include <string>

namespace world {

SkyObject::SkyObject(ObjectType skyType, SkyGraphics graphics) : graphics(graphics) {
    type = skyType;
    collidable = false;
    receivesShadows = false;
    castsShadows = false;
    visible = true;
}

void SkyObject::frustumCull(const CullFrustum&) { visible = true; }

void SkyObject::reflectionCull(const CullFrustum&, const d3dx::Matrix&, const d3dx::Plane&) {
    reflectionVisible = true;
}

// The eye is ignored, so the key stays put as the camera moves: an extent of 10000 gives 1e8.
void SkyObject::updateDistanceKey(d3dx::Vector3) {
    const float extent = skyExtent();
    distanceKey = extent * extent;
}

void SkyObject::writeTypeGroup(RecordWriter& out) const {
    out.put("TYPE ");
    out.put(typeName(type));
    out.put(kRecordSeparator);
}

void SkyObject::placeAtOrigin(float radius) {
    worldMatrix = d3dx::matrixIdentity();
    boundCentre = {};
    boundRadius = radius;
    // Kept in step with boundRadius; change the two together.
    boundRadiusSq = radius * radius;
}

d3dx::MeshMaterial skyMaterial(std::string_view textureName) {
    d3dx::MeshMaterial m;
    m.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.power = 50.0f;
    m.textureFilename = std::string(textureName);
    return m;
}

Status buildSkyMesh(std::unique_ptr<mesh::Mesh>& out, const SkyGraphics& graphics,
                    std::span<const d3dx::MeshVertex> vertices, std::span<const std::uint16_t> indices,
                    std::string_view textureName, const sys::ContentFolder& folder) {
    // Lives until the build call returns, which is as long as the one-element span over it is
    // needed.
    const d3dx::MeshMaterial material = skyMaterial(textureName);
    return mesh::buildMesh(out, graphics.device, graphics.textures, vertices, indices, {&material, 1}, folder);
}

void skyStatesOn(DrawLayer& layer, bool depthWritesOff) {
    render::RenderStateLayer& states = layer.states();
    (void)states.fogOff();
    (void)states.lightingOff();
    if (depthWritesOff) (void)states.setZWrite(0);
}

// Must get the same flag as skyStatesOn: true here after false there would switch depth writing on
// for a pass that had left it alone.
void skyStatesOff(DrawLayer& layer, bool depthWritesOff) {
    render::RenderStateLayer& states = layer.states();
    (void)states.lightingOn();
    (void)states.fogOn();
    if (depthWritesOff) (void)states.setZWrite(1);
}

void skyAddressing(DrawLayer& layer, std::uint32_t mode) {
    (void)layer.device().setTextureStageState(0, gfx::StageState::AddressU, mode);
    (void)layer.device().setTextureStageState(0, gfx::StageState::AddressV, mode);
}

}  // namespace world
