#pragma once
// What a scene object needs of the Scene that owns it: the shared mesh cache with the
// face points of its meshes, the folder its records' files are read from, the cull ratio
// of the scenery detail setting, the kind of landscape, the eye of the frame being
// drawn, and for projected shadows the light, the object lists and the shadow batch.
// The Scene implements it; tests give a small fake. Main thread only.

#include <span>
#include <string_view>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "platform/d3dx/math.h"

namespace world {

class SceneObject;
class ShadowBatch;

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
};

}  // namespace world
