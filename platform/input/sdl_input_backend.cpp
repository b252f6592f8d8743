/*
 * Reads the real keyboard, mouse and controllers through SDL and reports them in DirectInput's
 * layout. Creating the keyboard or mouse starts SDL events and installs one shared event watch,
 * which notes presses in two latches; each read merges SDL's current state with those notes and
 * uses them up. Controllers take their own path: enumeration starts the joystick subsystem and
 * must come before opening, opening works out the slot of each axis, and reading applies those
 * slots.
 */
#include "platform/input/sdl_input_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/joystick_axes.h"
#include "platform/input/press_latch.h"
#include "platform/input/scancode_table.h"

namespace input {

namespace {

// One controller place; a null device marks it as closed. Entry i of the slots is where SDL axis i
// goes, or -1 if its value is dropped.
struct OpenJoystick {
    SDL_Joystick* device = nullptr;
    std::vector<int> slots;  // per SDL axis
};

class SdlInputBackend final : public InputBackend {
public:
    // Devices are closed while the joystick subsystem is still running, since their handles do not
    // outlive it.
    ~SdlInputBackend() override {
        closeJoysticks();
        if (joystickSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
        releaseKeyboardAndMouse();
    }

    Status createKeyboard() override { return startEvents(keyboard); }
    Status createMouse(bool, bool) override { return startEvents(mouse); }

    Status readKeyboard(std::array<std::uint8_t, kKeyCount>& keys) override {
        if (!keyboard) {
            return DIERR_NOTINITIALIZED;
        }
        int count = 0;
        // SDL owns this array and changes it only as events are pumped. Nothing in this class
        // pumps them, so the program's event loop must run between reads.
        const Uint8* state = SDL_GetKeyboardState(&count);
        keys.fill(0);
        // Without focus all keys read as up, and the notes for both devices are dropped, so an old
        // tap does not appear once focus returns.
        if (SDL_GetKeyboardFocus() == nullptr) {
            forgetPressesSinceRead();
            return S_OK;  // foreground only
        }
        for (const KeyMapping& m : keyMappings()) {
            // Taken before the test rather than inside it: behind a short-circuit, a held key
            // would leave its note unused, and the key would read as down once more after its
            // release.
            const bool wentDown = keyPresses.takePress(m.sdlScancode);
            if ((m.sdlScancode < count && state[m.sdlScancode] != 0) || wentDown) {
                keys[m.code] = 0x80;
            }
        }
        return S_OK;
    }

    Status readMouse(std::array<std::uint8_t, kMouseButtonCount>& buttons) override {
        if (!mouse) {
            return DIERR_NOTINITIALIZED;
        }
        buttons.fill(0);
        // Keyboard focus decides for the mouse too, so both devices go quiet together.
        if (SDL_GetKeyboardFocus() == nullptr) {
            forgetPressesSinceRead();
            return S_OK;
        }
        const Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
        // DirectInput's order: left, right, middle, then the side buttons.
        constexpr int sdlButtonOf[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                       SDL_BUTTON_X2};
        // Five buttons have an SDL counterpart; the last three entries stay 0. The note is taken
        // whether or not the button is held, as for keys.
        for (int i = 0; i < 5; ++i) {
            const bool wentDown = buttonPresses.takePress(i);
            if ((mask & SDL_BUTTON(sdlButtonOf[i])) != 0 || wentDown) {
                buttons[static_cast<std::size_t>(i)] = 0x80;
            }
        }
        return S_OK;
    }

    Status acquireKeyboard() override { return keyboard ? S_OK : DIERR_NOTINITIALIZED; }
    Status acquireMouse() override { return mouse ? S_OK : DIERR_NOTINITIALIZED; }

    void releaseKeyboardAndMouse() override {
        // Each started device holds its own reference on SDL's event subsystem, so each gives back
        // one. Cleared flags make a second call harmless.
        for (bool* started : {&keyboard, &mouse}) {
            if (*started) {
                SDL_QuitSubSystem(SDL_INIT_EVENTS);
                *started = false;
            }
        }
        if (watching) {
            SDL_DelEventWatch(&SdlInputBackend::notePress, this);
            watching = false;
        }
        forgetPressesSinceRead();
    }

    Status enumerateJoysticks(std::vector<JoystickInfo>& found) override {
        if (!joystickSubsystem) {
            // Started on the first enumeration and kept until destruction; closeJoysticks leaves
            // it running, so devices can be listed and opened again.
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
                return E_FAIL;
            }
            joystickSubsystem = true;
        }
        found.clear();
        const int count = std::min(SDL_NumJoysticks(), kMaxJoysticks);
        for (int i = 0; i < count; ++i) {
            JoystickInfo info;
            const char* name = SDL_JoystickNameForIndex(i);
            info.productName = name != nullptr ? name : "Joystick";
            info.instanceName = info.productName;
            found.push_back(std::move(info));
        }
        return S_OK;
    }

