// The end-of-match rules: placings and their texts, the record's update with accuracy and
// streaks, the aircraft-type medals and the gain message.

#include "game/match_scoring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::MatchResult;
using game::PilotStats;
using game::PlacingResult;

// The scores stand in slot order, and ownSlot picks the one whose placing is asked for.
struct PlacingCase {
    const char* name;
    std::vector<std::int32_t> scores;
    int ownSlot;
    int placing;
    PlacingResult result;
};

class PlacingTest : public ::testing::TestWithParam<PlacingCase> {};

// The placing is one more than the number of higher scores, so equal scores share the better
// place. It then goes into an empty record together with the player count.
TEST_P(PlacingTest, PlacingAndWhatItCounts) {
    const PlacingCase& c = GetParam();
    const int placing = game::placingOf(c.scores, c.ownSlot);
    EXPECT_EQ(placing, c.placing);
    PilotStats stats;
    // The braces fill only the placing and the player count. The other fields of the result keep
    // their defaults.
    const PlacingResult r = game::applyMatchResult(stats, {placing, static_cast<int>(c.scores.size())});
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(stats.games, 1);
    EXPECT_EQ(stats.wins, c.result == PlacingResult::Win ? 1 : 0);
    EXPECT_EQ(stats.lastPlaces, c.result == PlacingResult::LastPlace ? 1 : 0);
}

// With {5, 10, 0, 20} slot 0 has two scores above it and is third of four, an average result. In
// {50, 0, 0} both zeros are second of three, so nobody counts as last. Alone, a player is first
// and last at once, and the win takes precedence.
INSTANTIATE_TEST_SUITE_P(
    Scores, PlacingTest,
    ::testing::Values(PlacingCase{"first_of_a_shared_lead", {30, 30, 10}, 0, 1, PlacingResult::Win},
                      PlacingCase{"second_of_a_shared_lead", {30, 30, 10}, 1, 1, PlacingResult::Win},
                      PlacingCase{"third_is_last", {30, 30, 10}, 2, 3, PlacingResult::LastPlace},
                      PlacingCase{"equal_pair_both_win", {-15, -15}, 1, 1, PlacingResult::Win},
                      PlacingCase{"alone_always_wins", {-200}, 0, 1, PlacingResult::Win},
                      PlacingCase{"middle_is_average", {5, 10, 0, 20}, 0, 3, PlacingResult::Average},
                      PlacingCase{"tied_last_pair", {50, 0, 0}, 1, 2, PlacingResult::Average}),
    [](const auto& info) { return std::string(info.param.name); });

// Only 1, 2 and 3 have endings of their own; 4 and 6 check the common one.
TEST(PlacingText, OrdinalsAndTheRest) {
    EXPECT_EQ(game::placingText(1), "1st");
    EXPECT_EQ(game::placingText(2), "2nd");
    EXPECT_EQ(game::placingText(3), "3rd");
    EXPECT_EQ(game::placingText(4), "4th");
    EXPECT_EQ(game::placingText(6), "6th");
}

// Accuracy is kept in hundredths of a percent, so 250 stands for 2.5 % and 10000 for 100 %.
struct AccuracyCase {
    const char* name;
    std::int32_t shots;
    std::int32_t kills;
    std::int32_t bestBefore;
    std::int32_t bestAfter;
};

class AccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

// The best accuracy changes only when the match's is higher, but shots and kills are added to the
// totals in either case.
TEST_P(AccuracyTest, TheMatchAccuracyReplacesOnlyALowerBest) {
    const AccuracyCase& c = GetParam();
    PilotStats stats;
    stats.bestAccuracy = c.bestBefore;
    MatchResult result;
    result.shots = c.shots;
    result.kills = c.kills;
    game::applyMatchResult(stats, result);
    EXPECT_EQ(stats.bestAccuracy, c.bestAfter);
    EXPECT_EQ(stats.shots, c.shots);
    EXPECT_EQ(stats.kills, c.kills);
}

