#pragma once
// Waits for what the other end of a loopback connection does. The bound only keeps a
// broken build from hanging; it is no timing requirement.

#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

inline bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nettest
