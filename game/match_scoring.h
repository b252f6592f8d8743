#pragma once
// The rules that turn a match into a pilot's record: the placing among the scores, its
// text, the end-of-match update of the statistics, the medals for shooting down certain
// aircraft types and those of the medal targets, and the gain message. No state of its
// own; main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/pilot_stats.h"

namespace game {

// The medal flag for shooting down an aircraft of the type, the name compared without
// regard to case; -1 for a type that earns none.
[[nodiscard]] int aircraftMedalIndex(std::string_view aircraftName);
// The medal flag of medal target 1..8 (message codes 13..20); -1 outside.
[[nodiscard]] int medalTargetIndex(int target);

// 1 + the number of other slots whose score is strictly higher: tied players share the
// better placing. `scores` holds the players' scores, slot order.
[[nodiscard]] int placingOf(std::span<const std::int32_t> scores, int ownSlot);
// "1st", "2nd", "3rd", else "%dth".
[[nodiscard]] std::string placingText(int placing);

enum class PlacingResult { Win, LastPlace, Average };

// What the pilot did in the match.
struct MatchResult {
    int placing = 1;
    int playerCount = 1;
    std::int32_t shots = 0;
    std::int32_t kills = 0;
    bool shotDown = false;
    bool shotSpoonHolder = false;
};

// The match into the record: games, wins or last places, shots and kills, the best
// accuracy (the match's kept within 0..10000 hundredths of a percent, since missile kills
// count as kills and may outnumber the shots), both streaks, the medals of the counters,
// percentages, points and rank. The placing decides which of the three it counted.
PlacingResult applyMatchResult(PilotStats& stats, const MatchResult& result);

// "You have gained %d point(s) and %d medal(s)." between the record before and after.
[[nodiscard]] std::string gainText(const PilotStats& before, const PilotStats& after);

}  // namespace game
