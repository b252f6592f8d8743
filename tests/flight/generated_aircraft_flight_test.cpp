// The generated aircraft of the data folder fly: loaded through the loader into a physics
// scene over a flat field, each is flown by a scripted pilot that works only the control
// channels, as a player would. A fixed-wing aircraft takes off from its start point,
// climbs to 50 m, holds level flight for 30 s and turns; the helicopter lifts off and
// hovers; the glider, launched at height, glides. None may break on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft_loader.h"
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
float square(float v) { return v * v; }

constexpr float kDegreesPerRadian = 57.29578f;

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
    s.pitchDeg = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDegreesPerRadian;
    s.rollDeg = std::atan2(-side.y, up.y) * kDegreesPerRadian;
    s.headingDeg = std::atan2(forward.x, forward.z) * kDegreesPerRadian;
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

// How hard the scripted pilot works the stick: per degree of attitude error, per
// rad/s of rate, and how fast it trims the elevator (per second, per unit of pitch
// command).
struct PilotGains {
    float roll = 1.0f / 30.0f;
    float pitch = 1.0f / 15.0f;
    float rollRate = 0.3f;
    float pitchRate = 0.5f;
    float trimRate = 0.5f;
    // The attitude terms by k, the damping terms by its root: a fast craft answers its
    // stick sooner but its rates still want damping.
    [[nodiscard]] PilotGains scaled(float k) const {
        const float d = std::sqrt(k);
        return {roll * k, pitch * k, rollRate * d, pitchRate * d, trimRate};
    }
};

// A generated aircraft over a flat field, at the start point its category takes.
class FlightRig {
public:
    explicit FlightRig(const std::string& name) {
        const char* data = std::getenv("QX_DATA_DIR");
        if (data == nullptr) {
            ADD_FAILURE() << "QX_DATA_DIR names no data folder";
            return;
        }
        rig.ground(0.0f, kFieldHalfM);
        rig.grids(kFieldHalfM);
        // A runway start heading 20 degrees off +z, so that the ground handling shows no
        // preference for the world axes, and a launch at height for gliders.
        EXPECT_TRUE(rig.scene->addStartPoint({{0.0f, 0.0f, -1500.0f}, {0.34202f, 0.0f, 0.93969f}, true}, 0));
        EXPECT_TRUE(rig.scene->addStartPoint({{0.0f, 120.0f, -1500.0f}, {0.0f, 0.0f, 1.0f}, false}, 2));
        Aircraft* loaded = rig.scene->addAircraft();
        std::string error;
        const AircraftAssets assets{sys::ContentFolder(std::string(data)).subfolder("models"), &rig.device(),
                                    &rig.sceneRig.textures, nullptr};
        if (loaded == nullptr || loadAircraft(*loaded, name, assets, error) != 0) {
            ADD_FAILURE() << name << " does not load: " << error;
            return;
        }
        craft = loaded;
        craft->addCraftToScene(*rig.scene);
        rig.scene->placeCraftAtStart(0);
    }

    void set(int channel, float share) { craft->controlBlock.setControlChannel(channel, command(share)); }

    // Aileron and elevator toward a roll and pitch attitude, damped by their rates, the
    // elevator trimmed as the pitch error persists. The channels answer as the computer
    // pilot expects: aileron + rolls left, elevator + lowers the nose.
    void holdAttitude(const FlightState& s, float rollDeg, float pitchDeg, const PilotGains& g = {}) {
        const float pitchCommand = -(pitchDeg - s.pitchDeg) * g.pitch;
        elevatorTrim = std::clamp(elevatorTrim + pitchCommand * g.trimRate * kSceneStepS, -0.7f, 0.7f);
        set(0, -(rollDeg - s.rollDeg) * g.roll + g.rollRate * s.rollRate);
        set(1, pitchCommand + g.pitchRate * s.pitchRate + elevatorTrim);
    }

    FlightState step() {
        rig.scene->physicsStep(kSceneStepS);
        return stateOf(*craft);
    }

    [[nodiscard]] std::string brokenParts() const {
        std::string names;
        for (int i = 0; i < craft->partCount(); ++i) {
            if (craft->getPart(i)->brokenOff) names += craft->getPart(i)->name + " ";
        }
        return names;
    }

    PhysicsSceneRig rig;
    Aircraft* craft = nullptr;
    float elevatorTrim = 0.0f;
};

std::string testName(const ::testing::TestParamInfo<const char*>& info) {
    std::string n = info.param;
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
}

class PoweredAircraftFlight : public ::testing::TestWithParam<const char*> {};

