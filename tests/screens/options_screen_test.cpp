/*
 * Runs the options menu through scripted frames and checks its layout, the child screen behind
 * each button and the ways to close it. WatchedOptions overrides runChild() to record which child
 * ran, what it returned and whether the menu had been released, and lets the real child loop run
 * in between. The two loops are driven separately: menu.onFrame acts on the menu's frames, while
 * the event pump's empty handler advances the manual clock and calls childScript on the child's
 * turns. childScript must therefore be set before openThenBack() starts the menu.
 */
#include "screens/options_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/input/transmitters.h"
#include "screens/controller_screen.h"
#include "screens/display_screen.h"
#include "screens/key_config_screen.h"
#include "screens/sound_screen.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::OptionsScreen;
using screenstest::Scripted;

// A type outside the four known ones gives "other", so a wrong child shows up as a readable
// mismatch in kinds.
std::string kindOf(app::Screen& child) {
    if (dynamic_cast<screens::ControllerScreen*>(&child) != nullptr) return "controller";
    if (dynamic_cast<screens::KeyConfigScreen*>(&child) != nullptr) return "keys";
    if (dynamic_cast<screens::DisplayScreen*>(&child) != nullptr) return "display";
    if (dynamic_cast<screens::SoundScreen*>(&child) != nullptr) return "sound";
    return "other";
}

// The menu with its frames scripted and its children run for real; each turn of a child's
// loop runs the child script with the turn's number.
class WatchedOptions : public Scripted<OptionsScreen> {
public:
    std::int32_t runChild(app::Screen& child) override {
        kinds.push_back(kindOf(child));
        // Taken before the child runs. After release() choiceButton() returns null, so this tells
        // whether the menu had already let go of its buttons.
        menuReleased = choiceButton(kBack) == nullptr;
        // Set before the real loop and cleared after it, since the pump handler uses it to tell a
        // child's turn from the menu's own. The handler increments turn before passing it on, so a
        // script sees 1 first.
        nested = &child;
        turn = 0;
        const std::int32_t r = OptionsScreen::runChild(child);
        nested = nullptr;
        results.push_back(r);
        return r;
    }
    std::vector<std::string> kinds;
    std::vector<std::int32_t> results;
    app::Screen* nested = nullptr;
    int turn = 0;
    bool menuReleased = false;
};

class OptionsTest : public screenstest::ScreensFixture {
protected:
    OptionsTest() {
        app::globalSettings().serialDevicePaths[0].clear();
        writePicture("performanceScreen.jpg");
        pump.onEmpty([this](window::ScriptedEventPump&) {
            if (menu.nested == nullptr) return;
            sys::advanceManualClock(20);
            if (childScript) childScript(++menu.turn, *menu.nested);
        });
    }
    ~OptionsTest() override { input::closeTransmitters(input::transmitterPlaces()); }

    // Frame 1 clicks the choice, its child runs in frame 2, frame 3 clicks Back.
    void openThenBack(OptionsScreen::Choice choice) {
        // Well above the three frames expected, so a menu that Back does not close ends with a
        // different count.
        menu.maxFrames = 20;
        menu.onFrame = [this, choice](int frame) {
            if (frame == 1) clickOn(*menu.choiceButton(choice));
            if (frame == 2) {
                // An Escape pressed by a child script is let go here; still held, it could close
                // the menu before frame 3 presses Back.
                keys->setMouseButton(0, false);
                holdKeys({});
            }
            if (frame == 3) clickOn(*menu.choiceButton(OptionsScreen::kBack));
        };
        EXPECT_EQ(menu.run(), 0);
        EXPECT_EQ(menu.frames, 3) << "Back closed the menu";
    }

    WatchedOptions menu;
    std::function<void(int, app::Screen&)> childScript;
};

