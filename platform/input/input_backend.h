#pragma once
// The input devices as the input engine reads them: the keyboard as 256 DirectInput scan
// codes (bindings are stored as those codes), eight mouse buttons in DirectInput order
// (left, right, middle, then the side buttons), and up to eight game controllers with
// axes in -1000..1000, 32 buttons and four point-of-view hats. The SDL backend reads the
// real devices; the scripted backend is driven by tests. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace input {

inline constexpr int kKeyCount = 256;
inline constexpr int kMouseButtonCount = 8;
inline constexpr int kMaxJoysticks = 8;
inline constexpr int kJoystickAxisCount = 8;  // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
inline constexpr int kJoystickButtonCount = 32;
inline constexpr int kPovCount = 4;
inline constexpr std::uint32_t kPovCentred = 0xFFFFFFFFu;  // else hundredths of a degree, 0 = up
inline constexpr std::int32_t kJoystickAxisMax = 1000;

enum JoystickAxis : int { AxisX, AxisY, AxisZ, AxisRx, AxisRy, AxisRz, AxisSlider0, AxisSlider1 };

// Device results in the numbering the engine's callers know.
inline constexpr Status DI_NOEFFECT = 1;
inline constexpr Status DIERR_INPUTLOST = status_detail::code(0x8007001Eu);
inline constexpr Status DIERR_NOTACQUIRED = status_detail::code(0x8007000Cu);
inline constexpr Status DIERR_NOTINITIALIZED = status_detail::code(0x80070015u);

// Lost focus or a device taken away: acquire again and keep the last states.
[[nodiscard]] constexpr bool inputWasLost(Status s) { return s == DIERR_INPUTLOST || s == DIERR_NOTACQUIRED; }

struct JoystickState {
    std::array<std::int32_t, kJoystickAxisCount> axes{};
    std::array<std::uint32_t, kPovCount> pov{kPovCentred, kPovCentred, kPovCentred, kPovCentred};
    std::array<std::uint8_t, kJoystickButtonCount> buttons{};  // non-zero = down
    bool operator==(const JoystickState&) const = default;
};

struct JoystickInfo {
    std::string productName;
    std::string instanceName;
    int axisCount = 0;
    int buttonCount = 0;
    int povCount = 0;
    std::array<bool, kJoystickAxisCount> hasAxis{};  // a slider makes both slider axes present
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    InputBackend() = default;
    InputBackend(const InputBackend&) = delete;
    InputBackend& operator=(const InputBackend&) = delete;

    [[nodiscard]] virtual Status createKeyboard() = 0;
    [[nodiscard]] virtual Status createMouse(bool foreground, bool exclusive) = 0;
    // S_OK, a lost-input status, or another failure; `keys` holds the top bit per down key
    // and is written only on S_OK.
    [[nodiscard]] virtual Status readKeyboard(std::array<std::uint8_t, kKeyCount>& keys) = 0;
    [[nodiscard]] virtual Status readMouse(std::array<std::uint8_t, kMouseButtonCount>& buttons) = 0;
    virtual Status acquireKeyboard() = 0;
    virtual Status acquireMouse() = 0;
    virtual void releaseKeyboardAndMouse() = 0;

    // The attached game controllers, at most kMaxJoysticks; STATUS_FILE_NOT_FOUND is never
    // returned here (an empty list is a success).
    [[nodiscard]] virtual Status enumerateJoysticks(std::vector<JoystickInfo>& found) = 0;
    // Opens enumerated device `index` into place `index` with its axes ranged to -1000..1000,
    // acquired; fills what it learns of the device.
    [[nodiscard]] virtual Status openJoystick(int index, JoystickInfo& info) = 0;
    // Polls and reads an open place; S_OK, DI_NOEFFECT, a lost-input status or a failure.
    [[nodiscard]] virtual Status readJoystick(int index, JoystickState& state) = 0;
    virtual Status acquireJoystick(int index) = 0;
    virtual void closeJoysticks() = 0;
};

}  // namespace input
