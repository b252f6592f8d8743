#include "world/objects/tree.h"

#include <cmath>

namespace world {
namespace {

// Horizontal eye-to-tree distances at or below this give no facing direction.
constexpr float kMinFacingDistance = 0.0001f;

d3dx::Matrix withoutTranslation(d3dx::Matrix m) {
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

void setStage0Addressing(DrawLayer& layer, std::uint32_t mode) {
    (void)layer.device().setTextureStageState(0, gfx::StageState::AddressU, mode);
    (void)layer.device().setTextureStageState(0, gfx::StageState::AddressV, mode);
}

}  // namespace

Tree::Tree(const d3dx::Vector3& eyePosition) : eye(eyePosition) {
    type = ObjectType::Tree;
    receivesShadows = false;
    dynamic = false;
}

std::unique_ptr<Tree> treeCreate(const d3dx::Vector3& eye) { return std::make_unique<Tree>(eye); }

void Tree::updateWorldMatrix() {
    SceneObject::updateWorldMatrix();
    baseMatrix = withoutTranslation(worldMatrix);
    facingRotation = withoutTranslation(rotationMatrix());
}

void Tree::animate(float) {
    const d3dx::Vector3 t{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    const float dx = t.x - eye.x;
    const float dz = t.z - eye.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > kMinFacingDistance)) {
        return;
    }
    // The inverse of the left-handed look-at view from the eye toward (t.x, eye.y, t.z)
    // with up +y: its rows are the camera's right, up and forward axes, placed at t.
    const d3dx::Vector3 forward{dx / length, 0.0f, dz / length};
    const d3dx::Vector3 right{forward.z, 0.0f, -forward.x};
    d3dx::Matrix facing = d3dx::matrixIdentity();
    facing.m[0][0] = right.x;
    facing.m[0][2] = right.z;
    facing.m[2][0] = forward.x;
    facing.m[2][2] = forward.z;
    facing.m[3][0] = t.x;
    facing.m[3][1] = t.y;
    facing.m[3][2] = t.z;
    worldMatrix = baseMatrix * facing;
    if (collisionModel) {
        collisionModel->setTransform(facingRotation * facing);
    }
}

void Tree::drawGeometry(DrawLayer& layer) {
    setStage0Addressing(layer, gfx::address::Clamp);
    SceneObject::drawGeometry(layer);
    setStage0Addressing(layer, gfx::address::Wrap);
}

void Tree::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    setStage0Addressing(layer, gfx::address::Clamp);
    SceneObject::drawReflected(layer, mirrorPlane);
    setStage0Addressing(layer, gfx::address::Wrap);
}

}  // namespace world
