/*
 * Shows the main menu and hands control to the screens opened from it. Loading builds the buttons
 * with the base screen's texture, and the key pass turns a click into a child screen, the help or
 * the end of the run. A child runs while the menu's own resources are released, and the menu loads
 * again once the child is deleted. Settings, input and renderer are shared program objects looked
 * up at each use, so the start of a run can change them for the screens that follow.
 */
#include "screens/main_screen.h"

#include "app/help_links.h"
#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_calls.h"
#include "game/pilot_stats.h"
#include "platform/base/log.h"
#include "platform/window/app_window.h"
#include "platform/window/message_box.h"
#include "screens/aircraft_select_screen.h"
#include "screens/credits_screen.h"
#include "screens/high_score_screen.h"
#include "screens/lobby_screen.h"
#include "screens/options_screen.h"
#include "screens/pilot_stats_screen.h"

namespace screens {

namespace {

// Actions whose bindings the first joystick takes, each on a button of its own.
constexpr int kFireCannon = 9;
constexpr int kFireMissile = 10;
constexpr int kLookAround = 14;

// Axis numbers as the input layer gives them.
constexpr int kAxisZ = 2;
constexpr int kAxisRx = 3;
constexpr int kAxisRz = 5;
constexpr int kSlider0 = 6;
constexpr int kLastAxis = 7;
// The channels a match reads as throttle and rudder.
constexpr int kThrottleChannel = 1;
constexpr int kRudderChannel = 2;

// The context is copied and takes the sound switch from the settings at each call, so a change
// made on another screen counts for the next sound.
sound::SoundContext menuSounds() {
    sound::SoundContext sounds = app::screenEnvironment().sounds;
    sounds.soundOn = app::globalSettings().soundOn;
    return sounds;
}

bool joystickHas(int axis) {
    const input::InputEngine* in = app::services().input;
    return in != nullptr && in->joystickHasAxis(0, axis);
}

// The first axis from `from` to slider 1 that the joystick has, other than `except`.
int firstPresentAxis(int from, int except = -1) {
    for (int axis = from; axis <= kLastAxis; ++axis) {
        if (axis != except && joystickHas(axis)) return axis;
    }
    return -1;
}

}  // namespace

MainScreen::MainScreen(MainScreenServices mainServices) : services(std::move(mainServices)) {
    backgroundName = ".\\mainscreen.jpg";
    showOk = false;
    showBack = false;
}

MainScreen::~MainScreen() {
    MainScreen::release();
    // The music is stopped here and not in release(), which also runs before a child screen opens
    // and must leave it playing.
    sound::stopSound(menuSounds(), app::startupData().menuMusic.get());
}

Status MainScreen::load() {
    // The base loads first because the buttons take their texture from it. If it fails, no buttons
    // are made, which the click and draw code allow for by testing each pointer.
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText(nullptr);
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        buttons[i] = std::make_unique<gui::Button>(kButtonPlaces[i].x, kButtonPlaces[i].y, kButtonWidth, kButtonHeight,
                                                   r, buttonTexture(), in);
    }
    return S_OK;
}

void MainScreen::release() {
    for (auto& b : buttons) b.reset();
    Screen::release();
}

void MainScreen::begin() { beginMainScreen(); }

void MainScreen::beginMainScreen() {
    Screen::begin();
    // Must come before the flag below is cleared, since the setup returns at once when firstUse is
    // false.
    setUpFirstJoystick();
    app::globalSettings().firstUse = false;
    switchToFullScreen();
    if (sound::Sound* music = app::startupData().menuMusic.get(); music != nullptr) {
        music->startVolumeFade(kMusicFadeFrom, app::globalSettings().musicVolume, kMusicFadeMs);
        sound::playSoundLooped(menuSounds(), music);
    }
}

void MainScreen::setUpFirstJoystick() {
    app::Settings& s = app::globalSettings();
    if (!s.firstUse) return;
    input::InputEngine* in = app::services().input;
    window::MessageBoxes* boxes = app::services().boxes;
    if (in == nullptr) return;
    // Each Retry closes and reopens the joysticks, so that one plugged in meanwhile is counted.
    // With no message boxes the loop is skipped and the keyboard is taken.
    while (in->joystickCount() == 0 && boxes != nullptr) {
        const window::BoxAnswer answer = boxes->show(app::languageTable().entry(app::lang::kTitle), kJoystickAdvice,
                                                     window::BoxButtons::RetryCancel, window::BoxIcon::Information);
        if (answer != window::BoxAnswer::Retry) break;
        in->releaseJoysticks();
        (void)in->openJoysticks();
    }
    if (in->joystickCount() == 0) {
        s.singlePilot.controller = app::kKeyboardController;
        return;
    }
    constexpr int kJoystick = app::kFirstJoystickController;
    s.singlePilot.controller = kJoystick;
    // A button binding is the button number times 256 plus the controller number, so the third
    // button gives 512 plus kJoystick.
    s.keyBindings[kFireCannon] = app::KeyBinding{app::kBindButton, 0 * 256 + kJoystick};
    s.keyBindings[kFireMissile] = app::KeyBinding{app::kBindButton, 1 * 256 + kJoystick};
    s.keyBindings[kLookAround] = app::KeyBinding{app::kBindButton, 2 * 256 + kJoystick};
    mapFirstJoystickAxes(in->joystickAxisCount(0));
}

