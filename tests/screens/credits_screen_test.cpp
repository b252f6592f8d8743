/*
 * Checks the credits screen: the version line, the lines that type themselves out, and the ways to
 * leave. Time is the manual clock, so the number of characters shown can be worked out for a given
 * frame. Some tests call load, update and render themselves; the others run the real loop through
 * Scripted, whose onFrame callback looks at the lines and sets the input for that frame. Lines
 * exist between load and release, so whatever a test needs after the run is copied out during it.
 */
#include "screens/credits_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/settings.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::CreditsScreen;
using screenstest::Scripted;

struct VersionCase {
    const char* name;
    std::int32_t version;
    const char* shown;
};
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class CreditsVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CreditsVersionTest, VersionIsWrittenInHundredths) {
    EXPECT_EQ(screens::creditsVersionLine(GetParam().version), GetParam().shown);
}

// The number is divided by 100 and the remainder is padded to two digits: 106 is 1.06, and 7 is
// 0.07 rather than 0.7.
INSTANTIATE_TEST_SUITE_P(Versions, CreditsVersionTest,
                         ::testing::Values(VersionCase{"release", 106, "Quarvelind v 1.06"},
                                           VersionCase{"round", 100, "Quarvelind v 1.00"},
                                           VersionCase{"two_digit_major", 1234, "Quarvelind v 12.34"},
                                           VersionCase{"below_one", 7, "Quarvelind v 0.07"}),
                         [](const auto& info) { return std::string(info.param.name); });

class CreditsTest : public screenstest::ScreensFixture {};

// Goes through the life of the screen by hand. Lines and buttons are null before load and null
// again after release, so a caller must not keep pointers to them across either call.
TEST_F(CreditsTest, LoadShowsTheLinesWithOnlyTheOkButtonMovedBelowThem) {
    app::globalSettings().programVersion = 213;
    CreditsScreen credits;
    EXPECT_EQ(credits.backgroundFile(), ".\\blankscreen.jpg");
    EXPECT_EQ(credits.line(CreditsScreen::kVersion), nullptr);
    ASSERT_EQ(credits.load(), S_OK);
    EXPECT_STREQ(credits.titleLabel()->getText(), "");
    EXPECT_EQ(credits.backButton(), nullptr);
    ASSERT_NE(credits.okButton(), nullptr);
    EXPECT_FLOAT_EQ(credits.okButton()->x(), 0.4f);
    EXPECT_FLOAT_EQ(credits.okButton()->y(), 0.75f);
    for (std::size_t i = 0; i < CreditsScreen::kLineCount; ++i) {
        const gui::TypewriterText* line = credits.line(static_cast<CreditsScreen::Line>(i));
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(line->shownCount(), 0) << "nothing typed before the first frame, line " << i;
    }
    // The texts are typed out as drawn; run far enough that all of them are whole.
    for (int frame = 0; frame < 400; ++frame) {
        sys::advanceManualClock(50);
        credits.update();
    }
    credits.render();
    EXPECT_STREQ(credits.line(CreditsScreen::kVersion)->getText(), "Quarvelind v 2.13");
    EXPECT_STREQ(credits.line(CreditsScreen::kProgrammingHeading)->getText(), "e47");
    EXPECT_STREQ(credits.line(CreditsScreen::kGraphicsHeading)->getText(), "Graphics:");
    EXPECT_STREQ(credits.line(CreditsScreen::kSoundHeading)->getText(), "Sound & Music:");
    EXPECT_STREQ(credits.line(CreditsScreen::kClosing)->getText(), "e49");
    // The credit blocks hold several lines of text. They are aligned to the top, so they grow
    // downwards from a fixed place.
    for (const auto which :
         {CreditsScreen::kProgrammingCredits, CreditsScreen::kGraphicsCredits, CreditsScreen::kSoundCredits}) {
        const gui::TypewriterText& line = *credits.line(which);
        const std::string text = line.getText();
        EXPECT_NE(text.find("Quarvelind team"), std::string::npos) << text;
        EXPECT_NE(text.find('\n'), std::string::npos) << "several lines: " << text;
        EXPECT_EQ(line.verticalAlign(), gui::align::Top);
        EXPECT_EQ(line.horizontalAlign(), gui::align::Centre);
    }
    EXPECT_EQ(credits.line(CreditsScreen::kVersion)->textColour(), 0xFF00FF00u);
    EXPECT_EQ(credits.line(CreditsScreen::kVersion)->shadowColour(), 0xFF004400u);
    credits.release();
    EXPECT_EQ(credits.line(CreditsScreen::kClosing), nullptr);
    EXPECT_EQ(credits.okButton(), nullptr);
}

