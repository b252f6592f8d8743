/*
 * Exercises an engine part on a small test craft, from its power curve and throttle to its speed
 * model, thrust, smoke, sound and text record. The fixture joins a root body, a tank and one
 * engine; tests then change fields and either call one method or step the engine alone. Throttle
 * input comes through the craft's control block and fuel through the tank that tankIndex names.
 * Results are read from the engine, its tank, the force held on the root body or the craft's
 * message record. A step checks again whether the engine may run, so the order of start, change
 * and step matters.
 */
#include "flight/parts/engine_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "flight/parts/engine_part_record.h"
#include "flight/parts/fuel_tank_part.h"
#include "platform/audio/null_audio_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/flight/part_rig.h"
#include "tests/support/temp_folder.h"

namespace {

using flight::EnginePart;
using flight::testrig::addPart;
using flight::testrig::BodyRig;
using flight::testrig::expectNear;
using flight::testrig::FakeOwner;
using flight::testrig::heldForce;
using flight::testrig::kStepS;

constexpr float kRpm = 6000.0f;
// 6000 rpm in rad/s.
constexpr float kRatedOmega = 6000.0f / 60.0f * 2.0f * std::numbers::pi_v<float>;

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        // The kind must be set before setEnginePower, which picks the inertia by it, and the tank
        // must exist before its index can be given to the engine.
        craft.craftKind = 1;
        root = &rig.part(craft);
        tank = &addPart<flight::FuelTankPart>(rig, craft);
        engine = &addPart<EnginePart>(rig, craft);
        engine->tankIndex = tank->index;
        engine->setEnginePower(1.0f, kRpm);
    }

    // Writes the output directly, on its scale from -1 to 1, so the control block needs no
    // stepping before the engine sees the new throttle.
    void throttleAt(float output) { craft.controlBlock.channel(flight::kThrottleChannel).output = output; }
    // Steps only the engine, `n` times.
    void stepEngine(int n = 1) {
        for (int i = 0; i < n; ++i) engine->bodyPhysicsStep(kStepS);
    }

    // Members are initialised in the order they are declared, so rig has to stand before craft,
    // which refers into it.
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    flight::PhysicsBody* root = nullptr;
    flight::FuelTankPart* tank = nullptr;
    EnginePart* engine = nullptr;
};

// ---- power ----

