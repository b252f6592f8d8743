/*
 * Forwards the flight screen's calls to the Scene it owns, and keeps the two camera distances in
 * its own fields.
 */
#include "game/flight_screen_scene_world.h"

#include "engine/mesh/mesh.h"

namespace game {

int SceneFlightWorld::cameraMode(int slot) const {
    // The range is tested before the cast, so a negative slot cannot become a huge index.
    if (slot < 0 || slot >= world::kPlayerCameraRecords) return -1;
    return owned->playerCameras[static_cast<std::size_t>(slot)].cameraMode;
}

void SceneFlightWorld::setFieldOfView(float verticalRad, float horizontalRad) {
    owned->fieldOfViewRad = verticalRad;
    owned->secondAngleRad = horizontalRad;
}

void SceneFlightWorld::setCameraDistances(float standDistanceM, float chaseDistanceSq) {
    standM = standDistanceM;
    chaseSq = chaseDistanceSq;
}

void SceneFlightWorld::applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) {
    owned->setSoundVolumes(effectsVolume, engineVolume);
}

bool SceneFlightWorld::loadBulletMesh(const sys::ContentFolder& folder, std::string_view fileName) {
    // The mesh takes its textures from the Scene's own source, so it must not outlive that source.
    return mesh::loadMesh(owned->bulletMesh, owned->device(), owned->textureSource(), folder, fileName) == S_OK;
}

}  // namespace game
