/*
 * Checks what the main menu opens, how its first start sets up a joystick and a full-screen
 * display, and how its music fades. Tests of the buttons use a menu that collects its child
 * screens instead of running them, and then look into the children for what they were given.
 * Settings, startup data and pilot statistics are process-wide, so tests fill them before the menu
 * is made and read the outcome there afterwards. Set-up work happens in beginMainScreen(), while
 * clicks need a loaded menu and go through frames driven by a manual clock.
 */
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/process_flags.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "game/pilot_stats.h"
#include "platform/shell/shell.h"
#include "platform/window/app_window.h"
#include "screens/aircraft_select_screen.h"
#include "screens/credits_screen.h"
#include "screens/high_score_screen.h"
#include "screens/lobby_screen.h"
#include "screens/options_screen.h"
#include "screens/pilot_stats_screen.h"
#include "screens/waiting_screen.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::MainScreen;

// The menu whose children are noted, not run; a child run for its result answers
// `answer` (the aircraft choice's chosen index, or -1 for a cancelled one).
class NotingMenu : public MainScreen {
public:
    using MainScreen::MainScreen;
    // Owned here after their supposed run, so a test can still examine what each child was built
    // with.
    std::vector<std::unique_ptr<app::Screen>> children;
    // Counts only the reloads in runChild() that succeeded, whereas loads counts every attempt,
    // the test's own first one included.
    int loadsAfterChild = 0;
    int loads = 0;
    // Whether the menu was loaded while each child ran.
    std::vector<bool> loadedDuringChild;
    std::int32_t answer = 0;

    Status load() override {
        ++loads;
        return MainScreen::load();
    }

protected:
    // Keeps the sequence around a child, with the click sound, the release and the reload, but
    // leaves out the run itself. Buttons fetched before this call are gone when it returns.
    void runChild(std::unique_ptr<app::Screen> child) override {
        app::playClickSound();
        release();
        children.push_back(std::move(child));
        if (load() == S_OK) ++loadsAfterChild;
    }
    std::int32_t runReleased(std::unique_ptr<app::Screen> child) override {
        // A released menu has no buttons, so a null button here means that the caller let go of
        // the menu before starting the child. Neither releasing nor reloading is done in this
        // method.
        loadedDuringChild.push_back(button(kInstantMatch) != nullptr);
        children.push_back(std::move(child));
        return answer;
    }
};

class MainScreenTest : public screenstest::ScreensFixture {
protected:
    MainScreenTest() {
        // The buttons' picture has to be in place before a test loads the menu.
        writePicture("button.tga");
        // Documents go to the recorder, so a click on Help opens nothing on the machine that runs
        // the tests.
        app::services().opener = &opener;
        game::globalPilotStats() = game::PilotStats{};
    }
    ~MainScreenTest() override {
        // A derived destructor runs before the base's members go, so the music is dropped while
        // the sound system it was created on still exists.
        app::startupData().menuMusic.reset();
        game::globalPilotStats() = game::PilotStats{};
    }

    // One turn of the menu's loop with the clock under the test's control. The menu can end in
    // keys() or in update(), so both later steps ask again and an ended menu is neither updated
    // nor drawn.
    void frame(MainScreen& screen, std::uint32_t stepMs = 20) {
        sys::advanceManualClock(stepMs);
        screen.poll();
        screen.keys();
        if (!screen.isDone()) screen.update();
        if (!screen.isDone()) screen.render();
    }

    // Holds the mouse button for one frame and lets it go for the next, so a following click
    // starts from a button that is up. The element is only used before the first frame, because
    // the click may release the menu and its buttons.
    void click(MainScreen& screen, const gui::ScreenElement& element) {
        clickOn(element);
        frame(screen);
        keys->setMouseButton(0, false);
        frame(screen);
    }

    // A joystick with these axes; axisCount may differ from the kinds it reports.
    void attach(int axisCount, std::vector<int> axes) {
        // Only plugs the stick in. The program does not count it until the joysticks are
        // enumerated, which the retry test relies on.
        input::ScriptedInputBackend::Joystick stick;
        stick.info.productName = "Stick";
        stick.info.axisCount = axisCount;
        stick.info.buttonCount = 4;
        // Marks the axis kinds by index, separately from the count above.
        for (int a : axes) stick.info.hasAxis[static_cast<std::size_t>(a)] = true;
        keys->attachJoystick(stick);
    }