    Status openJoystick(int index, JoystickInfo& info) override {
        if (!joystickSubsystem || index < 0 || index >= kMaxJoysticks) {
            return E_INVALIDARG;
        }
        // SDL counts opens per device. Opening before closing the old handle keeps a device that
        // is reopened in the same place from being shut in between.
        SDL_Joystick* device = SDL_JoystickOpen(index);
        if (device == nullptr) {
            return E_FAIL;
        }
        OpenJoystick& place = places[static_cast<std::size_t>(index)];
        if (place.device != nullptr) {
            SDL_JoystickClose(place.device);
        }
        place.device = device;
        const int axes = std::max(SDL_JoystickNumAxes(device), 0);
        const char* path = SDL_JoystickPath(device);
        const auto codes = eventDeviceAxisCodes(path != nullptr ? path : "");
        auto slots = axisSlotsFromEventCodes(codes);
        // The codes are trusted only if they account for each SDL axis. Three codes against four
        // axes, or no readable path, give slots 0, 1, 2, 3 instead.
        if (static_cast<int>(slots.size()) != axes) {
            slots = axisSlotsInOrder(axes);  // not an event device SDL reads directly
        }
        place.slots = std::move(slots);
        const char* name = SDL_JoystickName(device);
        info.productName = name != nullptr ? name : "Joystick";
        info.instanceName = info.productName;
        info.hasAxis = presentAxes(place.slots);
        // Counts present slots, not SDL axes: X, Y and one throttle are three SDL axes but give 4,
        // because a slider sets both slider flags.
        info.axisCount = static_cast<int>(std::count(info.hasAxis.begin(), info.hasAxis.end(), true));
        info.buttonCount = std::clamp(SDL_JoystickNumButtons(device), 0, kJoystickButtonCount);
        info.povCount = std::clamp(SDL_JoystickNumHats(device), 0, kPovCount);
        return S_OK;
    }

    Status readJoystick(int index, JoystickState& state) override {
        if (index < 0 || index >= kMaxJoysticks || places[static_cast<std::size_t>(index)].device == nullptr) {
            return DIERR_NOTINITIALIZED;
        }
        const OpenJoystick& place = places[static_cast<std::size_t>(index)];
        // Refreshes SDL's stored joystick values; without it the getters below could return old
        // ones. It comes before the attachment test so that an unplugged device is noticed in this
        // read.
        SDL_JoystickUpdate();
        if (SDL_JoystickGetAttached(place.device) != SDL_TRUE) {
            return DIERR_INPUTLOST;
        }
        // Filled locally and copied out at the end, so a lost device leaves the caller's last
        // state intact. Axes and hats the device lacks stay at 0 and centred.
        JoystickState s;
        for (std::size_t i = 0; i < place.slots.size(); ++i) {
            if (place.slots[i] >= 0) {
                s.axes[static_cast<std::size_t>(place.slots[i])] =
                    scaleSdlAxis(SDL_JoystickGetAxis(place.device, static_cast<int>(i)));
            }
        }
        const int buttons = std::clamp(SDL_JoystickNumButtons(place.device), 0, kJoystickButtonCount);
        for (int b = 0; b < buttons; ++b) {
            s.buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(place.device, b) != 0 ? 0x80 : 0;
        }
        const int hats = std::clamp(SDL_JoystickNumHats(place.device), 0, kPovCount);
        for (int h = 0; h < hats; ++h) {
            s.pov[static_cast<std::size_t>(h)] = povFromHatBits(SDL_JoystickGetHat(place.device, h));
        }
        state = s;
        return S_OK;
    }

