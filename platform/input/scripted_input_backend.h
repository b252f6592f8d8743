#pragma once
// Input devices a test drives: it sets which keys and buttons are down, which joysticks are
// attached with what they report, and which calls fail, then lets the engine poll.

#include <optional>

#include "platform/input/input_backend.h"

namespace input {

class ScriptedInputBackend : public InputBackend {
public:
    struct Joystick {
        JoystickInfo info;
        JoystickState state;
        Status openResult = S_OK;
    };

    void setKey(int code, bool down);
    void setMouseButton(int button, bool down);
    void attachJoystick(Joystick joystick) { attached.push_back(std::move(joystick)); }
    void detachJoysticks() { attached.clear(); }
    // The state the attached joystick `index` reports from now on.
    [[nodiscard]] JoystickState& joystickState(int index) { return attached.at(static_cast<std::size_t>(index)).state; }

    // The next read of that device returns this status once, instead of the state.
    void failNextKeyboardRead(Status s) { keyboardFailure = s; }
    void failNextMouseRead(Status s) { mouseFailure = s; }
    void failNextJoystickRead(Status s) { joystickFailure = s; }
    void failEnumeration(Status s) { enumerationFailure = s; }
    void failKeyboardCreation(Status s) { keyboardCreation = s; }

    [[nodiscard]] int keyboardAcquires() const { return keyboardAcquireCount; }
    [[nodiscard]] int joystickAcquires() const { return joystickAcquireCount; }
    [[nodiscard]] int openJoystickPlaces() const { return openPlaces; }
    [[nodiscard]] int joystickCloses() const { return closeCount; }

    Status createKeyboard() override;
    Status createMouse(bool foreground, bool exclusive) override;
    Status readKeyboard(std::array<std::uint8_t, kKeyCount>& keys) override;
    Status readMouse(std::array<std::uint8_t, kMouseButtonCount>& buttons) override;
    Status acquireKeyboard() override;
    Status acquireMouse() override { return S_OK; }
    void releaseKeyboardAndMouse() override { keyboardCreated = mouseCreated = false; }
    Status enumerateJoysticks(std::vector<JoystickInfo>& found) override;
    Status openJoystick(int index, JoystickInfo& info) override;
    Status readJoystick(int index, JoystickState& state) override;
    Status acquireJoystick(int index) override;
    void closeJoysticks() override;

private:
    static Status takeFailure(std::optional<Status>& failure);

    std::array<std::uint8_t, kKeyCount> keyState{};
    std::array<std::uint8_t, kMouseButtonCount> mouseState{};
    std::vector<Joystick> attached;
    std::optional<Status> keyboardFailure, mouseFailure, joystickFailure;
    Status enumerationFailure = S_OK;
    Status keyboardCreation = S_OK;
    bool keyboardCreated = false;
    bool mouseCreated = false;
    int keyboardAcquireCount = 0;
    int joystickAcquireCount = 0;
    int openPlaces = 0;
    int closeCount = 0;
};

}  // namespace input
