/*
 * Keeps an object's shapes in step with its transform and answers overlap, contact and point
 * queries against them. Each model-space shape has a world copy at the same index; setTransform,
 * and the queries before they read a copy, bring it up to date through currentWorldShape. Queries
 * between two models first compare bounding spheres and go through the shape pairs only when those
 * touch.
 */
#include "world/collision/collision_model.h"

#include "world/collision/collision_pairs.h"

#include <algorithm>
#include <cmath>

namespace world {
namespace {

using d3dx::Matrix;
using d3dx::Vector3;

Vector3 translationOf(const Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The rotation of m with any scale divided out of its rows, so the quaternion taken from
// it is a pure rotation.
d3dx::Quaternion rotationOf(const Matrix& m) {
    Matrix r = d3dx::matrixIdentity();
    for (int i = 0; i < 3; ++i) {
        const float len = d3dx::vec3Length({m.m[i][0], m.m[i][1], m.m[i][2]});
        // A row of length zero is divided by 1 and stays zero instead of turning into NaN; a row
        // (0, 0, 2) becomes (0, 0, 1).
        const float div = len > 0.0f ? len : 1.0f;
        for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j] / div;
    }
    return d3dx::quaternionNormalize(d3dx::quaternionRotationMatrix(r));
}

}  // namespace

CollisionModel::CollisionModel(const MeshBounds& bounds)
    : bounds(bounds), boundRadius(bounds.radius), centreLocal(bounds.centre) {
    setTransform(d3dx::matrixIdentity());
    setTransform(d3dx::matrixIdentity());
}

// The world copy is made from `local` before the move below empties it. Both vectors grow
// together, because the other methods use one index for both.
bool CollisionModel::addShape(std::unique_ptr<CollisionShape> local) {
    if (!local || shapeCount() >= kMaxCollisionShapes) return false;
    auto world = makeCollisionShape(local->type());
    local->copyTo(*world);
    world->invalidate();
    localShapes.push_back(std::move(local));
    worldShapes.push_back(std::move(world));
    return true;
}

CollisionShape& CollisionModel::currentWorldShape(int i) {
    const auto k = static_cast<std::size_t>(i);
    localShapes[k]->transformTo(*worldShapes[k], current);
    return *worldShapes[k];
}

void CollisionModel::refreshAll() {
    for (int i = 0; i < shapeCount(); ++i) currentWorldShape(i);
}

void CollisionModel::setTransform(const Matrix& m) {
    // The old transform must be saved before it is overwritten. If x goes from 2 to 5,
    // translationStep.x is 3; a second call with the same matrix makes both transforms equal and
    // the step zero.
    previous = current;
    current = m;
    centreWorld = d3dx::vec3TransformCoord(centreLocal, m);
    translationStep = translationOf(current) - translationOf(previous);
    for (int i = 0; i < shapeCount(); ++i) {
        worldShapes[static_cast<std::size_t>(i)]->invalidate();
        currentWorldShape(i);
    }
}

void CollisionModel::scale(Vector3 s) {
    // A sphere cannot stretch unevenly, so the largest factor is used to keep it around the mesh:
    // radius 2 scaled by (1, 2, 3) becomes 6. centreWorld is recomputed only in setTransform.
    boundRadius *= std::max({s.x, s.y, s.z});
    centreLocal = {centreLocal.x * s.x, centreLocal.y * s.y, centreLocal.z * s.z};
    for (auto& shape : localShapes) shape->scale(s);
}

bool CollisionModel::overlaps(CollisionModel& other) {
    if (!spheresOverlap(centreWorld, boundRadius, other.centreWorld, other.boundRadius)) return false;
    refreshAll();
    other.refreshAll();
    for (const auto& mine : worldShapes) {
        for (const auto& theirs : other.worldShapes) {
            if (mine->overlaps(*theirs)) return true;
        }
    }
    return false;
}

bool CollisionModel::contacts(CollisionModel& other, CollisionContacts& out) {
    // Reset before the sphere test, so an early rejection also leaves the caller with no contacts
    // from a former call.
    out.count = 0;
    if (!spheresOverlap(centreWorld, boundRadius, other.centreWorld, other.boundRadius)) return false;
    refreshAll();
    other.refreshAll();
    bool any = false;
    for (const auto& mine : worldShapes) {
        for (const auto& theirs : other.worldShapes) {
            if (mine->contacts(*theirs, out)) any = true;
            // The limit is tested between pairs, so one pair may carry the count beyond 9 before
            // the search stops. This break leaves only the inner loop; the one below ends the
            // outer.
            if (out.pastSoftLimit()) break;
        }
        if (out.pastSoftLimit()) break;
    }
    return any;
}

bool CollisionModel::containsPoint(Vector3 p) {
    for (int i = 0; i < shapeCount(); ++i) {
        if (currentWorldShape(i).containsPoint(p)) return true;
    }
    return false;
}

bool CollisionModel::touchesSphere(Vector3 centre, float radius) {
    // The probe is built in world space, so it is compared with the world copies and needs no
    // transform.
    const SphereShape probe(centre, radius);
    for (int i = 0; i < shapeCount(); ++i) {
        if (currentWorldShape(i).overlaps(probe)) return true;
    }
    return false;
}

Matrix interpolateTransform(const Matrix& a, const Matrix& b, float t) {
    Matrix out = d3dx::matrixRotationQuaternion(d3dx::quaternionSlerp(rotationOf(a), rotationOf(b), t));
    const Vector3 ta = translationOf(a);
    // With x going from 2 to 10, t = 0.25 gives 4. t is not clamped here.
    const Vector3 move = ta + (translationOf(b) - ta) * t;
    out.m[3][0] = move.x;
    out.m[3][1] = move.y;
    out.m[3][2] = move.z;
    return out;
}

std::unique_ptr<CollisionModel> collisionModelFromMeshKind(const MeshBounds& bounds, int kind) {
    // Other kinds are turned away before the cast below, which relies on the sphere and box
    // constants having the same values as their ShapeType entries.
    if (kind != kShapeKindNone && kind != kShapeKindSphere && kind != kShapeKindBox) return nullptr;
    auto model = std::make_unique<CollisionModel>(bounds);
    if (kind != kShapeKindNone) {
        auto shape = makeCollisionShape(static_cast<ShapeType>(kind));
        shape->initFromModel(bounds);
        model->addShape(std::move(shape));
        // addShape leaves the world copy invalidated; this call transforms it, so the model is
        // returned ready for use with both transforms at the identity.
        model->setTransform(d3dx::matrixIdentity());
        model->setTransform(d3dx::matrixIdentity());
    }
    return model;
}

std::unique_ptr<CollisionModel> collisionModelFromMesh(const MeshBounds& bounds) {
    return collisionModelFromMeshKind(bounds, kShapeKindBox);
}

}  // namespace world
