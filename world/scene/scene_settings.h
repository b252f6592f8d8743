#pragma once
// The graphics and sound choices a Scene is made with. The match fills the block from the
// graphics and sound settings when it loads the world and passes it by value; the Scene
// keeps its own copy, whose two volumes are written again whenever the sound settings
// are applied.

#include <cstdint>

namespace world {

struct SceneSettings {
    // 0 no environment map, 1 a 2-D environment map, 2 a cube environment map.
    std::int32_t envMapMode = 0;
    // Edge of the water reflection texture in pixels: 0 (no reflections), 128, 256, 512
    // or 1024.
    std::int32_t reflectionSize = 0;
    // Reflective water bends its reflection with waves.
    bool wavyReflections = false;
    // The terrain's detail map is loaded.
    bool terrainBumpMapping = false;
    // The terrain shadow texture, a separate base texture and the per-layer splat
    // textures are loaded.
    bool terrainDetail = false;
    // 128 or 256: edge of the projected shadow maps of aircraft.
    std::int32_t shadowMapSize = 128;
    // Off keeps only terrain, sky, sun, clouds, water, decals, pickups and missiles of a
    // landscape, and every aircraft then starts on the surface.
    bool sceneryObjects = true;
    // Particles are spawned at all.
    bool particleEffects = true;
    // The terrain repeats once around itself and the ground wraps.
    bool terrainExtent = false;
    // An object is hidden once its squared eye distance over its squared bounding radius
    // exceeds this: 25000, 75000 or 200000, 50000 when the setting holds no known value.
    float cullRatio = 50000.0f;
    // Non-zero in a photo landscape selects the panel images "%d.bmp" over "L%d.bmp".
    std::int32_t photoPanelSet = 0;
    // 0..100; 0 when sound is off.
    std::int32_t effectsVolume = 0;
    std::int32_t engineVolume = 0;
};

}  // namespace world
