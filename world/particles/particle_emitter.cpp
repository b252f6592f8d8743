/*
 * Spawns particles at a steady interval and gives each a random life, size, roll and velocity
 * within set ranges. The setters store the ranges and the cone, buildBillboard makes the one quad
 * that the particles share, and update turns elapsed time into calls of spawnParticle, which hands
 * each new particle to the scene. The quad should be built before the first update, since a
 * particle takes whatever quad is held when it is spawned. The emitter's own mesh is optional and
 * separate from that quad.
 */
#include "world/particles/particle_emitter.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/sys/rand15.h"
#include "world/particles/particle.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Either side of the direction's x and y beyond which the cone axis is taken from them.
constexpr float kAxisFromXy = 0.05f;

// The design's draw of rand() / 32767.
double drawUnit() { return static_cast<double>(sys::rand15()) / 32767.0; }

// low + u (high - low), in double so that no finite range overflows to infinity.
float between(float low, float high, double u) {
    // u = 0 gives low and u = 1 gives high, so 2 and 6 with u = 0.25 give 3; a range given
    // backwards simply runs downwards.
    return static_cast<float>(static_cast<double>(low) + u * (static_cast<double>(high) - low));
}

}  // namespace

ParticleEmitter::ParticleEmitter(gfx::Device& device, mesh::TextureSource& textures)
    : device(device), textures(textures) {
    type = ObjectType::PartEmit;
    dynamic = true;
    collidable = false;
    receivesShadows = false;
    castsShadows = false;
    setEmitDirection({0.0f, 1.0f, 0.0f}, 0.0f, 45.0f);
}

ParticleEmitter::~ParticleEmitter() = default;

std::unique_ptr<ParticleEmitter> emitterCreate(gfx::Device& device, mesh::TextureSource& textures) {
    return std::make_unique<ParticleEmitter>(device, textures);
}

void ParticleEmitter::drawGeometry(DrawLayer& layer) {
    // Without a mesh of its own the emitter has nothing to draw; the four overrides below skip the
    // base work for the same reason.
    if (mesh) SceneObject::drawGeometry(layer);
}

void ParticleEmitter::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    if (mesh) SceneObject::drawReflected(layer, mirrorPlane);
}

void ParticleEmitter::reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror,
                                     const d3dx::Plane& clipPlane) {
    if (mesh) SceneObject::reflectionCull(frustum, mirror, clipPlane);
}

void ParticleEmitter::updateDistanceKey(d3dx::Vector3 eye) {
    if (mesh) SceneObject::updateDistanceKey(eye);
}

void ParticleEmitter::selectShadowLod() {
    if (mesh) SceneObject::selectShadowLod();
}

void ParticleEmitter::setParticleAge(float minS, float maxS) {
    lifeMinS = minS;
    lifeMaxS = maxS;
}

void ParticleEmitter::setParticleSpeed(float minMps, float maxMps) {
    speedMinMps = minMps;
    speedMaxMps = maxMps;
}

void ParticleEmitter::setEmitDirection(d3dx::Vector3 emitDirection, float coneMin, float coneMax) {
    coneMinDeg = coneMin;
    coneMaxDeg = coneMax;
    direction = d3dx::vec3Normalize(emitDirection);
    if (direction == d3dx::Vector3{}) {
        emitDirection = {0.0f, 1.0f, 0.0f};
        direction = emitDirection;
    }
    givenDirection = emitDirection;
    const d3dx::Vector3& d = direction;
    // Both choices are perpendicular to d and not zero for any unit d.
    if (std::fabs(d.x) > kAxisFromXy || std::fabs(d.y) > kAxisFromXy) {
        // Near the z axis this vector would shrink towards zero, hence the other branch; straight
        // up, (0, 1, 0), gives (1, 0, 0).
        perpendicularAxis = {d.y, -d.x, 0.0f};
    } else {
        perpendicularAxis = {-d.z, 0.0f, d.x};
    }
}

