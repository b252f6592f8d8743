#pragma once
// The only way the program does work off the main thread (each service request is a
// Thread). The mutex of a Thread guards what its worker shares with its owner.

#include <atomic>
#include <mutex>
#include <thread>

namespace sys {

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::mutex mutex;
};

// A worker running the virtual `run`. Owner side (start, join, poll) is one thread.
//
// Contract for subclasses: a class that overrides `run` calls joinThread() first in
// its own destructor. The base destructor joins too, but by then the subclass's
// members are gone and `run` must not be touching them.
class Thread : public Mutex {
public:
    Thread() = default;
    ~Thread() override;

    // Starts a worker that calls run(). False when the thread cannot be created (the
    // running flag then stays false) or when one is already started and not joined.
    [[nodiscard]] bool startThread();

    // Clears the running flag and waits without limit for the worker to end. Does
    // nothing when no worker was started. The Thread can be started again afterwards.
    void joinThread();

    // True from startThread until run returns or joinThread; the worker may clear it
    // earlier through clearRunning when its work is done.
    [[nodiscard]] bool isThreadRunning() const { return running.load(std::memory_order_acquire); }

protected:
    // The worker's body; the result is the thread's exit code. The base does nothing.
    virtual int run() { return 0; }
    void clearRunning() { running.store(false, std::memory_order_release); }

private:
    std::thread worker;
    std::atomic<bool> running{false};
};

}  // namespace sys
