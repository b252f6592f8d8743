#include "world/sky/cloud_layer.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

using gfx::StageState;

// Offsets are pulled back by this once they pass it, so that they never grow large
// enough to lose precision; the texture repeats (mirrored) every 2 units.
constexpr float kOffsetWrap = 16.0f;
// A layer narrower than this could not be textured: its coordinates divide by the radius.
constexpr float kMinCloudRadius = 0.001f;

void stage0(DrawLayer& layer, StageState state, std::uint32_t value) {
    (void)layer.device().setTextureStageState(0, state, value);
}

}  // namespace

CloudLayer::CloudLayer(SceneFogValues fog, gfx::Device& device, mesh::TextureSource& textures)
    : fog(fog), device(device), textures(textures) {
    collidable = false;
    receivesShadows = false;
    castsShadows = false;
    alphaBlend = true;
    visible = true;
    reflectionVisible = true;
    worldMatrix = d3dx::matrixIdentity();
    type = ObjectType::Clouds;
}

CloudLayer::~CloudLayer() = default;

Status CloudLayer::buildCloudMesh(const sys::ContentFolder& folder) {
    texOffsetU = startOffsetU;
    texOffsetV = startOffsetV;
    const std::int32_t n = cloudResolution;
    const float r = cloudRadius;
    if (n < kMinCloudResolution || n > kMaxCloudResolution || !(std::fabs(r) >= kMinCloudRadius)) {
        return E_INVALIDARG;
    }

    std::vector<d3dx::MeshVertex> vertices(static_cast<std::size_t>(n) + 1);
    const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    vertices[0] = {{0.0f, centreHeight, 0.0f}, up, {0.5f, 0.5f}};
    // The last ring vertex lies on the first one a turn later and closes the ring.
    const double stepRad = 2.0 * std::numbers::pi / static_cast<double>(n - 1);
    for (std::int32_t i = 1; i <= n; ++i) {
        const double angle = stepRad * static_cast<double>(i);
        const float x = r * static_cast<float>(std::cos(angle));
        const float z = r * static_cast<float>(std::sin(angle));
        vertices[static_cast<std::size_t>(i)] = {{x, rimHeight, z}, up, {(x + r) / (2.0f * r), (z + r) / (2.0f * r)}};
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(3 * static_cast<std::size_t>(n - 1));
    for (std::int32_t k = 0; k <= n - 2; ++k) {
        indices.push_back(0);
        indices.push_back(static_cast<std::uint16_t>(k + 1));
        indices.push_back(static_cast<std::uint16_t>(k + 2));
    }

    d3dx::MeshMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.power = 50.0f;
    if (!modelName.empty()) material.textureFilename = modelName;

    std::unique_ptr<mesh::Mesh> built;
    Status s = mesh::buildMesh(built, device, textures, vertices, indices, {&material, 1}, folder);
    if (!failed(s)) {
        s = d3dx::computeNormals(built->meshInterface());
    }
    // The base lets go of the old mesh before it is deleted.
    setModel(nullptr);
    ownedMesh = failed(s) ? nullptr : std::move(built);
    setModel(ownedMesh.get());
    return s;
}

Status CloudLayer::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    std::string texture = modelName;
    float radius = cloudRadius, rim = rimHeight, centre = centreHeight;
    float scale = cloudTexScale, startU = startOffsetU, startV = startOffsetV;
    float velocityU = driftU, velocityV = driftV, fogNear = cloudFogStart, fogFar = cloudFogEnd;
    std::int32_t resolution = cloudResolution;
    RecordGroupReader g(in, error, "cloud layer");
    const bool ok =
        g.fileName(texture, "texture name") &&  //
        g.keyword("SIZE") && g.number(radius) &&
        (std::fabs(radius) >= kMinCloudRadius || g.refuse("the radius is too small to texture")) &&
        g.keyword("RES") && g.integer(resolution, kMinCloudResolution, kMaxCloudResolution) &&  //
        g.keyword("POS") && g.number(rim) && g.number(centre) &&                                //
        g.keyword("TEX") && g.number(scale) && g.number(startU) && g.number(startV) &&          //
        g.keyword("VEL") && g.number(velocityU) && g.number(velocityV) &&                       //
        g.keyword("FOG") && g.number(fogNear) && g.number(fogFar);
    if (!ok) {
        return E_FAIL;
    }
    modelName = std::move(texture);
    cloudRadius = radius;
    cloudResolution = resolution;
    rimHeight = rim;
    centreHeight = centre;
    cloudTexScale = scale;
    startOffsetU = startU;
    startOffsetV = startV;
    driftU = velocityU;
    driftV = velocityV;
    cloudFogStart = fogNear;
    cloudFogEnd = fogFar;
    // Without its mesh the layer draws nothing; the rest of the landscape still loads.
    (void)buildCloudMesh(sceneServices.currentFolder());
    return S_OK;
}

