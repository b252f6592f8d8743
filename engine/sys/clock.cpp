/*
 * Counts milliseconds on the steady clock from an origin that the first caller fixes, unless a
 * manual value has been switched in. The state sits in atomics, so threads share it without a
 * lock. The offset is added in both modes.
 */
#include "engine/sys/clock.h"

#include <atomic>
#include <chrono>

namespace sys {
namespace {

using SteadyClock = std::chrono::steady_clock;  // CLOCK_MONOTONIC on Linux

std::atomic<SteadyClock::rep> originTicks{0};
std::atomic<bool> originSet{false};
std::atomic<std::uint32_t> offset{0};
std::atomic<bool> manual{false};
std::atomic<std::uint32_t> manualNow{0};

SteadyClock::rep origin() {
    if (!originSet.load(std::memory_order_acquire)) {
        const SteadyClock::rep now = SteadyClock::now().time_since_epoch().count();
        // Zero stands for an origin not yet taken; a thread that loses the exchange drops its own
        // reading and returns the winner's.
        SteadyClock::rep expected = 0;
        // First caller wins; later callers see its origin.
        if (originTicks.compare_exchange_strong(expected, now)) {
            originSet.store(true, std::memory_order_release);
        }
    }
    return originTicks.load(std::memory_order_acquire);
}

}  // namespace

void initClock() { (void)origin(); }

std::uint32_t timeMs() {
    if (manual.load(std::memory_order_acquire)) {
        return manualNow.load(std::memory_order_acquire) + offset.load(std::memory_order_relaxed);
    }
    const SteadyClock::duration since(SteadyClock::now().time_since_epoch().count() - origin());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keep the low 32 bits: the wrap is part of the contract.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)) + offset.load(std::memory_order_relaxed);
}

void setClockOffsetMs(std::uint32_t offsetMs) { offset.store(offsetMs, std::memory_order_relaxed); }

void setManualClock(std::optional<std::uint32_t> nowMs) {
    if (nowMs) {
        // The value is stored before the flag, so a reader that sees manual mode switched on here
        // does not get an older value.
        manualNow.store(*nowMs, std::memory_order_release);
        manual.store(true, std::memory_order_release);
    } else {
        manual.store(false, std::memory_order_release);
    }
}

// Has no visible effect while the real clock runs, and a later setManualClock with a value
// overwrites the sum.
void advanceManualClock(std::uint32_t ms) { manualNow.fetch_add(ms, std::memory_order_acq_rel); }

}  // namespace sys
