/*
 * Keeps the last two states of the keys, mouse buttons and joysticks, and answers questions from
 * that stored state without touching a device. The poll methods read the backend; keys and mouse
 * buttons go through RepeatingButton, which works out edges and repeat pulses, while a joystick
 * keeps its current and previous state whole and has edges worked out when asked. A device must be
 * created or opened before it is polled, and each poll moves the edges on, so a press shows until
 * the next successful read. Joystick queries go through place(), which knows only the joysticks
 * that were opened.
 */
#include "engine/input/input_engine.h"

#include <algorithm>
#include <vector>

namespace input {

namespace {

bool inRange(int i, int count) { return i >= 0 && i < count; }

// Only the low 16 bits are tested, so 0x0000FFFF and 0xFFFFFFFF both count as centred, while 0 is
// a direction.
bool centred(std::uint32_t pov) { return (pov & 0xFFFFu) == 0xFFFFu; }

}  // namespace

// Each call adds its whole elapsed time, the call that sees the press included. With delays of 600
// and 60 and a call every 50 ms, the 13th call reaches 650 and pulses, keeping 50; the next
// reaches 100, pulses and keeps 40. Carrying the remainder holds the average rate when the calls
// do not divide the interval evenly. One call gives at most one pulse, so time left from a long
// call is used up by later ones.
void RepeatingButton::update(bool downNow, std::uint32_t elapsedMs, std::uint32_t firstDelayMs,
                             std::uint32_t intervalMs) {
    previous = current;
    current = downNow;
    pulse = false;
    // Letting go clears the held time, so the next press waits the full first delay again.
    if (!current) {
        heldMs = 0;
        repeating = false;
        return;
    }
    heldMs += elapsedMs;
    if (!repeating && heldMs > firstDelayMs) {
        repeating = true;
        pulse = true;
        heldMs -= firstDelayMs;
    } else if (repeating && heldMs > intervalMs) {
        pulse = true;
        heldMs -= intervalMs;
    }
}

// The backend must not be null, because the methods and the destructor call through it unchecked.
InputEngine::InputEngine(std::unique_ptr<InputBackend> backend) : backend(std::move(backend)) {}

// The devices are let go here, while the backend still exists; the member itself is destroyed
// after this body.
InputEngine::~InputEngine() {
    releaseJoysticks();
    backend->releaseKeyboardAndMouse();
}

Status InputEngine::createKeyboard() {
    const Status s = backend->createKeyboard();
    // The keyboard is acquired only once it has been created; a failure to acquire it is returned
    // as well.
    return failed(s) ? s : backend->acquireKeyboard();
}

Status InputEngine::createMouse(bool foreground, bool exclusive) {
    const Status s = backend->createMouse(foreground, exclusive);
    return failed(s) ? s : backend->acquireMouse();
}

Status InputEngine::openJoysticks() {
    releaseJoysticks();
    std::vector<JoystickInfo> found;
    if (const Status s = backend->enumerateJoysticks(found); failed(s)) {
        return s;
    }
    if (found.empty()) {
        return STATUS_FILE_NOT_FOUND;
    }
    const int count = std::min(static_cast<int>(found.size()), kMaxJoysticks);
    for (int j = 0; j < count; ++j) {
        JoystickPlace& p = joysticks[static_cast<std::size_t>(j)];
        p = JoystickPlace{};
        p.info = found[static_cast<std::size_t>(j)];
        // The index j names the same joystick in the backend and in the array. The count goes up
        // only after a successful open, so if the third one fails the count stays 2 and place()
        // never shows the entry just filled in.
        if (const Status s = backend->openJoystick(j, p.info); failed(s)) {
            return s;  // those opened already stay open
        }
        ++openedJoysticks;
    }
    return S_OK;
}

void InputEngine::releaseJoysticks() {
    backend->closeJoysticks();
    joysticks.fill(JoystickPlace{});
    // With the count at 0, place() returns null for every index, so joystick queries fall back to
    // their defaults.
    openedJoysticks = 0;
}

void InputEngine::pollKeyboard(std::uint32_t elapsedMs) {
    std::array<std::uint8_t, kKeyCount> state{};
    const Status s = backend->readKeyboard(state);
    if (failed(s)) {
        // A lost device is acquired again here and read at the next poll. Any failure returns
        // before update(), so the keys keep their last state and their held time does not grow.
        if (inputWasLost(s)) {
            backend->acquireKeyboard();
        }
        return;
    }
    // The high bit of each state byte means down; the other bits are ignored.
    for (int k = 0; k < kKeyCount; ++k) {
        keys[static_cast<std::size_t>(k)].update((state[static_cast<std::size_t>(k)] & 0x80) != 0, elapsedMs,
                                                 kFirstRepeatMs, kRepeatIntervalMs);
    }
}

void InputEngine::pollMouse(std::uint32_t elapsedMs) {
    std::array<std::uint8_t, kMouseButtonCount> state{};
    const Status s = backend->readMouse(state);
    if (failed(s)) {
        if (inputWasLost(s)) {
            backend->acquireMouse();
        }
        return;
    }
    for (int b = 0; b < kMouseButtonCount; ++b) {
        mouseButtons[static_cast<std::size_t>(b)].update((state[static_cast<std::size_t>(b)] & 0x80) != 0, elapsedMs,
                                                         kFirstRepeatMs, kRepeatIntervalMs);
    }
}

Status InputEngine::pollJoystick(int joystick) {
    if (!inRange(joystick, openedJoysticks)) {
        return E_INVALIDARG;
    }
    JoystickPlace& p = joysticks[static_cast<std::size_t>(joystick)];
    // The old state is moved on before the read, so when the read fails current equals previous
    // and no button or hat counts as newly pressed.
    p.previous = p.current;
    JoystickState state;
    const Status s = backend->readJoystick(joystick, state);
    if (inputWasLost(s)) {
        backend->acquireJoystick(joystick);
        return S_OK;  // this poll repeats the last state
    }
    if (failed(s)) {
        return s;
    }
    p.current = state;
    return S_OK;
}

bool InputEngine::isKeyDown(int key) const { return inRange(key, kKeyCount) && keys[static_cast<std::size_t>(key)].down(); }

bool InputEngine::isKeyPressed(int key) const {
    return inRange(key, kKeyCount) && keys[static_cast<std::size_t>(key)].pressed();
}

bool InputEngine::isKeyPressedOrRepeated(int key) const {
    return inRange(key, kKeyCount) && keys[static_cast<std::size_t>(key)].pressedOrRepeated();
}

bool InputEngine::anyKeyPressed() const {
    // Only fresh presses count here; the repeat pulses of a held key do not.
    return std::any_of(keys.begin(), keys.end(), [](const RepeatingButton& k) { return k.pressed(); });
}

bool InputEngine::isMouseButtonDown(int button) const {
    return inRange(button, kMouseButtonCount) && mouseButtons[static_cast<std::size_t>(button)].down();
}

bool InputEngine::mouseButtonPressed(int button) const {
    return inRange(button, kMouseButtonCount) && mouseButtons[static_cast<std::size_t>(button)].pressed();
}

bool InputEngine::mouseButtonReleased(int button) const {
    return inRange(button, kMouseButtonCount) && mouseButtons[static_cast<std::size_t>(button)].released();
}

bool InputEngine::mouseButtonPressedOrRepeated(int button) const {
    return inRange(button, kMouseButtonCount) && mouseButtons[static_cast<std::size_t>(button)].pressedOrRepeated();
}

void InputEngine::setMousePosition(int x, int y) {
    mouseXPx = x;
    mouseYPx = y;
}

// The check is against the number opened, not the size of the array. The pointer leads into that
// array, whose entries are reset by releaseJoysticks.
const InputEngine::JoystickPlace* InputEngine::place(int joystick) const {
    return inRange(joystick, openedJoysticks) ? &joysticks[static_cast<std::size_t>(joystick)] : nullptr;
}

int InputEngine::joystickAxisCount(int joystick) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr ? p->info.axisCount : 0;
}

