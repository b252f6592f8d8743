/*
 * Splits a box of space into a binary tree, hands each object to the leaves it overlaps, and uses
 * the tree to set visibility flags for many objects at once. build filters the objects on the way
 * down and fills chains in leaves; an object that straddles a split lands in several of them, and
 * its cullTreeEntries counts those places. Both cull passes drop a subtree when its node's sphere
 * is outside and decide about objects at the leaves. An object has to go through
 * cullTreeRemoveObject before it is deleted, since the chains hold bare pointers.
 */
#include "world/culling/cull_tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/culling/cull_tree_frustum.h"
#include "world/objects/scene_object.h"

namespace world {
namespace {

struct BuildBox {
    float x, y, z, sizeX, sizeY, sizeZ;
};

// The sphere encloses the box: its radius is half the space diagonal, taken first across x and z
// and then with y. A box of 2 by 3 by 6 at the origin gets centre (1, 1.5, 3) and radius 3.5.
void setBox(CullTreeNode& node, const BuildBox& b) {
    node.box = {b.x, b.x + b.sizeX, b.y, b.y + b.sizeY, b.z, b.z + b.sizeZ};
    node.sphereCentre = {b.x + b.sizeX / 2.0f, b.y + b.sizeY / 2.0f, b.z + b.sizeZ / 2.0f};
    const float halfHorizontal = std::sqrt(b.sizeX * b.sizeX + b.sizeZ * b.sizeZ) / 2.0f;
    const float halfY = b.sizeY / 2.0f;
    node.sphereRadius = std::sqrt(halfY * halfY + halfHorizontal * halfHorizontal);
}

// The two halves along the longest extent (x first on ties, then y).
std::array<BuildBox, 2> splitBox(const BuildBox& b) {
    BuildBox lower = b;
    BuildBox upper = b;
    // The halves share the cutting plane and keep the other two extents. Sizes 40, 10, 40 tie on x
    // and z, so x is cut and both halves measure 20, 10, 40.
    if (b.sizeX >= b.sizeY && b.sizeX >= b.sizeZ) {
        lower.sizeX = upper.sizeX = b.sizeX / 2.0f;
        upper.x = b.x + lower.sizeX;
    } else if (b.sizeY >= b.sizeX && b.sizeY >= b.sizeZ) {
        lower.sizeY = upper.sizeY = b.sizeY / 2.0f;
        upper.y = b.y + lower.sizeY;
    } else {
        lower.sizeZ = upper.sizeZ = b.sizeZ / 2.0f;
        upper.z = b.z + lower.sizeZ;
    }
    return {lower, upper};
}

// All three conditions must hold: with extent 31, 20 objects split at depth 31 but not at depth
// 32, and an extent of exactly 30 is not large.
bool wantsSplit(const BuildBox& b, std::size_t count, int depth) {
    const bool large = b.sizeX > kCullSplitExtent || b.sizeY > kCullSplitExtent || b.sizeZ > kCullSplitExtent;
    return large && count >= static_cast<std::size_t>(kCullSplitCount) && depth < kCullMaxDepth;
}

// Each pointer is dereferenced, so the list must be free of nulls; build passes `inside`, which it
// has already filtered.
std::size_t countOverlapping(const CullTreeNode& probe, std::span<SceneObject* const> objects) {
    return static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(), [&](const SceneObject* o) {
        return objectOverlapsNode(probe, *o);
    }));
}

