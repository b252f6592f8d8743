#pragma once
// A joystick that exists only inside SDL, so that the SDL backend can be tested on a machine
// without game controllers. It is attached while the object lives. Main thread only.

namespace input {

class VirtualJoystick {
public:
    VirtualJoystick(int axes, int buttons, int hats);
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    [[nodiscard]] bool ok() const { return handle != nullptr; }
    void setAxis(int axis, int value);  // -32768..32767
    void setButton(int button, bool down);
    void setHat(int hat, unsigned bits);  // up 1, right 2, down 4, left 8

private:
    void* handle = nullptr;  // the SDL joystick, kept opaque here
    int deviceIndex = -1;
    bool subsystem = false;
};

}  // namespace input
