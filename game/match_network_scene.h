#pragma once
// The world half of what the match's network play needs (MatchNetworkHost), on the match's
// physics scene: its step counters, the steps of a catch-up, the re-simulation of one
// craft with every other body asleep, the crafts' root states, channels, start points,
// break-ups and missiles, and the pickups and lying missiles a message names by their
// scene index. Player slot i flies the scene's aircraft i. A match's
// MatchNetworkHost forwards these calls here; a slot without an aircraft reads as at rest
// at the origin and ignores what is set. Main thread only, inside the match's frame.

#include <cstdint>

#include "flight/scene/physics_scene.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "game/match_network_host.h"

namespace game {

class MatchNetworkScene {
public:
    explicit MatchNetworkScene(flight::PhysicsScene& scene) : scene(scene) {}

    [[nodiscard]] std::int32_t worldStep() const { return scene.worldStepCount; }
    void setWorldStep(std::int32_t step) { scene.worldStepCount = step; }
    [[nodiscard]] std::int32_t newestCorrectionStep() const { return scene.correctionStepCount; }
    void setNewestCorrectionStep(std::int32_t step) { scene.correctionStepCount = step; }
    void physicsStep(float dtSeconds) { scene.physicsStep(dtSeconds); }
    void updateCameras() { scene.updateCameras(); }
    // Every body asleep (the awake ones remembered) but the craft's root, which is woken
    // with its craft; the scene's re-simulation flag set.
    void beginResimulation(int slot);
    void endResimulation();

    // The root part's world matrix.
    [[nodiscard]] d3dx::Matrix craftRootMatrix(int slot) const;
    // The root body's position (its ODE body), the quaternion of its rotation and its
    // velocities.
    [[nodiscard]] CraftState craftState(int slot) const;
    // A wreck moves its root body alone, its pose and shape refreshed twice; a whole craft
    // is moved, turned and given the velocities as one.
    void setCraftState(int slot, const CraftState& state, const d3dx::Matrix& rotation);
    [[nodiscard]] bool isComputerPiloted(int slot) const;
    // Computer-piloted and no longer driven from another machine.
    void handToComputerPilot(int slot);
    void setControlChannel(int slot, int channel, std::int32_t value);
    void placeCraftAtStart(int slot) { scene.placeCraftAtStart(slot); }
    // The whole craft breaks up from its root, `shooterSlot` (-1 none) recorded as its
    // breaker when it has none yet.
    void breakUpCraft(int slot, int shooterSlot);
    void fireMissile(int slot);

    // ---- pickups and lying missiles, by scene object index ----
    // Kind None for an index that names neither. A missile is available while it lies
    // where it is (not hidden, carried, flying, dropped or locked on), a pickup while it
    // is shown.
    [[nodiscard]] TakeableObject takeableObject(std::int32_t objectIndex) const;
    // The object's own collect for the slot's aircraft: a pickup's effect, a missile
    // mounted. Nothing for an index of another kind or a slot without an aircraft.
    void collectPickup(std::int32_t objectIndex, int slot);
    void mountMissile(std::int32_t objectIndex, int slot);
    // The missile's explosion; nothing for an index that names no missile.
    void explodeMissile(std::int32_t objectIndex);

private:
    [[nodiscard]] flight::Aircraft* craft(int slot) const { return scene.aircraft(slot); }
    [[nodiscard]] flight::Pickup* pickupAt(std::int32_t objectIndex) const;
    [[nodiscard]] flight::Missile* missileAt(std::int32_t objectIndex) const;

    flight::PhysicsScene& scene;
};

}  // namespace game
