// Bodies whose records hold values at the edges of what a record may hold step for a long
// while: whatever they do, every value they hand ODE stays a finite number.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flight/body/physics_body.h"
#include "tests/flight/body_rig.h"

namespace {

using flight::PartRecord;
using flight::PhysicsBody;
using flight::testrig::BodyRig;
using flight::testrig::FakeOwner;

bool finite3(const dReal* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Every value ODE holds for the body, and the pose the body gives its scene object.
::testing::AssertionResult bodyIsFinite(const PhysicsBody& b) {
    const dReal* r = dBodyGetRotation(b.body);
    for (int i = 0; i < 12; ++i) {
        if (!std::isfinite(r[i])) return ::testing::AssertionFailure() << "rotation of part " << b.index;
    }
    if (!finite3(dBodyGetPosition(b.body)) || !finite3(dBodyGetLinearVel(b.body)) ||
        !finite3(dBodyGetAngularVel(b.body)) || !finite3(dBodyGetForce(b.body)) || !finite3(dBodyGetTorque(b.body))) {
        return ::testing::AssertionFailure() << "ODE state of part " << b.index;
    }
    for (const auto& row : b.worldMatrix.m) {
        for (float v : row) {
            if (!std::isfinite(v)) return ::testing::AssertionFailure() << "world matrix of part " << b.index;
        }
    }
    if (!flight::isFinite(b.airVelocity) || !flight::isFinite(b.localAngularVelocity)) {
        return ::testing::AssertionFailure() << "samples of part " << b.index;
    }
    return ::testing::AssertionSuccess();
}

PartRecord extremeRoot() {
    PartRecord r;
    r.name = "root";
    r.mass = 1e-6f;
    r.inertia = {1e-9f, 1e-9f, 1e-9f};
    r.area = 1e4f;  // with maxDragCo some 1e11 N on a milligram
    r.maxDragCo = 1e3f;
    r.liftCo = 1e3f;
    r.linDamp = 0.0f;
    r.angDamp = 0.0f;
    r.maxForce = 1e30f;
    r.maxTorque = 1e30f;
    return r;
}

TEST(PhysicsBodyExtremes, TenThousandStepsOfExtremeRecordsStayFinite) {
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.readPart(craft, extremeRoot());

    PartRecord weightless;  // no mesh: mass and inertia are raised to the least there is
    weightless.area = 0.0f;
    weightless.mass = 0.0f;
    weightless.inertia = {0, -1, 0};
    PartRecord overflowing;  // its force overflows a float whenever air flows over it
    overflowing.area = 1e20f;
    overflowing.dragCo = 1e20f;
    overflowing.maxDragCo = 1e20f;
    overflowing.liftCo = 1e30f;
    overflowing.maxForce = 1e30f;
    overflowing.maxTorque = 1e30f;
    overflowing.offset = {3, 0, 0};
    PartRecord brittle;  // breaks off at once, then brakes violently
    brittle.area = 1e6f;
    brittle.maxForce = 0.0f;
    brittle.linDamp = 1e6f;
    brittle.angDamp = 1e6f;
    brittle.offset = {0, 0, -2};
    PartRecord wild;  // below the brittle part, whose damping then doubles its speed
    wild.parentIndex = 3;
    wild.passive = true;
    wild.linDamp = -50.0f;
    wild.angDamp = -50.0f;

    for (const PartRecord* record : {&weightless, &overflowing}) rig.readPart(craft, *record);
    PhysicsBody& brittlePart = rig.readPart(craft, brittle);
    PhysicsBody& wildPart = rig.readPart(craft, wild);
    root.setBodyLinearVelocity({0, 0, 1e6f});
    root.setBodyAngularVelocity({1e6f, -1e6f, 0});

    PhysicsBody& spinning = rig.freeBody({0, 50, 0});
    ASSERT_TRUE(spinning.setBodyMass(1e-6f, {1e-9f, 1e-9f, 1e-9f}));
    spinning.linDamp = 1e6f;
    spinning.angDamp = 1e6f;
    spinning.setBodyAngularVelocity({0, 0, 1e30f});
    PhysicsBody& windy = rig.freeBody({0, 80, 0});
    windy.wind = {3e38f, 3e38f, 0};

    for (int step = 1; step <= 10000; ++step) {
        rig.step();
        if (step % 1000 != 0) continue;
        for (const auto& b : rig.bodies) ASSERT_TRUE(bodyIsFinite(*b)) << "step " << step;
        ASSERT_TRUE(flight::isFinite(wildPart.bodyLinearVelocity()));
    }
    EXPECT_TRUE(brittlePart.brokenOff);
    EXPECT_EQ(craft.breaks.size(), 1u);
    EXPECT_FALSE(root.brokenOff);
    EXPECT_TRUE(flight::testrig::odeMessages().empty()) << flight::testrig::odeMessages().front();
}

}  // namespace