    const screens::ServiceAddress service{"127.0.0.1", 8047};
    shell::RecordingDocumentOpener opener;
};

TEST_F(MainScreenTest, LoadsEightButtonsOverItsPictureWithOnlyTheOpenableOnesEnabled) {
    MainScreen screen({service});
    EXPECT_EQ(screen.backgroundFile(), ".\\mainscreen.jpg");
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(screen.okButton(), nullptr);
    EXPECT_EQ(screen.backButton(), nullptr);
    EXPECT_EQ(screen.titleLabel()->getText(), nullptr);
    for (std::size_t i = 0; i < MainScreen::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        const gui::Button* b = screen.button(static_cast<MainScreen::ButtonIndex>(i));
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->x(), MainScreen::kButtonPlaces[i].x);
        EXPECT_FLOAT_EQ(b->y(), MainScreen::kButtonPlaces[i].y);
        EXPECT_FLOAT_EQ(b->width(), 0.057f);
        EXPECT_FLOAT_EQ(b->height(), 0.07f);
        // The eight buttons share one texture; none has a copy of its own.
        EXPECT_EQ(b->texture(), screen.buttonTexture());
        EXPECT_EQ(b->getText(), nullptr);
    }
    for (auto which : {MainScreen::kInstantMatch, MainScreen::kLobby, MainScreen::kOptions, MainScreen::kCredits, MainScreen::kHelp, MainScreen::kPilotStatistics,
                       MainScreen::kHighScores, MainScreen::kQuit}) {
        EXPECT_TRUE(screen.button(which)->isVisible()) << which;
    }
    screen.release();
    EXPECT_EQ(screen.button(MainScreen::kQuit), nullptr);
}

TEST_F(MainScreenTest, ButtonsOpenTheirScreensAndQuitEndsTheMenu) {
    // With the first use over, no joystick set-up can get between the clicks.
    app::globalSettings().firstUse = false;
    game::globalPilotStats().userName = "pilot7";
    screens::MainScreenServices menuServices{service};
    // Makes no match. The children are not run, so it only has to be present for the lobby to be
    // seen receiving it.
    menuServices.matchFactory = [](const screens::MatchHandOver&, net::NetPeer&) {
        return std::unique_ptr<screens::MultiplayerMatch>();
    };
    menuServices.gamePort = 4123;
    NotingMenu screen(menuServices);
    ASSERT_EQ(screen.load(), S_OK);
    // The button is looked up again for every click, since each child releases the menu and loads
    // it anew.
    click(screen, *screen.button(MainScreen::kCredits));
    click(screen, *screen.button(MainScreen::kHighScores));
    click(screen, *screen.button(MainScreen::kOptions));
    click(screen, *screen.button(MainScreen::kPilotStatistics));
    click(screen, *screen.button(MainScreen::kLobby));
    // The children lie in the order of the clicks, which the indexes below depend on.
    ASSERT_EQ(screen.children.size(), 5u);
    EXPECT_NE(dynamic_cast<screens::CreditsScreen*>(screen.children[0].get()), nullptr);
    const auto* scores = dynamic_cast<screens::HighScoreScreen*>(screen.children[1].get());
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->service(), service);
    EXPECT_EQ(scores->pilotUserName(), "pilot7");
    EXPECT_NE(dynamic_cast<screens::OptionsScreen*>(screen.children[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<screens::PilotStatsScreen*>(screen.children[3].get()), nullptr);
    const auto* lobby = dynamic_cast<screens::LobbyScreen*>(screen.children[4].get());
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->lobbyServices().service, service);
    // The lobby's waiting rooms play on the menu's port with its matches, and register a
    // game under the system's own address.
    EXPECT_EQ(lobby->lobbyServices().gamePort, 4123);
    EXPECT_TRUE(lobby->lobbyServices().matchFactory);
    ASSERT_TRUE(lobby->lobbyServices().localAddress);
    EXPECT_TRUE(lobby->lobbyServices().localAddress().has_value());
    EXPECT_EQ(screen.loadsAfterChild, 5);

    start.write("help/English_Help.html", "<html></html>");
    // Help is not a child screen: the page goes to the document opener and the menu is not
    // released for it.
    click(screen, *screen.button(MainScreen::kHelp));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_NE(opener.opened[0].find("English_Help.html"), std::string::npos);
    EXPECT_NE(screen.button(MainScreen::kHelp), nullptr) << "the menu stays loaded";

    EXPECT_FALSE(screen.isDone());

    click(screen, *screen.button(MainScreen::kQuit));
    EXPECT_TRUE(screen.isDone());
    EXPECT_TRUE(clicked());
}

