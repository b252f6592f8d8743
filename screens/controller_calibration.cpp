/*
 * Tidies the recorded minimum, centre and maximum of each axis and works out the pixel bar that
 * shows an axis value.
 */
#include "screens/controller_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace screens {

void autoCentreAxes(AxisRanges& ranges) {
    for (int a = 0; a < input::kAxisCount; ++a) {
        const auto i = static_cast<std::size_t>(a);
        // 64-bit: raw readings of a transmitter port may lie far apart.
        const std::int64_t low = ranges.minimum[i];
        const std::int64_t high = ranges.maximum[i];
        const std::int64_t rest = ranges.centre[i];
        const std::int64_t below = std::llabs(rest - low);
        const std::int64_t above = std::llabs(rest - high);
        const std::int64_t travel = below + above;
        if (travel <= 0) continue;
        const double s = static_cast<double>(travel);
        // Resting within a tenth of the travel from either end: with 0 to 1000 and a rest of 50,
        // 0.05 moves the centre to 500.
        if (static_cast<double>(below) / s < 0.1 || static_cast<double>(above) / s < 0.1) {
            ranges.centre[i] = static_cast<std::int32_t>((low + high) / 2);
        }
    }
}

void resetUnmovedAxes(AxisRanges& ranges) {
    for (std::size_t i = 0; i < ranges.minimum.size(); ++i) {
        // A spread of 9 is cleared, 10 is kept.
        if (std::llabs(static_cast<std::int64_t>(ranges.maximum[i]) - ranges.minimum[i]) < 10) {
            ranges.minimum[i] = 0;
            ranges.maximum[i] = 0;
            ranges.centre[i] = 0;
        }
    }
}

// Maps -1000..1000 to 0..1000 in steps of 100: 110 gives 555, then 600. A value that is not finite
// counts as 0 and gives 500.
int barValue(float axisValue) {
    const double v = std::isfinite(axisValue) ? std::clamp(static_cast<double>(axisValue), -1000.0, 1000.0) : 0.0;
    const int half = static_cast<int>(std::trunc((v + 1000.0) / 2.0));
    return 100 * ((half + 50) / 100);
}

BarRect barRect(int axis, int value, int widthPx, int heightPx) {
    const std::int64_t w = widthPx;
    const std::int64_t h = heightPx;
    const double fill = std::clamp(value, 0, 1000) / 1000.0;
    BarRect bar;
    bar.x = static_cast<int>(w * (3030 + 627 * static_cast<std::int64_t>(axis)) / 10000);
    bar.width = static_cast<int>(20 * w / 1000);
    const auto base = static_cast<double>(543 * h / 1000);
    const double full = 0.117 * static_cast<double>(heightPx);
    // The bar grows upwards. At 1000 pixels high and value 500 the top is 601; taking the height
    // from this truncated top keeps the bottom near 660.
    bar.y = static_cast<int>(std::trunc(base + full * (1.0 - fill)));
    bar.height = std::max(0, static_cast<int>(std::trunc(full - (bar.y - base))));
    return bar;
}

}  // namespace screens
