/*
 * Checks the yes/no prompt that answers no by itself once its time limit has passed: the layout,
 * the ways to answer and how the limit is measured. Scripted runs the prompt's own loop on the
 * manual clock, 20 ms a frame unless a test sets stepMs, so a limit of seven seconds needs no real
 * waiting and the frame counts are exact. Input is set in a callback that gets the frame number,
 * and the answer comes back as the result of run().
 */
#include "screens/timed_confirm_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screens/screens_fixture.h"

namespace {

using screens::TimedConfirmScreen;
using screenstest::Scripted;

constexpr std::uint32_t kDisplayLimitMs = 7000;
// Frames of 20 ms: frame n ends n x 20 ms after load, so the first frame past the limit
// is the 351st.
constexpr int kFramesPastTheLimit = 351;

class TimedConfirmTest : public screenstest::ScreensFixture {};

TEST_F(TimedConfirmTest, LoadLaysOutTheQuestionAndBothAnswersWithoutStandardButtons) {
    writePicture("black.tga");
    writePicture("button.tga");
    TimedConfirmScreen prompt("Keep it?", kDisplayLimitMs);
    EXPECT_EQ(prompt.backgroundFile(), ".\\blankscreen_lowres.jpg");
    ASSERT_EQ(prompt.load(), S_OK);
    // The prompt brings its own two buttons, so the standard ones stay null even after load().
    EXPECT_EQ(prompt.okButton(), nullptr);
    EXPECT_EQ(prompt.backButton(), nullptr);
    EXPECT_STREQ(prompt.titleLabel()->getText(), "");
    ASSERT_NE(prompt.yesButton(), nullptr);
    ASSERT_NE(prompt.noButton(), nullptr);
    EXPECT_STREQ(prompt.yesButton()->getText(), "e18");
    EXPECT_STREQ(prompt.noButton()->getText(), "e216");
    EXPECT_GT(prompt.yesButton()->x(), prompt.noButton()->x()) << "yes on the right";
    EXPECT_FLOAT_EQ(prompt.yesButton()->y(), 0.6f);
    EXPECT_EQ(prompt.yesButton()->texture(), prompt.buttonTexture());
    ASSERT_NE(prompt.questionLabel(), nullptr);
    EXPECT_STREQ(prompt.questionLabel()->getText(), "Keep it?");
    ASSERT_NE(prompt.panelElement(), nullptr);
    ASSERT_NE(prompt.blackTexture(), nullptr);
    EXPECT_EQ(prompt.panelElement()->texture(), prompt.blackTexture());
    prompt.render();
    prompt.release();
    EXPECT_EQ(prompt.yesButton(), nullptr);
    EXPECT_EQ(prompt.questionLabel(), nullptr);
}

TEST_F(TimedConfirmTest, AQuestionLongerThan1023CharactersIsShownCut) {
    // The text has 1027 characters. The constructor already drops the last four, as question() is
    // checked before load().
    TimedConfirmScreen prompt(std::string(1023, 'q') + "TAIL", kDisplayLimitMs);
    EXPECT_EQ(prompt.question(), std::string(1023, 'q'));
    ASSERT_EQ(prompt.load(), S_OK);
    EXPECT_EQ(std::string(prompt.questionLabel()->getText()), std::string(1023, 'q'));
}

enum class Act { ClickYes, ClickNo, Escape };

struct Answer {
    const char* name;
    Act act;
    std::int32_t result;
};
void PrintTo(const Answer& a, std::ostream* out) { *out << a.name; }

class TimedConfirmAnswerTest : public screenstest::ScreensFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(TimedConfirmAnswerTest, AnswersWithAClickAtOnce) {
    Scripted<TimedConfirmScreen> prompt("Keep it?", kDisplayLimitMs);
    prompt.onFrame = [&](int frame) {
        // Input is given in one frame only. The next frame's keys end the prompt before that frame
        // is counted, hence 3 frames.
        if (frame != 3) return;
        switch (GetParam().act) {
            case Act::ClickYes: clickOn(*prompt.yesButton()); break;
            case Act::ClickNo: clickOn(*prompt.noButton()); break;
            case Act::Escape: holdKeys({screenstest::kEscape}); break;
        }
    };
    EXPECT_EQ(prompt.run(), GetParam().result);
    EXPECT_EQ(prompt.frames, 3) << "ended by the next frame's keys";
    // An answer from the player sounds the click, Escape included; running out of time does not.
    EXPECT_TRUE(clicked());
}

INSTANTIATE_TEST_SUITE_P(Answers, TimedConfirmAnswerTest,
                         ::testing::Values(Answer{"YesButton", Act::ClickYes, TimedConfirmScreen::kYes},
                                           Answer{"NoButton", Act::ClickNo, TimedConfirmScreen::kNo},
                                           Answer{"Escape", Act::Escape, TimedConfirmScreen::kNo}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimedConfirmTest, NobodyAnsweringGivesNoJustPastTheLimitWithoutAClick) {
    Scripted<TimedConfirmScreen> prompt("Keep it?", kDisplayLimitMs);
    EXPECT_EQ(prompt.run(), TimedConfirmScreen::kNo);
    EXPECT_EQ(prompt.frames, kFramesPastTheLimit) << "a frame at exactly the limit goes on";
    // 351 frames of 20 ms make 7020 ms. Frame 350 ends at exactly 7000 ms, which does not yet
    // count as past the limit.
    EXPECT_EQ(prompt.promptElapsedMs(), 7020u);
    EXPECT_FALSE(clicked());
}

TEST_F(TimedConfirmTest, YesClickedInTheLastFrameBeforeTheLimitCounts) {
    Scripted<TimedConfirmScreen> prompt("Keep it?", kDisplayLimitMs);
    prompt.onFrame = [&](int frame) {
        // This is frame 350, at exactly 7000 ms. The following frame has to handle its keys before
        // the time check can end the prompt, or this click would be lost and the answer would be
        // no.
        if (frame == kFramesPastTheLimit - 1) clickOn(*prompt.yesButton());
    };
    EXPECT_EQ(prompt.run(), TimedConfirmScreen::kYes);
    EXPECT_EQ(prompt.frames, kFramesPastTheLimit - 1);
}

// Frames that stall (a slow mode switch) must not stretch the limit: it runs on the clock,
// not on the screen's clamped frame times.
TEST_F(TimedConfirmTest, TheLimitRunsOnTheClockWhateverTheFrameTimes) {
    Scripted<TimedConfirmScreen> prompt("Keep it?", 1000);
    prompt.stepMs = 400;
    EXPECT_EQ(prompt.run(), TimedConfirmScreen::kNo);
    // The frames end at 400, 800 and 1200 ms, and the third is the first one past 1000.
    EXPECT_EQ(prompt.frames, 3);
    EXPECT_EQ(prompt.promptElapsedMs(), 1200u);
}

TEST_F(TimedConfirmTest, TheLimitHoldsAcrossTheClockWrap) {
    // The clock starts 100 ms short of its highest 32-bit value, so five frames reach that value
    // and the sixth wraps past zero. Elapsed time therefore has to be an unsigned difference from
    // the start, which stays right across the wrap; comparing against an absolute end time would
    // not.
    sys::setManualClock(0xFFFFFFFFu - 100u);
    Scripted<TimedConfirmScreen> prompt("Keep it?", kDisplayLimitMs);
    EXPECT_EQ(prompt.run(), TimedConfirmScreen::kNo);
    EXPECT_EQ(prompt.frames, kFramesPastTheLimit);
}

TEST_F(TimedConfirmTest, ADeviceRebuildDuringThePromptStartsTheFullTimeAgain) {
    // The device is lost at the 100th present. The prompt loads again and takes a new start time,
    // so the first 100 frames do not count and 351 more follow, 451 in all.
    graphics.loseAtPresent = 100;
    Scripted<TimedConfirmScreen> prompt("Keep it?", kDisplayLimitMs);
    EXPECT_EQ(prompt.run(), TimedConfirmScreen::kNo);
    EXPECT_EQ(graphics.recreates, 1);
    EXPECT_EQ(prompt.frames, 100 + kFramesPastTheLimit);
    ASSERT_NE(prompt.yesButton(), nullptr) << "loaded again after the rebuild";
}

}  // namespace
