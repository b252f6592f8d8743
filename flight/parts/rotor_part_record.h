#pragma once
// The rotor's own values after the wing lines of its record, fifteen lines:
//   "rotor" pitchMin defPitchMin pitchMax defPitchMax pitchMode gearRatio
//   "procession" precessionDamping def precessionCoupling def
//   two values without effect (the default first)
//   drivingEngineIndex, a value without effect and its default
//   cyclicGain 0 and 1, their defaults
//   "Gyro" gyroGain def gyroOff "GyroSensitivity" gyroSensitivity def
//   "offsetPitch" a value without effect and its default, torqueFeedback def
//   "torqueEffect" two values without effect
//   "bladeStiffness" two values without effect
//   "Response" two values without effect
//   "spinDirection" value def
//   "props" propDiameter def propPitch def noStrike
//   "sideDragEffect" value def
//   "ductedFan" flag
//   "windAdj" value def
// Pitches in degrees, propeller sizes in inches. An engine index outside the craft
// refuses the record.

#include <array>
#include <cstdint>
#include <string>

#include "engine/sys/token_reader.h"

namespace flight {

// How the blades take their pitch in the rotor-disc model.
inline constexpr std::int32_t kPitchFixed = 1;
inline constexpr std::int32_t kPitchInputScaled = 2;
inline constexpr std::int32_t kPitchCollectiveCyclic = 3;

using ValuePair = std::array<float, 2>;

struct RotorRecord {
    float pitchMin = -3.0f;
    float defPitchMin = -3.0f;
    float pitchMax = 7.0f;
    float defPitchMax = 7.0f;
    std::int32_t pitchMode = kPitchFixed;
    // The engine's driven speed over the rotor speed; 0 or less counts as 1.
    float gearRatio = 1.0f;
    float precessionDamping = 0.001f;
    float defPrecessionDamping = 0.001f;
    float precessionCoupling = 0.0f;
    float defPrecessionCoupling = 0.0f;
    ValuePair processionSpare{0.0f, 0.0f};  // default first
    std::int32_t drivingEngineIndex = 0;     // the engine part that drives the rotor
    ValuePair engineSpare{0.25f, 0.25f};
    // Cyclic gains in degrees, for inputs 1 and 2.
    ValuePair cyclicGain{7.0f, 7.0f};
    ValuePair defCyclicGain{7.0f, 7.0f};
    float gyroGain = 1.0f;
    float defGyroGain = 1.0f;
    bool gyroOff = false;
    float gyroSensitivity = 4.0f;
    float defGyroSensitivity = 4.0f;
    ValuePair offsetPitchSpare{0.0f, 0.0f};
    float torqueFeedback = 0.0f;
    float defTorqueFeedback = 0.0f;
    ValuePair torqueEffect{0.05f, 0.05f};
    ValuePair bladeStiffness{1.0f, 1.0f};
    ValuePair response{0.0f, 0.0f};
    // -1 once a record is read: the blades always turn the negative way about y.
    float spinDirection = -1.0f;
    float defSpinDirection = -1.0f;
    float propDiameter = 10.0f;  // inches
    float defPropDiameter = 10.0f;
    float propPitch = 6.0f;  // inches
    float defPropPitch = 6.0f;
    bool noStrike = false;
    float sideDragEffect = 0.02f;
    float defSideDragEffect = 0.02f;
    bool ductedFan = false;
    float windAdj = 3.0f;
    float defWindAdj = 3.0f;
};

// On a refusal `record` is unchanged and `error` says why. The spin direction is read
// as it stands; the rotor replaces it.
[[nodiscard]] bool readRotorRecordText(sys::TokenReader& in, RotorRecord& record, std::string& error);
// The fifteen lines, each ended by a line end.
void writeRotorRecordText(std::string& out, const RotorRecord& record);

}  // namespace flight
