#pragma once
// Computer pilots on box crafts of a physics scene, with a pickup source whose facts a
// test writes, and a level pose that a test sets in place of the sensing.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "flight/pilot/computer_pilot.h"
#include "tests/flight/physics_scene_rig.h"

namespace flight::testrig {

class FakePickupSource final : public PickupSource {
public:
    [[nodiscard]] std::optional<PickupFacts> pickupFacts(const PhysicsBody& object) const override {
        const auto found = facts.find(&object);
        if (found == facts.end()) return std::nullopt;
        return found->second;
    }
    void claimPickup(PhysicsBody& object) override { facts[&object].claimed = true; }

    std::map<const PhysicsBody*, PickupFacts> facts;
};

class PilotRig {
public:
    PilotRig() {
        craft = &rig.boxCraft();
        pilot = std::make_unique<AiPilot>(rig.scene.get(), craft);
        pilot->pickupSource = &source;
        pilot->dt = kSceneStepS;
    }

    // The pilot's sensed state: at `at`, level, heading +z at `speedMps`, high above flat
    // ground, with no angle of attack or sideslip.
    void flyLevel(d3dx::Vector3 at, float speedMps = 20.0f, float heightM = 100.0f) {
        pilot->position = at;
        pilot->velocity = {0.0f, 0.0f, speedMps};
        pilot->speed = speedMps;
        pilot->bodyRotation = d3dx::matrixIdentity();
        pilot->forward = {0.0f, 0.0f, 1.0f};
        pilot->heightAboveGround = heightM;
        pilot->lookAheadHeight = heightM;
        for (std::size_t i = 0; i < pilot->lookAhead.size(); ++i) pilot->lookAhead[i] = at;
        pilot->angleOfAttack = 0.0f;
        pilot->sideslip = 0.0f;
        pilot->pitchAttitude = 0.0f;
        pilot->rollAttitude = 0.0f;
        pilot->uprightSign = 1;
    }

    // Another box craft with its root at `at`, moving at `velocity`.
    Aircraft& otherCraft(d3dx::Vector3 at, d3dx::Vector3 velocity = {}) {
        Aircraft& other = rig.boxCraft();
        other.moveCraft(at);
        other.setCraftLinearVelocity(velocity);
        return other;
    }

    // A free box standing for a pickup at `at`, with the facts the source gives for it.
    PhysicsBody& pickup(d3dx::Vector3 at, PickupFacts facts) {
        PhysicsBody& body = rig.freeBox(at);
        dBodySetGravityMode(body.body, 0);
        body.kind = kKindPickup;
        source.facts[&body] = facts;
        handed.push_back(&body);
        pilot->pickups = handed;
        return body;
    }

    PhysicsSceneRig rig;
    Aircraft* craft = nullptr;
    FakePickupSource source;
    std::vector<PhysicsBody*> handed;
    std::unique_ptr<AiPilot> pilot;
};

}  // namespace flight::testrig
