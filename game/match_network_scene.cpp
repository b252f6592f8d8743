/*
 * Turns the slot numbers and object indices used by the network play into crafts, pickups and
 * missiles of the physics scene, and reads or changes them there. A craft's motion is read with
 * craftState and put back with setCraftState, both in terms of its root body. A correction is
 * replayed between beginResimulation and endResimulation, which share the scene's catchingUp flag
 * and must come in pairs. Where a lookup finds nothing, queries give a default and changes do
 * nothing.
 */
#include "game/match_network_scene.h"

namespace game {

// Everything is put to sleep first and the corrected craft enabled afterwards; the other order
// would put it to sleep again. If the slot has no craft, all bodies stay asleep but catchingUp is
// still set, so endResimulation is needed either way.
void MatchNetworkScene::beginResimulation(int slot) {
    (void)scene.sleepAllBodies();
    if (flight::Aircraft* corrected = craft(slot)) {
        if (flight::PhysicsBody* root = corrected->rootBody()) {
            dBodyEnable(root->body);
            // Its step wakes the rest of the assembly from the root.
            corrected->awake = true;
        }
    }
    scene.catchingUp = true;
}

void MatchNetworkScene::endResimulation() {
    scene.catchingUp = false;
    scene.wakeBodies();
}

d3dx::Matrix MatchNetworkScene::craftRootMatrix(int slot) const {
    const flight::Aircraft* c = craft(slot);
    const flight::PhysicsBody* root = c != nullptr ? c->getPart(0) : nullptr;
    return root != nullptr ? root->worldMatrix : d3dx::matrixIdentity();
}

CraftState MatchNetworkScene::craftState(int slot) const {
    CraftState state;
    const flight::Aircraft* c = craft(slot);
    const flight::PhysicsBody* root = c != nullptr ? c->getPart(0) : nullptr;
    if (root == nullptr) {
        return state;
    }
    state.position = root->bodyPosition();
    state.orientation = d3dx::quaternionRotationMatrix(root->bodyRotationMatrix());
    state.linearVelocity = root->bodyLinearVelocity();
    state.angularVelocity = root->bodyAngularVelocity();
    return state;
}

// The attitude comes from the rotation matrix; state.orientation is not read here. With
// modelPosition 2 and centreOffset 1 on an axis, a position of 100 moves a living craft by 97 and
// sets a dead one's body to 99.
void MatchNetworkScene::setCraftState(int slot, const CraftState& state, const d3dx::Matrix& rotation) {
    flight::Aircraft* c = craft(slot);
    flight::PhysicsBody* root = c != nullptr ? c->rootBody() : nullptr;
    if (root == nullptr) {
        return;
    }
    // For a dead craft only the root body is set, not the craft as a whole.
    if (c->dead) {
        // The position travels as the body's own, which sits centreOffset from the part.
        root->setBodyPosition(state.position - root->centreOffset);
        root->setBodyRotation(rotation);
        root->setBodyLinearVelocity(state.linearVelocity);
        root->setBodyAngularVelocity(state.angularVelocity);
        for (int pass = 0; pass < 2; ++pass) {
            root->bodyPostStep();
            root->moveCollisionShape();
        }
        return;
    }
    // moveCraft places the model pose by an offset: the one that brings the root body to
    // the position (the position itself for a root at the model's origin).
    c->moveCraft(state.position - (root->modelPosition + root->centreOffset));
    c->setCraftRotation(rotation);
    c->setCraftLinearVelocity(state.linearVelocity);
    c->setCraftAngularVelocity(state.angularVelocity);
}

bool MatchNetworkScene::isComputerPiloted(int slot) const {
    const flight::Aircraft* c = craft(slot);
    // A slot without a craft answers false, the same as one flown by a person.
    return c != nullptr && c->computerPiloted;
}

void MatchNetworkScene::handToComputerPilot(int slot) {
    if (flight::Aircraft* c = craft(slot)) {
        // Both flags change together, so the craft is no longer marked as driven from the network
        // once the computer flies it.
        c->computerPiloted = true;
        c->remote = false;
    }
}

void MatchNetworkScene::setControlChannel(int slot, int channel, std::int32_t value) {
    if (flight::Aircraft* c = craft(slot)) {
        c->controlBlock.setControlChannel(channel, value);
    }
}

void MatchNetworkScene::breakUpCraft(int slot, int shooterSlot) {
    if (flight::Aircraft* c = craft(slot)) {
        c->breakOff(0, shooterSlot);
    }
}

flight::Pickup* MatchNetworkScene::pickupAt(std::int32_t objectIndex) const {
    // An object of another type gives null. Missiles pass this cast as well, so callers that want
    // plain pickups must ask missileAt too.
    return dynamic_cast<flight::Pickup*>(flight::asPhysicsBody(scene.object(objectIndex)));
}

flight::Missile* MatchNetworkScene::missileAt(std::int32_t objectIndex) const {
    return dynamic_cast<flight::Missile*>(flight::asPhysicsBody(scene.object(objectIndex)));
}

TakeableObject MatchNetworkScene::takeableObject(std::int32_t objectIndex) const {
    // A missile is a pickup too: asked first.
    if (const flight::Missile* missile = missileAt(objectIndex)) {
        // A missile can be taken only while none of these states holds; one that is mounted or in
        // flight is still reported as a missile, but not as lying.
        const bool lying = !missile->taken() && !missile->isMounted() && !missile->isFlying() &&
                           !missile->isDropped() && !missile->isLockedOn();
        return TakeableObject{TakeableKind::Missile, lying, 0};
    }
    if (const flight::Pickup* pickup = pickupAt(objectIndex)) {
        return TakeableObject{TakeableKind::Pickup, !pickup->taken(), pickup->typ};
    }
    return {};
}

void MatchNetworkScene::collectPickup(std::int32_t objectIndex, int slot) {
    flight::Pickup* pickup = pickupAt(objectIndex);
    flight::Aircraft* c = craft(slot);
    // Missiles are turned away here because pickupAt finds them too; they are collected through
    // mountMissile.
    if (pickup != nullptr && c != nullptr && missileAt(objectIndex) == nullptr) pickup->collect(*c);
}

void MatchNetworkScene::mountMissile(std::int32_t objectIndex, int slot) {
    flight::Missile* missile = missileAt(objectIndex);
    flight::Aircraft* c = craft(slot);
    if (missile != nullptr && c != nullptr) missile->collect(*c);
}

void MatchNetworkScene::explodeMissile(std::int32_t objectIndex) {
    if (flight::Missile* missile = missileAt(objectIndex)) missile->emitDamageSmoke();
}

void MatchNetworkScene::fireMissile(int slot) {
    if (flight::Aircraft* c = craft(slot)) {
        c->fireWeapon(scene.worldStepCount, 1);
    }
}

}  // namespace game
