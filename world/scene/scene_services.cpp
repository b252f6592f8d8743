/*
 * Default bodies that let an implementer get by with overriding only the pure virtual services.
 */
#include "world/scene/scene_services.h"

#include "world/objects/scene_object.h"

namespace world {

bool SceneServices::addObject(std::unique_ptr<SceneObject>&) { return false; }

void SceneServices::leaveScene(SceneObject&) {}

bool SceneServices::particleEffects() const { return false; }

d3dx::Vector3 SceneServices::steadyWind() const { return {}; }

const SceneSettings& SceneServices::sceneSettings() const {
    // Static so that the returned reference stays valid after the call; all objects using this
    // default share one block.
    static const SceneSettings defaults;
    return defaults;
}

TerrainShadowValues SceneServices::terrainShadowValues() const { return {}; }

void SceneServices::playSplashSound(d3dx::Vector3) {}

}  // namespace world
