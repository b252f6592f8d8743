#pragma once
// A binary space partition over the static objects of a landscape, so that the frame decides
// the visibility of whole groups of objects with one sphere test per node, for the camera
// and for the camera mirrored in the water. Built once after loading; the flags it writes
// are cleared by the frame before each cull.

#include <array>
#include <memory>
#include <span>

#include "platform/d3dx/math.h"
#include "world/culling/object_list.h"

namespace world {

class CullFrustum;
class SceneObject;

// A node splits once it holds this many objects and some extent of its box exceeds
// kCullSplitExtent.
inline constexpr int kCullSplitCount = 20;
inline constexpr float kCullSplitExtent = 30.0f;
// Splitting also stops at this depth (the root has depth 0).
inline constexpr int kCullMaxDepth = 32;

struct CullTreeNode {
    CullTreeNode() = default;
    CullTreeNode(const CullTreeNode&) = delete;
    CullTreeNode& operator=(const CullTreeNode&) = delete;

    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    std::array<float, 6> box{};
    // Lower and upper half along the split axis; both null in a leaf.
    std::unique_ptr<CullTreeNode> childA;
    std::unique_ptr<CullTreeNode> childB;
    CullTreeNode* parent = nullptr;
    d3dx::Vector3 sphereCentre{};
    float sphereRadius = 0.0f;
    // Only leaves keep a chain: the objects overlapping the box, in reverse order of the
    // array the tree was built from.
    ObjectList objects;
    int objectCount = 0;

    [[nodiscard]] bool isLeaf() const { return !childA && !childB; }
};

// Builds the tree for the box from (x, y, z) to (x + sizeX, y + sizeY, z + sizeZ) over the
// objects (not owned; they must outlive the tree). A node stays a leaf when it holds fewer
// than kCullSplitCount objects, when no extent exceeds kCullSplitExtent, at kCullMaxDepth,
// or when neither half would hold fewer objects than the node: objects larger than the box
// cannot make the tree explode.
[[nodiscard]] std::unique_ptr<CullTreeNode> cullTreeBuild(CullTreeNode* parent, float x, float y, float z,
                                                          float sizeX, float sizeY, float sizeZ,
                                                          std::span<SceneObject* const> objects);

// Strict overlap: terrain pieces by their mesh box moved by their world translation, every
// other object by its bounding sphere's box.
[[nodiscard]] bool objectOverlapsNode(const CullTreeNode& node, const SceneObject& object);

// Pushes the object onto the node's chain and counts it, in the node and in the object's
// cullTreeEntries.
void cullNodeAddObject(CullTreeNode& node, SceneObject* object);
// Takes the object out of the chain of every leaf below `node` that holds it, so that it may
// be deleted while the tree lives on; lowers both counts. Walks the tree only while the
// object still counts entries.
void cullTreeRemoveObject(CullTreeNode& node, SceneObject& object);

// Sets `visible` on the objects of every leaf wholly inside the frustum and lets the objects
// of partly visible leaves cull themselves.
void cullTreeCullView(CullTreeNode& node, const CullFrustum& frustum);

// The same for the view mirrored by `mirror`, skipping nodes that lie beyond `plane`.
void cullTreeCullReflection(CullTreeNode& node, const CullFrustum& frustum, const d3dx::Matrix& mirror,
                            const d3dx::Plane& plane);

// Levels below the node (a leaf has depth 1).
[[nodiscard]] int cullTreeDepth(const CullTreeNode& node);

}  // namespace world
