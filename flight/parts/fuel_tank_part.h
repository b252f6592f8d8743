#pragma once
// The part of kind 5: a tank holding the fuel of a fuel engine, rocket or turbine, or a
// battery holding the charge of an electric motor. The engines that name the tank's
// index burn from it once per step while they run (several may share one tank); the
// tank warns its pilot once when it falls below 10 %, reports every burn while empty,
// scales an electric motor's throttle down below 20 % of a battery, and is refilled to
// its fill level when the craft is reset or a fuel pickup is taken. Its contents weigh
// nothing: the body weighs what its part record says. Main thread only.
//
// What the craft and the engines call:
// - readPartRecord / writePartRecord: the part record, then the tank's own line
//   "fuelType 1 capacity 6 dcapacity 6 fillLevel 100 defFillLevel 100";
// - burn (rate, dt) each step an engine runs, isEmpty, batteryFactor;
// - refill (the craft's refuel and a fuel pickup); resetBodyState refills too;
// - fillPercent, read directly for the craft's average tank fill.

#include <cstdint>
#include <string>

#include "flight/body/physics_body.h"

namespace flight {

// What fuelType says a battery; every other value is fuel.
inline constexpr std::int32_t kFuelTypeFuel = 1;
inline constexpr std::int32_t kFuelTypeBattery = 2;
// Below this fill (percent) the pilot is warned, once per refill.
inline constexpr float kLowFillPercent = 10.0f;
// Below this fill (percent) a battery gives its motor less than full throttle.
inline constexpr float kBatteryFullPowerPercent = 20.0f;
// What a burn takes beyond the rate it is asked for.
inline constexpr float kBurnFactor = 1.1f;

class FuelTankPart : public PhysicsBody {
public:
    // A full fuel tank of capacity 6, kind 5 with part code 3 and sub code 9.
    explicit FuelTankPart(dWorldID world, const BodyGraphics& graphics = {});

    // The body back to its model pose, then refill.
    void resetBodyState() override;
    // The part record, then the tank's line, whose keywords must be the writer's. A
    // refused record (E_FAIL, the reason in `error`) leaves the tank as it was; an
    // accepted one leaves it refilled to its fill level.
    [[nodiscard]] Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                        std::string& error) override;
    [[nodiscard]] Status writePartRecord(std::string& out, bool saveMesh) override;
    // The body's pairs, then capacity and fillLevel into their defaults and back.
    void storeBodyDefaults() override;
    void restoreBodyDefaults() override;

    // Takes rate x 1.1 x dt (dt in s, the rate in units of capacity per second). True
    // when the tank is then empty: contents and fillPercent 0 and kMessageTankEmpty
    // posted, at every call while empty. Otherwise fillPercent follows, and the first
    // fall below kLowFillPercent since the last refill posts kMessageFuelLow, or
    // kMessageBatteryLow for a battery.
    [[nodiscard]] bool burn(float rate, float dtS);
    [[nodiscard]] bool isEmpty() const { return contents <= 0.0f; }
    // An electric motor's throttle factor: fillPercent / 20 for a battery below 20 %,
    // else 1.
    [[nodiscard]] float batteryFactor() const;
    // To fillLevel percent of capacity, and the low warning armed again.
    void refill();

    float capacity = 6.0f;
    float defCapacity = 6.0f;
    float contents = 6.0f;  // in the units of capacity
    float fillPercent = 100.0f;
    float fillLevel = 100.0f;  // percent a refill fills to
    float defFillLevel = 100.0f;
    bool lowWarned = false;
    std::int32_t fuelType = kFuelTypeFuel;
};

}  // namespace flight