// Axes below Z are never candidates. A stick with axes 0, 1, 2 and 5 has no slider 0, so throttle
// falls to 2, and rudder, searched from 2 but skipping the throttle, gets 5. With axes 0, 1, 5 and
// 6 throttle is 6 and rudder 5.
void MainScreen::mapFirstJoystickAxes(int axisCount) {
    input::ControllerRecord& record = app::globalSettings().controllers[app::kFirstJoystickController];
    // With three axes only the throttle is mapped; the rudder channel keeps what the record held.
    if (axisCount == 3) {
        if (const int axis = firstPresentAxis(kAxisZ); axis >= 0) record.setChannelAxis(kThrottleChannel, axis);
        return;
    }
    if (axisCount < 3) return;
    int throttle = kSlider0;
    if (!joystickHas(kSlider0)) {
        throttle = joystickHas(kAxisZ) ? kAxisZ : firstPresentAxis(kAxisRx);
        if (throttle < 0) throttle = kSlider0;
    }
    int rudder = firstPresentAxis(kAxisZ, throttle);
    if (rudder < 0) rudder = kAxisRz;
    record.setChannelAxis(kThrottleChannel, throttle);
    record.setChannelAxis(kRudderChannel, rudder);
    // The inversion flag is indexed by axis number, not by channel.
    record.inverted[static_cast<std::size_t>(throttle)] = 1;
}

void MainScreen::switchToFullScreen() {
    app::Settings& s = app::globalSettings();
    if (s.startWindowed) return;
    const render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    const int mode = r->findDisplayMode(0, s.displayWidth, s.displayHeight, static_cast<gfx::Format>(s.displayFormat),
                                        s.displayRefreshHz);
    // An index outside the adapter's list means there is no such mode. Returning here leaves
    // settings and window untouched.
    if (mode < 0 || static_cast<std::uint32_t>(mode) >= r->adapterModeCount(0)) return;
    s.displayModeIndex = mode;
    s.windowed = false;
    // The program is marked inactive while window style and device change, and active again on
    // both outcomes below.
    app::loopFlags().appActive = false;
    window::AppWindow* w = app::services().window;
    if (w != nullptr) w->applyStyle(window::kFullScreenStyle);
    // The rebuild makes the full-screen device from the settings, and goes on in a window
    // when that device cannot be made.
    reset();
    if (s.windowed) {
        qxlog::write(qxlog::Level::Warning, "menu", "full-screen mode %d could not be set; staying windowed", mode);
        if (w != nullptr) w->applyStyle(app::windowedStyle());
    }
    app::loopFlags().appActive = true;
}

void MainScreen::runChild(std::unique_ptr<app::Screen> child) {
    app::playClickSound();
    // The menu's resources are freed before the child runs. The result of the later load is
    // ignored: after a failure the menu goes on without buttons.
    release();
    (void)child->run();
    child.reset();
    (void)load();
}

void MainScreen::keys() {
    Screen::keys();
    if (done) return;
    // Looks the button up anew on each test, because a child opened earlier in this pass has
    // destroyed and remade them all.
    auto clicked = [this](ButtonIndex which) { return buttons[which] && buttons[which]->wasClicked(); };
    if (clicked(kInstantMatch)) openInstantMatch();
    if (clicked(kLobby)) {
        LobbyServices lobby;
        lobby.service = services.service;
        lobby.matchFactory = services.matchFactory;
        lobby.gamePort = services.gamePort;
        runChild(std::make_unique<LobbyScreen>(std::move(lobby)));
    }
    if (clicked(kOptions)) runChild(std::make_unique<OptionsScreen>());
    if (clicked(kHelp)) {
        app::playClickSound();
        app::openHelp(*this);
    }
    if (clicked(kCredits)) runChild(std::make_unique<CreditsScreen>());
    if (clicked(kPilotStatistics)) {
        runChild(std::make_unique<PilotStatsScreen>(services.service, game::globalPilotStats()));
    }
    if (clicked(kHighScores)) {
        runChild(std::make_unique<HighScoreScreen>(services.service, game::globalPilotStats().userName));
    }
    if (clicked(kQuit)) {
        app::playClickSound();
        done = true;
    }
}

WaitingRoomServices MainScreen::waitingRoomServices() const {
    WaitingRoomServices room;
    room.service = services.service;
    room.matchFactory = services.matchFactory;
    room.gamePort = services.gamePort;
    return room;
}

std::int32_t MainScreen::runReleased(std::unique_ptr<app::Screen> child) {
    // Leaves release and load to the caller, so two screens can follow each other without loading
    // the menu in between.
    const std::int32_t answer = child->run();
    child.reset();
    return answer;
}

void MainScreen::openInstantMatch() {
    app::playClickSound();
    release();
    std::int32_t& setting = app::globalSettings().singlePilot.aircraft;
    const std::int32_t chosen = runReleased(std::make_unique<AircraftSelectScreen>(setting));
    // A negative answer is a cancelled choice: the setting keeps its old value and only the reload
    // remains.
    if (chosen >= 0) {
        setting = chosen;
        const game::PilotStats& pilot = game::globalPilotStats();
        const std::vector<std::string>& aircraft = app::startupData().aircraftNames;
        WaitingRoomSetup setup;
        setup.mode = WaitingMode::Instant;
        setup.userName = pilot.userName;
        setup.rank = pilot.rank;
        // An index past the name list leaves the aircraft name at its default, while the setting
        // still takes the number.
        if (static_cast<std::size_t>(chosen) < aircraft.size()) setup.aircraftName = aircraft[static_cast<std::size_t>(chosen)];
        (void)runReleased(std::make_unique<WaitingScreen>(waitingRoomServices(), std::move(setup)));
    }
    (void)load();
}

void MainScreen::render() {
    Screen::render();
    for (auto& b : buttons) {
        if (b) app::drawButton(*b);
    }
}

}  // namespace screens
