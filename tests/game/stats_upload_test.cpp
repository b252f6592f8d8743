/*
 * Checks the request that uploads a pilot's record, comparing the whole URL as text. Name and
 * password are each preceded by a two-digit length, the counters follow with leading zeros to
 * fixed widths, and one digit for each medal ends it. A counter too large for its width is lowered
 * in the record itself and still sent, whereas a text that does not fit yields no URL.
 */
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
    // Must come after the counters and medals: it computes the 180 points that the request
    // carries, and uploadStatsUrl sends the points as it finds them.
    updateDerivedStats(stats);
    return stats;
}

TEST(UploadStatsUrlTest, FormatsEveryFieldAndTheMedalFlags) {
    PilotStats stats = sampleRecord();
    const auto url = uploadStatsUrl(stats);
    ASSERT_TRUE(url.has_value());
    // The length of the password is counted before escaping, so its four characters stay 04
    // although the & becomes %26. The digits read 00, 000040, 000010, 000003, 05, 02, 000200,
    // 000050, 000180 and 02500.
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
    // Exactly at the limit, so it stays as it is.
    EXPECT_EQ(stats.secondStreak, 99);
    EXPECT_EQ(*url, "/cgi-bin/quarvelind2.cgi?action=53&data="
                    "03ace04p%26ss"
                    "00000040000010000003" "99" "99" "999999" "00005000018002500"
                    "1000000000000000000000000001");
}

// Every counter lowered to its field: the upload goes out, that field carries its maximum,
// and the rest of the request is what the record with the lowered value gives.
struct OverWideCase {
    const char* name;
    // A pointer to member lets one test body set and check whichever counter the row names.
    std::int32_t PilotStats::*counter;
    std::int32_t value;
    std::int32_t uploaded;
};

class OverWideCounterTest : public ::testing::TestWithParam<OverWideCase> {};

TEST_P(OverWideCounterTest, IsLoweredAndNeverRefusesTheUpload) {
    const OverWideCase& c = GetParam();
    PilotStats stats = sampleRecord();
    stats.*c.counter = c.value;
    const auto url = uploadStatsUrl(stats);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(stats.*c.counter, c.uploaded);

    // A fresh record given the lowered value must produce the same URL, which shows that no
    // neighbouring field was shifted or changed.
    PilotStats lowered = sampleRecord();
    lowered.*c.counter = c.uploaded;
    EXPECT_EQ(*url, uploadStatsUrl(lowered).value());
}

// Twelve kills with one shot are 1200 %, stored in hundredths as 120000, which needs six digits
// where the field has five. Negative values are raised to 0, since a minus sign has no place in a
// field of digits.
INSTANTIATE_TEST_SUITE_P(
    Counters, OverWideCounterTest,
    ::testing::Values(
        // Twelve kills with one cannon shot (missile kills count as kills) in one match.
        OverWideCase{"best_accuracy_of_a_match_with_more_kills_than_shots", &PilotStats::bestAccuracy, 120000, 99999},
        OverWideCase{"reserved_counter", &PilotStats::reservedCounter, 100, 99},
        OverWideCase{"games", &PilotStats::games, 1000000, 999999},
        OverWideCase{"wins", &PilotStats::wins, 2000000000, 999999},
        OverWideCase{"last_places", &PilotStats::lastPlaces, 1000000, 999999},
        OverWideCase{"kills", &PilotStats::kills, 1000000, 999999},
        OverWideCase{"points", &PilotStats::points, 1000000, 999999},
        OverWideCase{"negative_kills", &PilotStats::kills, -1, 0},
        OverWideCase{"negative_best_accuracy", &PilotStats::bestAccuracy, -5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each counter fills its field with nines, so the block keeps its 47 digits and the medal flags
// stay in their place.
TEST(UploadStatsUrlTest, EveryCounterOverWideAtOnceStillUploads) {
    PilotStats stats = sampleRecord();
    for (std::int32_t PilotStats::*counter :
         {&PilotStats::reservedCounter, &PilotStats::games, &PilotStats::wins, &PilotStats::lastPlaces,
          &PilotStats::firstStreak, &PilotStats::secondStreak, &PilotStats::shots, &PilotStats::kills,
          &PilotStats::points, &PilotStats::bestAccuracy}) {
        stats.*counter = INT32_MAX;
    }
    const auto url = uploadStatsUrl(stats);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url, "/cgi-bin/quarvelind2.cgi?action=53&data="
                    "03ace04p%26ss"
                    "99" "999999" "999999" "999999" "99" "99" "999999" "999999" "999999" "99999"
                    "1000000000000000000000000001");
}

// The length of 100 characters does not fit into two digits. Unlike a counter, the name is not cut
// down to fit.
TEST(UploadStatsUrlTest, ATextThatCannotBeSentIsRefused) {
    PilotStats stats = sampleRecord();
    stats.userName = std::string(100, 'n');
    EXPECT_FALSE(uploadStatsUrl(stats).has_value());
}

}  // namespace
}  // namespace game
