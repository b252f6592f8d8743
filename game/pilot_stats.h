#pragma once
// One pilot's career: the counters the service keeps, the values derived from them
// (percentages, points, rank) and the 28 medals. The login fills the program's one record
// from the service's reply; a match copies it, updates it and uploads it. Main thread only.
// The password is a secret: nothing here logs or shows it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

inline constexpr int kMedalCount = 28;
inline constexpr int kRankCount = 10;
inline constexpr std::int32_t kMaxPoints = 999999;
inline constexpr std::size_t kMaxUserNameLength = 20;
inline constexpr std::size_t kMaxPasswordLength = 12;

struct PilotStats {
    std::int32_t reservedCounter = 0;  // always 0; the upload still sends it
    std::int32_t games = 0;
    std::int32_t wins = 0;
    std::int32_t lastPlaces = 0;
    float winPercentage = 0.0f;
    float lastPlacePercentage = 0.0f;
    std::int32_t shots = 0;
    std::int32_t kills = 0;
    float accuracy = 0.0f;            // percent
    std::int32_t bestAccuracy = 0;    // best single match, hundredths of a percent
    std::int32_t points = 0;          // always computePoints
    std::int32_t rank = 0;            // 0..9, from the points
    std::array<std::uint8_t, kMedalCount> medals{};  // 0 or 1 each; never cleared once set
    std::string userName;             // at most kMaxUserNameLength characters
    std::string password;             // at most kMaxPasswordLength characters
    std::int32_t firstStreak = 0;     // matches in a row without shooting down the lowest scorer
    std::int32_t secondStreak = 0;    // matches in a row without being shot down

    bool operator==(const PilotStats&) const = default;
};

// "Pilot Officer" .. "Air Chief Marshal"; "Unknown rank" for anything outside 0..9.
[[nodiscard]] std::string_view rankName(std::int32_t rank);

// games + 10 x wins + the bonus of every medal held, within 0..kMaxPoints.
[[nodiscard]] std::int32_t computePoints(const PilotStats& stats);
// The highest rank whose threshold the points reach (0 below the first).
[[nodiscard]] std::int32_t rankFromPoints(std::int32_t points);
[[nodiscard]] std::int32_t medalCount(const PilotStats& stats);

// Each sets the medals of its group whose condition holds, recomputes points and rank and
// returns the rank: first streak (medals 0..4), games (5..9), second streak (10..14).
std::int32_t awardStreakMedals(PilotStats& stats);
std::int32_t awardGamesMedals(PilotStats& stats);
std::int32_t awardSecondStreakMedals(PilotStats& stats);

// Percentages (a zero divisor keeps the old value), points and rank; returns the rank.
std::int32_t updateDerivedStats(PilotStats& stats);

// Fills the record from the body of a statistics reply: line 1 is skipped, lines 2..10 are
// games, wins, last places, first streak, second streak, shots, kills, points (ignored: the
// points are always recomputed) and best accuracy; lines 11..38 are the medals, a line
// beginning with '0' clearing one and any other line setting it. Medal lines the reply does
// not have leave those medals as they were. The text ends at its first NUL byte.
//
// A reply with fewer than ten lines, or a counter outside its range, is refused: false, and
// the record is unchanged. The points line is never looked at, so it refuses nothing.
[[nodiscard]] bool parsePilotStats(PilotStats& stats, std::string_view reply);

// The logged-in pilot's record for the whole run: the login fills it, the screens show it,
// every match copies and uploads it.
[[nodiscard]] PilotStats& globalPilotStats();

}  // namespace game
