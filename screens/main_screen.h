#pragma once
// The main menu: a picture with eight buttons, each opening another screen or action.
// When its run begins it sets up the first joystick on the program's first start,
// switches to full screen when the settings ask for it and fades the menu music in; the
// music plays on under every screen opened from here and stops when the menu is deleted.
// The login creates it once, runs it and deletes it. Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "screens/match_hand_over.h"
#include "screens/service_address.h"
#include "screens/waiting_screen.h"

namespace screens {

// What the main menu needs of the program around it.
struct MainScreenServices {
    ServiceAddress service;  // for every screen below it that asks the service
    MatchFactory matchFactory;  // the waiting room's; none: the program's
    std::uint16_t gamePort = kGamePort;
};

class MainScreen : public app::Screen {
public:
    enum ButtonIndex : std::size_t {
        kLobby,
        kInstantMatch,
        kOptions,
        kCredits,
        kHelp,
        kPilotStatistics,
        kHighScores,
        kQuit,
        kButtonCount
    };
    struct ButtonPlace {
        float x;
        float y;
    };
    static constexpr float kButtonWidth = 0.057f;
    static constexpr float kButtonHeight = 0.07f;
    // The buttons' places over the picture, in field order; the picture paints them.
    static constexpr std::array<ButtonPlace, kButtonCount> kButtonPlaces{{{0.222f, 0.339f},
                                                                           {0.473f, 0.296f},
                                                                           {0.723f, 0.34f},
                                                                           {0.223f, 0.59f},
                                                                           {0.473f, 0.63f},
                                                                           {0.098f, 0.671f},
                                                                           {0.849f, 0.671f},
                                                                           {0.723f, 0.59f}}};
    // The music comes in from this volume.
    static constexpr int kMusicFadeFrom = 65;
    static constexpr int kMusicFadeMs = 3000;
    // The recommendation shown on the first start while no joystick is attached.
    static constexpr const char* kJoystickAdvice =
        "It is recommended that this game is played with a joystick.\n\n"
        "    - You can plug one in now and click 'Retry' or\n"
        "    - Click 'Cancel' to use the keyboard";

    explicit MainScreen(MainScreenServices services);
    ~MainScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void begin() override;
    void keys() override;
    void render() override;

    void beginMainScreen();
    // On the first start only: the first joystick, when there is one, becomes the
    // controller, with fire, missile and look-around on its first three buttons and
    // throttle and rudder on the axes it has; without one the keyboard.
    void setUpFirstJoystick();
    // Unless the program is to start windowed: the saved full-screen mode, when the adapter
    // has it. A mode it lacks, or a device that cannot be made, leaves the display windowed.
    void switchToFullScreen();
    // The instant match: the aircraft choice, opened on the "Aircraft" setting; a chosen
    // aircraft becomes the setting and a waiting room in instant mode takes the logged-in
    // pilot with it, while a cancelled choice opens nothing. The menu stands released
    // through both and is loaded again afterwards.
    void openInstantMatch();
    [[nodiscard]] WaitingRoomServices waitingRoomServices() const;

    // None before load and after release.
    [[nodiscard]] gui::Button* button(ButtonIndex which) const { return buttons[which].get(); }
    [[nodiscard]] const MainScreenServices& mainServices() const { return services; }

protected:
    // Opens a child screen: the click, this menu released, the child run to its end and
    // deleted, this menu loaded again. The child's result is not used.
    virtual void runChild(std::unique_ptr<app::Screen> child);
    // Runs a child screen while the menu stands released, deletes it and answers its result.
    virtual std::int32_t runReleased(std::unique_ptr<app::Screen> child);

private:
    void mapFirstJoystickAxes(int axisCount);

    MainScreenServices services;
    std::array<std::unique_ptr<gui::Button>, kButtonCount> buttons;
};

}  // namespace screens