Status ParticleEmitter::buildBillboard(std::string_view texture, const sys::ContentFolder& folder) {
    // Texture coordinates inset by 1/256, so that filtering never reaches the far edge.
    static constexpr float kLow = 1.0f / 256.0f;
    static constexpr float kHigh = 255.0f / 256.0f;
    const d3dx::Vector3 normal{0.0f, 0.0f, -1.0f};
    // Two units wide, so a particle scale of 0.5 gives a quad one unit across.
    const std::array<d3dx::MeshVertex, 4> vertices{{
        {{-1.0f, 1.0f, 0.0f}, normal, {kLow, kLow}},
        {{1.0f, 1.0f, 0.0f}, normal, {kHigh, kLow}},
        {{1.0f, -1.0f, 0.0f}, normal, {kHigh, kHigh}},
        {{-1.0f, -1.0f, 0.0f}, normal, {kLow, kHigh}},
    }};
    // Both triangles run clockwise seen from -z, the side the normals point to.
    const std::array<std::uint16_t, 6> indices{0, 2, 3, 1, 2, 0};
    d3dx::MeshMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.power = 50.0f;
    if (!texture.empty()) material.textureFilename = std::string(texture);

    std::unique_ptr<mesh::Mesh> built;
    const Status s = mesh::buildMesh(built, device, textures, vertices, indices, {&material, 1}, folder);
    quad = std::shared_ptr<mesh::Mesh>(std::move(built));
    return s;
}

void ParticleEmitter::spawnParticle() {
    if (!scene || !scene->particleEffects()) return;
    auto particle = std::make_unique<Particle>(quad);
    Particle& p = *particle;
    // The draws follow one fixed order, so that a seeded generator gives the same particles.
    p.lifeS = between(lifeMinS, lifeMaxS, drawUnit());
    p.startScale = between(startScaleMin, startScaleMax, drawUnit());
    p.endScale = between(endScaleMin, endScaleMax, drawUnit());
    p.fadeStartS = fadeFraction * p.lifeS;
    p.rollRad = static_cast<float>(between(spinMinDeg, spinMaxDeg, drawUnit()) * kRadiansPerDegree);
    p.gravity = gravity;
    p.slowing = slowing;
    p.windDrift = windDrift;
    p.scene = scene;

    // The direction is tilted off its axis by this angle, then turned about that axis. The angle
    // is drawn evenly, not the area, so particles crowd towards the middle of the cone; a cone of
    // 0 to 0 sends them straight along the direction.
    float coneRad = static_cast<float>(between(coneMinDeg, coneMaxDeg, drawUnit()) * kRadiansPerDegree);
    if ((sys::rand15() & 1) != 0) coneRad = -coneRad;
    const auto azimuthRad = static_cast<float>(drawUnit() * 2.0 * std::numbers::pi);
    const d3dx::Matrix tilt = d3dx::matrixRotationAxis(perpendicularAxis, coneRad);
    const d3dx::Matrix turn = d3dx::matrixRotationAxis(direction, azimuthRad);
    const d3dx::Vector3 turned = d3dx::vec3TransformNormal(d3dx::vec3TransformNormal(direction, tilt), turn);
    p.velocity = turned * between(speedMinMps, speedMaxMps, drawUnit());

    // Until its first update the particle shows at its start scale.
    p.particleScale = p.startScale;
    p.boundCentre = boundCentre;
    p.worldMatrix = d3dx::matrixTranslation(boundCentre.x, boundCentre.y, boundCentre.z);
    std::unique_ptr<SceneObject> added = std::move(particle);
    // A refused particle is still held here and is destroyed; p must not be used from here on.
    if (!scene->addObject(added)) added.reset();
}

void ParticleEmitter::update(float dtSeconds) {
    // Written so that a NaN interval stops here as well; 0 would never use up the timer.
    if (!(intervalS > 0.0f)) return;
    spawnTimerS += dtSeconds;
    // An interval of 0.5 s and a timer of 1.25 s spawn two particles and keep 0.25 s; a timer
    // equal to the interval waits.
    for (int spawned = 0; spawnTimerS > intervalS; ++spawned) {
        if (spawned == kMaxSpawnsPerUpdate) {
            // The rest of the backlog is dropped, not carried into later steps.
            spawnTimerS = std::fmod(spawnTimerS, intervalS);
            return;
        }
        // Paid before the spawn, so time passed while effects are off is not saved up for a burst.
        spawnTimerS -= intervalS;
        spawnParticle();
    }
}

}  // namespace world
