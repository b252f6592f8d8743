#pragma once
// The program's 15-bit random generator: state = state * 214013 + 2531011 (mod 2^32),
// draw = (state >> 16) & 0x7FFF, so every draw lies in 0..32767 on every platform.
// The C library's rand() is never used: its range and sequence differ.

#include <cstdint>

namespace sys {

class Rand15 {
public:
    explicit Rand15(std::uint32_t seed = 1) : state(seed) {}
    void seed(std::uint32_t value) { state = value; }
    [[nodiscard]] int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    // A draw in 0..1, as the design writes rand() / 32767.
    [[nodiscard]] float unit() { return static_cast<float>(next()) / 32767.0f; }

private:
    std::uint32_t state;
};

// The process-wide generator (main thread only); separate instances serve the places
// that keep their own sequence.
[[nodiscard]] int rand15();
void srand15(std::uint32_t seed);

}  // namespace sys
