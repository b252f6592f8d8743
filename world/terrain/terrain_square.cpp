/*
 * A ground mesh is set up to receive shadows without casting them or colliding, and its geometry
 * is skipped while the scene has a panorama; without a scene it is drawn.
 */
#include "world/terrain/terrain_square.h"

#include "world/scene/scene_services.h"

namespace world {

TerrainSquare::TerrainSquare() {
    type = ObjectType::TerSquare;
    collidable = false;
    castsShadows = false;
    receivesShadows = true;
}

std::unique_ptr<TerrainSquare> terrainSquareCreate() { return std::make_unique<TerrainSquare>(); }

void TerrainSquare::drawGeometry(DrawLayer& layer) {
    if (scene && scene->hasPanorama()) {
        return;
    }
    SceneObject::drawGeometry(layer);
}

}  // namespace world