TEST_F(OptionsTest, LoadMakesFiveWordlessButtons) {
    EXPECT_EQ(menu.backgroundFile(), ".\\optionsscreen.jpg");
    ASSERT_EQ(menu.load(), S_OK);
    EXPECT_EQ(menu.okButton(), nullptr);
    EXPECT_EQ(menu.backButton(), nullptr);
    EXPECT_EQ(menu.titleLabel()->getText(), nullptr);
    struct Place {
        OptionsScreen::Choice which;
        float x;
        float y;
    };
    // Positions and sizes are fractions of the screen. The rows at 0.345 and 0.428 lie 0.083 apart
    // and a button is 0.064 high, which leaves a gap of 0.019.
    for (const Place& p : {Place{OptionsScreen::kController, 0.264f, 0.345f}, Place{OptionsScreen::kKeys, 0.264f, 0.428f},
                           Place{OptionsScreen::kDisplay, 0.576f, 0.345f}, Place{OptionsScreen::kSound, 0.576f, 0.428f},
                           Place{OptionsScreen::kBack, 0.419f, 0.554f}}) {
        const gui::Button* b = menu.choiceButton(p.which);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->x(), p.x);
        EXPECT_FLOAT_EQ(b->y(), p.y);
        EXPECT_FLOAT_EQ(b->width(), 0.16f);
        EXPECT_FLOAT_EQ(b->height(), 0.064f);
        EXPECT_EQ(b->getText(), nullptr);
    }
    menu.render();
    menu.release();
    EXPECT_EQ(menu.choiceButton(OptionsScreen::kBack), nullptr);
}

struct ChildCase {
    const char* name;
    OptionsScreen::Choice choice;
    const char* kind;
};
void PrintTo(const ChildCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the one from OptionsTest.
class OptionsChildTest : public OptionsTest, public ::testing::WithParamInterface<ChildCase> {};

// Escape leaves each child; the menu comes back loaded, and Escape in the controller
// screen keeps the stored controller.
TEST_P(OptionsChildTest, EachButtonRunsItsScreenWithTheMenuReleased) {
    // Neither 0 nor -1, so storing the keyboard or the cancelled result by mistake would be
    // noticed at the end.
    app::globalSettings().singlePilot.controller = 5;
    childScript = [this](int turn, app::Screen&) {
        if (turn == 1) holdKeys({screenstest::kEscape});
    };
    openThenBack(GetParam().choice);
    EXPECT_EQ(menu.kinds, (std::vector<std::string>{GetParam().kind}));
    EXPECT_TRUE(menu.menuReleased);
    ASSERT_EQ(menu.results.size(), 1u);
    if (GetParam().choice == OptionsScreen::kController) {
        EXPECT_EQ(menu.results[0], -1);
    }
    EXPECT_EQ(app::globalSettings().singlePilot.controller, 5);
    EXPECT_TRUE(clicked());
}

INSTANTIATE_TEST_SUITE_P(Choices, OptionsChildTest,
                         ::testing::Values(ChildCase{"controller", OptionsScreen::kController, "controller"},
                                           ChildCase{"keys", OptionsScreen::kKeys, "keys"},
                                           ChildCase{"display", OptionsScreen::kDisplay, "display"},
                                           ChildCase{"sound", OptionsScreen::kSound, "sound"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsTest, TheKeyboardChosenInTheControllerScreenIsStoredAsZero) {
    app::globalSettings().singlePilot.controller = 5;
    // Previous twice (5, 1, 0), then OK; odd turns let go (the menu's click is still
    // held on the first), even turns press.
    childScript = [this](int turn, app::Screen& child) {
        // The reference cast throws when another kind of child is open, so the script cannot go on
        // with the wrong screen.
        auto& screen = dynamic_cast<screens::ControllerScreen&>(child);
        if (turn % 2 == 1) {
            keys->setMouseButton(0, false);
            return;
        }
        if (turn == 2 || turn == 4) clickOn(*screen.previousArrow());
        if (turn == 6) clickOn(*screen.okButton());
    };
    openThenBack(OptionsScreen::kController);
    EXPECT_EQ(menu.results, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(app::globalSettings().singlePilot.controller, 0);
}

TEST_F(OptionsTest, EscapeClosesTheMenu) {
    menu.maxFrames = 20;
    menu.onFrame = [this](int frame) {
        if (frame == 1) holdKeys({screenstest::kEscape});
    };
    EXPECT_EQ(menu.run(), 0);
    // The frame that sees Escape is also the last one, and no child may have run on the way out.
    EXPECT_EQ(menu.frames, 1);
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(menu.kinds.empty());
}

}  // namespace
