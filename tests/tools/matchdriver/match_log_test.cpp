// The driver's machine log as the gap tool and the process tests read it, and the gaps
// between two machines' shown positions.

#include "tools/matchdriver/match_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tools/matchdriver/match_gaps.h"

namespace {

using matchdriver::MatchLog;
using matchdriver::parseMatchLog;

// Writes a log with the real writer and reads it back, so the two sides are checked against each
// other, not against a text fixed here.
TEST(MatchLogTest, WhatTheWriterWritesReadsBack) {
    testsupport::TempFolder dir;
    const auto file = dir.path() / "machine.log";
    {
        // The writer sits in its own block so that it is destroyed before the file is opened for
        // reading.
        matchdriver::MatchLogWriter writer;
        ASSERT_TRUE(writer.open(file));
        writer.header(1, false, 2);
        // These coordinates are exact in binary (eighths at the finest), so the equality check
        // below needs no tolerance as long as the text keeps their digits.
        const std::array<matchdriver::Position, 2> shown{{{1.5f, -2.25f, 3.0f}, {-100.125f, 40.0f, 0.5f}}};
        writer.step(7, shown);
        writer.step(8, shown);
        // The time is larger than 32 bits can hold; storing it in a narrower type on either side
        // would fail the comparison.
        writer.computerPilot(8, 0, 123456789012LL);
        writer.scores(std::array<std::int32_t, 6>{-15, 50, 0, 0, 0, 7});
    }
    std::string error;
    const auto log = matchdriver::readMatchLog(file, error);
    ASSERT_TRUE(log) << error;
    EXPECT_EQ(log->ownSlot, 1);
    EXPECT_FALSE(log->isHost);
    EXPECT_EQ(log->players, 2);
    ASSERT_EQ(log->positions.size(), 2u);
    EXPECT_EQ(log->positions.at(7)[1], (matchdriver::Position{-100.125f, 40.0f, 0.5f}));
    ASSERT_EQ(log->computerPilots.size(), 1u);
    EXPECT_EQ(log->computerPilots[0].monotonicMs, 123456789012LL);
    EXPECT_EQ(log->scores, (std::array<std::int32_t, 6>{-15, 50, 0, 0, 0, 7}));
}

// For a case with readable false, steps and scores are not looked at, because the test returns
// before comparing them.
struct LogCase {
    const char* name;
    const char* text;
    bool readable;
    std::size_t steps;
    bool scores;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class MatchLogParseTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(MatchLogParseTest, ReadsWholeLinesAndRefusesBrokenOnes) {
    std::string error;
    const auto log = parseMatchLog(GetParam().text, error);
    ASSERT_EQ(log.has_value(), GetParam().readable) << error;
    // A refused log must also say why: an empty error fails the case.
    if (!log) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(log->positions.size(), GetParam().steps);
    EXPECT_EQ(log->scores.has_value(), GetParam().scores);
}

// The closing newline decides how a short line is taken. "S 2 1 1" at the very end has none and is
// dropped, leaving one step, while "S 1 0 0 0 1 1" has one and refuses the log, as two players
// need six coordinates and it brings five. Slots count from 0, so slot 2 is outside a match of
// two.
INSTANTIATE_TEST_SUITE_P(
    Logs, MatchLogParseTest,
    ::testing::Values(LogCase{"whole", "M 0 1 1\nS 1 0 0 0\nS 2 1 1 1\nR 1 2 3 4 5 6\n", true, 2, true},
                      // A machine killed in the middle of a line.
                      LogCase{"cut_in_a_line", "M 0 1 1\nS 1 0 0 0\nS 2 1 1", true, 1, false},
                      LogCase{"step_logged_twice_counts_once", "M 0 1 1\nS 1 0 0 0\nS 1 2 2 2\n", true, 1, false},
                      LogCase{"no_machine_line", "S 1 0 0 0\n", false, 0, false},
                      LogCase{"empty", "", false, 0, false},
                      LogCase{"seven_players", "M 0 1 7\n", false, 0, false},
                      LogCase{"own_slot_outside", "M 2 0 2\n", false, 0, false},
                      LogCase{"too_few_coordinates", "M 0 1 2\nS 1 0 0 0 1 1\n", false, 0, false},
                      LogCase{"not_a_number", "M 0 1 1\nS 1 0 x 0\n", false, 0, false},
                      LogCase{"infinite_coordinate", "M 0 1 1\nS 1 0 inf 0\n", false, 0, false},
                      LogCase{"five_scores", "M 0 1 1\nR 1 2 3 4 5\n", false, 0, false},
                      LogCase{"pilot_slot_outside", "M 0 1 2\nC 5 2 100\n", false, 0, false},
                      LogCase{"unknown_line", "M 0 1 1\nX 1\n", false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Built by hand without the parser, so a fault in reading cannot disturb the gap tests; the
// callers fill in the positions.
MatchLog twoSlots(bool host) {
    MatchLog log;
    log.isHost = host;
    log.players = 2;
    return log;
}

TEST(PositionGapsTest, ComparesEverySlotAtTheStepsBothMachinesLogged) {
    MatchLog host = twoSlots(true);
    MatchLog client = twoSlots(false);
    // Twenty steps: slot 0 one metre apart on every step but one of 5 m, slot 1 the same.
    for (int step = 1; step <= 20; ++step) {
        host.positions[step] = {{0, 0, 0}, {10, 10, 10}};
        // The one outlier tells the largest gap and the 95th percentile apart: it must set the
        // first and leave the second at 1 m.
        const float off = step == 13 ? 5.0f : 1.0f;
        client.positions[step] = {{0, off, 0}, {10, 10, 10}};
    }
    // Only the host logged step 21 (the client's world was moved past it): left out.
    host.positions[21] = {{500, 0, 0}, {0, 0, 0}};
    const matchdriver::PositionGaps gaps = matchdriver::positionGaps(host, client);
    // Samples are steps times slots: 20 common steps with 2 slots give 40. Counting the host's
    // step 21 would give 42 and a largest gap of hundreds of metres.
    EXPECT_EQ(gaps.steps, 20u);
    EXPECT_EQ(gaps.samples, 40u);
    EXPECT_FLOAT_EQ(gaps.largestM, 5.0f);
    EXPECT_EQ(gaps.largestStep, 13);
    EXPECT_EQ(gaps.largestSlot, 0);
    // 40 samples: 20 of 0 m, 19 of 1 m, one of 5 m; the 38th smallest is 1 m.
    EXPECT_FLOAT_EQ(gaps.p95M, 1.0f);
}

// Both logs hold a step, but not the same one, so the result must come out as zeros though there
// is no sample to take a maximum or percentile from.
TEST(PositionGapsTest, NoCommonStepGivesNoSamples) {
    MatchLog host = twoSlots(true);
    MatchLog client = twoSlots(false);
    host.positions[1] = {{0, 0, 0}, {0, 0, 0}};
    client.positions[2] = {{0, 0, 0}, {0, 0, 0}};
    const matchdriver::PositionGaps gaps = matchdriver::positionGaps(host, client);
    EXPECT_EQ(gaps.samples, 0u);
    EXPECT_EQ(gaps.largestM, 0.0f);
}

}  // namespace
