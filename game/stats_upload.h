#pragma once
// The end-of-match upload of a pilot's record to the service. The path carries the password:
// it must never be logged or shown.

#include <optional>
#include <string>

#include "game/pilot_stats.h"

namespace game {

inline constexpr std::int32_t kMaxUploadedStreak = 99;
inline constexpr std::int32_t kMaxUploadedShots = 999999;

// Lowers the streaks and the shot count of the record itself to what the upload can carry,
// then formats user name, password, the reserved counter, games, wins, last places, both
// streaks, shots, kills, points, best accuracy and the 28 medal flags ('1' held, '0' not).
// nullopt when a field does not fit its width (the record's limits are applied all the same).
[[nodiscard]] std::optional<std::string> uploadStatsUrl(PilotStats& stats);

}  // namespace game
