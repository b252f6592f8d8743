#pragma once
// The end-of-match upload of a pilot's record to the service. The path carries the password:
// it must never be logged or shown.

#include <optional>
#include <string>

#include "game/pilot_stats.h"

namespace game {

// The most each counter's fixed-width field of the upload carries.
inline constexpr std::int32_t kMaxUploadedReserved = 99;
inline constexpr std::int32_t kMaxUploadedStreak = 99;
inline constexpr std::int32_t kMaxUploadedCounter = 999999;
inline constexpr std::int32_t kMaxUploadedBestAccuracy = 99999;

// Lowers every counter of the record itself to what its field carries (a negative one rises
// to 0), then formats user name, password, the reserved counter, games, wins, last places,
// both streaks, shots, kills, points, best accuracy and the 28 medal flags ('1' held, '0'
// not). So no counter, however large it has grown, refuses the upload; nullopt only when a
// text cannot be sent (a name of 100 characters or more, a control character) or the data
// does not fit the request.
[[nodiscard]] std::optional<std::string> uploadStatsUrl(PilotStats& stats);

}  // namespace game
