/*
 * Checks the arithmetic of a pilot's record and the reading of that record from a text reply of
 * the statistics service. Points come from games, wins and medal bonuses, and the rank follows
 * from the points; streaks and game counts award medals, which raise the points in turn. The
 * parser tests build a valid reply from kCounters and a list of medal lines, then change one line
 * to see its effect. A reply that is accepted fills counters and medals and has points, rank and
 * percentages computed afresh, while a refused one must leave the record exactly as it was.
 */
#include "game/pilot_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

// A statistics reply: a first line the reader skips, the nine counters, then medal lines.
std::string reply(const std::vector<std::string>& numbers, const std::vector<std::string>& medalLines) {
    std::string text = "1 OK";
    for (const auto& n : numbers) {
        text += "\n" + n;
    }
    for (const auto& m : medalLines) {
        text += "\n" + m;
    }
    return text;
}

// In order: games, wins, last places, first streak, second streak, shots, kills, points and best
// accuracy. Tests that replace one counter rely on these positions; index 7 is the points line,
// with a value far from the true 180 so that using it would show.
const std::vector<std::string> kCounters = {"40", "10", "3", "5", "2", "200", "50", "777777", "2500"};

std::vector<std::string> allMedalLines(const char* line) { return std::vector<std::string>(kMedalCount, line); }

struct RankCase {
    const char* name;
    std::int32_t points;
    std::int32_t rank;
    const char* rankText;
};

class RankTest : public ::testing::TestWithParam<RankCase> {};

// The two functions are chained as in use: the points give a rank number, and that number gives
// the name.
TEST_P(RankTest, PointsGiveRankAndName) {
    const auto& c = GetParam();
    const std::int32_t rank = rankFromPoints(c.points);
    EXPECT_EQ(rank, c.rank);
    EXPECT_EQ(rankName(rank), c.rankText);
}

