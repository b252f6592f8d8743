/*
 * Supplies the two callbacks through which a landscape load builds a physics scene and fills it
 * with simulated objects. The first creates the scene; the second takes that scene and teaches the
 * object factory to make bodies, pickups and missiles in its ODE world. Registration therefore
 * needs the scene to exist already.
 */
#include "flight/scene/physics_landscape.h"

#include <memory>
#include <string>

#include "flight/body/physics_body.h"
#include "flight/scene/physics_scene.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "platform/base/log.h"

namespace flight {

world::LandscapeMakers physicsLandscapeMakers(world::SceneGraphics graphics) {
    world::LandscapeMakers makers;
    // The graphics value is captured by copy, so this callback can run after
    // physicsLandscapeMakers has returned.
    makers.makeScene = [graphics](const world::SceneSettings& settings,
                                  const sys::ContentFolder& landscapeFolder) -> std::unique_ptr<world::Scene> {
        std::string error;
        std::unique_ptr<PhysicsScene> scene =
            PhysicsScene::physicsSceneCreate(settings, graphics, landscapeFolder, error);
        // A refusal is logged here because the error text is local; the caller receives only the
        // null pointer.
        if (!scene) {
            qxlog::write(qxlog::Level::Error, "physics", "no physics scene for %s: %s",
                         landscapeFolder.path().string().c_str(), error.c_str());
        }
        return scene;
    };
    makers.registerKinds = [](world::ObjectFactory& factory, world::Scene& scene) {
        auto* physics = dynamic_cast<PhysicsScene*>(&scene);
        // With any other kind of scene there is no ODE world to build in, so the factory is left
        // unchanged.
        if (!physics) return;
        (void)factory.registerKind(world::ObjectType::Body, [physics](const world::ObjectContext&) {
            // The captured scene pointer is not owned, so the factory must not make objects of
            // these kinds once the scene is gone. The world and graphics are fetched anew for each
            // object.
            return std::unique_ptr<world::SceneObject>(std::make_unique<PhysicsBody>(physics->world(),
                                                                                     physics->bodyGraphics()));
        });
        (void)factory.registerKind(world::ObjectType::Pickup, [physics](const world::ObjectContext&) {
            return std::unique_ptr<world::SceneObject>(std::make_unique<Pickup>(physics->world(),
                                                                                physics->bodyGraphics()));
        });
        (void)factory.registerKind(world::ObjectType::Missile, [physics](const world::ObjectContext&) {
            return std::unique_ptr<world::SceneObject>(std::make_unique<Missile>(physics->world(),
                                                                                 physics->bodyGraphics()));
        });
    };
    return makers;
}

}  // namespace flight
