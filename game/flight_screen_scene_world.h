#pragma once
// A landscape's Scene as the world of a flight screen. The Scene's own step serves as the
// fixed step (a physics scene replaces it with its physics), its objects animate, its
// player camera records give the camera modes, and the view values, wind, sound volumes
// and bullet mesh go into the Scene's own fields. A Scene by itself carries no aircraft,
// so no camera rig follows one and the camera distances are only kept: the world of a
// physics scene derives from this and adds its cameras, distances and part sounds.
// Main thread only.

#include <memory>

#include "engine/mesh/mesh.h"
#include "game/flight_screen_world.h"
#include "world/scene/scene.h"

namespace game {

class SceneFlightWorld : public FlightWorld {
public:
    explicit SceneFlightWorld(std::unique_ptr<world::Scene> scene) : owned(std::move(scene)) {}
    // With the texture source the Scene's meshes take their textures from, which must
    // outlive them: it goes after the Scene.
    SceneFlightWorld(std::unique_ptr<mesh::TextureSource> textures, std::unique_ptr<world::Scene> scene)
        : textures(std::move(textures)), owned(std::move(scene)) {}

    void physicsStep(float dtSeconds) override { owned->step(dtSeconds); }
    void updateCameras() override {}
    void animateAll(float dtSeconds) override { owned->animateAll(dtSeconds); }
    [[nodiscard]] int cameraMode(int slot) const override;
    [[nodiscard]] float nearClipM() const override { return owned->nearClip; }
    [[nodiscard]] float farClipM() const override { return owned->farClip; }
    void setFieldOfView(float verticalRad, float horizontalRad) override;
    void setCameraDistances(float standDistanceM, float chaseDistanceSq) override;
    [[nodiscard]] world::WindModel& windModel() override { return owned->wind; }
    // Into the Scene's settings, and the level sounds at the effects volume.
    void applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) override;
    bool loadBulletMesh(const sys::ContentFolder& folder, std::string_view fileName) override;

    [[nodiscard]] world::Scene& scene() const { return *owned; }
    [[nodiscard]] float standDistanceM() const { return standM; }
    [[nodiscard]] float chaseDistanceSq() const { return chaseSq; }

private:
    std::unique_ptr<mesh::TextureSource> textures;
    std::unique_ptr<world::Scene> owned;
    float standM = 20.0f;
    float chaseSq = 100.0f;
};

}  // namespace game
