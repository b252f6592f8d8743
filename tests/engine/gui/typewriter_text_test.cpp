/*
 * Steps a TypewriterText through time and checks how many characters are revealed and what is
 * drawn. update() adds milliseconds and moves the count, and draw() then shows that prefix, so
 * time has to pass before there is anything to draw.
 */
#include "engine/gui/typewriter_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gui/widget_rig.h"

namespace gui {
namespace {

using testing::WidgetRig;

struct RevealCase {
    const char* name;
    int delayMs;
    int intervalMs;
    std::vector<int> steps;  // update steps in milliseconds
    int shown;
};

class TypewriterRevealTest : public ::testing::TestWithParam<RevealCase> {};

// With a positive interval the count is (elapsed - delay) / interval, rounded down and capped at
// the length: steps of 60, 60 and 80 give (200 - 100) / 50 = 2, and 249 gives 149 / 50 = 2. An
// interval of zero or less reveals the whole text once the delay has passed.
TEST_P(TypewriterRevealTest, RevealsOneCharacterPerIntervalAfterTheDelay) {
    WidgetRig rig;
    TypewriterText t("Hello", 0, 0, 0.5f, 0.1f, &rig.renderer, nullptr);
    t.typewriterStart(GetParam().delayMs, GetParam().intervalMs);
    for (int dt : GetParam().steps) t.update(dt);
    EXPECT_EQ(t.shownCount(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Times, TypewriterRevealTest,
    ::testing::Values(RevealCase{"at_the_delay", 100, 50, {100}, 0}, RevealCase{"one_interval", 100, 50, {150}, 1},
                      RevealCase{"two_intervals_in_steps", 100, 50, {60, 60, 80}, 2},
                      RevealCase{"just_short_of_three", 100, 50, {249}, 2},
                      RevealCase{"stops_at_the_length", 100, 50, {10000}, 5},
                      RevealCase{"zero_interval_shows_all", 100, 0, {101}, 5},
                      RevealCase{"negative_interval_shows_all", 0, -5, {1}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypewriterTextTest, DrawsNothingUntilRevealedThenThePrefix) {
    WidgetRig rig;
    TypewriterText t("Hello", 0, 0, 0.5f, 0.1f, &rig.renderer, nullptr);
    rig.device().clearCalls();
    EXPECT_EQ(t.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(rig.device().calls().empty());
    EXPECT_EQ(t.getText(), nullptr);
    t.update(200);
    EXPECT_EQ(t.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_STREQ(t.getText(), "He");
    const int builds = t.textBuildCount();
    EXPECT_EQ(t.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    // An unchanged prefix is drawn again from the text already built.
    EXPECT_EQ(t.textBuildCount(), builds);
    EXPECT_EQ(rig.device().callsStartingWith("drawIndexedPrimitive(").size(), 2u);
    // Starting again drops the time already run: 50 ms reveal one character, not the five that 250
    // ms would.
    t.typewriterStart(0, 50);
    t.update(50);
    EXPECT_EQ(t.shownCount(), 1);
}

TEST(TypewriterTextTest, WithoutTextNothingIsEverRevealed) {
    WidgetRig rig;
    TypewriterText t(nullptr, 0, 0, 0.5f, 0.1f, &rig.renderer, nullptr);
    t.update(100000);
    EXPECT_EQ(t.shownCount(), 0);
    rig.device().clearCalls();
    EXPECT_EQ(t.draw(&rig.renderer, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(rig.device().calls().empty());
}

}  // namespace
}  // namespace gui
