#pragma once
// The program's one reader of the keyboard, the mouse buttons and the joysticks. Its users
// poll it (the screens once per frame) and ask about the last poll: down, went down since the
// poll before, auto-repeat pulses (first after 600 ms held, then every 60 ms of frame time,
// at most one per poll). The mouse position is written in from outside in back-buffer pixels.
// Every index is checked: out of range reads as up, centred or 0. Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/input/input_backend.h"

namespace input {

inline constexpr std::uint32_t kFirstRepeatMs = 600;
inline constexpr std::uint32_t kRepeatIntervalMs = 60;

// Down and edge state of one key or button over the last two polls, with its auto-repeat.
class RepeatingButton {
public:
    void update(bool downNow, std::uint32_t elapsedMs, std::uint32_t firstDelayMs, std::uint32_t intervalMs);
    [[nodiscard]] bool down() const { return current; }
    [[nodiscard]] bool pressed() const { return current && !previous; }
    [[nodiscard]] bool released() const { return !current && previous; }
    [[nodiscard]] bool pressedOrRepeated() const { return pressed() || pulse; }

private:
    bool current = false;
    bool previous = false;
    bool pulse = false;
    bool repeating = false;
    std::uint32_t heldMs = 0;
};

class InputEngine {
public:
    explicit InputEngine(std::unique_ptr<InputBackend> backend);
    ~InputEngine();
    InputEngine(const InputEngine&) = delete;
    InputEngine& operator=(const InputEngine&) = delete;

    // Set-up, in this order; each returns the device status, S_OK on success.
    [[nodiscard]] Status createKeyboard();
    [[nodiscard]] Status createMouse(bool foreground, bool exclusive);
    // Releases the joysticks it had, then opens every attached one (at most 8).
    // STATUS_FILE_NOT_FOUND with a count of 0 when none is attached.
    [[nodiscard]] Status openJoysticks();
    void releaseJoysticks();

    void pollKeyboard(std::uint32_t elapsedMs);
    void pollMouse(std::uint32_t elapsedMs);
    // Returns the device's failure when the poll could not be made.
    Status pollJoystick(int joystick);

    [[nodiscard]] bool isKeyDown(int key) const;
    [[nodiscard]] bool isKeyPressed(int key) const;
    [[nodiscard]] bool isKeyPressedOrRepeated(int key) const;
    [[nodiscard]] bool anyKeyPressed() const;

    [[nodiscard]] bool isMouseButtonDown(int button) const;
    [[nodiscard]] bool mouseButtonPressed(int button) const;
    [[nodiscard]] bool mouseButtonReleased(int button) const;
    [[nodiscard]] bool mouseButtonPressedOrRepeated(int button) const;
    [[nodiscard]] int mouseX() const { return mouseXPx; }
    [[nodiscard]] int mouseY() const { return mouseYPx; }
    void setMousePosition(int x, int y);

    [[nodiscard]] int joystickCount() const { return openedJoysticks; }
    [[nodiscard]] int joystickAxisCount(int joystick) const;
    [[nodiscard]] bool joystickHasAxis(int joystick, int axis) const;
    [[nodiscard]] int joystickAxis(int joystick, int axis) const;
    [[nodiscard]] bool isJoystickButtonDown(int joystick, int button) const;
    [[nodiscard]] bool joystickButtonPressed(int joystick, int button) const;
    [[nodiscard]] bool povActive(int joystick, int hat) const;
    [[nodiscard]] bool povPressed(int joystick, int hat) const;
    // E_INVALIDARG when that place holds no joystick.
    [[nodiscard]] Status joystickDeviceInfo(int joystick, JoystickInfo& info) const;

private:
    struct JoystickPlace {
        JoystickInfo info;
        JoystickState current;
        JoystickState previous;
    };
    [[nodiscard]] const JoystickPlace* place(int joystick) const;

    std::unique_ptr<InputBackend> backend;
    std::array<RepeatingButton, kKeyCount> keys{};
    std::array<RepeatingButton, kMouseButtonCount> mouseButtons{};
    std::array<JoystickPlace, kMaxJoysticks> joysticks{};
    int openedJoysticks = 0;
    int mouseXPx = 0;
    int mouseYPx = 0;
};

}  // namespace input