// Full throttle, held straight on the runway with rudder and level with aileron, the
// nose raised once it flies; then an altitude hold with its trim found as it goes.
TEST_P(PoweredAircraftFlight, TakesOffClimbsHoldsLevelAndTurns) {
    FlightRig f(GetParam());
    ASSERT_NE(f.craft, nullptr);
    const FlightState start = f.step();
    constexpr float kLevelM = 50.0f;
    float trim = 0.0f;
    float liftOffS = -1.0f;
    float levelS = -1.0f;
    float levelLowM = 1e9f;
    float levelHighM = -1e9f;
    float worstLevelRollDeg = 0.0f;
    float turnStartHeading = 0.0f;
    float turnedDeg = 0.0f;
    float lowestInTurnM = 1e9f;
    for (int i = 0; i < 140 * kStepsPerSecond; ++i) {
        const FlightState s = f.step();
        ASSERT_FALSE(f.craft->dead) << "broke at " << i * kSceneStepS << " s: " << f.brokenParts();
        const float t = static_cast<float>(i) * kSceneStepS;
        const float height = s.position.y - start.position.y;
        const bool rolling = height < 1.0f && liftOffS < 0.0f;
        if (!rolling && liftOffS < 0.0f) liftOffS = t;
        // A three-point take-off: the stick held back keeps a tail-dragger's tail down
        // (and its wheels behind the centre of gravity from swinging it round) and
        // raises a nose wheel; the craft flies off when it is fast enough.
        float pitchTarget = rolling ? 12.0f : 8.0f;
        // The throttle opened over the first seconds, as a pilot would.
        if (levelS < 0.0f) f.set(2, std::min(1.0f, t / 2.0f));
        if (height > 3.0f) {
            // Climb rate toward the level height, pitch toward the climb.
            const float err = kLevelM - height;
            if (std::abs(err) < 25.0f) trim = std::clamp(trim + 0.05f * err * kSceneStepS, -5.0f, 8.0f);
            pitchTarget = std::clamp(0.5f * err - 3.0f * s.velocity.y, -8.0f, 12.0f) + trim;
        }
        if (levelS < 0.0f && height > kLevelM - 3.0f) levelS = t;
        // 30 s of level flight once the climb has levelled off, then the turn.
        const bool level = levelS >= 0.0f && t > levelS + 15.0f && t <= levelS + 45.0f;
        const bool turning = levelS >= 0.0f && t > levelS + 45.0f;
        if (level) {
            levelLowM = std::min(levelLowM, height);
            levelHighM = std::max(levelHighM, height);
            worstLevelRollDeg = std::max(worstLevelRollDeg, std::abs(s.rollDeg));
            f.set(2, 0.8f);
            turnStartHeading = s.headingDeg;
        }
        if (turning) {
            turnedDeg = std::max(turnedDeg, std::abs(wrapDeg(s.headingDeg - turnStartHeading)));
            lowestInTurnM = std::min(lowestInTurnM, height);
            if (turnedDeg >= 120.0f) break;
        }
        // The surfaces bite with the square of the speed: so much less stick when fast.
        // No trim is found on the runway, where the wheels hold the attitude.
        const float speed = std::sqrt(dot(s.velocity, s.velocity));
        PilotGains gains = PilotGains{}.scaled(std::clamp(square(15.0f / speed), 0.2f, 1.5f));
        if (rolling) {
            // Firm back stick against the wheels, easing as the nose reaches its angle,
            // and checked as soon as the nose moves: a fast craft rotates at once.
            gains.pitch = 1.0f / 3.0f;
            gains.pitchRate = 2.0f;
            gains.trimRate = 0.0f;
        }
        f.holdAttitude(s, turning ? 30.0f : 0.0f, pitchTarget, gains);
        f.set(3, (rolling ? 0.05f * wrapDeg(start.headingDeg - s.headingDeg) : 0.0f) - 0.5f * s.yawRate);
    }
    EXPECT_GE(liftOffS, 0.0f) << "it never left the runway";
    EXPECT_LT(liftOffS, 30.0f);
    ASSERT_GE(levelS, 0.0f) << "it never reached " << kLevelM << " m";
    EXPECT_GT(levelLowM, kLevelM - 10.0f) << "level flight";
    EXPECT_LT(levelHighM, kLevelM + 10.0f) << "level flight";
    EXPECT_LT(worstLevelRollDeg, 10.0f) << "wings level";
    EXPECT_GE(turnedDeg, 120.0f) << "it turns";
    EXPECT_GT(lowestInTurnM, 20.0f) << "without falling out of the turn";
}

INSTANTIATE_TEST_SUITE_P(Generated, PoweredAircraftFlight,
                         ::testing::Values("Camel", "Cap232", "Cessna", "EuroFighter", "Extra330", "F-16", "Fokker",
                                           "Me109", "SpitfireVIII", "Wildcat"),
                         testName);

// Left alone on the runway with the engine idle, an aircraft on a nose wheel settles on
// all three wheels with its fuselage near level: main wheels ahead of the centre of mass
// would sit it back on its tail, which then drags along the take-off roll.
class TricycleGearStance : public ::testing::TestWithParam<const char*> {};

