#include "world/sky/sun.h"

#include <algorithm>
#include <array>
#include <optional>

#include "world/culling/cull_tree_frustum.h"
#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

using gfx::RenderState;

// The view frustum's planes the glare is tested against: left, right, top, bottom and
// near. The far plane is left out, since the sun lies far beyond any view distance.
constexpr int kSunTestPlanes = 5;

// Objects that never hide the sun: the sky itself, water, particles, thermal tubes and
// projectiles.
bool passedOverByRay(ObjectType type) {
    switch (type) {
        case ObjectType::Sun:
        case ObjectType::Clouds:
        case ObjectType::SkyDome:
        case ObjectType::SkyBox:
        case ObjectType::Water:
        case ObjectType::WaterRef:
        case ObjectType::Part:
        case ObjectType::PartEmit:
        case ObjectType::ThermalObject:
        case ObjectType::Bullet:
            return true;
        default:
            return false;
    }
}

// Turns the squares' -z face toward `from` and carries them there: the inverse of the
// view from `from` toward `toward`. Looking straight up or down, the usual up direction
// gives no sideways axis, so another one is taken; the squares spin anyway. Empty when
// the two points coincide.
std::optional<d3dx::Matrix> facingFrom(d3dx::Vector3 from, d3dx::Vector3 toward) {
    const d3dx::Vector3 direction = d3dx::vec3NormalizeExact(toward - from);
    d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    if (d3dx::vec3LengthSq(d3dx::vec3Cross(up, direction)) < 1e-8f) {
        up = {0.0f, 0.0f, 1.0f};
    }
    return d3dx::matrixInverse(d3dx::matrixLookAtLH(from, toward, up));
}

// Whether the ray from `origin` along `direction` (any length) passes within `radius` of
// `centre` at or beyond its start: the cheap test before the mesh is tried.
bool rayMeetsSphere(d3dx::Vector3 origin, d3dx::Vector3 direction, d3dx::Vector3 centre, float radius) {
    const d3dx::Vector3 toCentre = centre - origin;
    const float radiusSq = radius * radius;
    const float distanceSq = d3dx::vec3LengthSq(toCentre);
    if (distanceSq <= radiusSq) {
        return true;  // the ray starts inside
    }
    const float along = d3dx::vec3Dot(toCentre, direction);
    const float lengthSq = d3dx::vec3LengthSq(direction);
    if (along <= 0.0f || lengthSq <= 0.0f) {
        return false;  // the sphere lies behind the start
    }
    // Squared distance from the centre to the ray's nearest point.
    return distanceSq - along * along / lengthSq <= radiusSq;
}

d3dx::Matrix squareMatrix(float size, float angleRad, const d3dx::Matrix& facing, d3dx::Vector3 offset) {
    d3dx::Matrix m = d3dx::matrixScaling(size, size, 1.0f) * d3dx::matrixRotationZ(angleRad) * facing;
    m.m[3][0] += offset.x;
    m.m[3][1] += offset.y;
    m.m[3][2] += offset.z;
    return m;
}

}  // namespace

Sun::Sun(const d3dx::Vector3& eye, const bool& environmentPass, gfx::Device& device, mesh::TextureSource& textures)
    : eye(eye), environmentPass(environmentPass), device(device), textures(textures) {
    position = {5000.0f, 5000.0f, -5000.0f};
    dynamic = true;
    collidable = false;
    visible = false;
    alphaBlend = true;
    receivesShadows = false;
    castsShadows = false;
    type = ObjectType::Sun;
}

Sun::~Sun() = default;

Status Sun::buildSunMesh(const sys::ContentFolder& folder) {
    static constexpr float kLow = 1.0f / 256.0f;
    static constexpr float kHigh = 255.0f / 256.0f;
    const d3dx::Vector3 normal{0.0f, 0.0f, -1.0f};
    const std::array<d3dx::MeshVertex, 4> vertices{{
        {{-1.0f, 1.0f, 0.0f}, normal, {kLow, kLow}},
        {{1.0f, 1.0f, 0.0f}, normal, {kHigh, kLow}},
        {{1.0f, -1.0f, 0.0f}, normal, {kHigh, kHigh}},
        {{-1.0f, -1.0f, 0.0f}, normal, {kLow, kHigh}},
    }};
    const std::array<std::uint16_t, 6> indices{0, 2, 3, 1, 2, 0};
    d3dx::MeshMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.power = 50.0f;
    material.textureFilename = kSunTextureName;

    std::unique_ptr<mesh::Mesh> built;
    const Status s = mesh::buildMesh(built, device, textures, vertices, indices, {&material, 1}, folder);
    // The base lets go of the old square before it is deleted.
    setModel(nullptr);
    ownedMesh = std::move(built);
    setModel(ownedMesh.get());
    return s;
}

Status Sun::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    float minSize = sizeMin, maxSize = sizeMax, speed = spinSpeed;
    d3dx::Vector3 place = position, inner = colour1, outer = colour2;
    RecordGroupReader g(in, error, "sun");
    const bool ok = g.keyword("SIZE") && g.number(minSize) && g.number(maxSize) &&  //
                    g.keyword("POS") && g.vector(place) &&                          //
                    g.keyword("SPD") && g.number(speed) &&                          //
                    g.keyword("COL1") && g.vector(inner) &&                         //
                    g.keyword("COL2") && g.vector(outer);
    if (!ok) {
        return E_FAIL;
    }
    sizeMin = minSize;
    sizeMax = maxSize;
    position = place;
    spinSpeed = speed;
    colour1 = inner;
    colour2 = outer;

    worldMatrix = d3dx::matrixIdentity();
    // Without its square the sun draws nothing and hides nothing; that is no reason to
    // refuse the landscape.
    (void)buildSunMesh(sceneServices.currentFolder());
    boundCentre = glarePoint();
    boundRadius = 1.0f;
    boundRadiusSq = 1.0f;
    return S_OK;
}

