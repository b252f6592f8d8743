#pragma once
// Steps of the frame that its files share (scene_frame.cpp, scene_reflection.cpp,
// scene_environment.cpp); used by nothing else. Main thread only.

#include <vector>

#include "world/culling/cull_tree_frustum.h"
#include "world/objects/scene_object.h"
#include "world/scene/draw_layer.h"

namespace world {

class Scene;

// Blended and alpha-tested objects go to the blended list, every other one to the opaque list.
inline void appendByAlpha(SceneObject& object, std::vector<SceneObject*>& opaque,
                          std::vector<SceneObject*>& blended) {
    (object.alphaBlend || object.alphaTest ? blended : opaque).push_back(&object);
}

// Terrain tiles and squares, which the ground pass draws before everything else.
[[nodiscard]] inline bool isGroundPiece(const SceneObject& object) {
    return object.type == ObjectType::TerSplat || object.type == ObjectType::TerSquare;
}

// The splat renderer draws the ground: it holds at least one tile.
[[nodiscard]] bool hasSplatTiles(const Scene& scene);

// The water reflection of one frame: when the eye is above the first listed water, the
// objects seen in its mirror are culled, listed and drawn into the reflection target,
// and every listed water is told the reflection texture; otherwise, or when the pass
// failed, every listed water is told none.
void reflectionStep(Scene& scene, DrawLayer& layer, const CullFrustum& frustum);

}  // namespace world
