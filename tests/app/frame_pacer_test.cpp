#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clock the sleeps move on, and the frames' own work in between.
class PacerClock {
public:
    app::FramePacer pacer{[this] { return nowUs; },
                          [this](std::uint64_t us) {
                              sleeps.push_back(us);
                              nowUs += us;
                          }};
    void work(std::uint64_t us) { nowUs += us; }
    std::uint64_t nowUs = 5'000'000;
    std::vector<std::uint64_t> sleeps;
};

struct PaceCase {
    const char* name;
    std::uint32_t refreshHz;
    std::uint64_t frameWorkUs;
    std::uint64_t expectedSleepUs;  // for each frame after the first
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class FramePacerTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerTest, EachFrameTakesOnePeriodOfTheDisplay) {
    PacerClock c;
    const PaceCase& p = GetParam();
    c.pacer.waitForNextFrame(p.refreshHz);
    for (int i = 0; i < 4; ++i) {
        c.work(p.frameWorkUs);
        c.pacer.waitForNextFrame(p.refreshHz);
    }
    EXPECT_EQ(c.sleeps, std::vector<std::uint64_t>(p.expectedSleepUs > 0 ? 4 : 0, p.expectedSleepUs));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FramePacerTest,
    ::testing::Values(PaceCase{"still_screen_at_60", 60, 1000, 15666}, PaceCase{"unknown_rate_as_60", 0, 0, 16666},
                      PaceCase{"display_at_75", 75, 3333, 10000},
                      // A present that waits for the vertical blank already took the period.
                      PaceCase{"present_waits_for_vblank", 60, 16667, 0},
                      PaceCase{"slow_frames", 60, 40000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, AStallIsNotMadeUpByAFasterBurst) {
    PacerClock c;
    c.pacer.waitForNextFrame(60);
    c.work(500'000);  // a device rebuild, a child screen's whole run
    c.pacer.waitForNextFrame(60);
    EXPECT_TRUE(c.sleeps.empty());
    c.work(1000);
    c.pacer.waitForNextFrame(60);
    EXPECT_EQ(c.sleeps, std::vector<std::uint64_t>{15666}) << "the next frame is a full period after the stall";
}

}  // namespace
