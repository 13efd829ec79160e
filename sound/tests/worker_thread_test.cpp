// The thread object: its run, its result and finished bit, and stops that
// come before or during the run.
#include "sound/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts its steps until asked to stop (or forever, when `stepsWanted` is 0).
class Counter : public WorkerThread {
public:
    ~Counter() override { stopAndJoin(); }
    std::atomic<int> steps{0};
    std::atomic<bool> ran{false};
    // Runs that have returned, of every counter: it outlives the object.
    static inline std::atomic<int> ended{0};

protected:
    int run() override {
        ran = true;
        while (!stopRequested()) ++steps;
        ++ended;
        return 7;
    }
};

}  // namespace

TEST(WorkerThread, RunsUntilAskedToStop) {
    Counter c;
    ASSERT_TRUE(c.start());
    EXPECT_FALSE(c.start());  // one thread per object
    while (c.steps < 100) std::this_thread::yield();
    EXPECT_FALSE(c.finished());
    c.stopAndJoin();
    EXPECT_TRUE(c.finished());
    EXPECT_EQ(c.result(), 7);
}

TEST(WorkerThread, AStopBeforeTheStartSkipsTheRun) {
    Counter c;
    c.requestStop();
    ASSERT_TRUE(c.start());
    c.join();
    EXPECT_TRUE(c.finished());
    EXPECT_FALSE(c.ran);
    EXPECT_EQ(c.result(), 0);
}

TEST(WorkerThread, DestroyingARunningThreadStopsIt) {
    auto c = std::make_unique<Counter>();
    const int before = Counter::ended.load();
    ASSERT_TRUE(c->start());
    while (c->steps < 10) std::this_thread::yield();
    EXPECT_EQ(Counter::ended.load(), before);
    c.reset();  // returns only once the thread has ended
    EXPECT_EQ(Counter::ended.load(), before + 1);
}
