#pragma once
// The groups of a scene file's header that go straight into the Scene, each read whole
// before anything is written, so a header that fails leaves no half-written group.

#include <cstdint>
#include <string>
#include <vector>

#include "world/landscape/scene_value_reader.h"
#include "world/scene/scene.h"

namespace world {

// The cull-tree box, the broadphase grid, the clip and view distances: read, checked
// against their limits and stored.
[[nodiscard]] bool readSceneBounds(SceneValueReader& in, Scene& scene);
// The four start lists, written straight into the Scene's lists (their first
// kMaxStartPoints entries; the directions are normalised afterwards).
[[nodiscard]] bool readStartLists(SceneValueReader& in, Scene& scene);
// The thermal columns, each given to addThermal in file order.
[[nodiscard]] bool readThermals(SceneValueReader& in, Scene& scene);
// Terrain shadow map size, darkness and blur bias.
[[nodiscard]] bool readTerrainShadowValues(SceneValueReader& in, Scene& scene);
// The background colour and the second colour, which is read and not used.
[[nodiscard]] bool readBackgroundColours(SceneValueReader& in, Scene& scene);

// The splat values after the layer names, in file order.
struct SplatValues {
    float layerDistance = 1000.0f;
    float detailMargin = 100.0f;
    float layerRepeat = 32.0f;
    float detailRepeat = 256.0f;
    std::int32_t detailFadeLevel = 1;
};
[[nodiscard]] bool readSplatValues(SceneValueReader& in, SplatValues& out);

}  // namespace world
