/*
 * Checks the two bounded records of the network play at their edges: empty, a step given twice, a
 * step not held, and more entries than fit.
 */
#include "game/match_network_histories.h"

#include <gtest/gtest.h>

namespace {

using game::PositionRecord;
using game::StateHistory;

TEST(StateHistory, KeepsTheNewest512SamplesAndTheStepsTheyReach) {
    StateHistory history;
    EXPECT_EQ(history.oldestStep(), StateHistory::kEmptyOldest);
    EXPECT_EQ(history.newestStep(), StateHistory::kEmptyNewest);
    history.addHistorySample(7, 1, 2, 3, 4);
    EXPECT_EQ(history.oldestStep(), 7);
    EXPECT_EQ(history.newestStep(), 7);
    // 601 samples go in and 512 stay, so the oldest step held is 607 - 512 + 1 = 96.
    for (int step = 8; step < 8 + 600; ++step) history.addHistorySample(step, step, 0, 0, 0);
    EXPECT_EQ(history.size(), StateHistory::kSamples);
    EXPECT_EQ(history.newestStep(), 607);
    EXPECT_EQ(history.oldestStep(), 607 - StateHistory::kSamples + 1);
    EXPECT_EQ(history.newestSample().aileron, 607);
}

TEST(PositionRecord, MeasuresACorrectionAgainstThePositionHeldForItsStep) {
    PositionRecord record;
    record.record(10, {0, 0, 0});
    record.record(10, {50, 0, 0});  // that step is held already
    record.record(11, {1, 0, 0});
    // The first position for step 10 counts: (3, 4, 0) lies 5 from the origin, but about 47 from
    // the second one.
    record.measurePositionError(10, {3, 4, 0});
    EXPECT_FLOAT_EQ(record.lastErrorM(), 5.0f);
    record.measurePositionError(11, {2, 0, 0});
    EXPECT_FLOAT_EQ(record.lastErrorM(), 1.0f);
    EXPECT_FLOAT_EQ(record.largestErrorM(), 5.0f);
    record.measurePositionError(99, {100, 0, 0});  // not held: nothing measured
    EXPECT_FLOAT_EQ(record.lastErrorM(), 1.0f);
    for (int step = 12; step < 12 + PositionRecord::kEntries; ++step) record.record(step, {0, 0, 0});
    // Were step 10 still held, the largest error would rise to 100.
    record.measurePositionError(10, {100, 0, 0});  // pushed out of the ring
    EXPECT_FLOAT_EQ(record.largestErrorM(), 5.0f);
}

}  // namespace
