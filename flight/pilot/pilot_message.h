#pragma once
// Pilot messages: how the parts of an aircraft, its weapons and the pickups report
// events to the match. A pilot keeps one message at a time, the highest code posted
// since the match last took it, so the order of the codes is their priority.

#include <cstdint>
#include <string>

namespace flight {

inline constexpr std::int32_t kMessageNone = 0;
inline constexpr std::int32_t kMessageEngineStartWhileMoving = 1;
inline constexpr std::int32_t kMessageFuelLow = 2;
inline constexpr std::int32_t kMessageBatteryLow = 3;
inline constexpr std::int32_t kMessageTankEmpty = 4;  // fuel or battery
inline constexpr std::int32_t kMessageEngineFailure = 5;
inline constexpr std::int32_t kMessagePartFailure = 6;
inline constexpr std::int32_t kMessageControlFailure = 7;
inline constexpr std::int32_t kMessageGearFailure = 8;
// Hit or destroyed. This code and every higher one also puts the pilot into its hit
// mode.
inline constexpr std::int32_t kMessageHit = 9;
inline constexpr std::int32_t kMessageNoFreeMount = 10;
// Medals 1..8 are reported as 13..20.
inline constexpr std::int32_t kMessageMedalBase = 12;
inline constexpr std::int32_t kMedalCount = 8;
inline constexpr std::int32_t kMessageFuel = 21;
inline constexpr std::int32_t kMessageAmmunition = 22;
inline constexpr std::int32_t kMessageMissile = 23;
inline constexpr std::int32_t kMessageRepair = 24;
inline constexpr std::int32_t kMessageCheckpoint = 25;

// medal in 1..kMedalCount.
[[nodiscard]] constexpr std::int32_t medalMessage(std::int32_t medal) { return kMessageMedalBase + medal; }

// The message record: the pending code and when it was posted (or, with code 0, when
// the record was made), in milliseconds of the program clock.
struct TimeStamp {
    std::string text;  // always empty: messages carry no text
    std::int32_t code = kMessageNone;
    std::uint32_t timeMs = 0;
};

// An empty record stamped with the current time.
[[nodiscard]] TimeStamp freshTimeStamp();

}  // namespace flight
