/*
 * Turns scores, shots and kills into a placing, changes to the pilot's record and short texts.
 * applyMatchResult raises the plain counters and streaks first, then lets the medal rules read
 * them, and refreshes the derived figures last. gainText compares two copies of the record, so the
 * caller has to keep one from before the update.
 */
#include "game/match_scoring.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

namespace game {

namespace {

constexpr std::int32_t kFullAccuracy = 10000;  // hundredths of a percent

// Searched from the front, ignoring case; the whole name must match, so "F-16A" earns nothing.
constexpr std::array<std::pair<std::string_view, int>, 5> kAircraftMedals{
    {{"Cessna", 20}, {"SpitfireVIII", 21}, {"Wildcat", 23}, {"Cap232", 24}, {"F-16", 26}}};

// Medal targets 1..8 in order.
constexpr std::array<int, 8> kTargetMedals{15, 16, 17, 18, 19, 25, 27, 22};

bool sameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Through unsigned char because tolower is undefined for negative values, which a plain
        // char above 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int aircraftMedalIndex(std::string_view aircraftName) {
    for (const auto& [name, medal] : kAircraftMedals) {
        if (sameWithoutCase(name, aircraftName)) return medal;
    }
    return -1;
}

int medalTargetIndex(int target) {
    if (target < 1 || target > static_cast<int>(kTargetMedals.size())) return -1;
    return kTargetMedals[static_cast<std::size_t>(target - 1)];
}

// Scores of 300, 500, 500 give slot 0 placing 3 and the other two placing 1. A slot outside the
// scores counts as first.
int placingOf(std::span<const std::int32_t> scores, int ownSlot) {
    if (ownSlot < 0 || static_cast<std::size_t>(ownSlot) >= scores.size()) return 1;
    const std::int32_t own = scores[static_cast<std::size_t>(ownSlot)];
    int placing = 1;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (static_cast<int>(i) != ownSlot && scores[i] > own) ++placing;
    }
    return placing;
}

std::string placingText(int placing) {
    switch (placing) {
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "%dth", placing);
            return text;
        }
    }
}

PlacingResult applyMatchResult(PilotStats& stats, const MatchResult& result) {
    PlacingResult outcome = PlacingResult::Average;
    ++stats.games;
    // Alone in a match the pilot always wins: the placing is 1.
    if (result.placing == 1) {
        ++stats.wins;
        outcome = PlacingResult::Win;
    } else if (result.placing >= result.playerCount) {
        // Ties can leave a match without a last place: with scores 5, 2, 2 both lower players have
        // placing 2 of 3 and count as average.
        ++stats.lastPlaces;
        outcome = PlacingResult::LastPlace;
    }
    stats.shots += result.shots;
    stats.kills += result.kills;
    if (result.shots > 0) {
        // Widened to 64 bits because kills times 10000 can exceed 32. 3 kills from 40 shots give
        // 750, or 7.5 percent; 2 kills from 1 shot give 20000, kept as 10000.
        const std::int64_t accuracy = static_cast<std::int64_t>(result.kills) * kFullAccuracy / result.shots;
        const auto kept = static_cast<std::int32_t>(std::clamp<std::int64_t>(accuracy, 0, kFullAccuracy));
        if (kept > stats.bestAccuracy) stats.bestAccuracy = kept;
    }
    // Each streak counts matches in a row without its event; one occurrence sends it back to 0.
    stats.firstStreak = result.shotSpoonHolder ? 0 : stats.firstStreak + 1;
    stats.secondStreak = result.shotDown ? 0 : stats.secondStreak + 1;
    (void)awardStreakMedals(stats);
    (void)awardGamesMedals(stats);
    (void)awardSecondStreakMedals(stats);
    (void)updateDerivedStats(stats);
    return outcome;
}

std::string gainText(const PilotStats& before, const PilotStats& after) {
    char text[96];
    std::snprintf(text, sizeof text, "You have gained %d point(s) and %d medal(s).", after.points - before.points,
                  medalCount(after) - medalCount(before));
    return text;
}

}  // namespace game