// A split is worth making only when some half holds fewer objects than the node.
bool splitReduces(const std::array<BuildBox, 2>& halves, std::span<SceneObject* const> inside) {
    for (const BuildBox& half : halves) {
        // A temporary node with its box set is enough for objectOverlapsNode. If 25 objects all
        // reach into both halves, both counts stay 25 and the node remains a leaf.
        CullTreeNode probe;
        setBox(probe, half);
        if (countOverlapping(probe, inside) < inside.size()) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<CullTreeNode> build(CullTreeNode* parent, const BuildBox& b, std::span<SceneObject* const> objects,
                                    int depth) {
    auto node = std::make_unique<CullTreeNode>();
    node->parent = parent;
    setBox(*node, b);
    // A child's box lies inside its parent's, so only the objects overlapping this node can
    // reach its children; the order of the array is kept.
    std::vector<SceneObject*> inside;
    for (SceneObject* object : objects) {
        if (object && objectOverlapsNode(*node, *object)) {
            inside.push_back(object);
        }
    }
    if (wantsSplit(b, inside.size(), depth)) {
        const std::array<BuildBox, 2> halves = splitBox(b);
        if (splitReduces(halves, inside)) {
            // Both halves get the full `inside` list and filter it again, which is how a
            // straddling object enters both subtrees.
            node->childA = build(node.get(), halves[0], inside, depth + 1);
            node->childB = build(node.get(), halves[1], inside, depth + 1);
            return node;
        }
    }
    // Objects are added here, after the decision against a split, so inner nodes keep empty chains
    // and cullTreeEntries counts leaves alone.
    for (SceneObject* object : inside) {
        cullNodeAddObject(*node, object);
    }
    return node;
}

bool isTerrain(const SceneObject& object) {
    return object.type == ObjectType::TerSplat || object.type == ObjectType::TerSquare;
}

// Touching faces do not overlap: a box spanning x from 0 to 10 rejects an object spanning 10 to
// 12.
bool boxesOverlap(const std::array<float, 6>& box, d3dx::Vector3 low, d3dx::Vector3 high) {
    return high.x > box[0] && low.x < box[1] && high.y > box[2] && low.y < box[3] && high.z > box[4] &&
           low.z < box[5];
}

// The next entry is read after `visit` returns, so a visitor must not remove entries from this
// chain.
template <class Visit>
void forEachObject(const CullTreeNode& node, Visit visit) {
    for (ObjectListNode* entry = node.objects.first(); entry; entry = entry->next()) {
        visit(*entry->object());
    }
}

}  // namespace

std::unique_ptr<CullTreeNode> cullTreeBuild(CullTreeNode* parent, float x, float y, float z, float sizeX,
                                            float sizeY, float sizeZ, std::span<SceneObject* const> objects) {
    // Counting the ancestors makes a subtree built below an existing node obey the same depth
    // limit. The parent is recorded in the new node, but storing the result in the parent's childA
    // or childB is left to the caller.
    int depth = 0;
    for (const CullTreeNode* up = parent; up; up = up->parent) {
        ++depth;
    }
    return build(parent, {x, y, z, sizeX, sizeY, sizeZ}, objects, depth);
}

bool objectOverlapsNode(const CullTreeNode& node, const SceneObject& object) {
    if (isTerrain(object)) {
        // Row 3 of the world matrix holds the translation, and no rotation or scale is applied: a
        // mesh minimum x of -5 moved by 100 becomes 95.
        const d3dx::Vector3 offset{object.worldMatrix.m[3][0], object.worldMatrix.m[3][1], object.worldMatrix.m[3][2]};
        return boxesOverlap(node.box, object.meshBounds.minimum + offset, object.meshBounds.maximum + offset);
    }
    const d3dx::Vector3 reach{object.boundRadius, object.boundRadius, object.boundRadius};
    return boxesOverlap(node.box, object.boundCentre - reach, object.boundCentre + reach);
}

void cullNodeAddObject(CullTreeNode& node, SceneObject* object) {
    node.objects.push(object);
    ++node.objectCount;
    if (object) ++object->cullTreeEntries;
}

void cullTreeRemoveObject(CullTreeNode& node, SceneObject& object) {
    // The count also ends the recursion early: once the last entry is gone, the remaining subtrees
    // return here.
    if (object.cullTreeEntries <= 0) return;
    if (node.isLeaf()) {
        // Entries are counted first and removed afterwards, because removing during the walk would
        // free the node whose next() is still needed. Each remove call takes out one match, hence
        // one call per counted entry.
        int held = 0;
        for (const ObjectListNode* entry = node.objects.first(); entry; entry = entry->next()) {
            if (entry->object() == &object) ++held;
        }
        for (; held > 0; --held) {
            node.objects.remove(&object);
            --node.objectCount;
            --object.cullTreeEntries;
        }
        return;
    }
    if (node.childA) cullTreeRemoveObject(*node.childA, object);
    if (node.childB) cullTreeRemoveObject(*node.childB, object);
}

void cullTreeCullView(CullTreeNode& node, const CullFrustum& frustum) {
    // Returning here leaves the flags of the whole subtree as they were, so objects count as
    // hidden only if the flags were cleared beforehand.
    if (frustum.sphereOutsideFrustum(node.sphereCentre, node.sphereRadius)) {
        return;
    }
    if (node.isLeaf()) {
        if (frustum.sphereInsideFrustum(node.sphereCentre, node.sphereRadius)) {
            forEachObject(node, [](SceneObject& o) { o.visible = true; });
        } else {
            forEachObject(node, [&](SceneObject& o) { o.frustumCull(frustum); });
        }
        return;
    }
    if (node.childA) {
        cullTreeCullView(*node.childA, frustum);
    }
    if (node.childB) {
        cullTreeCullView(*node.childB, frustum);
    }
}

void cullTreeCullReflection(CullTreeNode& node, const CullFrustum& frustum, const d3dx::Matrix& mirror,
                            const d3dx::Plane& plane) {
    // The node's sphere is mirrored instead of the frustum. Its radius is reused unchanged, which
    // requires `mirror` to preserve lengths, as a reflection does.
    const d3dx::Vector3 centre = d3dx::vec3TransformCoord(node.sphereCentre, mirror);
    // A mirrored centre farther than the radius on the plane's positive side puts the whole sphere
    // beyond it: with radius 5, distance 6 is skipped and distance 4 goes on to the frustum test.
    if (d3dx::planeDotCoord(plane, centre) > node.sphereRadius ||
        frustum.sphereOutsideFrustum(centre, node.sphereRadius)) {
        return;
    }
    if (node.isLeaf()) {
        if (frustum.sphereInsideFrustum(centre, node.sphereRadius)) {
            forEachObject(node, [](SceneObject& o) { o.reflectionVisible = true; });
        } else {
            forEachObject(node, [&](SceneObject& o) { o.reflectionCull(frustum, mirror, plane); });
        }
        return;
    }
    if (node.childA) {
        cullTreeCullReflection(*node.childA, frustum, mirror, plane);
    }
    if (node.childB) {
        cullTreeCullReflection(*node.childB, frustum, mirror, plane);
    }
}

// This counts levels, whereas build numbers depth from 0, so a tree built without a parent has at
// most kCullMaxDepth + 1 levels, which is 33.
int cullTreeDepth(const CullTreeNode& node) {
    const int a = node.childA ? cullTreeDepth(*node.childA) : 0;
    const int b = node.childB ? cullTreeDepth(*node.childB) : 0;
    return 1 + std::max(a, b);
}

}  // namespace world
