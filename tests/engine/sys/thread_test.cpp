/*
 * Checks the life of a worker thread: starting, the running flag, joining, starting again and
 * destruction during work. BusyWorker runs until told to stop or its time is up, and QuickWorker
 * returns at once. A started worker has to be joined before it can start again or its members go
 * away.
 */
#include "engine/sys/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A worker that keeps writing into its own members until asked to stop, as a request
// writes into its response buffer.
class BusyWorker : public sys::Thread {
public:
    // The join has to be here and not in the base class: by the time a base destructor runs, data
    // and the atomics are gone while run() could still be using them.
    ~BusyWorker() override { joinThread(); }
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};

protected:
    int run() override {
        started = true;
        // The time limit ends the run even if nobody sets stop, as in the test that deletes the
        // worker.
        auto deadline = std::chrono::steady_clock::now() + 100ms;
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            lock();
            data.assign(256, static_cast<char>(rounds.load()));
            unlock();
            ++rounds;
        }
        return 0;
    }

private:
    std::vector<char> data;
};

class QuickWorker : public sys::Thread {
public:
    ~QuickWorker() override { joinThread(); }
    // A plain int is enough, because the test reads it only after joinThread().
    int runs = 0;

protected:
    int run() override {
        ++runs;
        return 7;
    }
};

TEST(ThreadTest, DeletingWhileRunWorksWaitsForWorker) {
    auto worker = std::make_unique<BusyWorker>();
    ASSERT_TRUE(worker->startThread());
    while (!worker->started) std::this_thread::yield();
    EXPECT_TRUE(worker->isThreadRunning());
    worker.reset();  // must wait; ASan reports any use of the freed members
    SUCCEED();
}

TEST(ThreadTest, RunningFlagClearsWhenRunReturns) {
    QuickWorker worker;
    ASSERT_TRUE(worker.startThread());
    // The limit turns a flag that never clears into a failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (worker.isThreadRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(worker.isThreadRunning());
    worker.joinThread();
    EXPECT_EQ(worker.runs, 1);
}

TEST(ThreadTest, CanStartAgainAfterJoinButNotTwiceWithoutJoin) {
    BusyWorker worker;
    ASSERT_TRUE(worker.startThread());
    EXPECT_FALSE(worker.startThread());
    worker.stop = true;
    worker.joinThread();
    EXPECT_FALSE(worker.isThreadRunning());
    worker.stop = false;
    worker.started = false;
    ASSERT_TRUE(worker.startThread());
    // stop may be set before run() has begun, but run() sets started before it looks at stop, so
    // the check after the join holds either way.
    worker.stop = true;
    worker.joinThread();
    EXPECT_TRUE(worker.started);
}

TEST(ThreadTest, JoiningNeverStartedThreadDoesNothing) {
    QuickWorker worker;
    worker.joinThread();
    EXPECT_FALSE(worker.isThreadRunning());
    EXPECT_EQ(worker.runs, 0);
}

}  // namespace
