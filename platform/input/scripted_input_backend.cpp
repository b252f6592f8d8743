/*
 * Plays the devices from plain member data: a test sets states, attachments and failures, and each
 * read copies the current state out. Keyboard and mouse reads need their create call first and
 * stop working after a release. Counters record acquires, opens and closes so that a test can
 * check how the engine recovers.
 */
#include "platform/input/scripted_input_backend.h"

namespace input {

// An out-of-range code throws from at(), so a mistake in a test shows at once.
void ScriptedInputBackend::setKey(int code, bool down) {
    keyState.at(static_cast<std::size_t>(code)) = down ? 0x80 : 0;
}

void ScriptedInputBackend::setMouseButton(int button, bool down) {
    mouseState.at(static_cast<std::size_t>(button)) = down ? 0x80 : 0;
}

// Empties the queued failure as it returns it, so the read after that succeeds again; with nothing
// queued the result is S_OK.
Status ScriptedInputBackend::takeFailure(std::optional<Status>& failure) {
    const Status s = failure.value_or(S_OK);
    failure.reset();
    return s;
}

Status ScriptedInputBackend::createKeyboard() {
    keyboardCreated = succeeded(keyboardCreation);
    return keyboardCreation;
}

Status ScriptedInputBackend::createMouse(bool, bool) {
    mouseCreated = true;
    return S_OK;
}

Status ScriptedInputBackend::readKeyboard(std::array<std::uint8_t, kKeyCount>& keys) {
    if (!keyboardCreated) {
        return DIERR_NOTINITIALIZED;
    }
    // Tested after the creation check, so a read before creation leaves the queued failure in
    // place. On failure the caller's array is untouched.
    if (const Status s = takeFailure(keyboardFailure); failed(s)) {
        return s;
    }
    keys = keyState;
    return S_OK;
}

Status ScriptedInputBackend::readMouse(std::array<std::uint8_t, kMouseButtonCount>& buttons) {
    if (!mouseCreated) {
        return DIERR_NOTINITIALIZED;
    }
    if (const Status s = takeFailure(mouseFailure); failed(s)) {
        return s;
    }
    buttons = mouseState;
    return S_OK;
}

Status ScriptedInputBackend::acquireKeyboard() {
    ++keyboardAcquireCount;
    return S_OK;
}

Status ScriptedInputBackend::enumerateJoysticks(std::vector<JoystickInfo>& found) {
    // Unlike the read failures this one is not used up; it repeats until the test sets another
    // status.
    if (failed(enumerationFailure)) {
        return enumerationFailure;
    }
    found.clear();
    for (const Joystick& j : attached) {
        if (found.size() == kMaxJoysticks) {
            break;
        }
        found.push_back(j.info);
    }
    return S_OK;
}

Status ScriptedInputBackend::openJoystick(int index, JoystickInfo& info) {
    if (index < 0 || index >= static_cast<int>(attached.size())) {
        return E_INVALIDARG;
    }
    const Joystick& j = attached[static_cast<std::size_t>(index)];
    if (failed(j.openResult)) {
        return j.openResult;
    }
    info = j.info;
    ++openPlaces;
    return S_OK;
}

Status ScriptedInputBackend::readJoystick(int index, JoystickState& state) {
    // The bound is the attached list, so after detachJoysticks each index reports not initialized.
    if (index < 0 || index >= static_cast<int>(attached.size())) {
        return DIERR_NOTINITIALIZED;
    }
    if (const Status s = takeFailure(joystickFailure); failed(s)) {
        return s;
    }
    state = attached[static_cast<std::size_t>(index)].state;
    return S_OK;
}

Status ScriptedInputBackend::acquireJoystick(int) {
    ++joystickAcquireCount;
    return S_OK;
}

void ScriptedInputBackend::closeJoysticks() {
    ++closeCount;
    openPlaces = 0;
}

}  // namespace input