bool InputEngine::joystickHasAxis(int joystick, int axis) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr && inRange(axis, kJoystickAxisCount) && p->info.hasAxis[static_cast<std::size_t>(axis)];
}

int InputEngine::joystickAxis(int joystick, int axis) const {
    const JoystickPlace* p = place(joystick);
    return (p != nullptr && inRange(axis, kJoystickAxisCount)) ? p->current.axes[static_cast<std::size_t>(axis)] : 0;
}

bool InputEngine::isJoystickButtonDown(int joystick, int button) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr && inRange(button, kJoystickButtonCount) && p->current.buttons[static_cast<std::size_t>(button)] != 0;
}

bool InputEngine::joystickButtonPressed(int joystick, int button) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr && inRange(button, kJoystickButtonCount) &&
           p->current.buttons[static_cast<std::size_t>(button)] != 0 &&
           p->previous.buttons[static_cast<std::size_t>(button)] == 0;
}

bool InputEngine::povActive(int joystick, int hat) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr && inRange(hat, kPovCount) && !centred(p->current.pov[static_cast<std::size_t>(hat)]);
}

// A hat counts as pressed only when it leaves the centre; moving straight from one direction to
// another does not count.
bool InputEngine::povPressed(int joystick, int hat) const {
    const JoystickPlace* p = place(joystick);
    return p != nullptr && inRange(hat, kPovCount) && !centred(p->current.pov[static_cast<std::size_t>(hat)]) &&
           centred(p->previous.pov[static_cast<std::size_t>(hat)]);
}

Status InputEngine::joystickDeviceInfo(int joystick, JoystickInfo& info) const {
    const JoystickPlace* p = place(joystick);
    if (p == nullptr) {
        return E_INVALIDARG;
    }
    info = p->info;
    return S_OK;
}

}  // namespace input
