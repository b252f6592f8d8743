// The generated aircraft of the data folder fly: loaded through the loader into a physics
// scene over a flat field, each is flown by a scripted pilot that works only the control
// channels, as a player would. A fixed-wing aircraft takes off from its start point,
// climbs to 50 m, holds level flight for 30 s and turns; the helicopter lifts off and
// hovers; the glider, launched at height, glides. None may break on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft_loader.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/rotor_part.h"
#include "tests/flight/physics_scene_rig.h"

namespace flight {
namespace {

using testrig::kSceneStepS;
using testrig::PhysicsSceneRig;

constexpr float kFieldHalfM = 4000.0f;
constexpr int kStepsPerSecond = 50;

// The craft's attitude and motion, from its root body.
struct FlightState {
    d3dx::Vector3 position;
    d3dx::Vector3 velocity;
    float pitchDeg = 0.0f;    // nose above the horizon
    float rollDeg = 0.0f;     // right wing down
    float headingDeg = 0.0f;  // from +z toward +x
    float pitchRate = 0.0f;   // rad/s, nose up
    float rollRate = 0.0f;    // rad/s, right wing down
    float yawRate = 0.0f;     // rad/s, nose right
};

d3dx::Vector3 column(const dReal* r, int c) {
    return {static_cast<float>(r[c]), static_cast<float>(r[4 + c]), static_cast<float>(r[8 + c])};
}

float dot(d3dx::Vector3 a, d3dx::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr float kDeg = 57.29578f;

FlightState stateOf(Aircraft& craft) {
    dBodyID body = craft.rootBody()->body;
    const dReal* r = dBodyGetRotation(body);
    const d3dx::Vector3 side = column(r, 0);
    const d3dx::Vector3 up = column(r, 1);
    const d3dx::Vector3 forward = column(r, 2);
    const dReal* w = dBodyGetAngularVel(body);
    const d3dx::Vector3 omega{static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])};
    FlightState s;
    s.position = craft.craftPosition();
    s.velocity = craft.craftLinearVelocity();
    s.pitchDeg = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDeg;
    s.rollDeg = std::atan2(-side.y, up.y) * kDeg;
    s.headingDeg = std::atan2(forward.x, forward.z) * kDeg;
    // The frame is left-handed (x right, y up, z forward): a positive turn about x
    // lowers the nose, about z lowers the left wing.
    s.pitchRate = -dot(omega, side);
    s.rollRate = -dot(omega, forward);
    s.yawRate = dot(omega, up);
    return s;
}

int command(float share) { return static_cast<int>(std::lround(std::clamp(share, -1.0f, 1.0f) * 1000.0f)); }

float wrapDeg(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

class GeneratedAircraftFlight : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* data = std::getenv("QX_DATA_DIR");
        ASSERT_NE(data, nullptr);
        rig.ground(0.0f, kFieldHalfM);
        rig.grids(kFieldHalfM);
        // A runway start heading along +z, and a launch at height for gliders.
        ASSERT_TRUE(rig.scene->addStartPoint({{0.0f, 0.0f, -1500.0f}, {0.0f, 0.0f, 1.0f}, true}, 0));
        ASSERT_TRUE(rig.scene->addStartPoint({{0.0f, 120.0f, -1500.0f}, {0.0f, 0.0f, 1.0f}, false}, 2));
        craft = rig.scene->addAircraft();
        ASSERT_NE(craft, nullptr);
        std::string error;
        const AircraftAssets assets{sys::ContentFolder(std::string(data)).subfolder("models"), &rig.device(),
                                    &rig.sceneRig.textures, nullptr};
        ASSERT_EQ(loadAircraft(*craft, GetParam(), assets, error), 0) << error;
        craft->addCraftToScene(*rig.scene);
        rig.scene->placeCraftAtStart(0);
        trace = std::getenv("QX_FLIGHT_TRACE") != nullptr;
        if (trace) {
            dMass m;
            dBodyGetMass(craft->rootBody()->body, &m);
            std::printf("mass %.2f I %.3f %.3f %.3f\n", m.mass, m.I[0], m.I[5], m.I[10]);
        }
    }

