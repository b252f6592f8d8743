#pragma once
// Reading the wing's curves: angles folded onto the front half, the curve segment that
// holds an angle, the share of the way through it and the cyclic lift table. Angles in
// degrees.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "flight/parts/airfoil_part_record.h"

namespace flight {

// An angle of attack onto -90..90: below -90 it becomes -180 - a, above 90 180 - a, so
// air from behind reads the curve at its mirror angle. An angle beyond +-180 (a blade's
// pitch added to it) is first taken round to -180..180.
[[nodiscard]] inline float foldAngle(float a) {
    if (a < -180.0f || a > 180.0f) {
        a = std::remainder(a, 360.0f);
    }
    if (a < -90.0f) return -180.0f - a;
    if (a > 90.0f) return 180.0f - a;
    return a;
}

struct CurveSegment {
    int lo = kCurvePoints - 2;
    int hi = kCurvePoints - 1;
};

// The first segment whose end angles enclose `a`; the last one when none does.
[[nodiscard]] inline CurveSegment findCurveSegment(const CurveValues& angles, float a) {
    for (int k = 0; k + 1 < kCurvePoints; ++k) {
        if (angles[static_cast<std::size_t>(k)] <= a && a <= angles[static_cast<std::size_t>(k + 1)]) {
            return {k, k + 1};
        }
    }
    return {};
}

// How far `a` lies from `lo` towards `hi`; an empty interval (a record that repeats an
// angle) takes its lower point.
[[nodiscard]] inline float segmentShare(float a, float lo, float hi) {
    const float fromLo = a - lo;
    const float toHi = hi - a;
    const float width = fromLo + toHi;
    return width != 0.0f ? fromLo / width : 0.0f;
}

// Linear between the two whole degrees that enclose `a` (-90..90, N entries from -N/2). The table is cyclic
// over 180 degrees: 90 reads the -90 entry, and the entry after +89 is the -90 one.
template <std::size_t N>
[[nodiscard]] float liftTableAt(const std::array<float, N>& table, float a) {
    // Only a finite angle may become an index.
    a = std::isfinite(a) ? std::clamp(a, -90.0f, 90.0f) : 0.0f;
    const float whole = std::floor(a);
    const auto n = static_cast<int>(N);
    int i = std::clamp(static_cast<int>(whole) + n / 2, 0, n);
    float frac = a - whole;
    if (i >= n) {
        i = 0;
        frac = 0.0f;
    }
    const auto at = static_cast<std::size_t>(i);
    const auto after = static_cast<std::size_t>((i + 1) % n);
    return table[at] + frac * (table[after] - table[at]);
}

}  // namespace flight
