#pragma once
// Presses noted between two reads of a device that is read as a state once a frame. A key
// or button that goes down and up again between two reads (a quick tap while a frame took
// long) leaves no trace in the state; noted as its event is queued, it counts as down at
// the next read, once. The noting side may be another thread than the reading side.

#include <array>
#include <atomic>
#include <cstddef>

namespace input {

template <std::size_t Count>
class PressLatch {
public:
    // A press of `index`; indexes outside 0..Count-1 are ignored.
    void notePress(int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < Count) {
            pressed[static_cast<std::size_t>(index)].store(true, std::memory_order_relaxed);
        }
    }
    // Whether `index` was pressed since the last take; the note is used up.
    [[nodiscard]] bool takePress(int index) {
        return index >= 0 && static_cast<std::size_t>(index) < Count &&
               pressed[static_cast<std::size_t>(index)].exchange(false, std::memory_order_relaxed);
    }
    void forget() {
        for (auto& p : pressed) p.store(false, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<bool>, Count> pressed{};
};

}  // namespace input