TEST_F(MainScreenTest, TheInstantMatchChoosesTheAircraftThenOpensAnInstantWaitingRoomForThePilotWithIt) {
    app::globalSettings().firstUse = false;
    // The chosen index picks from this list: 2 gives "Wildcat", while the setting starts at 1,
    // "Fokker".
    app::startupData().aircraftNames = {"Camel", "Fokker", "Wildcat"};
    app::globalSettings().singlePilot.aircraft = 1;
    game::globalPilotStats().userName = "pilot7";
    game::globalPilotStats().rank = 4;
    NotingMenu screen({service, {}, 4100});
    ASSERT_EQ(screen.load(), S_OK);
    // Given by both children when they return, but the test only follows its effect as the
    // aircraft choice.
    screen.answer = 2;
    click(screen, *screen.button(MainScreen::kInstantMatch));
    ASSERT_EQ(screen.children.size(), 2u);
    const auto* choice = dynamic_cast<screens::AircraftSelectScreen*>(screen.children[0].get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->selectedAircraft(), 1) << "opened on the setting";
    EXPECT_EQ(app::globalSettings().singlePilot.aircraft, 2) << "the choice becomes the setting";
    const auto* room = dynamic_cast<screens::WaitingScreen*>(screen.children[1].get());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->setup().mode, screens::WaitingMode::Instant);
    EXPECT_EQ(room->setup().userName, "pilot7");
    EXPECT_EQ(room->setup().rank, 4);
    EXPECT_EQ(room->setup().aircraftName, "Wildcat");
    // The pilot's own place in the room must carry the new aircraft too, not just the room's
    // setup.
    EXPECT_EQ(room->player(0).aircraftName, "Wildcat");
    EXPECT_EQ(room->roomServices().service, service);
    EXPECT_EQ(room->roomServices().gamePort, 4100);
    EXPECT_EQ(screen.loadedDuringChild, (std::vector<bool>{false, false})) << "released through both";
    // One load by the test and one after the waiting room. The menu is not brought back between
    // the aircraft choice and the room.
    EXPECT_EQ(screen.loads, 2) << "loaded once again afterwards";
    EXPECT_NE(screen.button(MainScreen::kInstantMatch), nullptr);
    EXPECT_TRUE(clicked());
    // The names are in the shared startup data, and the fixture's destructor does not clear them.
    app::startupData().aircraftNames.clear();
}

TEST_F(MainScreenTest, CancellingTheAircraftChoiceOpensNoWaitingRoomAndKeepsTheSetting) {
    app::globalSettings().firstUse = false;
    app::startupData().aircraftNames = {"Camel", "Fokker", "Wildcat"};
    app::globalSettings().singlePilot.aircraft = 1;
    NotingMenu screen({service});
    ASSERT_EQ(screen.load(), S_OK);
    screen.answer = -1;
    click(screen, *screen.button(MainScreen::kInstantMatch));
    // Only the aircraft choice was opened; -1 must not be taken for an index into the names.
    ASSERT_EQ(screen.children.size(), 1u);
    EXPECT_NE(dynamic_cast<screens::AircraftSelectScreen*>(screen.children[0].get()), nullptr);
    EXPECT_EQ(app::globalSettings().singlePilot.aircraft, 1);
    // The menu was released for the choice, so it has to be loaded again even though nothing was
    // chosen.
    EXPECT_EQ(screen.loads, 2);
    EXPECT_NE(screen.button(MainScreen::kInstantMatch), nullptr) << "the menu is back";
    app::startupData().aircraftNames.clear();
}

