#pragma once
// The engine, part kind 3: a physics body that turns its throttle channel into engine
// speed and torque for the propellers and rotors it drives, or into a thrust of its own.
// One class covers the five engine types (fuel, fixed-throttle fuel, electric, rocket,
// turbine). It burns from the tank part its record names, puffs exhaust smoke, plays a
// looping sound whose pitch follows its speed, is destroyed when it goes under water and
// reports its events to its craft as pilot messages.
//
// A driven rotor reads drivenOmega (or drivenPercent), adds its load with addEngineLoad
// during its own step and takes its propeller wash off `reaction`; the engine's next spin
// step uses and clears the load sums. Each step the craft sums the reactions of its
// engines, hands the sum to every part as the engine wash and clears them.
// Speeds in rad/s, torques in N m, inertias in kg m^2. Main thread only, inside loading
// and the fixed physics step.

#include <memory>
#include <string>

#include "flight/body/physics_body.h"
#include "flight/parts/engine_part_record.h"
#include "world/particles/particle_emitter.h"

namespace flight {

class FuelTankPart;

// A fuel engine or turbine whose own body moves faster than this (m/s) does not start.
inline constexpr float kEngineStartSpeedLimitMps = 1.8f;

class EnginePart : public PhysicsBody, public EngineRecord {
public:
    // Kind 3, part codes 2 and 8, one input on the throttle channel.
    explicit EnginePart(dWorldID world, const BodyGraphics& graphics = {});
    ~EnginePart() override;

    [[nodiscard]] std::unique_ptr<PhysicsBody> cloneMirrored() override;
    // The body's mirrored copy, then power, speed, type, fuel use, tank, bearing, clutch,
    // rocket thrust, load inertia, the smoke values with the exhaust point's x negated,
    // and the power curve.
    void copyMirroredInto(PhysicsBody& other) override;
    // Only while the engine runs.
    void startSound() override;
    // The body's sound, then the sound's range soundFreqLow..soundFreqHigh.
    void setBodySound(sound::SoundSystem* soundSystem) override;
    // A stopped engine falls silent; a running one is heard at its place, moving with
    // its carrier, at the pitch of its speed over its rated speed: soundFreqLow at rest,
    // soundFreqHigh at the rated speed and higher above it.
    void updateSound() override;
    // The body's reset, and the speeds and torques to 0 (running stays as it was); a
    // destroyed engine works again.
    void resetBodyState() override;
    // The body's break test, then an engine more than 0.0002 m under water is destroyed:
    // message 9, stopped, and it stays stopped until the part is reset.
    void forceCheck() override;
    // The engine step: throttle, exhaust smoke, fuel, speed, thrust. dt in s.
    void bodyPhysicsStep(float dtSeconds) override;
    // The body's record and the engine lines; the idle speed becomes 1000 rpm, the power
    // values are derived and, with smoke, the exhaust emitter is made. A record refused
    // in either part leaves the engine as it was.
    [[nodiscard]] Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                        std::string& error) override;
    [[nodiscard]] Status writePartRecord(std::string& out, bool saveMesh) override;
    // rpm, horsepower, fuel use, rocket and jet thrust, spool time, idle throttle and the
    // power curve, to and from their defaults.
    void storeBodyDefaults() override;
    void restoreBodyDefaults() override;

    // ---- the engine's own operations ----
    // Stores both and derives the power in kW, the rated and idle speeds in rad/s and the
    // engine's inertia (by the craft kind; a horsepower of 0 or less gives the default).
    virtual void setEnginePower(float horsePowerValue, float rpmValue);
    // Refused while the engine's own body moves faster than 1.8 m/s, for every type but
    // the electric motor and the rocket (message 1); a destroyed engine does not start.
    virtual void start();
    // Stops the engine unless the craft's throttle channel is locked; an engine whose
    // tank is empty stops all the same.
    virtual void stop();
    // 0..1: the fixed throttle of a fixed-throttle engine, else input 0 over the range
    // from the idle throttle to full.
    [[nodiscard]] virtual float throttle() const;

    // Speeds in percent of the rated speed; 0 for an engine rated at 0.
    [[nodiscard]] float enginePercent() const;
    [[nodiscard]] float drivenPercent() const;
    // A driven part's torque and inertia for the next spin step; a value that is not
    // finite is dropped.
    void addEngineLoad(float torqueNm, float inertiaKgM2);
    // The power factor at speed w: the curve's first value at or below idle, the last
    // falling off above the rated speed, linear between its points.
    [[nodiscard]] float powerCurveFactor(float omegaRadPerS) const;
    // The speed model of the propeller-driving engines: the engine's torque toward the
    // throttle's speed within its power, the load of the driven parts through a rigid
    // drive or a one-way bearing, and the pitch of its sound. dt in s.
    void engineSpin(float dtSeconds, float thr);
    // The part at tankIndex when it is a tank, else null.
    [[nodiscard]] FuelTankPart* feedingTank() const;

    // Derived by setEnginePower.
    float idleOmega = 0.0f;
    float powerKw = 0.0f;
    float maxOmega = 0.0f;
    float engineInertia = 0.0002f;
    // State.
    float omega = 0.0f;
    float drivenOmega = 0.0f;  // the driven side, what driven parts read
    float loadInertia = 0.0005f;
    float loadTorque = 0.0f;
    float engineTorque = 0.0f;  // the torque of the last spin step
    bool running = false;
    // Went under water: stays stopped until the part is reset.
    bool destroyed = false;
    // Cleared at the start of each engine step; driven rotors take their wash off it.
    d3dx::Vector3 reaction{};
    // smokeDir in the part's frame, set when the record is read.
    d3dx::Vector3 smokeDirBody{0.0f, 0.0f, -1.0f};
    // The exhaust; made by readPartRecord when the record sets smoke and the engine can
    // draw.
    std::unique_ptr<world::ParticleEmitter> smokeEmitter;

private:
    [[nodiscard]] std::int32_t craftKind() const;
    // Stops whatever the throttle channel says: an engine that has come off its craft
    // or is destroyed.
    void shutDown();
    void createSmokeEmitter();
    void emitExhaust(float thr);
    void rocketStep(float dtSeconds);
    void turbineStep(float dtSeconds, float thr);

    BodyGraphics partGraphics;
};

}  // namespace flight
