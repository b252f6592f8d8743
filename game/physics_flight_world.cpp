/*
 * Specialises the scene-backed flight world for physics scenes: the base receives the scene, while
 * a typed reference to that same scene lets camera and volume calls reach the physics side too.
 * physicsWorldMaker pairs the physics landscape makers with this class, so the downcast in the
 * constructor finds the type it needs.
 */
#include "game/physics_flight_world.h"

#include <cassert>
#include <utility>

#include "flight/scene/physics_landscape.h"
#include "game/flight_screen_landscape.h"

namespace game {
namespace {

flight::PhysicsScene& physicsOf(world::Scene& scene) {
    auto* physics = dynamic_cast<flight::PhysicsScene*>(&scene);
    assert(physics && "a physics flight world is made around a physics scene");
    return *physics;
}

}  // namespace

// The base is initialised first and takes the scene, so the reference is fetched back through the
// base's accessor and not from the moved-from parameter.
PhysicsFlightWorld::PhysicsFlightWorld(std::unique_ptr<mesh::TextureSource> textures,
                                       std::unique_ptr<world::Scene> scene)
    : SceneFlightWorld(std::move(textures), std::move(scene)), physics_(physicsOf(SceneFlightWorld::scene())) {}

void PhysicsFlightWorld::setCameraDistances(float standDistanceM, float chaseDistanceSq) {
    SceneFlightWorld::setCameraDistances(standDistanceM, chaseDistanceSq);
    physics_.standDistanceM = standDistanceM;
    physics_.chaseDistanceSq = chaseDistanceSq;
}

// applySceneVolumes is passed no volumes, so it stays behind the base call that receives them.
void PhysicsFlightWorld::applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) {
    SceneFlightWorld::applySoundVolumes(effectsVolume, engineVolume);
    physics_.applySceneVolumes();
}

FlightWorldMaker physicsWorldMaker(const image::DeviceContext& device, render::RenderStateLayer& layer,
                                   sys::ContentFolder textureRoot) {
    return sceneWorldMaker(
        device, layer, std::move(textureRoot), flight::physicsLandscapeMakers,
        [](std::unique_ptr<mesh::TextureSource> textures, std::unique_ptr<world::Scene> scene) {
            return std::unique_ptr<SceneFlightWorld>(
                std::make_unique<PhysicsFlightWorld>(std::move(textures), std::move(scene)));
        });
}

}  // namespace game