TEST_F(MainScreenTest, EscapeEndsTheMenu) {
    MainScreen screen({service});
    ASSERT_EQ(screen.load(), S_OK);
    keys->setKey(screenstest::kEscape, true);
    frame(screen);
    EXPECT_TRUE(screen.isDone());
}

// One joystick, or none, and the controller settings expected after the first start. Axes are
// given by index, where 2 is Z, 5 is Rz and 6 is the first slider, as the rows' names show.
struct JoystickCase {
    const char* name;
    int axisCount;           // -1: no joystick
    std::vector<int> axes;
    int controller;
    int throttleAxis;        // the axis of channel 1 afterwards
    int rudderAxis;          // the axis of channel 2 afterwards
    int invertedAxis;        // -1: none
};

void PrintTo(const JoystickCase& c, std::ostream* out) { *out << c.name; }

class FirstJoystickTest : public MainScreenTest, public ::testing::WithParamInterface<JoystickCase> {};

TEST_P(FirstJoystickTest, TheFirstStartSetsUpTheFirstJoystick) {
    const JoystickCase& c = GetParam();
    if (c.axisCount >= 0) attach(c.axisCount, c.axes);
    (void)input->openJoysticks();
    ASSERT_EQ(input->joystickCount(), c.axisCount >= 0 ? 1 : 0);
    // Queued before the menu starts, because the box is answered from inside beginMainScreen().
    // With a joystick present no box comes up and the answer stays unused.
    boxes.answer(window::BoxAnswer::Cancel);
    // A copy, not a reference, so the bindings can be compared with their state before the set-up.
    const app::Settings before = app::globalSettings();
    MainScreen screen({service});
    screen.beginMainScreen();

    const app::Settings& s = app::globalSettings();
    EXPECT_FALSE(s.firstUse);
    EXPECT_EQ(s.singlePilot.controller, c.controller);
    const input::ControllerRecord& record = s.controllers[app::kFirstJoystickController];
    // With X, Y, Z and Rz, channel 1 moves from slider 0 to axis 2 and is inverted, and channel 2
    // stays on 5. With X, Y and Z alone, channel 1 still takes axis 2 but is not inverted. Two
    // axes leave both channels on their defaults.
    EXPECT_EQ(record.channelAxis(1), c.throttleAxis);
    EXPECT_EQ(record.channelAxis(2), c.rudderAxis);
    // Goes over all axes, so an inversion left on a wrong axis is found as well as a missing one.
    for (int axis = 0; axis < input::kAxisCount; ++axis) {
        EXPECT_EQ(record.inverted[static_cast<std::size_t>(axis)], axis == c.invertedAxis ? 1 : 0) << axis;
    }
    if (c.axisCount < 0) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "e0");
        EXPECT_EQ(boxes.shown()[0].text, MainScreen::kJoystickAdvice);
        EXPECT_EQ(boxes.shown()[0].buttons, window::BoxButtons::RetryCancel);
        EXPECT_EQ(boxes.shown()[0].icon, window::BoxIcon::Information);
        EXPECT_EQ(s.keyBindings, before.keyBindings);
        return;
    }
    EXPECT_TRUE(boxes.shown().empty());
    // Three bindings are given to the joystick, with the same values whatever its axes are.
    // Without a joystick the bindings stay as they were.
    EXPECT_EQ(s.keyBindings[9], (app::KeyBinding{1, 6}));
    EXPECT_EQ(s.keyBindings[10], (app::KeyBinding{1, 262}));
    EXPECT_EQ(s.keyBindings[14], (app::KeyBinding{1, 518}));
}

