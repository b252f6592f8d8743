// The match's camera rigs over the scene's crafts, the environment reflection of a craft
// and the display poses the frame draws the crafts at.

#include <algorithm>
#include <array>

#include "flight/scene/camera_rig.h"
#include "flight/scene/physics_scene.h"
#include "world/grids/ground_grid.h"

namespace flight {
namespace {

// Turns the state of the player crafts into camera views, reflection renders and drawing poses.
// updateCameras hands each craft's pose, position and velocity, with the scene's heights, to
// updateCameraRig, which works on the slot's record in playerCameras; renderCraftReflection then
// reads the eye and view matrix from that record. applyDisplayPoses moves the crafts for drawing,
// and restoreSimulatedPoses takes the corrected ones back to the root's bodyMatrix before the
// simulation goes on. Slot i is aircraft i throughout, with cameraPlayerCount as the bound.
constexpr d3dx::Vector3 kWorldUp{0.0f, 1.0f, 0.0f};

// Answers the camera rig's height questions from the live scene. It keeps a reference, so it must
// not outlive the scene; updateCameras makes one for each call.
class SceneCameraSurface final : public CameraSurface {
public:
    explicit SceneCameraSurface(const world::Scene& scene) : scene(scene) {}

    [[nodiscard]] float groundHeightAt(float x, float z) const override {
        const world::GroundGrid* grid = scene.groundGrid();
        // Without a ground grid the ground counts as level at height 0.
        return grid ? grid->groundHeightAt(x, z) : 0.0f;
    }
    [[nodiscard]] float waterHeightAt(d3dx::Vector3 point) const override { return scene.waterHeightAt(point); }
    [[nodiscard]] float roofHeightAt(d3dx::Vector3 point) const override { return scene.roofHeightAt(point); }
    void clampAboveSurface(d3dx::Vector3& point) const override { scene.clampAboveSurface(point); }

private:
    const world::Scene& scene;
};

// The craft sphere encloses every part; a craft whose bounds were never taken falls back
// on its root part's own sphere.
float craftRadius(const PhysicsBody& root) { return root.shadowRadius > 0.0f ? root.shadowRadius : root.boundRadius; }

// Every part of the craft kept out of a render while it lives, each shown again as it was.
class PartsLeftOut {
public:
    explicit PartsLeftOut(Aircraft& craft) : craft(craft) {
        // wasHidden is indexed by part number, so partCount must stay within kMaxCraftParts and
        // the parts must keep their order until the destructor has run.
        for (int i = 0; i < craft.partCount(); ++i) {
            if (PhysicsBody* part = craft.getPart(i)) {
                wasHidden[static_cast<std::size_t>(i)] = part->hidden;
                part->hidden = true;
            }
        }
    }
    ~PartsLeftOut() {
        for (int i = 0; i < craft.partCount(); ++i) {
            if (PhysicsBody* part = craft.getPart(i)) part->hidden = wasHidden[static_cast<std::size_t>(i)];
        }
    }
    PartsLeftOut(const PartsLeftOut&) = delete;
    PartsLeftOut& operator=(const PartsLeftOut&) = delete;

private:
    Aircraft& craft;
    std::array<bool, kMaxCraftParts> wasHidden{};
};

}  // namespace

int PhysicsScene::cameraPlayerCount() const {
    // With 10 crafts started and 9 still in the list this gives 8; with 3 started and 2 left it
    // gives 2.
    return std::clamp(std::min(startedCraftCount, aircraftCount()), 0, kPlayerSlots);
}

void PhysicsScene::updateCameras() {
    const SceneCameraSurface surface(*this);
    const CameraSettings cameraSettings{fieldOfViewRad, standDistanceM, chaseDistanceSq};
    const int players = cameraPlayerCount();
    for (int i = 0; i < players; ++i) {
        Aircraft* craft = aircraft(i);
        PhysicsBody* root = craft ? craft->rootBody() : nullptr;
        // A craft without a root is passed over, and its slot keeps the cameras it had.
        if (!root) continue;
        const CameraCraft seen{root->worldMatrix, craft->craftPosition(), craft->viewPoint, craftRadius(*root),
                               craft->craftLinearVelocity()};
        // startPoint is not a pure read: it sets an out-of-range startIndex entry back to 0.
        updateCameraRig(playerCameras[static_cast<std::size_t>(i)], groundSpot(startPoint(i), surface), seen,
                        cameraSettings, surface);
    }
}

std::int32_t PhysicsScene::cycleCameraMode(int slot) {
    // The bound is the number of camera records, not of players, so the mode can also change for a
    // slot that has no craft.
    if (slot < 0 || slot >= world::kPlayerCameraRecords) return -1;
    world::PlayerCameraRecord& record = playerCameras[static_cast<std::size_t>(slot)];
    record.cameraMode = nextCameraMode(record.cameraMode);
    return record.cameraMode;
}

Status PhysicsScene::renderCraftReflection(world::DrawLayer& layer, int slot) {
    if (slot < 0 || slot >= cameraPlayerCount()) return S_OK;
    Aircraft* craft = aircraft(slot);
    PhysicsBody* root = craft ? craft->rootBody() : nullptr;
    if (!root) return S_OK;
    const d3dx::Vector3 at = craft->craftPosition();
    if (settings.envMapMode == 1) {
        const world::PlayerCameraRecord& camera = playerCameras[static_cast<std::size_t>(slot)];
        // The mode indexes viewMatrices and eyes below, so a stored value out of range is pulled
        // in first: -1 reads entry 0.
        const auto mode = static_cast<std::size_t>(std::clamp(camera.cameraMode, 0, kCockpitCamera));
        const d3dx::Vector3 up = d3dx::vec3TransformNormal(kWorldUp, camera.viewMatrices[mode]);
        // The guard must be a named local: the render in the return statement runs first, and the
        // parts are shown again after it, whatever status it gives.
        const PartsLeftOut leftOut(*craft);
        return renderEnvView(layer, at, camera.eyes[mode], up);
    }
    if (settings.envMapMode == 2) {
        const PartsLeftOut leftOut(*craft);
        return renderCubeEnvironment(layer, at);
    }
    return S_OK;
}

void PhysicsScene::applyDisplayPoses(std::span<const CraftDisplayPose> poses) {
    const int players = std::min(cameraPlayerCount(), static_cast<int>(poses.size()));
    for (int i = 0; i < players; ++i) {
        if (Aircraft* craft = aircraft(i); craft && craft->rootBody()) {
            craft->setCraftDisplayMatrix(poses[static_cast<std::size_t>(i)].pose);
        }
    }
}

void PhysicsScene::restoreSimulatedPoses(std::span<const CraftDisplayPose> poses, int ownSlot) {
    const int players = std::min(cameraPlayerCount(), static_cast<int>(poses.size()));
    for (int i = 0; i < players; ++i) {
        // Crafts without the correcting flag are left as applyDisplayPoses placed them.
        if (i == ownSlot || !poses[static_cast<std::size_t>(i)].correcting) continue;
        Aircraft* craft = aircraft(i);
        if (PhysicsBody* root = craft ? craft->rootBody() : nullptr) craft->setCraftDisplayMatrix(root->bodyMatrix);
    }
}

}  // namespace flight