void Sun::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    out.put("TYPE ");
    out.put(typeName(type));
    out.put(kRecordSeparator);
    writeGroup(out, "SIZE", kRecordSeparator, sizeMin, sizeMax);
    writeGroup(out, "POS", kShortSeparator, position);
    writeGroup(out, "SPD", kShortSeparator, spinSpeed);
    writeGroup(out, "COL1", kShortSeparator, colour1);
    writeGroup(out, "COL2", kShortSeparator, colour2);
}

d3dx::Vector3 Sun::glarePoint() const { return eye + position; }

void Sun::frustumCull(const CullFrustum& frustum) {
    if (environmentPass) {
        return;
    }
    boundCentre = glarePoint();
    visible = true;
    onScreen = true;
    for (int i = 0; i < kSunTestPlanes; ++i) {
        if (d3dx::planeDotCoord(frustum.planes()[static_cast<std::size_t>(i)], boundCentre) < -boundRadius) {
            onScreen = false;
            return;
        }
    }
}

void Sun::sunOcclusionTest(std::span<SceneObject* const> objects, d3dx::Vector3 eyePosition) {
    if (environmentPass || !onScreen) {
        return;
    }
    // Toward the glare, which is drawn at the eye plus the position.
    const d3dx::Vector3 direction = position;
    for (SceneObject* object : objects) {
        if (!object || !object->mesh || passedOverByRay(object->type) ||
            !rayMeetsSphere(eyePosition, direction, object->boundCentre, object->boundRadius)) {
            continue;
        }
        const std::optional<d3dx::Matrix> toLocal = d3dx::matrixInverse(object->worldMatrix);
        if (!toLocal) {
            continue;
        }
        const d3dx::Vector3 origin = d3dx::vec3TransformCoord(eyePosition, *toLocal);
        const d3dx::Vector3 along = d3dx::vec3TransformNormal(direction, *toLocal);
        if (d3dx::intersectMesh(object->mesh->meshInterface(), origin, along)) {
            onScreen = false;
            return;
        }
    }
}

void Sun::animate(float dtSeconds) {
    if (environmentPass) {
        return;
    }
    const float step = 10.0f * dtSeconds;
    fade = std::clamp(onScreen ? fade + step : fade - step, 0.0f, 1.0f);
    spinAngle += spinSpeed * dtSeconds;

    boundCentre = glarePoint();
    const std::optional<d3dx::Matrix> facing = facingFrom(eye, glarePoint());
    if (!facing) {
        // A position of zero: no direction to face; the squares stay put.
        return;
    }
    const float size = sizeMin + (sizeMax - sizeMin) * fade;
    worldMatrix = squareMatrix(size, spinAngle, *facing, position);
    innerMatrix = squareMatrix(0.9f * size, -spinAngle, *facing, position);
}

void Sun::updateDistanceKey(d3dx::Vector3 eyePosition) {
    distanceKey = onScreen ? -100000000.0f : d3dx::vec3LengthSq(boundCentre - eyePosition);
}

void Sun::drawSquare(DrawLayer& layer, d3dx::Vector3 colour, const d3dx::Matrix& world) {
    render::RenderStateLayer& states = layer.states();
    (void)states.setMaterialAmbient(colour.x, colour.y, colour.z, 1.0f);
    (void)states.setMaterialDiffuse(colour.x, colour.y, colour.z, 1.0f);
    (void)states.setWorld(world);
    (void)states.drawMeshTexturesOnly(*mesh);
}

void Sun::drawGeometry(DrawLayer& layer) {
    if (environmentPass || !mesh) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    gfx::Device& target = layer.device();
    (void)states.fogOff();
    (void)states.disableLight(0);
    (void)states.alphaBlendOn();
    std::uint32_t ambient = 0;
    (void)target.getRenderState(RenderState::Ambient, ambient);
    (void)states.setAmbient(0xFFFFFFFFu);
    (void)target.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcColor);
    (void)target.setRenderState(RenderState::SrcBlend, gfx::blend::One);
    const bool overEverything = fade > 0.0f;
    if (overEverything) (void)states.setZEnable(0);
    (void)states.setZWrite(0);

    // The outer square goes with the inner colour's components: a sun whose inner colour
    // lacks one shows only its inner square.
    if (colour1.x != 0.0f && colour1.y != 0.0f && colour1.z != 0.0f) {
        drawSquare(layer, colour2, worldMatrix);
    }
    drawSquare(layer, colour1, innerMatrix);

    if (overEverything) (void)states.setZEnable(1);
    (void)states.setZWrite(1);
    (void)target.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    (void)target.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)states.alphaBlendOff();
    (void)states.setAmbient(ambient);
    (void)states.enableLight(0);
    (void)states.fogOn();
}

void Sun::drawReflected(DrawLayer&, const d3dx::Plane&) {}

}  // namespace world
