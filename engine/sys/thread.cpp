/*
 * Starts and joins one worker thread, with an atomic flag telling the owner whether it still runs.
 */
#include "engine/sys/thread.h"

#include <system_error>

namespace sys {

Thread::~Thread() { joinThread(); }

bool Thread::startThread() {
    if (worker.joinable()) return false;
    // Set before the thread exists; set afterwards, it could overwrite the false of a run already
    // ended.
    running.store(true, std::memory_order_release);
    try {
        worker = std::thread([this] {
            (void)run();
            running.store(false, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::joinThread() {
    if (!worker.joinable()) return;
    running.store(false, std::memory_order_release);
    worker.join();
}

}  // namespace sys
