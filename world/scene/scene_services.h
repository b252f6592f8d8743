#pragma once
// What a scene object needs of the Scene that owns it: the shared mesh cache with the
// face points of its meshes, the folder its records' files are read from, the cull ratio
// of the scenery detail setting, the kind of landscape, the eye of the frame being
// drawn, for projected shadows the light, the object lists and the shadow batch, and for
// objects that make others or go away (emitters and their particles, expiring effects)
// the way into and out of the object table, the particle setting and the steady wind,
// and for the terrain and the waters the Scene's settings, its terrain shadow values and
// the splash sound. The Scene implements it; tests give a small fake. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "platform/d3dx/math.h"
#include "world/scene/scene_settings.h"

namespace world {

class SceneObject;
class ShadowBatch;

// The shadows the terrain tiles draw of the landscape's own objects.
struct TerrainShadowValues {
    // Edge of a tile's finest shadow raster.
    std::int32_t mapSize = 256;
    // Alpha of a shadowed texel, 0..255.
    std::int32_t darkness = 96;
    // Shifts every level toward coarser uploads (see shadowUploadForLevel).
    std::int32_t blurBias = 0;
};

class SceneServices {
public:
    virtual ~SceneServices() = default;

    // The cached mesh of that file name (compared without case), loaded on first use;
    // null when the name loads no mesh. Meshes live until the Scene ends.
    [[nodiscard]] virtual mesh::Mesh* getMesh(std::string_view fileName) = 0;
    // The face points of a cached mesh, made on first request; null for another mesh.
    [[nodiscard]] virtual mesh::MeshFacePoints* facePointsFor(const mesh::Mesh& mesh) = 0;
    // The folder that records being read now name their files in (the landscape folder,
    // or its terrain folder while terrain records are read).
    [[nodiscard]] virtual const sys::ContentFolder& currentFolder() const = 0;
    // An object is hidden when its squared eye distance over its squared bounding radius
    // exceeds this (25000, 75000 or 200000 by the scenery detail setting).
    [[nodiscard]] virtual float cullRatio() const = 0;
    // A photo landscape: shadow detail levels reach much farther.
    [[nodiscard]] virtual bool hasPanorama() const = 0;
    // The eye of the view being drawn, in world space.
    [[nodiscard]] virtual d3dx::Vector3 eyePosition() const = 0;

    // From the origin toward the directional light (not normalised).
    [[nodiscard]] virtual d3dx::Vector3 lightPosition() const = 0;
    // The device takes the two-channel textures that shadows are uploaded to.
    [[nodiscard]] virtual bool shadowsPossible() const = 0;
    // Every object, in table order.
    [[nodiscard]] virtual std::span<SceneObject* const> sceneObjects() const = 0;
    // The objects that are both dynamic and collidable: the casters of projected shadows.
    [[nodiscard]] virtual std::span<SceneObject* const> movingCollidables() const = 0;
    // Gathers the receiver triangles of one caster at a time.
    [[nodiscard]] virtual ShadowBatch& shadowBatch() = 0;

    // ---- objects joining and leaving ----
    // The defaults suit a stand-in that holds no objects: it takes none, has nothing to
    // take out, spawns no particles and is calm.

    // Takes the object into the next free slot of the table; false when the table is full,
    // and `object` then stays with the caller. An object added while the update or animate
    // loop runs has its turn in that same loop.
    [[nodiscard]] virtual bool addObject(std::unique_ptr<SceneObject>& object);
    // Takes the object out of the table and deletes it: at the end of the update or
    // animate loop that is running, so it may go on touching itself until its operation
    // returns; when no loop runs, before this call returns, so an object that leaves from
    // its own operation outside the loops returns at once. Either way the running loop
    // still gives every other object its one turn. An object that is not in this table
    // is left alone.
    virtual void leaveScene(SceneObject& object);
    // Particles are spawned at all (the particle-effects setting).
    [[nodiscard]] virtual bool particleEffects() const;
    // The wind model's direction times its speed (m/s), without gusts or turbulence.
    // The direction is the one the wind comes from: drift goes along the negative.
    [[nodiscard]] virtual d3dx::Vector3 steadyWind() const;

    // ---- terrain and water ----
    // The defaults suit a stand-in: the settings of a default SceneSettings block, the
    // default terrain shadow values and a silent splash.

    // The settings the Scene was made with (reflection size, wavy reflections, ...).
    [[nodiscard]] virtual const SceneSettings& sceneSettings() const;
    [[nodiscard]] virtual TerrainShadowValues terrainShadowValues() const;
    // The level's water-splash sound, once, at the place given in world coordinates.
    virtual void playSplashSound(d3dx::Vector3 positionM);
};

}  // namespace world
