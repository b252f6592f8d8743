#pragma once
// A plain ground mesh (type TER_SQUARE), the ground of a photo landscape: drawn only
// while its scene has no panorama backdrop, which shows the ground itself, yet always
// receiving the projected shadows of the objects over it. Read from the shared record;
// main thread only.

#include <memory>

#include "world/objects/scene_object.h"

namespace world {

class TerrainSquare final : public SceneObject {
public:
    // Receives shadows, casts none and never collides.
    TerrainSquare();

    // The base drawing, unless the scene has a panorama backdrop.
    void drawGeometry(DrawLayer& layer) override;
};

[[nodiscard]] std::unique_ptr<TerrainSquare> terrainSquareCreate();

}  // namespace world
