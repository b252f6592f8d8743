#pragma once
// Part joints on a craft without an aircraft: a fake craft that holds its parts and
// joints by part index, as the aircraft does, parts placed at their model pose in the
// body rig's ODE world, joints read from their record text, and the craft's order after
// a world step (the root's pose, then every joint but the root's).

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "flight/parts/part_joint.h"
#include "tests/flight/body_rig.h"

namespace flight::testrig {

class FakeCraft final : public PilotBase {
public:
    PhysicsBody* getPart(int i) override {
        return i >= 0 && i < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(i)] : nullptr;
    }
    PartJoint* getJoint(int i) override {
        return i >= 0 && i < kMaxCraftParts ? joints[static_cast<std::size_t>(i)] : nullptr;
    }

    std::vector<PhysicsBody*> parts;
    std::array<PartJoint*, kMaxCraftParts> joints{};
};

// Where a part sits in the craft's model file.
struct PartPlace {
    d3dx::Vector3 offset{};
    d3dx::Vector3 centreOffset{};
    float diRad = 0.0f;
    float incRad = 0.0f;
    float sweepRad = 0.0f;
};

class JointRig {
public:
    // The next part of `craft` below `parentIndex` (the first is the root), at its model
    // pose, awake.
    PhysicsBody& addPart(FakeCraft& craft, int parentIndex, const PartPlace& place = {}) {
        PhysicsBody& p = bodies.freeBody();
        p.owner = &craft;
        p.index = static_cast<int>(craft.parts.size());
        p.parentIndex = craft.parts.empty() ? p.index : parentIndex;
        craft.parts.push_back(&p);
        p.resolveParentPart();
        p.offset = place.offset;
        p.centreOffset = place.centreOffset;
        p.orientPart(place.diRad, place.incRad, place.sweepRad);
        p.placeFromOffset();
        p.setBodyPosition(p.modelPosition);
        p.setBodyRotation(p.partRotation);
        return p;
    }

    // A joint of `type` read from `record`'s text for `craft` and stored under its
    // child's index; its ODE joints made when `create` is set.
    PartJoint& join(FakeCraft& craft, std::int32_t type, const JointRecord& record, bool create = true) {
        std::string text;
        writeJointRecordText(text, type, record);
        sys::TokenReader in(text);
        std::int32_t readType = 0;
        EXPECT_TRUE(in.value(readType));
        joints.push_back(std::make_unique<PartJoint>(readType));
        PartJoint& j = *joints.back();
        std::string error;
        EXPECT_EQ(j.readJoint(in, craft, error), S_OK) << error;
        if (j.part2) craft.joints[static_cast<std::size_t>(j.part2->index)] = &j;
        if (create) j.createJoint();
        return j;
    }

    // The craft's work after a world step: the root's pose, then every joint but the
    // root's with (dt, live).
    static void applyControls(FakeCraft& craft, float dtS = kStepS, bool live = true) {
        craft.parts.front()->bodyPostStep();
        for (std::size_t i = 1; i < craft.parts.size(); ++i) {
            if (PartJoint* j = craft.joints[i]) j->step(dtS, live);
        }
    }

    // Joints go before the bodies' world.
    ~JointRig() { joints.clear(); }

    BodyRig bodies;
    std::vector<std::unique_ptr<PartJoint>> joints;
};

// A record between parts `first` and `second` with the given inputs (channel, weight).
inline JointRecord jointBetween(int first, int second, std::vector<JointInput> inputs = {}) {
    JointRecord r;
    r.bi1 = first;
    r.bi2 = second;
    r.inputCount = static_cast<std::int32_t>(inputs.size());
    for (std::size_t i = 0; i < inputs.size() && i < kMaxJointInputs; ++i) r.inputs[i] = inputs[i];
    return r;
}

inline void expectRowNear(const d3dx::Matrix& m, int row, d3dx::Vector3 expected, float tolerance = 1e-4f) {
    expectNear({m.m[row][0], m.m[row][1], m.m[row][2]}, expected, tolerance);
}

}  // namespace flight::testrig
