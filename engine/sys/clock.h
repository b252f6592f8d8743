#pragma once
// The program's one millisecond clock. Every timer, frame time and time-out runs on it.
// Values are an unsigned 32-bit count that wraps after 2^32 ms: only unsigned
// differences of two readings are meaningful. Callable from any thread.

#include <cstdint>
#include <optional>

namespace sys {

// Fixes the clock's origin; called once at start. timeMs works without it, counting
// from the first reading.
void initClock();

[[nodiscard]] std::uint32_t timeMs();

// Elapsed milliseconds from `earlier` to `later`, correct across the wrap.
[[nodiscard]] constexpr std::uint32_t elapsedMs(std::uint32_t earlier, std::uint32_t later) {
    return later - earlier;
}

// Test seams. An offset is added to every reading (so a test can sit just before the
// wrap); a manual clock replaces the real one until cleared and moves only when told.
void setClockOffsetMs(std::uint32_t offsetMs);
void setManualClock(std::optional<std::uint32_t> nowMs);
void advanceManualClock(std::uint32_t ms);

}  // namespace sys
