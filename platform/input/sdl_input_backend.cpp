#include "platform/input/sdl_input_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/joystick_axes.h"
#include "platform/input/scancode_table.h"

namespace input {

namespace {

struct OpenJoystick {
    SDL_Joystick* device = nullptr;
    std::vector<int> slots;  // per SDL axis
};

class SdlInputBackend final : public InputBackend {
public:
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
        const Uint8* state = SDL_GetKeyboardState(&count);
        keys.fill(0);
        if (SDL_GetKeyboardFocus() == nullptr) {
            return S_OK;  // foreground only
        }
        for (const KeyMapping& m : keyMappings()) {
            if (m.sdlScancode < count && state[m.sdlScancode] != 0) {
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
        if (SDL_GetKeyboardFocus() == nullptr) {
            return S_OK;
        }
        const Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
        // DirectInput's order: left, right, middle, then the side buttons.
        constexpr int sdlButtonOf[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                       SDL_BUTTON_X2};
        for (int i = 0; i < 5; ++i) {
            if ((mask & SDL_BUTTON(sdlButtonOf[i])) != 0) {
                buttons[static_cast<std::size_t>(i)] = 0x80;
            }
        }
        return S_OK;
    }

    Status acquireKeyboard() override { return keyboard ? S_OK : DIERR_NOTINITIALIZED; }
    Status acquireMouse() override { return mouse ? S_OK : DIERR_NOTINITIALIZED; }

    void releaseKeyboardAndMouse() override {
        for (bool* started : {&keyboard, &mouse}) {
            if (*started) {
                SDL_QuitSubSystem(SDL_INIT_EVENTS);
                *started = false;
            }
        }
    }

    Status enumerateJoysticks(std::vector<JoystickInfo>& found) override {
        if (!joystickSubsystem) {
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
        if (static_cast<int>(slots.size()) != axes) {
            slots = axisSlotsInOrder(axes);  // not an event device SDL reads directly
        }
        place.slots = std::move(slots);
        const char* name = SDL_JoystickName(device);
        info.productName = name != nullptr ? name : "Joystick";
        info.instanceName = info.productName;
        info.hasAxis = presentAxes(place.slots);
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
        SDL_JoystickUpdate();
        if (SDL_JoystickGetAttached(place.device) != SDL_TRUE) {
            return DIERR_INPUTLOST;
        }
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
            place = OpenJoystick{};
        }
    }

private:
    static Status startEvents(bool& started) {
        if (!started) {
            if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
                return E_FAIL;
            }
            started = true;
        }
        return S_OK;
    }

    bool keyboard = false;
    bool mouse = false;
    bool joystickSubsystem = false;
    std::array<OpenJoystick, kMaxJoysticks> places{};
};

}  // namespace

std::unique_ptr<InputBackend> createSdlInputBackend() { return std::make_unique<SdlInputBackend>(); }

}  // namespace input
