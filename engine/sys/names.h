#pragma once
// Name lists (aircraft, landscapes, languages) and two small vector helpers.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// Compares ASCII letters without case; other bytes as unsigned values.
[[nodiscard]] int compareNoCase(std::string_view a, std::string_view b);
[[nodiscard]] bool equalsNoCase(std::string_view a, std::string_view b);

// Index of the first entry equal to `name` without regard to case, or -1.
[[nodiscard]] int findName(std::span<const std::string> names, std::string_view name);

// Sorts ascending without regard to case.
void sortNames(std::vector<std::string>& names);

// Copies three floats.
inline void copyVec3(float* dst, const float* src) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

[[nodiscard]] inline float dot3(float ax, float ay, float az, float bx, float by, float bz) {
    return ax * bx + ay * by + az * bz;
}

}  // namespace sys
