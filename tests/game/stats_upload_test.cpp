#include "game/stats_upload.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

PilotStats sampleRecord() {
    PilotStats stats;
    stats.userName = "ace";
    stats.password = "p&ss";
    stats.games = 40;
    stats.wins = 10;
    stats.lastPlaces = 3;
    stats.firstStreak = 5;
    stats.secondStreak = 2;
    stats.shots = 200;
    stats.kills = 50;
    stats.bestAccuracy = 2500;
    stats.medals[0] = 1;
    stats.medals[27] = 1;
    updateDerivedStats(stats);
    return stats;
}

TEST(UploadStatsUrlTest, FormatsEveryFieldAndTheMedalFlags) {
    PilotStats stats = sampleRecord();
    const auto url = uploadStatsUrl(stats);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url, "/cgi-bin/quarvelind2.cgi?action=53&data="
                    "03ace04p%26ss"
                    "00000040000010000003050200020000005000018002500"
                    "1000000000000000000000000001");
}

TEST(UploadStatsUrlTest, LimitsAreAppliedToTheRecordItself) {
    PilotStats stats = sampleRecord();
    stats.shots = 1234567;
    stats.firstStreak = 150;
    stats.secondStreak = 99;
    const auto url = uploadStatsUrl(stats);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(stats.shots, 999999);
    EXPECT_EQ(stats.firstStreak, 99);
    EXPECT_EQ(stats.secondStreak, 99);
    EXPECT_EQ(*url, "/cgi-bin/quarvelind2.cgi?action=53&data="
                    "03ace04p%26ss"
                    "00000040000010000003" "99" "99" "999999" "00005000018002500"
                    "1000000000000000000000000001");
}

TEST(UploadStatsUrlTest, AFieldThatDoesNotFitIsRefused) {
    PilotStats tooManyGames = sampleRecord();
    tooManyGames.games = 1000000;
    EXPECT_FALSE(uploadStatsUrl(tooManyGames).has_value());

    PilotStats negativeKills = sampleRecord();
    negativeKills.kills = -1;
    EXPECT_FALSE(uploadStatsUrl(negativeKills).has_value());
}

}  // namespace
}  // namespace game
