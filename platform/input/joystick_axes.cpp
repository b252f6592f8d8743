/*
 * Turns a device's own axis and hat numbering into the eight fixed axis slots and hundredths of a
 * degree. Axis codes are read from the event device and mapped to a slot list in the same order,
 * so entry i belongs to the i-th axis; when no codes can be had, a plain in-order list can take
 * its place. The slot list then yields the presence flags. The functions keep no state between
 * calls.
 */
#include "platform/input/joystick_axes.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace input {

namespace {

bool isHatCode(int code) { return code >= ABS_HAT0X && code <= ABS_HAT3Y; }

// The caller owns the slider count and must start it at 0 for each device. It stops at 2, so later
// unnamed axes get -1.
int slotOfCode(int code, int& slidersSeen) {
    switch (code) {
    case ABS_X: return AxisX;
    case ABS_Y: return AxisY;
    case ABS_Z: return AxisZ;
    case ABS_RX: return AxisRx;
    case ABS_RY: return AxisRy;
    case ABS_RZ: return AxisRz;
    default:
        // Throttle, rudder, wheel, pedals and the rest read as sliders, as they do on the
        // platform the bindings were designed for.
        return slidersSeen < 2 ? AxisSlider0 + slidersSeen++ : -1;
    }
}

bool testBit(const unsigned long* bits, int n) {
    constexpr int perLong = static_cast<int>(sizeof(unsigned long) * 8);
    return (bits[n / perLong] >> (n % perLong)) & 1UL;
}

}  // namespace

// An axis without a slot still gets an entry, which keeps list positions equal to axis numbers.
// Codes X, Y, throttle, rudder, wheel give 0, 1, 6, 7, -1.
std::vector<int> axisSlotsFromEventCodes(std::span<const int> absCodes) {
    std::vector<int> slots;
    int slidersSeen = 0;
    for (const int code : absCodes) {
        if (!isHatCode(code)) {
            slots.push_back(slotOfCode(code, slidersSeen));
        }
    }
    return slots;
}

std::vector<int> axisSlotsInOrder(int axisCount) {
    std::vector<int> slots;
    for (int i = 0; i < axisCount; ++i) {
        slots.push_back(i < kJoystickAxisCount ? i : -1);
    }
    return slots;
}

std::vector<int> eventDeviceAxisCodes(const std::string& devicePath) {
    std::vector<int> codes;
    if (devicePath.rfind("/dev/input/event", 0) != 0) {
        return codes;
    }
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return codes;
    }
    constexpr int perLong = static_cast<int>(sizeof(unsigned long) * 8);
    // Rounded up so that codes 0 to ABS_MAX all have a bit: with 63 and 64-bit longs, (63 + 64) /
    // 64 is one long.
    unsigned long bits[(ABS_MAX + perLong) / perLong] = {};
    if (::ioctl(fd, EVIOCGBIT(EV_ABS, sizeof bits), bits) >= 0) {
        for (int code = 0; code < ABS_MAX; ++code) {
            input_absinfo info{};
            if (!isHatCode(code) && testBit(bits, code) && ::ioctl(fd, EVIOCGABS(code), &info) >= 0) {
                codes.push_back(code);
            }
        }
    }
    ::close(fd);
    return codes;
}

// Slots 0, 1 and 6 set flags 0, 1, 6 and 7; a -1 matches neither branch and sets nothing.
std::array<bool, kJoystickAxisCount> presentAxes(std::span<const int> slots) {
    std::array<bool, kJoystickAxisCount> present{};
    for (const int slot : slots) {
        if (slot >= AxisSlider0 && slot <= AxisSlider1) {
            present[AxisSlider0] = present[AxisSlider1] = true;
        } else if (slot >= 0 && slot < kJoystickAxisCount) {
            present[static_cast<std::size_t>(slot)] = true;
        }
    }
    return present;
}

// -32768 is taken as -32767, so both directions have equal range. Division truncates towards zero,
// hence the signed half: 16384 gives (16384000 + 16383) / 32767 = 500.
std::int32_t scaleSdlAxis(int value) {
    const int clamped = std::clamp(value, -32767, 32767);
    const long scaled = static_cast<long>(clamped) * kJoystickAxisMax;
    // Round to nearest so that the centre stays 0 and the ends give exactly -1000 and 1000.
    return static_cast<std::int32_t>((scaled + (scaled >= 0 ? 16383 : -16383)) / 32767);
}

// Only the low four bits count. No direction, or opposite ones such as up and down (5), fall to
// the default and read as centred.
std::uint32_t povFromHatBits(unsigned bits) {
    constexpr unsigned up = 1, right = 2, down = 4, left = 8;
    switch (bits & 15u) {
    case up: return 0;
    case up | right: return 4500;
    case right: return 9000;
    case right | down: return 13500;
    case down: return 18000;
    case down | left: return 22500;
    case left: return 27000;
    case left | up: return 31500;
    default: return kPovCentred;
    }
}

}  // namespace input