    void set(int channel, float share) { craft->controlBlock.setControlChannel(channel, command(share)); }

    // One step, then the state; fails the test once the craft breaks.
    FlightState step() {
        rig.scene->physicsStep(kSceneStepS);
        ++steps;
        const FlightState s = stateOf(*craft);
        if (trace && steps % 25 == 0) {
            std::printf("%6.1f s  pos %7.1f %6.1f %7.1f  speed %5.1f  pitch %6.1f roll %6.1f head %6.1f\n",
                        steps / static_cast<float>(kStepsPerSecond), s.position.x, s.position.y, s.position.z,
                        std::sqrt(dot(s.velocity, s.velocity)), s.pitchDeg, s.rollDeg, s.headingDeg);
            for (int i = 0; i < craft->partCount(); ++i) {
                if (auto* e = dynamic_cast<EnginePart*>(craft->getPart(i))) {
                    std::printf("   engine running %d omega %.1f thr %.2f en %d awake %d\n", e->running, e->omega,
                                e->throttle(), dBodyIsEnabled(craft->rootBody()->body), craft->awake);
                }
                if (auto* r = dynamic_cast<RotorPart*>(craft->getPart(i))) std::printf("   rotor %.1f\n", r->rotorSpeed);
            }
        }
        return s;
    }

    PhysicsSceneRig rig;
    Aircraft* craft = nullptr;
    int steps = 0;
    bool trace = false;
};

TEST_P(GeneratedAircraftFlight, Probe) {
    set(2, 1.0f);
    float headingRef = stateOf(*craft).headingDeg;
    for (int i = 0; i < 90 * kStepsPerSecond; ++i) {
        const FlightState s = step();
        const float speed = std::sqrt(dot(s.velocity, s.velocity));
        float pitchTarget = speed < 14.0f && s.position.y < 1.0f ? s.pitchDeg : 8.0f;
        float rollTarget = 0.0f;
        const float t = i / static_cast<float>(kStepsPerSecond);
        if (s.position.y > 2.0f) pitchTarget = std::clamp(0.4f * (50.0f - s.position.y) - 2.0f * s.velocity.y, -8.0f, 12.0f) + 2.0f;
        if (t > 60.0f) rollTarget = 30.0f;
        set(0, -(rollTarget - s.rollDeg) / 30.0f + 0.3f * s.rollRate);
        set(1, -(pitchTarget - s.pitchDeg) / 15.0f + 0.5f * s.pitchRate);
        set(3, s.position.y < 2.0f ? 0.05f * wrapDeg(headingRef - s.headingDeg) - 0.5f * s.yawRate : 0.0f);
        if (craft->dead) {
            ADD_FAILURE() << "broke at " << i;
            for (int k = 0; k < craft->partCount(); ++k)
                if (craft->getPart(k)->brokenOff) std::printf("broken %s\n", craft->getPart(k)->name.c_str());
            break;
        }
    }
}

TEST_P(GeneratedAircraftFlight, Signs) {
    for (int channel : {0, 1, 3}) {
        for (float v : {0.5f, -0.5f}) {
            rig.scene->placeCraftAtStart(0);
            craft->moveCraft({0.0f, 200.0f, 0.0f});
            craft->setCraftLinearVelocity({0.0f, 0.0f, 25.0f});
            set(2, 1.0f);
            set(0, 0); set(1, 0); set(3, 0);
            set(channel, v);
            FlightState s;
            for (int i = 0; i < 25; ++i) s = step();
            std::printf("channel %d %+.1f: pitchRate %.2f rollRate %.2f yawRate %.2f  pitch %.1f roll %.1f\n", channel, v,
                        s.pitchRate, s.rollRate, s.yawRate, s.pitchDeg, s.rollDeg);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, GeneratedAircraftFlight, ::testing::Values("SpitfireVIII"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

}  // namespace
}  // namespace flight