struct PowerCase {
    const char* name;
    float omegaShare;  // of the rated speed
    // Added after the share is applied, to reach a fixed distance above the rated speed.
    float extraRadPerS;
    float factor;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the parameter interface, so each case gets a fresh craft as well as its
// row of the table.
class EnginePowerTest : public EngineTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(EnginePowerTest, PowerFactorFollowsTheCurveAndFallsAboveRatedSpeed) {
    const PowerCase& c = GetParam();
    EXPECT_NEAR(engine->powerCurveFactor(c.omegaShare * engine->maxOmega + c.extraRadPerS), c.factor, 1e-5f);
}

// Below idle the factor holds at 0.5. Between two curve points it is linear: 0.625 lies midway
// between 0.95 at half speed and 1.0 at three quarters, which gives 0.975. At 100 rad/s above the
// rated speed the 0.8 has dropped to 0.4.
INSTANTIATE_TEST_SUITE_P(DefaultCurve, EnginePowerTest,
                         ::testing::Values(PowerCase{"at_rest", 0.0f, 0.0f, 0.5f},
                                           // Idle, 2000 rpm, is a third of 6000.
                                           PowerCase{"below_idle", 0.3f, 0.0f, 0.5f},
                                           PowerCase{"half_speed", 0.5f, 0.0f, 0.95f},
                                           PowerCase{"between_half_and_three_quarters", 0.625f, 0.0f, 0.975f},
                                           PowerCase{"three_quarters", 0.75f, 0.0f, 1.0f},
                                           PowerCase{"rated_speed", 1.0f, 0.0f, 0.8f},
                                           PowerCase{"rated_plus_100", 1.0f, 100.0f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InertiaCase {
    const char* name;
    std::int32_t craftKind;
    float horsePower;
    float inertia;
};

void PrintTo(const InertiaCase& c, std::ostream* os) { *os << c.name; }

class EngineInertiaTest : public EngineTest, public ::testing::WithParamInterface<InertiaCase> {};

TEST_P(EngineInertiaTest, PowerSetsSpeedsPowerAndInertiaByCraftKind) {
    const InertiaCase& c = GetParam();
    craft.craftKind = c.craftKind;
    // A value no case expects. It shows that a power of zero or less writes the default 0.0002
    // instead of leaving the old inertia in place.
    engine->engineInertia = 7.0f;
    engine->setEnginePower(c.horsePower, 3000.0f);
    EXPECT_NEAR(engine->engineInertia, c.inertia, 1e-9f);
    EXPECT_NEAR(engine->maxOmega, 100.0f * std::numbers::pi_v<float>, 1e-3f);
    // Only the inertia falls back to a default; -5 hp still gives a negative power of -3.7285 kW.
    EXPECT_NEAR(engine->powerKw, c.horsePower * 0.7457f, 1e-6f);
    // Idle is 2000 rpm here as well, so it does not scale with the rated speed.
    EXPECT_NEAR(engine->idleOmega, 2000.0f / 60.0f * 2.0f * std::numbers::pi_v<float>, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineInertiaTest,
                         ::testing::Values(InertiaCase{"propeller_craft", 1, 10.0f, 0.0048f},
                                           InertiaCase{"rotor_craft", 3, 10.0f, 0.005f},
                                           InertiaCase{"no_power_keeps_the_default", 1, 0.0f, 0.0002f},
                                           InertiaCase{"negative_power_keeps_the_default", 3, -5.0f, 0.0002f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, EngineRatedAtZeroSpeedReadsZeroPercentAndKeepsItsPitch) {
    // The percentages and the pitch are ratios to the rated speed, which is 0 here. The
    // percentages must read 0 and the pitch must keep its last value, so no division by zero
    // reaches them.
    engine->setEnginePower(1.0f, 0.0f);
    engine->omega = 5.0f;
    engine->drivenOmega = 5.0f;
    EXPECT_EQ(engine->enginePercent(), 0.0f);
    EXPECT_EQ(engine->drivenPercent(), 0.0f);
    engine->running = true;
    engine->soundPitch = 0.25f;
    engine->engineSpin(kStepS, 1.0f);
    EXPECT_EQ(engine->soundPitch, 0.25f);
}

// ---- throttle ----

struct ThrottleCase {
    const char* name;
    std::int32_t type;
    float output;
    std::int32_t weight;
    float throttle;
};

void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class EngineThrottleTest : public EngineTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(EngineThrottleTest, ThrottleRunsFromIdleToFullAndStaysWithinIt) {
    const ThrottleCase& c = GetParam();
    engine->engineType = c.type;
    // Set in every case, so the rows for other engine types also show that they ignore it.
    engine->fixedThrottle = 0.7f;
    engine->inputWeight[0] = c.weight;
    throttleAt(c.output);
    EXPECT_NEAR(engine->throttle(), c.throttle, 1e-6f);
}

// At weight 1 the throttle is 0.1 + 0.9 * (output + 1) / 2, so the centre gives 0.55. A weight of
// 3 overshoots at both ends and the result is held between 0 and 1. At the bottom that is less
// than the idle throttle, so idle is not a lower limit.
INSTANTIATE_TEST_SUITE_P(
    Channels, EngineThrottleTest,
    ::testing::Values(ThrottleCase{"bottom_is_idle", flight::kEngineFuel, -1.0f, 1, 0.1f},
                      ThrottleCase{"centre", flight::kEngineFuel, 0.0f, 1, 0.55f},
                      ThrottleCase{"top_is_full", flight::kEngineFuel, 1.0f, 1, 1.0f},
                      ThrottleCase{"heavy_weight_held_at_full", flight::kEngineTurbine, 1.0f, 3, 1.0f},
                      ThrottleCase{"heavy_weight_held_at_zero", flight::kEngineFuel, -1.0f, 3, 0.0f},
                      ThrottleCase{"fixed_throttle_ignores_its_channel", flight::kEngineFixedThrottle, -1.0f, 1, 0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start and stop ----

struct StartCase {
    const char* name;
    std::int32_t type;
    float speedMps;
    bool starts;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class EngineStartTest : public EngineTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EngineStartTest, FuelEnginesAndTurbinesRefuseToStartWhileMoving) {
    const StartCase& c = GetParam();
    engine->engineType = c.type;
    engine->setBodyLinearVelocity({0.0f, 0.0f, c.speedMps});
    engine->start();
    EXPECT_EQ(engine->running, c.starts);
    // A refused start leaves its reason in the craft's message record, and a successful one leaves
    // the code at none.
    EXPECT_EQ(craft.messageRecord.code, c.starts ? flight::kMessageNone : flight::kMessageEngineStartWhileMoving);
}

// The fuel engine starts at 1.8 m/s and refuses at 2, so its limit lies between them. Electric
// motors and rockets start at a speed that holds the other types back.
INSTANTIATE_TEST_SUITE_P(Types, EngineStartTest,
                         ::testing::Values(StartCase{"fuel_at_2", flight::kEngineFuel, 2.0f, false},
                                           StartCase{"fuel_at_1_8", flight::kEngineFuel, 1.8f, true},
                                           StartCase{"fixed_throttle_at_2", flight::kEngineFixedThrottle, 2.0f, false},
                                           StartCase{"turbine_at_2", flight::kEngineTurbine, 2.0f, false},
                                           StartCase{"electric_at_2", flight::kEngineElectric, 2.0f, true},
                                           StartCase{"rocket_at_2", flight::kEngineRocket, 2.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, LockedThrottleKeepsTheEngineRunningUntilItsTankIsDry) {
    engine->start();
    craft.controlBlock.channel(flight::kThrottleChannel).locked = true;
    // A locked throttle channel makes stop() do nothing while the tank still has fuel. Once the
    // contents reach 0 the same call succeeds, lock or no lock.
    engine->stop();
    EXPECT_TRUE(engine->running);
    tank->contents = 0.0f;
    engine->stop();
    EXPECT_FALSE(engine->running);
}

TEST_F(EngineTest, EngineWithoutATankStopsEveryStep) {
    engine->tankIndex = 0;  // the root, no tank
    engine->start();
    // The step looks for fuel through tankIndex, and a part that is no tank cannot supply it, so
    // running does not outlast the step.
    stepEngine();
    EXPECT_FALSE(engine->running);
}

TEST_F(EngineTest, ElectricMotorSwitchesItselfAndScalesByItsBattery) {
    engine->engineType = flight::kEngineElectric;
    throttleAt(-1.0f);  // the idle throttle, 0.1: not above the threshold
    stepEngine();
    EXPECT_FALSE(engine->running);
    // With idle at 0 the throttle is simply (output + 1) / 2. That is why -0.79 gives 0.105 and
    // -0.81 gives 0.095, one on each side of the 0.1 threshold.
    EXPECT_EQ(engine->idleThrottle, 0.0f) << "a motor idles at no throttle";
    throttleAt(-0.79f);  // 0.105
    stepEngine();
    EXPECT_TRUE(engine->running);
    throttleAt(-0.81f);  // 0.095
    stepEngine();
    EXPECT_FALSE(engine->running);

    tank->contents = 0.0f;
    throttleAt(1.0f);
    stepEngine();
    EXPECT_FALSE(engine->running) << "an empty battery starts nothing";

    // Unloaded, the motor settles at 1.2 x its throttle's share of the rated speed; a
    // battery at 15 % gives it three quarters of its throttle.
    tank->fuelType = flight::kFuelTypeBattery;
    tank->capacity = 1000.0f;
    tank->refill();
    throttleAt(0.0f);
    // Sixty steps let the speed settle. Output 0 is throttle 0.5, so about 0.5 * 1.2 * 628.3 = 377
    // rad/s is expected.
    stepEngine(60);
    EXPECT_NEAR(engine->omega, 0.5f * 1.2f * kRatedOmega, 1.0f);
    // Contents and percentage are set together so that they agree: 150 of 1000 is 15 %. The
    // throttle becomes 0.5 * 0.75 = 0.375 and the speed settles near 283 rad/s.
    tank->contents = 150.0f;
    tank->fillPercent = 15.0f;
    stepEngine(60);
    EXPECT_NEAR(engine->omega, 0.375f * 1.2f * kRatedOmega, 2.0f);
}

TEST_F(EngineTest, EngineOffItsCraftStopsAtOnceAndDrivesNothing) {
    engine->start();
    engine->drivenOmega = 300.0f;
    // Leaving the craft is enough to stop the engine, even with fuel in the tank. The driven speed
    // is cut to 0 at once instead of running down.
    engine->brokenOff = true;
    stepEngine();
    EXPECT_FALSE(engine->running);
    EXPECT_EQ(engine->drivenOmega, 0.0f);
}

TEST_F(EngineTest, DrownedEngineIsDestroyedUntilItsPartIsReset) {
    engine->start();
    engine->waterDepth = 0.0002f;
    engine->forceCheck();
    EXPECT_TRUE(engine->running) << "0.0002 m is not yet too deep";
    engine->waterDepth = 0.001f;
    engine->forceCheck();
    EXPECT_FALSE(engine->running);
    EXPECT_EQ(craft.messageRecord.code, flight::kMessageHit);
    // The damage outlasts the stop: start() has no effect until resetBodyState clears it.
    engine->start();
    EXPECT_FALSE(engine->running);
    engine->resetBodyState();
    engine->start();
    EXPECT_TRUE(engine->running);
}

// ---- speed model ----

TEST_F(EngineTest, OneWayBearingLetsTheDrivenSideOverrunWhenTheThrottleIsCut) {
    for (bool bearing : {true, false}) {
        SCOPED_TRACE(bearing ? "bearing" : "rigid drive");
        engine->bearing = bearing;
        // Set directly, together with both speeds, so the spin can be tested without start() or a
        // tank check.
        engine->running = true;
        engine->omega = 500.0f;
        engine->drivenOmega = 500.0f;
        for (int i = 0; i < 5; ++i) {
            // The load must be given again before each spin, because a spin uses it up and clears
            // it.
            engine->addEngineLoad(0.0f, 0.01f);
            engine->engineSpin(kStepS, 0.0f);
        }
        if (bearing) {
            // The driven side coasts on its own here: five steps at 10 rad/s per second take off
            // 50 * kStepS, while the engine drops away beneath it.
            EXPECT_NEAR(engine->drivenOmega, 500.0f - 5 * 10.0f * kStepS, 1e-3f) << "10 rad/s lost per second";
            EXPECT_LE(engine->omega, engine->idleOmega) << "the engine falls to its idle speed";
            EXPECT_GT(engine->omega, 0.5f * engine->idleOmega);
        } else {
            // Without the bearing one speed serves both sides. The load's inertia then holds the
            // engine up, so in the same five steps it loses less than 50 rad/s and stays far above
            // idle.
            EXPECT_EQ(engine->drivenOmega, engine->omega) << "both slow together";
            EXPECT_GT(engine->omega, 450.0f);
        }
    }
}

TEST_F(EngineTest, StoppedEngineBrakesAndSpeedsStayWithinTheirCaps) {
    engine->addEngineLoad(std::nanf(""), 0.01f);
    EXPECT_EQ(engine->loadTorque, 0.0f) << "a load that is not a number is dropped";
    // The whole call is dropped and not just the bad torque, so the 0.01 passed with it does not
    // show up here.
    EXPECT_EQ(engine->loadInertia, 0.0005f);
    // Both speeds begin above the cap of 1.2 * 628.3, about 754 rad/s, so one spin has to bring
    // both down to it.
    engine->omega = 1.3f * kRatedOmega;
    engine->drivenOmega = 2.0f * kRatedOmega;
    engine->addEngineLoad(1000.0f, 0.01f);
    engine->running = true;
    engine->engineSpin(kStepS, 1.0f);
    EXPECT_FLOAT_EQ(engine->omega, 1.2f * engine->maxOmega) << "held at 1.2 x the rated speed";
    EXPECT_FLOAT_EQ(engine->drivenOmega, 1.2f * engine->maxOmega);
    EXPECT_EQ(engine->loadInertia, 0.0f);
    EXPECT_EQ(engine->loadTorque, 0.0f);

    engine->running = false;
    const float before = engine->omega;
    engine->engineSpin(kStepS, 1.0f);
    // A stopped engine brakes with a torque equal in number to its power in kW, 0.7457 for 1 hp.
    // Divided by the engine inertia this is the speed lost per second; the throttle of 1 passed to
    // the spin makes no difference.
    EXPECT_NEAR(engine->omega, before - engine->powerKw / engine->engineInertia * kStepS, 1e-2f);
    EXPECT_FLOAT_EQ(engine->engineTorque, -engine->powerKw);
}

// ---- rocket and turbine ----

TEST_F(EngineTest, RocketPushesAlongItsAxisAndStopsWhenItsTankIsDry) {
    engine->engineType = flight::kEngineRocket;
    engine->rocketThrust = 12.0f;
    engine->fuelUse = -2.0f;
    engine->start();
    stepEngine();
    // The thrust is held on the root body and not on the engine's own, and points along +Y.
    expectNear(heldForce(root->body), {0.0f, 12.0f, 0.0f});
    EXPECT_EQ(engine->soundPitch, 1.0f);
    EXPECT_EQ(tank->contents, 6.0f) << "a negative use must not fill the tank";

    // Large enough to empty the 6.0 in the tank within three steps, after which the engine must
    // have stopped by itself.
    engine->fuelUse = 100.0f;
    stepEngine(3);
    EXPECT_FALSE(engine->running);
}

TEST_F(EngineTest, TurbineSpoolsTowardsItsThrottleAndPushesBySpeedSquared) {
    engine->engineType = flight::kEngineTurbine;
    engine->spoolTime = 2.0f;
    engine->start();
    throttleAt(1.0f);
    stepEngine();
    // The speed rises by the rated speed over the spool time each second: 628.3 / 2 is about 314
    // rad/s per second, times one step.
    const float omega = kRatedOmega / 2.0f * kStepS;
    EXPECT_NEAR(engine->omega, omega, 1e-3f);
    const float share = omega / kRatedOmega;
    // The share is kStepS / 2 and it is squared, so the expected force is very small and needs the
    // tight tolerance.
    expectNear(heldForce(root->body), {0.0f, share * share * 5.9f * 5.0f, 0.0f}, 1e-6f);
    // Fuel use follows the throttle and not the speed, which has barely begun to rise.
    EXPECT_FLOAT_EQ(tank->contents, 6.0f - 1.0f * 1.1f * kStepS) << "burnt at full throttle";

    // The spool rate divides by this time, so 0 has to be treated apart: the speed stays as it
    // was.
    engine->spoolTime = 0.0f;
    stepEngine();
    EXPECT_NEAR(engine->omega, omega, 1e-3f) << "no spool time: no spooling and no thrust";
}

// ---- smoke, sound and record ----

std::string engineText(const flight::EngineRecord& values, const std::string& name = "engine") {
    // Builds the text of a complete engine part, with the common part values first and the
    // engine's own values after them.
    flight::PartRecord base;
    base.name = name;
    std::string own;
    flight::writeEngineRecordText(own, values, 0.0002f, 0.0005f);
    return flight::testrig::partText(flight::kKindEngine, base, own);
}

TEST_F(EngineTest, RunningFuelEnginePuffsOneExhaustParticleEachStep) {
    flight::EngineRecord values;
    // Without a tank the engine would stop in its first step and no smoke could be counted.
    values.tankIndex = tank->index;
    EnginePart& smoky = flight::testrig::readPart<EnginePart>(rig, craft, engineText(values));
    ASSERT_NE(smoky.smokeEmitter, nullptr);
    EXPECT_EQ(smoky.smokeEmitter->textureName, "extrasmoke.qxi");
    smoky.start();
    smoky.bodyPhysicsStep(kStepS);
    smoky.bodyPhysicsStep(kStepS);
    EXPECT_EQ(rig.particlesOf(*smoky.smokeEmitter), 2);

    values.engineType = flight::kEngineElectric;
    EnginePart& electric = flight::testrig::readPart<EnginePart>(rig, craft, engineText(values));
    electric.start();
    electric.bodyPhysicsStep(kStepS);
    // The motor has an emitter too, but its step adds no particle to it.
    EXPECT_EQ(rig.particlesOf(*electric.smokeEmitter), 0);
}

TEST_F(EngineTest, RecordSetsIdleTo1000RpmDerivesPowerAndReadsBackUnchanged) {
    flight::EngineRecord values;
    // This 3000 does not survive reading: the record path puts idle at 1000 rpm, whereas
    // setEnginePower on its own gives 2000.
    values.idleRpm = 3000.0f;
    values.rpm = 9000.0f;
    values.horsePower = 2.5f;
    values.engineType = flight::kEngineRocket;
    values.bearing = true;
    values.powerCurve[2] = 0.9f;
    values.smokeDir = {0.0f, 1.0f, 0.0f};
    EnginePart& read = flight::testrig::readPart<EnginePart>(rig, craft, engineText(values));
    EXPECT_EQ(read.idleRpm, 1000.0f);
    EXPECT_NEAR(read.idleOmega, 1000.0f / 60.0f * 2.0f * std::numbers::pi_v<float>, 1e-3f);
    EXPECT_NEAR(read.maxOmega, 300.0f * std::numbers::pi_v<float>, 1e-2f);
    // 4.5 * 2.5 * 0.00004 = 0.00045 for 2.5 hp on a craft of kind 1.
    EXPECT_NEAR(read.engineInertia, 4.5f * 2.5f * 0.00004f, 1e-9f);
    EXPECT_TRUE(read.bearing);
    EXPECT_EQ(read.powerCurve[2], 0.9f);
    expectNear(read.smokeDirBody, {0.0f, 1.0f, 0.0f});
    // The texture depends on the engine type; the fuel engine in the smoke test gets
    // extrasmoke.qxi.
    EXPECT_EQ(read.smokeEmitter->textureName, "rocketSmoke.qxi");

    // Two written texts are compared, not the first one with its input, because reading already
    // replaces the idle speed. Equality shows that a further read and write changes nothing more.
    std::string written;
    ASSERT_EQ(read.writePartRecord(written, false), S_OK);
    std::string again;
    ASSERT_EQ(flight::testrig::readPart<EnginePart>(rig, craft, written).writePartRecord(again, false), S_OK);
    EXPECT_EQ(again, written);
}

TEST_F(EngineTest, RefusedRecordSaysWhyAndLeavesTheEngineAsItWas) {
    const std::string good = engineText({});
    // The searched text must occur in the record. If it did not, find would return npos and
    // replace would throw std::out_of_range, so a change of layout makes the test fail loudly.
    const auto replaceFirst = [&good](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The record is spoiled in four ways: its last five characters are cut off, one of two numbers
    // is changed to a value the reader refuses, or a word stands where a number belongs.
    for (const std::string& text : {good.substr(0, good.size() - 5), replaceFirst("engine 1 ", "engine 6 "),
                                     replaceFirst(" 1 1 10 1 1 0 ", " 1 1 10 1 1 50 "), replaceFirst("vel 10", "vel x")}) {
        EnginePart fresh(rig.world);
        // A marker value. Together with the name, which must still be "body" although the text
        // says "engine", it shows that a refused record changes neither field.
        fresh.rpm = 1234.0f;
        sys::TokenReader in(text);
        std::int32_t kind = 0;
        std::string error;
        // The header has to be taken off the reader first, because readPartRecord goes on from
        // where it ends.
        ASSERT_TRUE(flight::readPartHeader(in, kind, error));
        EXPECT_EQ(fresh.readPartRecord(in, {}, craft, error), E_FAIL) << text;
        EXPECT_NE(error.find("engine record"), std::string::npos) << error;
        EXPECT_EQ(fresh.rpm, 1234.0f);
        EXPECT_EQ(fresh.name, "body");
    }
}

// Adds a sound system on a null audio device, so playing state and frequency can be checked
// without sound hardware.
class EngineSoundTest : public EngineTest {
protected:
    // Done here and not in a constructor, because the ASSERT macros need a function that returns
    // void. A fatal failure here also keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        folder.write("engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205))));
        // Name and folder must be set before setBodySound, which needs both to find the wave file.
        engine->soundName = "engine.wav";
        engine->partFolder = sys::ContentFolder(folder.path());
        engine->setBodySound(&system);
        ASSERT_NE(engine->partSound, nullptr);
    }
    std::uint32_t playedHz() { return engine->partSound->audioBuffer()->frequency(); }
    // Runs the engine at `share` of its rated speed; without power it keeps that speed.
    void spinAt(float share) {
        // A curve of zeros gives no torque, so the spin leaves the speed alone and just brings
        // soundPitch up to date for updateSound. The curve stays at zero for the rest of the test.
        engine->powerCurve.fill(0.0f);
        engine->omega = share * engine->maxOmega;
        engine->engineSpin(kStepS, 1.0f);
    }

    testsupport::TempFolder folder;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
};

TEST_F(EngineSoundTest, PitchFollowsTheSpeedRatioOverTheEnginesRange) {
    EXPECT_EQ(engine->partSound->minFrequency(), 10000);
    EXPECT_EQ(engine->partSound->maxFrequency(), 25000);
    engine->startSound();
    EXPECT_FALSE(engine->soundPlaying) << "a stopped engine is not heard";
    engine->start();
    EXPECT_TRUE(engine->partSound->isSoundPlaying());
    spinAt(0.5f);
    engine->updateSound();
    // 10000 + 0.5 * (25000 - 10000) = 17500 Hz.
    EXPECT_EQ(playedHz(), 17500u);
    spinAt(1.2f);
    engine->updateSound();
    // 10000 + 1.2 * 15000 = 28000 Hz. The maximum frequency is thus the pitch at rated speed and
    // not a ceiling; the speed cap of 1.2 is what limits the pitch.
    EXPECT_NEAR(static_cast<double>(playedHz()), 28000.0, 1.0) << "above rated speed the pitch goes on rising";
    // Clearing the flag is enough: the next updateSound sees it and ends the sound.
    engine->running = false;
    engine->updateSound();
    EXPECT_FALSE(engine->partSound->isSoundPlaying());
    EXPECT_FALSE(engine->soundPlaying);
}

}  // namespace
