#pragma once
// The collision model of one object: up to kMaxCollisionShapes shapes in model space and
// their world-space copies, with the current and the previous model-to-world transform so
// that a swept test can sample the motion of the last fixed step. Owned by its object;
// physics thread only. The transforms are rigid (rotation and translation).

#include "platform/d3dx/math.h"
#include "world/collision/collision_contacts.h"
#include "world/collision/collision_shape.h"

#include <memory>
#include <vector>

namespace world {

inline constexpr int kMaxCollisionShapes = 128;

// Shape kinds a model can be built with from a mesh.
inline constexpr int kShapeKindNone = -1;
inline constexpr int kShapeKindSphere = 0;
inline constexpr int kShapeKindBox = 4;

class CollisionModel {
public:
    // A model without shapes around a mesh; both transforms are the identity.
    explicit CollisionModel(const MeshBounds& bounds);

    // Takes a model-space shape and makes its world copy. False, dropping the shape, when
    // the model is full.
    bool addShape(std::unique_ptr<CollisionShape> local);

    [[nodiscard]] int shapeCount() const { return static_cast<int>(localShapes.size()); }
    [[nodiscard]] const CollisionShape& localShape(int i) const { return *localShapes[static_cast<std::size_t>(i)]; }
    [[nodiscard]] CollisionShape& worldShape(int i) { return *worldShapes[static_cast<std::size_t>(i)]; }
    // The world copy brought up to date for the current transform.
    CollisionShape& currentWorldShape(int i);

    [[nodiscard]] const MeshBounds& meshBounds() const { return bounds; }
    // Bounding sphere of the mesh, scaled and placed; it only serves early rejection.
    [[nodiscard]] float radius() const { return boundRadius; }
    [[nodiscard]] d3dx::Vector3 localCentre() const { return centreLocal; }
    [[nodiscard]] d3dx::Vector3 worldCentre() const { return centreWorld; }
    [[nodiscard]] const d3dx::Matrix& currentTransform() const { return current; }
    [[nodiscard]] const d3dx::Matrix& previousTransform() const { return previous; }
    // Translation of the current transform minus that of the previous one.
    [[nodiscard]] d3dx::Vector3 lastTranslation() const { return translationStep; }

    // The previous transform becomes the old current one; world shapes follow lazily.
    void setTransform(const d3dx::Matrix& m);
    // Scales the model-space shapes and the bounding sphere (by the largest component).
    void scale(d3dx::Vector3 s);

    // Contacts at the current transforms, written from index 0 (out.count is reset);
    // normals point from `other` toward this model.
    bool contacts(CollisionModel& other, CollisionContacts& out);
    [[nodiscard]] bool overlaps(CollisionModel& other);
    // Samples the last step's motion of both models for the first time they meet and
    // reports the contacts found there, carried to the end of this model's step. Both
    // models keep their transforms. Transforms that are not finite give no contact.
    bool sweptCollide(CollisionModel& other, CollisionContacts& out);

    [[nodiscard]] bool containsPoint(d3dx::Vector3 p);
    [[nodiscard]] bool touchesSphere(d3dx::Vector3 centre, float radius);

private:
    void refreshAll();

    MeshBounds bounds;
    float boundRadius = 0.0f;
    std::vector<std::unique_ptr<CollisionShape>> localShapes;
    std::vector<std::unique_ptr<CollisionShape>> worldShapes;
    d3dx::Matrix current = d3dx::matrixIdentity();
    d3dx::Matrix previous = d3dx::matrixIdentity();
    d3dx::Vector3 centreLocal;
    d3dx::Vector3 centreWorld;
    d3dx::Vector3 translationStep;
};

// A model with one box from the mesh bounds, each side at least 0.02.
[[nodiscard]] std::unique_ptr<CollisionModel> collisionModelFromMesh(const MeshBounds& bounds);
// kShapeKindSphere, kShapeKindBox or kShapeKindNone; any other kind gives no model.
[[nodiscard]] std::unique_ptr<CollisionModel> collisionModelFromMeshKind(const MeshBounds& bounds, int kind);

// The rigid transform between a and b at t: rotations interpolated spherically,
// translations linearly. Scale in a or b is not carried over.
[[nodiscard]] d3dx::Matrix interpolateTransform(const d3dx::Matrix& a, const d3dx::Matrix& b, float t);

}  // namespace world
