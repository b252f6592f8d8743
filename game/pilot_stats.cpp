#include "game/pilot_stats.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace game {

namespace {

constexpr std::array<std::string_view, kRankCount> kRankNames = {
    "Pilot Officer", "Flying Officer", "Flight Lieutenant", "Squadron Leader", "Wing Commander",
    "Group Captain", "Air Commodore",  "Air Vice Marshal",  "Air Marshal",     "Air Chief Marshal"};
constexpr std::array<std::int32_t, kRankCount> kRankThresholds = {0,    150,  350,  650,  1000,
                                                                  1800, 3000, 4800, 7000, 10000};

// Medals 0..19 come in four groups of five with the same bonuses; 20..27 are worth 30 each.
constexpr std::array<std::int32_t, 5> kGroupBonus = {10, 25, 45, 70, 100};
constexpr std::int32_t kSingleMedalBonus = 30;
constexpr int kGroupedMedals = 20;

constexpr int kFirstStreakMedal = 0;
constexpr int kGamesMedal = 5;
constexpr int kSecondStreakMedal = 10;
constexpr std::array<std::int32_t, 5> kFirstStreakThresholds = {2, 4, 7, 10, 15};
constexpr std::array<std::int32_t, 5> kGamesThresholds = {4, 15, 40, 100, 300};
constexpr std::array<std::int32_t, 5> kSecondStreakThresholds = {2, 3, 5, 7, 10};

// What the service may hand back: every counter fits the six digits the upload sends it in,
// the best accuracy the five. Anything else is not a reply of the service.
constexpr std::int64_t kMaxCounter = 999999;
constexpr std::int64_t kMaxBestAccuracy = 99999;

constexpr int kFirstNumberLine = 1;   // line 2, counted from 0
constexpr int kNumberLines = 9;       // lines 2..10
constexpr int kPointsLine = 7;        // line 9, counted from line 2
constexpr int kFirstMedalLine = 10;   // line 11
constexpr int kRequiredLines = kFirstNumberLine + kNumberLines;

std::int32_t medalBonus(int medal) {
    return medal < kGroupedMedals ? kGroupBonus[static_cast<std::size_t>(medal % 5)] : kSingleMedalBonus;
}

std::int32_t awardGroup(PilotStats& stats, int firstMedal, std::int32_t value,
                        const std::array<std::int32_t, 5>& thresholds) {
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        if (value >= thresholds[i]) {
            stats.medals[static_cast<std::size_t>(firstMedal) + i] = 1;
        }
    }
    stats.points = computePoints(stats);
    stats.rank = rankFromPoints(stats.points);
    return stats.rank;
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal number as the service writes it: leading white space, an optional sign, then
// digits up to the first other character; no digits read as 0. Values too large to be a
// counter come back as nullopt rather than wrapping.
std::optional<std::int64_t> readDecimal(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isCSpace(line[i])) {
        ++i;
    }
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > kMaxCounter * 10) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

// The reply's lines. A line feed at the very end of the text starts no further line, so a
// reply cut off behind a line feed does not count as carrying one more (empty) medal line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string_view rankName(std::int32_t rank) {
    if (rank < 0 || rank >= kRankCount) {
        return "Unknown rank";
    }
    return kRankNames[static_cast<std::size_t>(rank)];
}

std::int32_t computePoints(const PilotStats& stats) {
    std::int64_t sum = static_cast<std::int64_t>(stats.games) + 10 * static_cast<std::int64_t>(stats.wins);
    for (int medal = 0; medal < kMedalCount; ++medal) {
        if (stats.medals[static_cast<std::size_t>(medal)] != 0) {
            sum += medalBonus(medal);
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxPoints));
}

std::int32_t rankFromPoints(std::int32_t points) {
    std::int32_t rank = 0;
    for (std::size_t i = 0; i < kRankThresholds.size(); ++i) {
        if (kRankThresholds[i] <= points) {
            rank = static_cast<std::int32_t>(i);
        }
    }
    return rank;
}

std::int32_t medalCount(const PilotStats& stats) {
    return static_cast<std::int32_t>(std::count_if(stats.medals.begin(), stats.medals.end(),
                                                   [](std::uint8_t flag) { return flag != 0; }));
}

std::int32_t awardStreakMedals(PilotStats& stats) {
    return awardGroup(stats, kFirstStreakMedal, stats.firstStreak, kFirstStreakThresholds);
}

std::int32_t awardGamesMedals(PilotStats& stats) {
    return awardGroup(stats, kGamesMedal, stats.games, kGamesThresholds);
}

std::int32_t awardSecondStreakMedals(PilotStats& stats) {
    return awardGroup(stats, kSecondStreakMedal, stats.secondStreak, kSecondStreakThresholds);
}

std::int32_t updateDerivedStats(PilotStats& stats) {
    if (stats.games > 0) {
        stats.winPercentage = static_cast<float>(stats.wins) * 100.0f / static_cast<float>(stats.games);
        stats.lastPlacePercentage = static_cast<float>(stats.lastPlaces) * 100.0f / static_cast<float>(stats.games);
    }
    if (stats.shots > 0) {
        stats.accuracy = static_cast<float>(stats.kills) * 100.0f / static_cast<float>(stats.shots);
    }
    stats.points = computePoints(stats);
    stats.rank = rankFromPoints(stats.points);
    return stats.rank;
}

bool parsePilotStats(PilotStats& stats, std::string_view reply) {
    reply = reply.substr(0, reply.find('\0'));
    const std::vector<std::string_view> lines = splitLines(reply);
    if (lines.size() < static_cast<std::size_t>(kRequiredLines)) {
        return false;
    }

    std::array<std::int32_t, kNumberLines> numbers{};
    for (int i = 0; i < kNumberLines; ++i) {
        if (i == kPointsLine) {
            continue;  // recomputed below: whatever the line holds cannot refuse the reply
        }
        const auto value = readDecimal(lines[static_cast<std::size_t>(kFirstNumberLine + i)]);
        const std::int64_t limit = i == kNumberLines - 1 ? kMaxBestAccuracy : kMaxCounter;
        if (!value || *value < 0 || *value > limit) {
            return false;
        }
        numbers[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(*value);
    }

    PilotStats parsed = stats;
    parsed.games = numbers[0];
    parsed.wins = numbers[1];
    parsed.lastPlaces = numbers[2];
    parsed.firstStreak = numbers[3];
    parsed.secondStreak = numbers[4];
    parsed.shots = numbers[5];
    parsed.kills = numbers[6];
    parsed.bestAccuracy = numbers[8];
    for (int medal = 0; medal < kMedalCount; ++medal) {
        const std::size_t line = static_cast<std::size_t>(kFirstMedalLine + medal);
        if (line >= lines.size()) {
            break;
        }
        parsed.medals[static_cast<std::size_t>(medal)] = lines[line].starts_with('0') ? 0 : 1;
    }
    updateDerivedStats(parsed);
    stats = parsed;
    return true;
}

PilotStats& globalPilotStats() {
    static PilotStats stats;
    return stats;
}

}  // namespace game