    // SDL has no acquire step, so this only tells whether the place is open. After an unplug it
    // still succeeds, while reads go on reporting lost input.
    Status acquireJoystick(int index) override {
        return (index >= 0 && index < kMaxJoysticks && places[static_cast<std::size_t>(index)].device != nullptr)
                   ? S_OK
                   : DIERR_NOTINITIALIZED;
    }

    void closeJoysticks() override {
        for (OpenJoystick& place : places) {
            if (place.device != nullptr) {
                SDL_JoystickClose(place.device);
            }
            // Resetting the place clears the handle, so a repeated call, such as the one from the
            // destructor, does not close it twice.
            place = OpenJoystick{};
        }
    }

private:
    // The flag belongs to the calling device and guards against taking a second reference. The
    // watch is shared: whichever device starts first installs it, and it notes presses for both.
    Status startEvents(bool& started) {
        if (!started) {
            if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
                return E_FAIL;
            }
            started = true;
        }
        if (!watching) {
            SDL_AddEventWatch(&SdlInputBackend::notePress, this);
            watching = true;
        }
        return S_OK;
    }

    // The devices are read as states once a frame; every press is also noted as SDL
    // queues its event (on the thread that queues it), so that a tap between two reads
    // is not lost.
    static int SDLCALL notePress(void* self, SDL_Event* event) {
        // SDL hands back the pointer given at registration, so the backend must stay at its
        // address while watched. Only the atomic latches are touched here, as this may run on
        // another thread than the reads.
        auto& backend = *static_cast<SdlInputBackend*>(self);
        if (event->type == SDL_KEYDOWN) {
            backend.keyPresses.notePress(event->key.keysym.scancode);
        } else if (event->type == SDL_MOUSEBUTTONDOWN) {
            backend.buttonPresses.notePress(directInputButtonOf(event->button.button));
        }
        return 1;
    }

    // DirectInput's order: left, right, middle, then the side buttons; -1 for others.
    static int directInputButtonOf(int sdlButton) {
        // The latch ignores -1, so a press of an unlisted button leaves no note.
        switch (sdlButton) {
            case SDL_BUTTON_LEFT: return 0;
            case SDL_BUTTON_RIGHT: return 1;
            case SDL_BUTTON_MIDDLE: return 2;
            case SDL_BUTTON_X1: return 3;
            case SDL_BUTTON_X2: return 4;
            default: return -1;
        }
    }

    void forgetPressesSinceRead() {
        keyPresses.forget();
        buttonPresses.forget();
    }

    bool keyboard = false;
    bool mouse = false;
    bool watching = false;
    // Indexed by SDL scancode; readKeyboard translates to DirectInput codes when it takes the
    // notes. The button latch below is already in DirectInput order.
    PressLatch<SDL_NUM_SCANCODES> keyPresses;
    PressLatch<5> buttonPresses;
    bool joystickSubsystem = false;
    std::array<OpenJoystick, kMaxJoysticks> places{};
};

}  // namespace

// The result has no device started yet; reads report not initialized until the matching create or
// open call succeeds.
std::unique_ptr<InputBackend> createSdlInputBackend() { return std::make_unique<SdlInputBackend>(); }

}  // namespace input
