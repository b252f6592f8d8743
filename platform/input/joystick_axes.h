#pragma once
// Which of the eight joystick axes (X, Y, Z, Rx, Ry, Rz, slider 0, slider 1) each of a
// device's axes feeds. SDL numbers a device's axes without saying what they are; on Linux
// the event device tells, and SDL numbers its absolute axes in ascending code order, hats
// left out. Where the event device cannot be read, the axes are taken in order.

#include <span>
#include <string>
#include <vector>

#include "platform/input/input_backend.h"

namespace input {

// The Linux absolute-axis codes of a device, ascending, hats included or not.
// Returns, per SDL axis, its slot, or -1 for an axis with no place (a third slider).
[[nodiscard]] std::vector<int> axisSlotsFromEventCodes(std::span<const int> absCodes);

// Slots for `axisCount` axes in order: X, Y, Z, Rx, Ry, Rz, then two sliders.
[[nodiscard]] std::vector<int> axisSlotsInOrder(int axisCount);

// The absolute-axis codes of an event device, ascending, leaving out hats and axes whose
// range cannot be read. Empty when the device cannot be opened or queried.
[[nodiscard]] std::vector<int> eventDeviceAxisCodes(const std::string& devicePath);

// Presence flags for the slots in use; a slider makes both slider axes present.
[[nodiscard]] std::array<bool, kJoystickAxisCount> presentAxes(std::span<const int> slots);

// -32768..32767 to -1000..1000, the ends exact.
[[nodiscard]] std::int32_t scaleSdlAxis(int value);

// An SDL hat bit mask (up 1, right 2, down 4, left 8) in hundredths of a degree clockwise
// from up, or kPovCentred.
[[nodiscard]] std::uint32_t povFromHatBits(unsigned bits);

}  // namespace input
