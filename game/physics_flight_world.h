#pragma once
// The world of a match: a landscape's physics scene behind the flight screen's world. The
// landscape loader makes its Scene as a physics scene (with the flight simulation's kinds
// in its object factory); its step is the physics step, the camera distances are the
// scene's own and the sound volumes also reach every aircraft's part and gun sounds.
// Main thread only.

#include <memory>

#include "engine/image/device_context.h"
#include "engine/render/render_state_layer.h"
#include "engine/sys/content_path.h"
#include "flight/scene/physics_scene.h"
#include "game/flight_screen_scene_world.h"
#include "game/flight_screen_world.h"

namespace game {

class PhysicsFlightWorld final : public SceneFlightWorld {
public:
    // `scene` must be a physics scene.
    PhysicsFlightWorld(std::unique_ptr<mesh::TextureSource> textures, std::unique_ptr<world::Scene> scene);

    // The physics scene's camera rigs follow its crafts.
    void updateCameras() override { physics_.updateCameras(); }
    void setCameraDistances(float standDistanceM, float chaseDistanceSq) override;
    void applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) override;

    [[nodiscard]] flight::PhysicsScene& physics() const { return physics_; }

private:
    flight::PhysicsScene& physics_;
};

// The landscape loader reading into a physics scene on the device, wrapped as a
// PhysicsFlightWorld; as sceneWorldMaker otherwise. A landscape read while another physics
// scene exists does not load.
[[nodiscard]] FlightWorldMaker physicsWorldMaker(const image::DeviceContext& device, render::RenderStateLayer& layer,
                                                 sys::ContentFolder textureRoot);

}  // namespace game