void CloudLayer::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    out.put("TYPE ");
    out.put(typeName(type));
    out.put(kRecordSeparator);
    out.put(modelName.empty() ? std::string_view("NULL") : std::string_view(modelName));
    out.put(kRecordSeparator);
    writeGroup(out, "SIZE", kShortSeparator, cloudRadius);
    writeGroup(out, "RES", kShortSeparator, cloudResolution);
    writeGroup(out, "POS", kShortSeparator, rimHeight, centreHeight);
    writeGroup(out, "TEX", kShortSeparator, cloudTexScale, startOffsetU, startOffsetV);
    writeGroup(out, "VEL", kRecordSeparator, driftU, driftV);
    writeGroup(out, "FOG", kRecordSeparator, cloudFogStart, cloudFogEnd);
}

void CloudLayer::animate(float dtSeconds) {
    // u runs from 0 to 1 across the diameter: a feature moves cloudTexScale x drift
    // metres per second.
    const float k = cloudTexScale / (2.0f * cloudRadius);
    texOffsetU += k * driftU * dtSeconds;
    texOffsetV += k * driftV * dtSeconds;
    if (texOffsetU > kOffsetWrap || texOffsetV > kOffsetWrap) {
        texOffsetU -= kOffsetWrap;
        texOffsetV -= kOffsetWrap;
    }
}

void CloudLayer::frustumCull(const CullFrustum&) { visible = true; }

void CloudLayer::reflectionCull(const CullFrustum&, const d3dx::Matrix&, const d3dx::Plane&) {
    reflectionVisible = true;
}

void CloudLayer::updateDistanceKey(d3dx::Vector3 eye) {
    const float height = rimHeight - eye.y;
    distanceKey = height * height;
}

d3dx::Matrix CloudLayer::textureMatrix() const {
    // Two-dimensional coordinates arrive as (u, v, 1, 0): the shift sits in the third row,
    // and scaling that 1 by s as well makes the shift s x offset.
    d3dx::Matrix shift = d3dx::matrixIdentity();
    shift.m[2][0] = texOffsetU;
    shift.m[2][1] = texOffsetV;
    return d3dx::matrixScaling(cloudTexScale, cloudTexScale, cloudTexScale) * shift;
}

void CloudLayer::setTextureStage(DrawLayer& layer) const {
    stage0(layer, StageState::TextureTransformFlags, gfx::ttff::Count2);
    stage0(layer, StageState::AddressU, gfx::address::Mirror);
    stage0(layer, StageState::AddressV, gfx::address::Mirror);
    (void)layer.device().setTransform(gfx::textureTransform(0), textureMatrix());
}

void CloudLayer::resetTextureStage(DrawLayer& layer) {
    stage0(layer, StageState::TextureTransformFlags, gfx::ttff::Disable);
    (void)layer.device().setTransform(gfx::textureTransform(0), d3dx::matrixIdentity());
    stage0(layer, StageState::AddressU, gfx::address::Wrap);
    stage0(layer, StageState::AddressV, gfx::address::Wrap);
}

void CloudLayer::drawBlended(DrawLayer& layer, const d3dx::Matrix& world, std::uint32_t cullAfter) {
    render::RenderStateLayer& states = layer.states();
    (void)states.lightingOff();
    (void)states.setCullMode(gfx::cull::None);
    (void)states.setZWrite(0);
    setTextureStage(layer);
    (void)states.alphaBlendOn();
    (void)states.setWorld(world);
    (void)states.drawMeshWithMaterials(*mesh);
    (void)states.alphaBlendOff();
    resetTextureStage(layer);
    (void)states.lightingOn();
    (void)states.setCullMode(cullAfter);
    (void)states.setZWrite(1);
}

void CloudLayer::drawGeometry(DrawLayer& layer) {
    if (!mesh) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    // Fogging toward the background over the layer's own range fades it into the sky at
    // the horizon; fog itself stays switched as the frame set it.
    (void)states.setFogRange(cloudFogStart, cloudFogEnd);
    (void)states.setFogColour(fog.backgroundColour);
    drawBlended(layer, worldMatrix, gfx::cull::Ccw);
    (void)states.setFogRange(fog.fogStart, fog.fogEnd);
    (void)states.setFogColour(fog.fogColour);
}

void CloudLayer::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    if (!mesh) {
        return;
    }
    // The reflection pass culls clockwise: the mirror turns the winding over.
    drawBlended(layer, worldMatrix * d3dx::matrixReflect(mirrorPlane), gfx::cull::Cw);
}

}  // namespace world
