#include "world/particles/particle.h"

#include <algorithm>
#include <cmath>

#include "world/scene/scene_services.h"

namespace world {
namespace {

// Part of the steady wind's speed that particles drift with, per second.
constexpr float kWindDriftFactor = 0.2f;

// The rotation that turns the quad's -z face toward `eye` with (0, 1, 0) as up: the
// inverse of the left-handed look-at from the eye to the particle, without its
// translation. Looking straight up or down another up is taken. False when the eye
// sits on the particle: there is no direction to face.
bool faceFrom(d3dx::Vector3 eye, d3dx::Vector3 at, d3dx::Matrix& out) {
    const d3dx::Vector3 zAxis = d3dx::vec3NormalizeExact(at - eye);
    if (zAxis == d3dx::Vector3{}) return false;
    d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    if (d3dx::vec3LengthSq(d3dx::vec3Cross(up, zAxis)) < 1e-8f) up = {0.0f, 0.0f, 1.0f};
    const d3dx::Vector3 xAxis = d3dx::vec3NormalizeExact(d3dx::vec3Cross(up, zAxis));
    const d3dx::Vector3 yAxis = d3dx::vec3Cross(zAxis, xAxis);
    out = d3dx::matrixIdentity();
    const d3dx::Vector3 axes[3] = {xAxis, yAxis, zAxis};
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = axes[r].x;
        out.m[r][1] = axes[r].y;
        out.m[r][2] = axes[r].z;
    }
    return true;
}

}  // namespace

Particle::Particle(std::shared_ptr<mesh::Mesh> sharedQuad) : quad(std::move(sharedQuad)) {
    type = ObjectType::Part;
    dynamic = true;
    collidable = false;
    alphaBlend = true;
    receivesShadows = false;
    castsShadows = false;
    setModel(quad.get());
}

Particle::~Particle() = default;

bool Particle::canCollideWith(const SceneObject&) const { return false; }

void Particle::writeObjectRecord(RecordWriter&) const {}

Status Particle::readObjectRecord(sys::TokenReader&, SceneServices&, std::string&) { return S_OK; }

float Particle::fadeAlpha() const {
    if (ageS <= fadeStartS || !(lifeS > fadeStartS)) return 1.0f;
    const double faded = (static_cast<double>(ageS) - fadeStartS) / (static_cast<double>(lifeS) - fadeStartS);
    return static_cast<float>(std::clamp(1.0 - faded, 0.0, 1.0));
}

void Particle::update(float dtSeconds) {
    ageS += dtSeconds;
    if (ageS > lifeS || lifeS <= 0.0f) {
        // May delete this particle before it returns: nothing is touched afterwards.
        if (scene) scene->leaveScene(*this);
        return;
    }
    particleScale = static_cast<float>(startScale + (static_cast<double>(endScale) - startScale) * ageS / lifeS);
    // A mirrored quad is as large as an unmirrored one.
    boundRadius = std::fabs(particleScale);
    boundRadiusSq = boundRadius * boundRadius;

    velocity += gravity * dtSeconds;
    if (windDrift && scene) velocity -= scene->steadyWind() * (kWindDriftFactor * dtSeconds);
    velocity -= velocity * slowing;
    boundCentre += velocity * dtSeconds;
}

void Particle::animate(float) {
    // An eye on the particle leaves the quad turned as it was.
    if (scene) (void)faceFrom(scene->eyePosition(), boundCentre, facing);
    worldMatrix = d3dx::matrixScaling(particleScale, particleScale, 1.0f) * d3dx::matrixRotationZ(rollRad) * facing *
                  d3dx::matrixTranslation(boundCentre.x, boundCentre.y, boundCentre.z);
    if (mesh) {
        boundRadius = mesh->boundingRadius() * std::fabs(particleScale);
        boundRadiusSq = boundRadius * boundRadius;
    }
}

void Particle::drawFaded(DrawLayer& layer, const d3dx::Matrix& world) {
    render::RenderStateLayer& states = layer.states();
    std::uint32_t ambient = 0;
    (void)layer.device().getRenderState(gfx::RenderState::Ambient, ambient);
    (void)states.setZWrite(0);
    (void)states.disableLight(0);
    (void)states.setAmbient(0xFFFFFFFFu);
    (void)states.setWorld(world);
    (void)states.drawMeshAlpha(*mesh, fadeAlpha());
    (void)states.setAmbient(ambient);
    (void)states.setZWrite(1);
    (void)states.enableLight(0);
}

void Particle::drawGeometry(DrawLayer& layer) {
    if (mesh) drawFaded(layer, worldMatrix);
}

void Particle::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    if (mesh) drawFaded(layer, worldMatrix * d3dx::matrixReflect(mirrorPlane));
}

}  // namespace world