// The defaults before the set-up: channel 1 on slider 0, channel 2 on Rz, nothing inverted.
INSTANTIATE_TEST_SUITE_P(
    Joysticks, FirstJoystickTest,
    ::testing::Values(JoystickCase{"none_then_cancel", -1, {}, 0, 6, 5, -1},
                      JoystickCase{"x_y_z", 3, {0, 1, 2}, 6, 2, 5, -1},
                      JoystickCase{"x_y_z_rz", 4, {0, 1, 2, 5}, 6, 2, 5, 2},
                      JoystickCase{"x_y_slider_rz", 4, {0, 1, 6, 5}, 6, 6, 5, 6},
                      JoystickCase{"x_y_rx_ry", 4, {0, 1, 3, 4}, 6, 3, 4, 3},
                      JoystickCase{"two_axes", 2, {0, 1}, 6, 6, 5, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainScreenTest, RetryFindsAJoystickPluggedInWhileTheBoxWasUp) {
    // Attached but not yet enumerated: the program has not seen it.
    attach(4, {0, 1, 2, 5});
    // Shows that the stick is still unknown at this point, so finding it later must come from the
    // retry.
    ASSERT_EQ(input->joystickCount(), 0);
    boxes.answer(window::BoxAnswer::Retry);
    MainScreen screen({service});
    screen.beginMainScreen();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(app::globalSettings().singlePilot.controller, app::kFirstJoystickController);
    // The same axes as in the x_y_z_rz row, and the same result: channel 1 on axis 2. A stick
    // found on retry gets the full set-up.
    EXPECT_EQ(app::globalSettings().controllers[6].channelAxis(1), 2);
}

TEST_F(MainScreenTest, RetryWithStillNoJoystickAsksAgainAndTheNextStartAsksNothing) {
    // The answers are used up in order: two retries each bring the box back, and Cancel ends the
    // asking, which makes three boxes.
    boxes.answer(window::BoxAnswer::Retry);
    boxes.answer(window::BoxAnswer::Retry);
    boxes.answer(window::BoxAnswer::Cancel);
    {
        MainScreen screen({service});
        screen.beginMainScreen();
    }
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(app::globalSettings().singlePilot.controller, 0);
    // A second menu in the same process, with still no joystick. The cleared setting is what keeps
    // it quiet, since no answer is left for another box.
    MainScreen again({service});
    again.beginMainScreen();
    EXPECT_EQ(boxes.shown().size(), 3u) << "First Use is cleared";
}

// A graphics host that cannot make a full-screen device and goes on in a window, as the
// program's does.
class WindowedOnlyGraphics final : public app::GraphicsHost {
public:
    [[nodiscard]] bool hasDevice() const override { return true; }
    [[nodiscard]] Status present() override { return S_OK; }
    [[nodiscard]] Status testCooperativeLevel() override { return S_OK; }
    [[nodiscard]] std::uint32_t backBufferWidth() const override { return 640; }
    [[nodiscard]] std::uint32_t backBufferHeight() const override { return 480; }
    // Falls back without reporting a failure: the caller can only tell from the windowed setting
    // that the full-screen device was not made.
    void recreate() override {
        ++recreates;
        app::globalSettings().windowed = true;
    }
    void showDeviceCursor(bool) override {}
    void moveDeviceCursor(std::int32_t, std::int32_t) override {}
    int recreates = 0;
};

// Starts in a window, with a saved mode that the test adapter offers. A test then spoils one
// condition at a time.
class FullScreenTest : public MainScreenTest {
protected:
    FullScreenTest() {
        app::Settings& s = app::globalSettings();
        // Keeps the joystick box out of the way, so that a box seen in these tests would be about
        // the display.
        s.firstUse = false;
        // The one mode of the test adapter.
        s.displayWidth = screenstest::kW;
        s.displayHeight = screenstest::kH;
        s.displayFormat = 22;
        s.displayRefreshHz = 60;
        window.applyStyle(window::kWindowedStyle);
    }
};

TEST_F(FullScreenTest, StartWindowedSwitchesNothing) {
    app::globalSettings().startWindowed = true;
    MainScreen screen({service});
    screen.beginMainScreen();
    EXPECT_EQ(graphics.recreates, 0);
    EXPECT_TRUE(app::globalSettings().windowed);
    EXPECT_EQ(window.style, window::kWindowedStyle);
}

TEST_F(FullScreenTest, TheSavedModeIsSwitchedToWhenTheAdapterHasIt) {
    app::globalSettings().startWindowed = false;
    MainScreen screen({service});
    // Loaded first, so the last check can show that the menu came back after the device was made
    // anew.
    ASSERT_EQ(screen.load(), S_OK);
    screen.beginMainScreen();
    EXPECT_EQ(graphics.recreates, 1);
    EXPECT_FALSE(app::globalSettings().windowed);
    // The adapter has a single mode, so the match is at index 0.
    EXPECT_EQ(app::globalSettings().displayModeIndex, 0);
    EXPECT_EQ(window.style, window::kFullScreenStyle);
    EXPECT_TRUE(app::loopFlags().appActive);
    EXPECT_NE(screen.button(MainScreen::kQuit), nullptr) << "loaded again on the new device";
}

TEST_F(FullScreenTest, AMissingModeLeavesTheWindow) {
    app::globalSettings().startWindowed = false;
    // Size and format still match and only the refresh rate differs, which is enough for no match.
    // The index becomes -1 and no device is asked for.
    app::globalSettings().displayRefreshHz = 75;
    MainScreen screen({service});
    screen.beginMainScreen();
    EXPECT_EQ(graphics.recreates, 0);
    EXPECT_TRUE(app::globalSettings().windowed);
    EXPECT_EQ(app::globalSettings().displayModeIndex, -1);
    EXPECT_EQ(window.style, window::kWindowedStyle);
}

TEST_F(FullScreenTest, ADeviceThatCannotBeMadeLeavesTheDisplayWindowed) {
    WindowedOnlyGraphics windowedOnly;
    app::services().graphics = &windowedOnly;
    app::globalSettings().startWindowed = false;
    MainScreen screen({service});
    screen.beginMainScreen();
    // The switch was tried once and not repeated. The window's style must then go back to match
    // the display that was really obtained.
    EXPECT_EQ(windowedOnly.recreates, 1);
    EXPECT_TRUE(app::globalSettings().windowed);
    EXPECT_EQ(window.style, window::kWindowedStyle);
    EXPECT_TRUE(boxes.shown().empty()) << "no message";
    EXPECT_TRUE(app::loopFlags().appActive);
    // The replacement is a local object, so the shared pointer has to be set back before it goes
    // out of scope.
    app::services().graphics = &graphics;
}

TEST_F(MainScreenTest, TheMenuMusicFadesInFrom65AndStopsWithTheMenu) {
    app::globalSettings().firstUse = false;
    // The fade runs from 65 down to 35, which is 30 steps over 60 frames of 50 ms, or one step
    // every 100 ms.
    app::globalSettings().musicVolume = 35;
    auto music = std::make_unique<sound::Sound>();
    audio::BufferDesc desc;
    desc.format = {.channels = 1, .samplesPerSec = 22050, .avgBytesPerSec = 44100, .blockAlign = 2, .bitsPerSample = 16};
    // 22050 samples of two bytes each, exactly one second of sound.
    desc.bufferBytes = 22050 * 2;
    ASSERT_EQ(music->createBuffer(&soundSystem, desc), S_OK);
    app::startupData().menuMusic = std::move(music);
    // The startup data owns the sound until the fixture's destructor, so this pointer stays good
    // after the menu is gone.
    const sound::Sound* played = app::startupData().menuMusic.get();
    {
        MainScreen screen({service});
        screen.beginMainScreen();
        ASSERT_EQ(screen.load(), S_OK);
        EXPECT_EQ(played->soundVolume(), 65);
        EXPECT_TRUE(played->isSoundPlaying());
        // Menus clamp a frame to 50 ms: 30 frames are half the fade.
        for (int i = 0; i < 30; ++i) frame(screen, 50);
        EXPECT_EQ(played->soundVolume(), 50);
        for (int i = 0; i < 30; ++i) frame(screen, 50);
        EXPECT_EQ(played->soundVolume(), 35);
        // Further frames must not carry the volume past the setting.
        for (int i = 0; i < 5; ++i) frame(screen, 50);
        EXPECT_EQ(played->soundVolume(), 35);
        EXPECT_TRUE(played->isSoundPlaying());
    }
    // The menu was destroyed at the end of the block above, while the sound itself still exists
    // and can be asked.
    EXPECT_FALSE(played->isSoundPlaying()) << "the menu stops its music when it goes";
}

}  // namespace
