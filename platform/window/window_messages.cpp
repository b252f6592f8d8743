/*
 * Turns a stream of frame reports into one begin and one end, each report restarting the quiet
 * period.
 */
#include "platform/window/window_messages.h"

namespace window {

bool MoveSizeDebounce::report(std::uint32_t nowMs) {
    lastMs = nowMs;
    if (moving) return false;
    moving = true;
    return true;
}

bool MoveSizeDebounce::ended(std::uint32_t nowMs) {
    // Unsigned difference: the millisecond clock wraps.
    if (!moving || nowMs - lastMs < kQuietMs) return false;
    moving = false;
    return true;
}

std::uint32_t MoveSizeDebounce::msUntilEnd(std::uint32_t nowMs) const {
    if (!moving) return 0;
    const std::uint32_t quiet = nowMs - lastMs;
    // Overdue gives 1, because 0 means idle; 100 ms after a report gives 150.
    return quiet >= kQuietMs ? 1 : kQuietMs - quiet;
}

}  // namespace window
