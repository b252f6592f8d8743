#pragma once
// The source of smoke, exhaust, splashes and similar effects: spawns Particles into its
// Scene, each drawn as the emitter's particle quad. An emitter read from a scene file
// (type PART_EMIT) emits by itself once every intervalS; one made by code keeps an
// interval of 0, is moved by setting its boundCentre and is told when to spawn (gun,
// bullet and damage smoke, water splashes); such an emitter is usually not in the Scene
// itself but needs its `scene` set. Its own model, from the Scene's mesh cache, is an
// ordinary visible mesh (a chimney); without one the emitter itself is invisible.
//
// Values set through the setters or read from a record are made safe there: a zero
// direction becomes (0, 1, 0), and the record refuses numbers that are not finite. A
// particle with a life at or below 0 leaves on its first update; a fade fraction of 1
// or more never fades. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/device.h"
#include "world/objects/scene_object.h"

namespace world {

// The most particles one update of the emission timer spawns; what a shorter interval
// asks beyond it is dropped, so no record can fill the object table in one step.
inline constexpr int kMaxSpawnsPerUpdate = 32;

class ParticleEmitter : public SceneObject {
public:
    // The values of emitterCreate. The quad is built on `device` with its texture from
    // `textures`; both must outlive the emitter and the particles it spawns.
    ParticleEmitter(gfx::Device& device, mesh::TextureSource& textures);
    // Lets go of the quad; particles still alive keep it until they leave.
    ~ParticleEmitter() override;

    // Drawing, culling, the distance key and the shadow level concern the emitter's own
    // model: without one they do nothing (the base's view culling then finds it not
    // visible).
    void drawGeometry(DrawLayer& layer) override;
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane) override;
    void updateDistanceKey(d3dx::Vector3 eye) override;
    void selectShadowLod() override;
    // The emission timer: with an interval above 0 the timer grows by dt, and while it is
    // above the interval (strictly) one interval is taken off and one particle spawned,
    // at most kMaxSpawnsPerUpdate times. dt in seconds.
    void update(float dtSeconds) override;
    // The PART_EMIT record after its type name.
    void writeObjectRecord(RecordWriter& out) const override;
    // Model and texture names, GRAV, POS, DIR, ANG, SPIN, VEL, AGE, SCA, FREQ, SLOW and
    // WIND; then the direction and cone, the quad, the model ("NULL" is none and is not
    // looked up) and the placement at POS. A record that ends early, holds a value that
    // is not a finite number or names a file outside its folder is refused with E_FAIL
    // and changes nothing.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    void setParticleAge(float minS, float maxS);
    void setParticleSpeed(float minMps, float maxMps);
    // The unit direction of `direction` ((0, 1, 0) for a zero one), the axis the cone
    // tilts about, and the cone's half-angle range in degrees.
    void setEmitDirection(d3dx::Vector3 emitDirection, float coneMinDeg, float coneMaxDeg);
    // The quad of 2 x 2 in the z = 0 plane facing -z, with one white material and the
    // texture looked up in `folder` (none for an empty name). Replaces the quad held;
    // particles alive keep theirs. On failure the emitter has no quad and its particles
    // are invisible.
    [[nodiscard]] Status buildBillboard(std::string_view texture, const sys::ContentFolder& folder);
    // One particle into the Scene now, its values drawn from the world's 15-bit
    // generator. Nothing without a scene or with particle effects off; a particle the
    // Scene cannot take is deleted.
    void spawnParticle();

    [[nodiscard]] const std::shared_ptr<mesh::Mesh>& particleQuad() const { return quad; }

    // ---- values; code that creates an emitter sets them directly ----
    d3dx::Vector3 gravity{0.0f, -10.0f, 0.0f};  // m/s^2
    // Unit length; set through setEmitDirection.
    d3dx::Vector3 direction{0.0f, 1.0f, 0.0f};
    // The direction as given, written back unchanged so that saving again changes nothing.
    d3dx::Vector3 givenDirection{0.0f, 1.0f, 0.0f};
    // Perpendicular to direction: the cone tilts about it.
    d3dx::Vector3 perpendicularAxis{1.0f, 0.0f, 0.0f};
    float lifeMinS = 1.0f;
    float lifeMaxS = 1.5f;
    // The part of its life after which a particle starts to fade.
    float fadeFraction = 0.9f;
    // Tilt of a particle's direction from the emitter's, degrees as the record gives them.
    float coneMinDeg = 0.0f;
    float coneMaxDeg = 45.0f;
    float speedMinMps = 10.0f;
    float speedMaxMps = 15.0f;
    // Roll of a particle's quad, degrees as the record gives them.
    float spinMinDeg = 0.0f;
    float spinMaxDeg = 360.0f;
    float startScaleMin = 1.0f;
    float startScaleMax = 1.0f;
    float endScaleMin = 1.0f;
    float endScaleMax = 1.0f;
    // 0 or less: the emitter never emits by itself.
    float intervalS = 1.0f;
    // Part of a particle's velocity taken off at every update.
    float slowing = 0.0f;
    float spawnTimerS = 0.0f;
    // Particles drift with the wind.
    bool windDrift = false;
    // Empty for none.
    std::string textureName;

private:
    gfx::Device& device;
    mesh::TextureSource& textures;
    // Shared with the particles, which outlive an emitter deleted first.
    std::shared_ptr<mesh::Mesh> quad;
};

// An emitter of the values above, with no quad yet.
[[nodiscard]] std::unique_ptr<ParticleEmitter> emitterCreate(gfx::Device& device, mesh::TextureSource& textures);

}  // namespace world
