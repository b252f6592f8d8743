#pragma once
// A tree: a mesh that turns about the vertical through its position, every frame, so
// that its local z axis points along the horizontal direction from the eye to the tree.
// Only its drawing and collision transforms turn; position and bounding sphere stay as
// loaded. Made by the landscape loader from the shared record; main thread only.

#include <memory>

#include "platform/d3dx/math.h"
#include "world/objects/scene_object.h"

namespace world {

class Tree : public SceneObject {
public:
    // `eye` is the Scene's eye position of the view being drawn; it must outlive the tree.
    explicit Tree(const d3dx::Vector3& eye);

    // The base placement, then the placement without its translation, with and without scale.
    void updateWorldMatrix() override;
    // Turns the tree toward the eye. An eye on the vertical through the tree gives no
    // direction: the tree keeps the orientation it had.
    void animate(float dtSeconds) override;
    // Both with stage 0 clamped in u and v, so the leaves' edges do not wrap; wrap again after.
    void drawGeometry(DrawLayer& layer) override;
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;

    const d3dx::Vector3& eye;
    // worldMatrix without its translation.
    d3dx::Matrix baseMatrix = d3dx::matrixIdentity();
    // rotationMatrix() without its translation.
    d3dx::Matrix facingRotation = d3dx::matrixIdentity();
};

[[nodiscard]] std::unique_ptr<Tree> treeCreate(const d3dx::Vector3& eye);

}  // namespace world
