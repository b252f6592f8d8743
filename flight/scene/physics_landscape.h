#pragma once
// How a landscape is loaded for a flight: the landscape loader makes its Scene as a
// physics scene and the flight simulation's kinds join the object factory, so that the
// scene file's BODY, PICKUP and MISSILE records become physics bodies of the scene's world. The match and the
// aircraft preview load their landscapes with these makers.

#include "world/landscape/landscape_loader.h"
#include "world/scene/scene.h"

namespace flight {

// `graphics` must outlive every scene made. A scene the one-at-a-time rule refuses fails
// the load (the loader says no scene could be made).
[[nodiscard]] world::LandscapeMakers physicsLandscapeMakers(world::SceneGraphics graphics);

}  // namespace flight
