// Start points and placing crafts at them.

#include <algorithm>
#include <cmath>

#include "flight/scene/physics_scene.h"

namespace flight {
namespace {

// Where the chase camera starts behind a placed craft (m).
constexpr float kChaseStartM = 50.0f;
// A ground start lifts the craft this much more than its lowest point, along the ground
// normal, and a start on water or in the air leaves it this far off.
constexpr float kGroundClearance = 1.001f;
constexpr float kStartGapM = 0.01f;
constexpr float kNoLowestPoint = 1e6f;

// The rotation whose forward axis is `heading` with +Y up: the inverse of a look-at from
// the origin toward it.
d3dx::Matrix headingRotation(d3dx::Vector3 heading) {
    const d3dx::Matrix view = d3dx::matrixLookAtLH({}, heading, {0.0f, 1.0f, 0.0f});
    return d3dx::matrixTranspose(view);
}

// The rotation that takes +Y onto the unit normal `n`; none for a level normal.
d3dx::Matrix tiltOnto(d3dx::Vector3 n) {
    const d3dx::Vector3 axis{n.z, 0.0f, -n.x};
    if (vectorLength(axis) <= kDirectionThreshold) {
        return d3dx::matrixIdentity();
    }
    const float angle = std::acos(std::clamp(n.y, -1.0f, 1.0f));
    return d3dx::matrixRotationAxis(d3dx::vec3Normalize(axis), angle);
}

}  // namespace

const world::StartPointList* PhysicsScene::startListFor(int player) const {
    const Aircraft* craft = aircraft(player);
    std::size_t chosen = 0;
    if (craft && craft->startsOnWater) {
        chosen = 3;
    } else if (craft && craft->category == 3) {
        chosen = 1;
    } else if (craft && craft->category == 2) {
        chosen = 2;
    }
    if (startLists[chosen].count > 0) {
        return &startLists[chosen];
    }
    for (const world::StartPointList& list : startLists) {
        if (list.count > 0) return &list;
    }
    return nullptr;
}

world::StartPoint PhysicsScene::startPoint(int player) {
    const bool slotted = player >= 0 && player < kPlayerSlots;
    std::int32_t* index = slotted ? &startIndex[static_cast<std::size_t>(player)] : nullptr;
    const world::StartPointList* list = startListFor(player);
    if ((index && *index == kSpecialStart) || !list) {
        world::StartPoint special = specialStartPoint;
        special.groundStart = true;
        return special;
    }
    const std::int32_t count = std::min(list->count, world::kMaxStartPoints);
    std::int32_t entry = index ? *index : 0;
    if (entry < 0 || entry >= count) {
        entry = 0;
        if (index) *index = 0;
    }
    world::StartPoint point = list->points[static_cast<std::size_t>(entry)];
    if (!settings.sceneryObjects) point.groundStart = true;
    return point;
}

void PhysicsScene::placeCraftAtStart(int player) {
    Aircraft* craft = aircraft(player);
    if (!craft || !craft->rootBody()) {
        return;
    }
    craft->resetCraft();
    craft->moveCraft({});
    craft->aircraftPostStep();
    const world::StartPoint start = startPoint(player);
    d3dx::Vector3 heading = normalizeSafe({start.direction.x, 0.0f, start.direction.z});
    if (vectorLength(heading) <= kDirectionThreshold) heading = {0.0f, 0.0f, 1.0f};
    d3dx::Vector3 normal{0.0f, 1.0f, 0.0f};
    d3dx::Plane plane{0.0f, 1.0f, 0.0f, 0.0f};
    float ground = 0.0f;
    if (const world::GroundGrid* grid = groundGrid()) {
        ground = grid->groundHeightNormalAt(normal, start.position.x, start.position.z);
        plane = grid->groundPlaneAt(start.position.x, start.position.z);
    }
    const float water = waterHeightAt(start.position);
    float lowest = craft->lowestPoint();
    // A craft with nothing to measure stands on its origin.
    if (lowest >= kNoLowestPoint) lowest = 0.0f;
    d3dx::Matrix orientation = headingRotation(heading);
    d3dx::Vector3 at{start.position.x, 0.0f, start.position.z};
    if (ground >= water && start.groundStart) {
        orientation = orientation * tiltOnto(normal);
        at.y = ground;
        at += d3dx::Vector3{plane.a, plane.b, plane.c} * (-kGroundClearance * lowest);
    } else if (start.groundStart) {
        at.y = water - lowest + kStartGapM;
    } else {
        at.y = start.position.y - (lowest + kStartGapM);
    }
    craft->setCraftRotation(orientation);
    craft->moveCraft(at);
    craft->setCraftLinearVelocity({});
    craft->setCraftAngularVelocity({});
    craft->startEngines();
    if (player >= 0 && player < world::kPlayerCameraRecords) {
        playerCameras[static_cast<std::size_t>(player)].chaseEye = at - heading * kChaseStartM;
    }
}

void PhysicsScene::restartCrafts() {
    dRandSetSeed(1);
    for (int i = 0; i < startedCraftCount && i < aircraftCount(); ++i) placeCraftAtStart(i);
}

}  // namespace flight