// One character every 10 ms once a line's delay has passed, on the screen's frame times.
TEST_F(CreditsTest, LinesTypeOutOneAfterAnotherFromLoad) {
    Scripted<CreditsScreen> credits;
    // The counts are taken at 1100 ms but can be judged only later, because a line's full length
    // is read once it has been typed out at frame 1000.
    std::array<int, CreditsScreen::kLineCount> shownAt1100{};
    std::array<int, CreditsScreen::kLineCount> lengths{};
    credits.onFrame = [&](int frame) {
        // A frame lasts 20 ms, so frame 55 is 1100 ms and frame 1000 is 20 s.
        if (frame == 55) {  // 1100 ms after load
            for (std::size_t i = 0; i < CreditsScreen::kLineCount; ++i) {
                shownAt1100[i] = credits.line(static_cast<CreditsScreen::Line>(i))->shownCount();
            }
        }
        if (frame == 1000) {
            credits.render();
            for (std::size_t i = 0; i < CreditsScreen::kLineCount; ++i) {
                const gui::TypewriterText& line = *credits.line(static_cast<CreditsScreen::Line>(i));
                lengths[i] = static_cast<int>(std::string(line.getText()).size());
                EXPECT_EQ(line.shownCount(), lengths[i]) << "line " << i << " whole after 20 s";
            }
            holdKeys({screenstest::kEscape});
        }
    };
    // Escape ends the run soon after frame 1000. This limit matters if it does not, and keeps the
    // test from running on.
    credits.maxFrames = 2000;
    EXPECT_EQ(credits.run(), 0);
    for (std::size_t i = 0; i < CreditsScreen::kLineCount; ++i) {
        const int delay = CreditsScreen::startDelayMs(static_cast<CreditsScreen::Line>(i));
        // A line whose delay has not passed shows nothing; otherwise it has one character for each
        // full step since the delay. The minimum below covers short lines that are already
        // complete.
        const int typed = delay < 1100 ? (1100 - delay) / CreditsScreen::kMsPerCharacter : 0;
        EXPECT_EQ(shownAt1100[i], std::min(typed, lengths[i])) << "line " << i;
    }
    // Ten characters at 10 ms each took 100 ms, so this block began about 1000 ms after load. The
    // next heading has not begun, which shows that the lines overlap neither here nor in their
    // order.
    EXPECT_EQ(shownAt1100[CreditsScreen::kProgrammingCredits], 10);
    EXPECT_EQ(shownAt1100[CreditsScreen::kGraphicsHeading], 0);
}

enum class Leave { OkButton, Escape, Return, KeypadEnter };

struct LeaveCase {
    const char* name;
    Leave how;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class CreditsLeaveTest : public screenstest::ScreensFixture, public ::testing::WithParamInterface<LeaveCase> {};

// Left long before the closing line has begun: the screen ends with the very next frame.
TEST_P(CreditsLeaveTest, LeavingBeforeTheLastLineEndsTheScreenAtOnce) {
    Scripted<CreditsScreen> credits;
    // Starts at -1 so that the check for 0 also fails when the callback never reached frame 2.
    int closingShown = -1;
    credits.onFrame = [&](int frame) {
        if (frame != 2) return;
        closingShown = credits.line(CreditsScreen::kClosing)->shownCount();
        switch (GetParam().how) {
            case Leave::OkButton: clickOn(*credits.okButton()); break;
            case Leave::Escape: holdKeys({screenstest::kEscape}); break;
            case Leave::Return: holdKeys({screenstest::kReturn}); break;
            case Leave::KeypadEnter: holdKeys({screenstest::kKeypadEnter}); break;
        }
    };
    EXPECT_EQ(credits.run(), 0);
    // The input is set in frame 2 and the run ends with that same frame: the screen waits neither
    // for the button to be let go nor for the typing to finish.
    EXPECT_EQ(credits.frames, 2);
    EXPECT_EQ(closingShown, 0);
    EXPECT_TRUE(clicked());
}

INSTANTIATE_TEST_SUITE_P(Ways, CreditsLeaveTest,
                         ::testing::Values(LeaveCase{"OkButton", Leave::OkButton}, LeaveCase{"Escape", Leave::Escape},
                                           LeaveCase{"Return", Leave::Return},
                                           LeaveCase{"KeypadEnter", Leave::KeypadEnter}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreditsTest, OtherKeysAndClicksBesideTheButtonLeaveItRunning) {
    Scripted<CreditsScreen> credits;
    // The run has to reach this limit, since nothing done here may close the screen.
    credits.maxFrames = 20;
    credits.onFrame = [&](int frame) {
        // The key stays down for the rest of the run, so it is seen in many frames and not just
        // one.
        if (frame == 2) holdKeys({57});  // Space
        if (frame == 4) {
            // The point (10, 10) lies away from the OK button, so this press hits nothing.
            input->setMousePosition(10, 10);
            keys->setMouseButton(0, true);
        }
    };
    (void)credits.run();
    EXPECT_EQ(credits.frames, 20);
    EXPECT_FALSE(clicked());
}

}  // namespace
