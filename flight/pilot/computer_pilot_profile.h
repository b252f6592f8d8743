#pragma once
// The tuning of one aircraft type's computer pilot: 41 values read from the text file
// "<name>.ap" in the aircraft's own folder, one keyword and one value per line. Only the
// order counts: the keyword is read as a word and never compared, so a misspelt keyword
// still fills the value of its line. Angles in degrees, speeds in m/s, distances in m,
// times in s, demands in fractions of full travel, strengths in channel units.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"

namespace flight {

inline constexpr int kAiProfileValueCount = 41;
inline constexpr const char* kAiProfileExtension = ".ap";

struct AiProfile {
    float takeOffAngle = 65.0f;
    float ailStrength = 900.0f;
    float elevStrength = 900.0f;
    float ruddStrength = 900.0f;
    float stallSpeed = 12.0f;
    float stallAOA = 10.0f;

    float lookAheadTime = 2.0f;
    float takeoffHeight = 4.0f;
    float responseGap = 0.3f;
    float responseRate = 0.2f;
    float rollSensitivity = 40.0f;
    float pitchSensitivity = 40.0f;
    float rollGain = 1.0f;
    float pitchGain = 2.0f;
    float rollIgnoreRoll = 50.0f;
    float rollIgnorePitch = 30.0f;
    float turnDistance = 2.0f;
    float waypointGroundAvoidance = 2.0f;
    float attackGroundAvoidance = 10.0f;
    float waypointStability = 0.2f;
    float combatStability = 0.2f;  // kept in the file; nothing flies with it
    float criuseThrottle = 0.0f;
    float lowAngleAdjust = 5.0f;
    float throUpAngle = 10.0f;

    float targetTimeOutMax = 3.0f;  // kept in the file; nothing flies with it
    float shootAngle = 2.0f;
    float velocityHeightCo = 0.02f;
    float velocityTargetCo = 0.02f;
    float attackBubble = 10.0f;
    float strikeVelocityBubble = 100.0f;
    float maxStrikeVelocity = 10.0f;
    std::int32_t skillLevel = 3;
    float chicken = 20.0f;
    float getOutLift = -1.0f;
    float timeInAttackModeMax = 5.0f;

    float gunMinRange = 5.0f;
    float gunMaxRange = 60.0f;
    float missileMinRange = 20.0f;   // kept in the file; nothing flies with it
    float missileMaxRange = 600.0f;  // kept in the file; nothing flies with it
    float missileReleasedTimeMax = 5.0f;
    float shootTimeMax = 1.0f;
};

// Reads the values in file order into `profile`. A file that ends early keeps the values
// of the lines it lacks; a value that is not finite, and a sensitivity or strength of 0 or
// less (they divide and scale every demand), keeps the value `profile` held. Answers how
// many lines delivered a value.
int readAiProfile(sys::TokenReader& in, AiProfile& profile);

// The text of a profile file: each line the keyword, a space and the value, with a blank
// line after lines 6, 24, 35 and 41.
[[nodiscard]] std::string writeAiProfile(const AiProfile& profile);

// "<name>.ap" in `aircraftFolder` into `profile`; false (and `profile` untouched) when the
// file cannot be read.
[[nodiscard]] bool loadAiProfileFile(const sys::ContentFolder& aircraftFolder, std::string_view name,
                                     AiProfile& profile);
// The file written atomically beside the model file; false when it cannot be written.
[[nodiscard]] bool saveAiProfileFile(const sys::ContentFolder& aircraftFolder, std::string_view name,
                                     const AiProfile& profile);

}  // namespace flight