// A threshold belongs to the rank it opens: 149 points are still rank 0 and 150 are rank 1, just
// as 9999 gives 8 and 10000 gives 9. Outside the table the rank stays at its ends, 0 for negative
// points and 9 for anything above the top.
INSTANTIATE_TEST_SUITE_P(Thresholds, RankTest,
                         ::testing::Values(RankCase{"none", 0, 0, "Pilot Officer"},
                                           RankCase{"just_below_first", 149, 0, "Pilot Officer"},
                                           RankCase{"first", 150, 1, "Flying Officer"},
                                           RankCase{"squadron_leader", 999, 3, "Squadron Leader"},
                                           RankCase{"just_below_top", 9999, 8, "Air Marshal"},
                                           RankCase{"top", 10000, 9, "Air Chief Marshal"},
                                           RankCase{"above_top", 999999, 9, "Air Chief Marshal"},
                                           RankCase{"negative", -5, 0, "Pilot Officer"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ranks run from 0 to 9, so these are the first values beyond each end. They must give a text
// instead of reading outside the table.
TEST(RankNameTest, OutsideTheTableIsUnknown) {
    EXPECT_EQ(rankName(10), "Unknown rank");
    EXPECT_EQ(rankName(-1), "Unknown rank");
}

TEST(PilotPointsTest, GamesWinsAndMedalBonuses) {
    PilotStats stats;
    stats.games = 40;
    stats.wins = 10;
    // One point for each game and ten for each win: 40 + 10 x 10.
    EXPECT_EQ(computePoints(stats), 140);

    EXPECT_EQ(awardGamesMedals(stats), 1);
    // The three medals that 40 games earn, 5 to 7, add 80 points to the 140. Awarding them also
    // stores the new sum in the record.
    EXPECT_EQ(stats.points, 220);
    for (int medal = 0; medal < kMedalCount; ++medal) {
        EXPECT_EQ(stats.medals[medal], (medal >= 5 && medal <= 7) ? 1 : 0) << "medal " << medal;
    }
    EXPECT_EQ(medalCount(stats), 3);
}

// With no games and no wins the sum is that of the medal bonuses alone, so a change to any single
// bonus shows here unless another offsets it.
TEST(PilotPointsTest, EveryMedalWithoutGamesIs1240) {
    PilotStats stats;
    stats.medals.fill(1);
    EXPECT_EQ(computePoints(stats), 1240);
    EXPECT_EQ(medalCount(stats), kMedalCount);
}

// Ten points for each of 2000000000 wins would come to 20000000000, far beyond a 32-bit integer.
// The cap must therefore hold for the true sum, not for one that has already wrapped.
TEST(PilotPointsTest, SumIsCappedWithoutOverflow) {
    PilotStats stats;
    stats.games = 2000000000;
    stats.wins = 2000000000;
    EXPECT_EQ(computePoints(stats), kMaxPoints);
}

TEST(PilotMedalTest, StreakGroupsAwardEveryReachedThresholdAndKeepOldMedals) {
    PilotStats stats;
    // A streak of 15 reaches all five thresholds of the first group, and one call awards them all,
    // not just the highest.
    stats.firstStreak = 15;
    awardStreakMedals(stats);
    for (int medal = 0; medal < 5; ++medal) {
        EXPECT_EQ(stats.medals[medal], 1) << "medal " << medal;
    }

    stats.secondStreak = 5;
    // A streak of 5 reaches the first three thresholds of the second group, medals 10 to 12, and
    // stops short of medal 13.
    awardSecondStreakMedals(stats);
    EXPECT_EQ(stats.medals[10], 1);
    EXPECT_EQ(stats.medals[11], 1);
    EXPECT_EQ(stats.medals[12], 1);
    EXPECT_EQ(stats.medals[13], 0);

    // A broken streak never takes a medal back.
    stats.firstStreak = 0;
    awardStreakMedals(stats);
    EXPECT_EQ(stats.medals[4], 1);
    // Games and wins are zero, so the points are bonuses only: 250 for the first group and 80 for
    // the second. Calling the award again with a streak of 0 neither removes them nor adds them
    // twice.
    EXPECT_EQ(stats.points, (10 + 25 + 45 + 70 + 100) + (10 + 25 + 45));
}

// The first update gives 2 of 8 as 25 %, 1 of 8 as 12.5 % and 3 of 400 as 0.75 %. With games and
// shots at zero there is nothing to divide by, and the earlier values stay.
TEST(PilotDerivedTest, PercentagesKeepTheirOldValueOnAZeroDivisor) {
    PilotStats stats;
    stats.games = 8;
    stats.wins = 2;
    stats.lastPlaces = 1;
    stats.shots = 400;
    stats.kills = 3;
    updateDerivedStats(stats);
    EXPECT_FLOAT_EQ(stats.winPercentage, 25.0f);
    EXPECT_FLOAT_EQ(stats.lastPlacePercentage, 12.5f);
    EXPECT_FLOAT_EQ(stats.accuracy, 0.75f);

    stats.games = 0;
    stats.shots = 0;
    updateDerivedStats(stats);
    EXPECT_FLOAT_EQ(stats.winPercentage, 25.0f);
    EXPECT_FLOAT_EQ(stats.accuracy, 0.75f);
}

TEST(ParsePilotStatsTest, FullReplyFillsCountersAndMedalsAndRecomputesPoints) {
    std::vector<std::string> medals = allMedalLines("0");
    medals[0] = "1";
    medals[27] = "1";
    PilotStats stats;
    // The reply carries no name, so the one already in the record has to survive the parsing.
    stats.userName = "ace";
    ASSERT_TRUE(parsePilotStats(stats, reply(kCounters, medals)));

    EXPECT_EQ(stats.games, 40);
    EXPECT_EQ(stats.wins, 10);
    EXPECT_EQ(stats.lastPlaces, 3);
    EXPECT_EQ(stats.firstStreak, 5);
    EXPECT_EQ(stats.secondStreak, 2);
    EXPECT_EQ(stats.shots, 200);
    EXPECT_EQ(stats.kills, 50);
    EXPECT_EQ(stats.bestAccuracy, 2500);
    EXPECT_EQ(medalCount(stats), 2);
    EXPECT_EQ(stats.medals[0], 1);
    EXPECT_EQ(stats.medals[27], 1);
    // The service's points line has no effect: 40 + 10 x 10 + 10 + 30.
    EXPECT_EQ(stats.points, 180);
    // The recomputed 180 points lie above the first threshold of 150. The 777777 of the points
    // line would have given the top rank, 9.
    EXPECT_EQ(stats.rank, 1);
    EXPECT_FLOAT_EQ(stats.winPercentage, 25.0f);
    EXPECT_FLOAT_EQ(stats.accuracy, 25.0f);
    EXPECT_EQ(stats.userName, "ace");
}

TEST(ParsePilotStatsTest, CarriageReturnsAndLooseNumbersReadAsTheServiceWritesThem) {
    // Leading blanks and a plus sign are accepted and reading stops at the first character that is
    // no digit, so "4 matches" is 4. A line without a number, such as "x", counts as 0, and "-0"
    // is not refused as negative.
    std::vector<std::string> counters = {" 12\r", "+3", "x", "4 matches", "-0", "10", "1", "0", "7"};
    PilotStats stats;
    ASSERT_TRUE(parsePilotStats(stats, reply(counters, allMedalLines("0\r"))));
    EXPECT_EQ(stats.games, 12);
    EXPECT_EQ(stats.wins, 3);
    EXPECT_EQ(stats.lastPlaces, 0);
    EXPECT_EQ(stats.firstStreak, 4);
    EXPECT_EQ(stats.secondStreak, 0);
    EXPECT_EQ(medalCount(stats), 0);
}

class PointsLineTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PointsLineTest, HasNoEffectAndNeverRefusesTheReply) {
    std::vector<std::string> counters = kCounters;
    PilotStats expected;
    ASSERT_TRUE(parsePilotStats(expected, reply(counters, allMedalLines("1"))));
    counters[7] = GetParam();
    PilotStats stats;
    ASSERT_TRUE(parsePilotStats(stats, reply(counters, allMedalLines("1"))));
    // Only the points line differs between the two replies, so comparing whole records shows that
    // it influences no field at all, not even when its number is too long for an integer.
    EXPECT_EQ(stats, expected);
    EXPECT_EQ(stats.points, computePoints(stats));
}

INSTANTIATE_TEST_SUITE_P(Lines, PointsLineTest,
                         ::testing::Values("-5", "1000000", "99999999999999999999999", "points", ""));

struct MedalLineCase {
    const char* name;
    const char* line;
    std::uint8_t flag;
};

class MedalLineTest : public ::testing::TestWithParam<MedalLineCase> {};

// A medal is cleared only by a line whose first character is 0. Any other line sets it, including
// an empty one and one with a blank before the 0.
TEST_P(MedalLineTest, FirstCharacterDecides) {
    std::vector<std::string> medals = allMedalLines("1");
    medals[13] = GetParam().line;
    PilotStats stats;
    // Every medal starts with the opposite of the expected flag, so the check passes only if the
    // parser really wrote medal 13.
    stats.medals.fill(1 - GetParam().flag);
    ASSERT_TRUE(parsePilotStats(stats, reply(kCounters, medals)));
    EXPECT_EQ(stats.medals[13], GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Lines, MedalLineTest,
                         ::testing::Values(MedalLineCase{"zero", "0", 0}, MedalLineCase{"zero_one", "01", 0},
                                           MedalLineCase{"one", "1", 1}, MedalLineCase{"space_zero", " 0", 1},
                                           MedalLineCase{"empty", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParsePilotStatsTest, MissingMedalLinesLeaveThoseMedalsAsTheyWere) {
    // Lines 11..20 carry medals 0..9 as "0"; nothing after line 20.
    const std::vector<std::string> first10(10, "0");
    for (const std::string& text : {reply(kCounters, first10), reply(kCounters, first10) + "\n"}) {
        PilotStats stats;
        // Set beforehand, so that the ten medals with a "0" line are seen to be cleared and the
        // others to keep their 1.
        stats.medals.fill(1);
        ASSERT_TRUE(parsePilotStats(stats, text));
        for (int medal = 0; medal < kMedalCount; ++medal) {
            EXPECT_EQ(stats.medals[medal], medal < 10 ? 0 : 1) << "medal " << medal;
        }
    }
}

// The s suffix makes the NUL and the lines behind it part of the string. A plain literal would be
// cut at the NUL when appended, and the test would no longer check anything.
TEST(ParsePilotStatsTest, TextEndsAtItsFirstNul) {
    using namespace std::string_literals;
    // Read past the NUL, medals 5, 6 and 7 would be set as well.
    const std::string text = reply(kCounters, std::vector<std::string>(5, "1")) + "\0\n1\n1"s;
    PilotStats stats;
    ASSERT_TRUE(parsePilotStats(stats, text));
    EXPECT_EQ(medalCount(stats), 5);
}

struct RefusedCase {
    const char* name;
    std::string reply;
};

class RefusedReplyTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedReplyTest, RecordIsUnchanged) {
    PilotStats stats;
    stats.games = 7;
    stats.wins = 1;
    stats.medals[3] = 1;
    // Fills in percentages and points too, so the comparison with the copy also notices a refused
    // reply that had already changed a derived value.
    updateDerivedStats(stats);
    const PilotStats before = stats;
    EXPECT_FALSE(parsePilotStats(stats, GetParam().reply));
    EXPECT_EQ(stats, before);
}

std::vector<std::string> countersWith(std::size_t index, const char* value) {
    std::vector<std::string> counters = kCounters;
    counters[index] = value;
    return counters;
}

// Ten lines are needed, and the status line with eight counters makes nine; a final line feed does
// not make up for the missing one. The length 22 counts the NUL, so the lines after it are in the
// string and the refusal comes from the NUL ending the text. The remaining cases are a negative
// counter and counters wider than six digits, or five for the best accuracy.
INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusedReplyTest,
    ::testing::Values(
        RefusedCase{"empty", ""}, RefusedCase{"status_only", "1"},
        RefusedCase{"nine_lines", reply({"1", "2", "3", "4", "5", "6", "7", "8"}, {})},
        RefusedCase{"ninth_line_feed_at_end", reply({"1", "2", "3", "4", "5", "6", "7", "8"}, {}) + "\n"},
        RefusedCase{"cut_by_nul", std::string("1\n2\n3\0\n4\n5\n6\n7\n8\n9\n10\n", 22)},
        RefusedCase{"negative_games", reply(countersWith(0, "-4"), allMedalLines("1"))},
        RefusedCase{"wins_past_six_digits", reply(countersWith(1, "1000000"), allMedalLines("1"))},
        RefusedCase{"overflowing_shots", reply(countersWith(5, "99999999999999999999999"), allMedalLines("1"))},
        RefusedCase{"best_accuracy_past_five_digits", reply(countersWith(8, "100000"), allMedalLines("1"))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
