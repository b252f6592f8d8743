#pragma once
// The engine's own values after the physics body's part record, eight lines:
//   "engine" type rpm defRpm horsePower defHorsePower spare1 fuelUse defFuelUse
//            tankIndex idleRpm spare2 fixedThrottle idleThrottle defIdleThrottle
//            rocketThrust defRocketThrust
//   jetThrust defJetThrust spoolTime defSpoolTime
//   "powerCurve" five pairs, the default before the current value
//   "smoke" flag "scale" s "rate" r "age" a "damping" d "cone" c "vel" v "fade" f "pos" x y z
//   "dir" x y z
//   "engIn" two values: the writer puts the engine's and its load's inertia, the reader
//           takes two words and ignores them
//   "clutch" flag
//   "bearing" flag
// An engine type outside 1..5 or a tank index outside the craft refuses the record.

#include <array>
#include <cstdint>
#include <string>

#include "engine/sys/token_reader.h"
#include "flight/body/part_record.h"
#include "platform/d3dx/math.h"

namespace flight {

// Engine types.
inline constexpr std::int32_t kEngineFuel = 1;
inline constexpr std::int32_t kEngineFixedThrottle = 2;  // a fuel engine that ignores its channel
inline constexpr std::int32_t kEngineElectric = 3;
inline constexpr std::int32_t kEngineRocket = 4;
inline constexpr std::int32_t kEngineTurbine = 5;

// Power factors at 0, 1/4, 1/2, 3/4 and 1 of the rated speed.
inline constexpr int kPowerCurvePoints = 5;
using PowerCurve = std::array<float, kPowerCurvePoints>;

struct EngineRecord {
    std::int32_t engineType = kEngineFuel;
    float rpm = 18000.0f;  // rated speed, revolutions per minute
    float defRpm = 18000.0f;
    float horsePower = 1.0f;
    float defHorsePower = 1.0f;
    float engineSpare1 = 10.0f;  // carried without effect
    // Per second: a rocket's use, and a turbine's at full throttle.
    float fuelUse = 1.0f;
    float defFuelUse = 1.0f;
    std::int32_t tankIndex = 0;  // the part that feeds the engine
    float idleRpm = 2000.0f;     // 1000 once a record is read
    float engineSpare2 = 0.5f;   // carried without effect
    float fixedThrottle = 1.0f;  // throttle of a fixed-throttle engine
    float idleThrottle = 0.1f;   // throttle at the bottom of the channel's travel
    float defIdleThrottle = 0.1f;
    float rocketThrust = 1.0f;  // N
    float defRocketThrust = 1.0f;
    float jetThrust = 5.9f;  // thrust factor of a turbine
    float defJetThrust = 5.9f;
    float spoolTime = 3.0f;  // s a turbine takes from standstill to full speed
    float defSpoolTime = 3.0f;
    PowerCurve powerCurve{0.5f, 0.8f, 0.95f, 1.0f, 0.8f};
    PowerCurve defPowerCurve{0.5f, 0.8f, 0.95f, 1.0f, 0.8f};
    // Exhaust smoke.
    bool smoke = true;
    float smokeScale = 0.1f;  // start scale of the particles
    float smokeRate = 0.5f;   // end scale of the particles
    float smokeAge = 0.5f;    // particle life, s
    float smokeDamping = 0.005f;
    float smokeCone = 1.0f;  // spread of the emission cone, degrees
    float smokeVel = 10.0f;  // exhaust speed, m/s
    float smokeFade = 0.1f;  // part of the life after which a particle fades
    d3dx::Vector3 smokePos{};  // exhaust point, model-file coordinates
    d3dx::Vector3 smokeDir{0.0f, 0.0f, -1.0f};
    bool clutch = false;  // carried without effect
    bool bearing = false;  // one-way bearing between the engine and its driven side
};

// On a refusal `record` is unchanged and `error` says why.
[[nodiscard]] bool readEngineRecordText(sys::TokenReader& in, EngineRecord& record, std::string& error);
// The eight lines, each ended by a line end; the "engIn" line carries the two inertias.
void writeEngineRecordText(std::string& out, const EngineRecord& record, float engineInertia, float loadInertia);

}  // namespace flight