TEST_P(TricycleGearStance, StandsLevelOnItsThreeWheels) {
    FlightRig f(GetParam());
    ASSERT_NE(f.craft, nullptr);
    f.set(2, -1.0f);
    FlightState s = f.step();
    for (int i = 0; i < 3 * kStepsPerSecond; ++i) s = f.step();
    EXPECT_LT(std::abs(s.pitchDeg), 4.0f) << "nose up with the tail down";
    EXPECT_LT(std::abs(s.rollDeg), 4.0f);
    EXPECT_LT(std::sqrt(dot(s.velocity, s.velocity)), 0.2f) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(Generated, TricycleGearStance, ::testing::Values("Cessna", "EuroFighter", "F-16"), testName);

// The helicopter's collective follows the height, its cyclic levels the disc against
// drift; the tail rotor holds the heading by itself.
TEST(HelicopterFlight, LiftsOffAndHovers) {
    FlightRig f("Hornet");
    ASSERT_NE(f.craft, nullptr);
    const FlightState start = f.step();
    constexpr float kHoverM = 5.0f;
    constexpr float kSpinUpS = 4.0f;
    constexpr float kClimbedS = 10.0f;
    constexpr float kSettleS = 15.0f;
    float heightIntegral = 0.0f;
    float driftIntegral[2] = {0.0f, 0.0f};
    // The point it holds: where it stands, then where it is once it has climbed.
    d3dx::Vector3 holdAt = start.position;
    d3dx::Vector3 settled{};
    float widestM = 0.0f;
    float lowestM = 1e9f;
    for (int i = 0; i < static_cast<int>((kSettleS + 20.0f) * kStepsPerSecond); ++i) {
        const FlightState s = f.step();
        ASSERT_FALSE(f.craft->dead) << "broke at " << i * kSceneStepS << " s: " << f.brokenParts();
        const float t = static_cast<float>(i) * kSceneStepS;
        const float err = start.position.y + kHoverM - s.position.y;
        if (t > kSpinUpS) heightIntegral += err * kSceneStepS;
        // Collective at its least while the rotor spins up.
        f.set(2, t < kSpinUpS ? -1.0f
                              : std::clamp(-0.5f + 0.2f * err - 0.5f * s.velocity.y + 0.1f * heightIntegral, -1.0f, 1.0f));
        if (i == static_cast<int>(kClimbedS * kStepsPerSecond)) holdAt = s.position;
        // Drift and offset in the craft's heading frame: ahead and to the right.
        const d3dx::Vector3 d = s.position - holdAt;
        const float h = s.headingDeg / kDegreesPerRadian;
        const float aheadV = s.velocity.z * std::cos(h) + s.velocity.x * std::sin(h);
        const float rightV = s.velocity.x * std::cos(h) - s.velocity.z * std::sin(h);
        const float aheadD = d.z * std::cos(h) + d.x * std::sin(h);
        const float rightD = d.x * std::cos(h) - d.z * std::sin(h);
        driftIntegral[0] += aheadD * kSceneStepS;
        driftIntegral[1] += rightD * kSceneStepS;
        const float pitchTarget = std::clamp(8.0f * aheadV + aheadD + 0.1f * driftIntegral[0], -15.0f, 15.0f);
        const float rollTarget = std::clamp(-8.0f * rightV - rightD - 0.1f * driftIntegral[1], -15.0f, 15.0f);
        f.holdAttitude(s, rollTarget, pitchTarget, {1.0f / 12.0f, 1.0f / 12.0f, 0.3f, 0.3f, 0.0f});
        f.set(3, 0.0f);
        if (t < kSettleS) {
            settled = s.position;
            continue;
        }
        const d3dx::Vector3 off = s.position - settled;
        widestM = std::max(widestM, std::sqrt(dot(off, off)));
        lowestM = std::min(lowestM, s.position.y - start.position.y);
    }
    EXPECT_GT(lowestM, 2.0f) << "off the ground";
    EXPECT_LT(widestM, 2.0f) << "a hover within 2 m for 20 s";
}

// Launched at height along its heading at a gliding speed, hands off but for the wings
// held level and the nose held a little down: its sink settles below 2 m/s.
TEST(GliderFlight, GlidesDescendingUnderTwoMetresPerSecond) {
    FlightRig f("Kestrel");
    ASSERT_NE(f.craft, nullptr);
    FlightState s = f.step();
    const float launchM = s.position.y;
    EXPECT_GT(launchM, 100.0f) << "a glider starts in the air";
    f.craft->setCraftLinearVelocity({0.0f, 0.0f, 11.0f});
    constexpr float kSettleS = 10.0f;
    constexpr float kMeasureS = 20.0f;
    float settledM = 0.0f;
    for (int i = 0; i < static_cast<int>((kSettleS + kMeasureS) * kStepsPerSecond); ++i) {
        s = f.step();
        ASSERT_FALSE(f.craft->dead) << "broke at " << i * kSceneStepS << " s: " << f.brokenParts();
        f.holdAttitude(s, 0.0f, -3.0f);
        if (i == static_cast<int>(kSettleS * kStepsPerSecond)) settledM = s.position.y;
    }
    const float sinkMps = (settledM - s.position.y) / kMeasureS;
    EXPECT_GT(sinkMps, 0.0f) << "it glides down";
    EXPECT_LT(sinkMps, 2.0f);
    const float speed = std::sqrt(dot(s.velocity, s.velocity));
    EXPECT_GT(speed, 5.0f) << "flying, not falling";
}

}  // namespace
}  // namespace flight