// 3 kills with 120 shots give 3 * 10000 / 120 = 250, which replaces 249. 12 kills with 10 shots
// would give 12000 and are held at 10000. Without a shot there is nothing to divide by, so the
// best stays at 4100 although the 2 kills still count.
INSTANTIATE_TEST_SUITE_P(
    Matches, AccuracyTest,
    ::testing::Values(AccuracyCase{"replaces_a_lower_best", 120, 3, 249, 250},
                      AccuracyCase{"keeps_an_equal_best", 120, 3, 250, 250},
                      // Missile kills count as kills: 12 of 10 shots is kept at 100 %.
                      AccuracyCase{"more_kills_than_shots", 10, 12, 0, 10000},
                      AccuracyCase{"no_shot_keeps_the_best", 0, 2, 4100, 4100}),
    [](const auto& info) { return std::string(info.param.name); });

// Two matches run on one record, so the second starts from the streaks the first one left.
// Shooting the spoon holder sets firstStreak from 4 to 0, while not being shot down takes
// secondStreak from 7 to 8. The second match reverses both: 0 becomes 1, and 8 becomes 0.
TEST(MatchResult, StreaksFollowTheSpoonHolderAndTheOwnLoss) {
    PilotStats stats;
    stats.firstStreak = 4;
    stats.secondStreak = 7;
    MatchResult win;
    win.shotSpoonHolder = true;  // even with a win
    game::applyMatchResult(stats, win);
    EXPECT_EQ(stats.firstStreak, 0);
    EXPECT_EQ(stats.secondStreak, 8);

    MatchResult lost;
    lost.placing = 2;
    lost.playerCount = 2;
    lost.shotDown = true;
    game::applyMatchResult(stats, lost);
    EXPECT_EQ(stats.firstStreak, 1);
    EXPECT_EQ(stats.secondStreak, 0);
    // The stored points must match a fresh computation from the finished record, so they have to
    // be worked out after the streaks and totals have changed.
    EXPECT_EQ(stats.points, game::computePoints(stats)) << "points and rank are recomputed";
}

// The copy is taken before the medal is set, as the gain is the difference between the record at
// the start of the match and the one after the result is applied.
TEST(MatchResult, TheGainCountsMedalsTakenDuringTheMatch) {
    PilotStats before;
    PilotStats after = before;
    after.medals[20] = 1;  // a Cessna shot down during the match
    game::applyMatchResult(after, {});
    const int medals = game::medalCount(after) - game::medalCount(before);
    // At least one, because applying the result may award further medals. The text is therefore
    // compared with the counted difference and not with a fixed number.
    EXPECT_GE(medals, 1);
    EXPECT_EQ(game::gainText(before, after), "You have gained " + std::to_string(after.points - before.points) +
                                                 " point(s) and " + std::to_string(medals) + " medal(s).");
}

// The whole name has to match, whatever its case: Cessna2 is not taken for a Cessna. A type
// without a medal gives -1.
TEST(AircraftMedals, TypesAreMatchedWithoutRegardToCase) {
    EXPECT_EQ(game::aircraftMedalIndex("Cessna"), 20);
    EXPECT_EQ(game::aircraftMedalIndex("cESSNA"), 20);
    EXPECT_EQ(game::aircraftMedalIndex("SpitfireVIII"), 21);
    EXPECT_EQ(game::aircraftMedalIndex("Wildcat"), 23);
    EXPECT_EQ(game::aircraftMedalIndex("cap232"), 24);
    EXPECT_EQ(game::aircraftMedalIndex("F-16"), 26);
    EXPECT_EQ(game::aircraftMedalIndex("Camel"), -1);
    EXPECT_EQ(game::aircraftMedalIndex("Cessna2"), -1);
}

// Targets count from 1, so the table is read at target - 1. The first five map to 15 to 19 in
// order, but the sixth to eighth go to 25, 27 and 22, so the index cannot be had by adding a
// constant. 0 and 9 lie just outside the range and give -1.
TEST(AircraftMedals, MedalTargetsInTheirOrder) {
    const int expected[] = {15, 16, 17, 18, 19, 25, 27, 22};
    for (int target = 1; target <= 8; ++target) EXPECT_EQ(game::medalTargetIndex(target), expected[target - 1]);
    EXPECT_EQ(game::medalTargetIndex(0), -1);
    EXPECT_EQ(game::medalTargetIndex(9), -1);
}

}  // namespace
