#pragma once
// The arithmetic of the controller screen: the ranges a calibration measures, the two
// corrections made when it ends, and the live bars. Pure functions; any thread.

#include <array>
#include <cstdint>

#include "engine/input/controller_record.h"

namespace screens {

// Raw device readings of the eight axes, as measured by a calibration.
struct AxisRanges {
    std::array<std::int32_t, input::kAxisCount> minimum{};
    std::array<std::int32_t, input::kAxisCount> maximum{};
    std::array<std::int32_t, input::kAxisCount> centre{};
    bool operator==(const AxisRanges&) const = default;
};

// An axis whose rest lies within a tenth of its travel from either end (a throttle lever
// without a spring) gets its centre midway between the ends.
void autoCentreAxes(AxisRanges& ranges);
// An axis that moved by less than 10 raw units is switched off: all three values 0, which
// the record's calibration turns into scales of 0, so the axis reads 0.
void resetUnmovedAxes(AxisRanges& ranges);

// A calibrated value (-1000..1000) as the bar shows it: 0..1000 in steps of 100, the
// nearest step; a value that is not finite shows as the middle.
[[nodiscard]] int barValue(float axisValue);

// One live bar in back-buffer pixels; an empty bar has a height of 0.
struct BarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BarRect&) const = default;
};
// Axis a's bar filled to `value` (0..1000) on a back buffer of `widthPx` x `heightPx`:
// every bar's foot at about 0.66 of the height, a full bar 0.117 of the height high.
[[nodiscard]] BarRect barRect(int axis, int value, int widthPx, int heightPx);

}  // namespace screens
