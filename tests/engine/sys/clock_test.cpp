/*
 * Checks that elapsed times stay right when the 32-bit millisecond clock wraps, for both the
 * manual and the real clock. Those settings are shared by the whole process, so the fixture puts
 * them back after each test.
 */
#include "engine/sys/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setManualClock(std::nullopt);
        sys::setClockOffsetMs(0);
    }
};

TEST_F(ClockTest, ManualClockElapsedAcrossWrap) {
    // 16 ms before the wrap, so advancing by 20 reads 4, and 4 - 0xFFFFFFF0 is 20 in unsigned
    // arithmetic.
    sys::setManualClock(0xFFFFFFF0u);
    const std::uint32_t before = sys::timeMs();
    sys::advanceManualClock(20);
    const std::uint32_t after = sys::timeMs();
    EXPECT_LT(after, before);  // the reading wrapped
    EXPECT_EQ(sys::elapsedMs(before, after), 20u);
}

TEST_F(ClockTest, RealClockElapsedAcrossWrap) {
    sys::initClock();
    // Put the clock 5 ms before the wrap, then wait past it.
    sys::setClockOffsetMs(0);
    sys::setClockOffsetMs(0xFFFFFFFFu - sys::timeMs() - 4u);
    const std::uint32_t before = sys::timeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t after = sys::timeMs();
    EXPECT_LT(after, before);
    EXPECT_GE(sys::elapsedMs(before, after), 20u);
    EXPECT_LT(sys::elapsedMs(before, after), 5000u);
}

TEST_F(ClockTest, RealClockNeverRunsBackward) {
    std::uint32_t last = sys::timeMs();
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t now = sys::timeMs();
        // One millisecond backward would show as 4294967295.
        EXPECT_LT(sys::elapsedMs(last, now), 1000u);
        last = now;
    }
}

}  // namespace
