#pragma once
// One particle: a small textured quad that faces the camera, moves under its emitter's
// gravity, slowing and (when asked) the wind, grows or shrinks from its start scale to
// its end scale over its life, fades out over the last part of it, and leaves its Scene
// once its life is over. Spawned by a ParticleEmitter, never read or written. Main
// thread only.

#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "platform/d3dx/math.h"
#include "world/objects/scene_object.h"

namespace world {

class Particle final : public SceneObject {
public:
    // The quad is the emitter's, shared so that the particle may outlive an emitter
    // deleted first; null gives an invisible particle. Dynamic, blended, never colliding
    // and without shadows.
    explicit Particle(std::shared_ptr<mesh::Mesh> quad);
    ~Particle() override;

    // Without depth writes and light 0, under full ambient light, blended at fadeAlpha();
    // depth writes and light 0 are on and the ambient colour as it was afterwards.
    void drawGeometry(DrawLayer& layer) override;
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Once per fixed step: ages the particle, and once its age exceeds its life (at once
    // for a life at or below 0) takes it out of its Scene (leaveScene) and does nothing
    // more. Otherwise the scale for its age, then gravity, wind drift, slowing (a
    // fraction of the velocity per update, whatever dt is) and the move. dt in seconds.
    void update(float dtSeconds) override;
    // Once per frame: the quad turned to face the Scene's eye with (0, 1, 0) up, scaled
    // in x and y and rolled about its own axis, at the particle's position.
    void animate(float dtSeconds) override;
    [[nodiscard]] bool canCollideWith(const SceneObject& other) const override;
    // Particles are never written or read: both do nothing.
    void writeObjectRecord(RecordWriter& out) const override;
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // 1 until the fade start, then falling linearly to 0 at the end of the life; 1 for a
    // particle whose fade start is not before its life's end.
    [[nodiscard]] float fadeAlpha() const;

    // boundCentre is the particle's position.
    float ageS = 0.0f;
    float lifeS = 1.0f;
    float fadeStartS = 0.9f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    // The scale of now; below 0 the quad is mirrored. Its size is also the bounding radius.
    float particleScale = 1.0f;
    // Fixed for the particle's life.
    float rollRad = 0.0f;
    d3dx::Vector3 velocity{};     // m/s
    d3dx::Vector3 gravity{};      // m/s^2
    // Part of the velocity taken off at every update.
    float slowing = 0.0f;
    bool windDrift = false;
    // The rotation of the last animate that turned the quad toward the eye.
    d3dx::Matrix facing = d3dx::matrixIdentity();

private:
    void drawFaded(DrawLayer& layer, const d3dx::Matrix& world);

    std::shared_ptr<mesh::Mesh> quad;
};

}  // namespace world
