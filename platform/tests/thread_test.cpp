/*
 * Checks events and thread priorities against real threads and the kernel's own view. An
 * auto-reset event hands each signal to one wait, a manual-reset event stays signalled until
 * reset, and a timed wait reports false when its time runs out. Priorities are read back as nice
 * values, where a lower number means a higher priority.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::Event;

TEST(EventTest, AutoResetIsTakenByOneWait) {
    Event e(Event::Reset::Auto);
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
    Event initially(Event::Reset::Auto, true);
    EXPECT_TRUE(initially.wait(0));
    EXPECT_FALSE(initially.wait(0));
}

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
    Event e(Event::Reset::Manual);
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(5));
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(EventTest, WaitTimesOut) {
    Event e;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.wait(20));
    // Measured on a clock that is never set back, so the wait must not return early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSet) {
    Event e(Event::Reset::Auto);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (e.wait()) ++woken;
        });
    }
    // No need to wait until the threads are blocked: the signal stays set until a wait takes it.
    e.set();
    while (woken.load() < 1) std::this_thread::yield();
    // Gives the second waiter time to wake wrongly before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 1);
    e.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_FALSE(e.wait(0));
}

TEST(EventTest, ManualResetReleasesEveryWaiter) {
    Event e(Event::Reset::Manual);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (e.wait(Event::kInfinite)) ++woken;
        });
    }
    e.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(ThreadPriorityTest, RaisedPriorityCanBeRestored) {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // Raising a priority needs a privilege the test run may lack, so the value is checked only
    // when the call succeeds.
    if (platform::setThreadPriority(platform::ThreadPriority::Highest)) {
        EXPECT_EQ(::getpriority(PRIO_PROCESS, tid), -2);
    }
    if (platform::setThreadPriority(platform::ThreadPriority::Normal)) {
        EXPECT_EQ(::getpriority(PRIO_PROCESS, tid), 0);
    }
}

TEST(ThreadPriorityTest, AnotherThreadIsRaisedOrRefusedWithACode) {
    std::atomic<platform::ThreadId> id{0};
    // Keeps the worker alive until its priority has been read, as the id means nothing after the
    // thread ends.
    Event done;
    std::thread worker([&] {
        id = platform::currentThreadId();
        done.wait();
    });
    while (id.load() == 0) std::this_thread::yield();
    // Starts at -1 so that success has to store the 0 itself.
    int error = -1;
    if (platform::setThreadPriority(id.load(), platform::ThreadPriority::AboveNormal, &error)) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(id.load())), -1);
    } else {
        EXPECT_NE(error, 0);  // refused without the privilege
    }
    EXPECT_NE(id.load(), platform::currentThreadId());
    done.set();
    worker.join();
}

}  // namespace
