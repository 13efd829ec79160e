// The scheduler: order, same-tick activations, releases, pool exhaustion and
// the fatal misuses.
#include "engine/task_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// A task whose run is a function of the test; it records its name in `log`.
class TestTask : public Task {
public:
    TestTask(int priority, const char* name, std::string* log, std::function<void(TestTask&)> body = {})
        : Task(priority, name), log_(log), body_(std::move(body)) {}
    // The name goes into the log before the body runs, so the log gives the order in which runs
    // start, even when the body deletes its own task. Tests without a log pass null.
    void run() override {
        if (log_) *log_ += name();
        if (body_) body_(*this);
    }

private:
    std::string* log_;
    std::function<void(TestTask&)> body_;
};

TEST(TaskManagerTest, OrderByDueFrameThenPriority) {
    std::string log;
    TaskManager m;
    auto* low = new TestTask(1, "l", &log);
    auto* high = new TestTask(9, "h", &log);
    auto* later = new TestTask(50, "x", &log);
    m.add(low);
    m.add(high);
    m.add(later);
    // The due frame decides before the priority: "x" has the highest priority, 50, but is due in
    // frame 1, so it runs in the second tick, after both tasks of frame 0.
    later->activate(1);
    low->activate(0);
    high->activate(0);
    EXPECT_EQ(m.tick(), 1);
    EXPECT_EQ(log, "hl");
    EXPECT_EQ(m.tick(), 2);
    EXPECT_EQ(log, "hlx");
    EXPECT_EQ(low->runCount(), 1);
    // An activation's due frame is the delay plus the current frame, here 1 + 0, and it can still
    // be read after the run.
    EXPECT_EQ(later->dueFrame(), 1);
}

TEST(TaskManagerTest, EqualPrioritiesNeverGoBeforeTheHead) {
    std::string log;
    TaskManager m;
    auto* a = new TestTask(5, "A", &log);
    auto* b = new TestTask(5, "B", &log);
    auto* c = new TestTask(5, "C", &log);
    // The casts give the braced list one element type; the task list order plays no part here,
    // only the order of the activate calls below.
    for (Task* t : {static_cast<Task*>(a), static_cast<Task*>(b), static_cast<Task*>(c)}) m.add(t);
    a->activate(0);
    b->activate(0);
    c->activate(0);
    m.tick();
    // A is the head and an equal priority does not displace it. B goes behind A. C passes only
    // strictly higher priorities after the head, finds none, and lands between A and B.
    EXPECT_EQ(log, "ACB");
}

TEST(TaskManagerTest, DuplicateActivationIsDropped) {
    std::string log;
    TaskManager m;
    auto* t = new TestTask(0, "t", &log);
    m.add(t);
    t->activate(2);
    t->activate(2);
    t->activateDirect(2);
    // Two activations are equal when task, due frame and kind all match. The second activate(2) is
    // therefore dropped, while the direct one differs in kind and stays, which makes 2. Both run
    // in the third tick, the one for frame 2.
    EXPECT_EQ(t->pendingActivations(), 2);
    m.tick();
    m.tick();
    m.tick();
    EXPECT_EQ(log, "tt");
}

TEST(TaskManagerTest, ActivationsFromInsideARun) {
    std::string log;
    TaskManager m;
    int direct = 0;
    // activate(0) equals the running activation and is dropped.
    auto* same = new TestTask(3, "s", &log, [](TestTask& t) { t.activate(0); });
    // activateDirect(0) runs the task once more in the same tick.
    auto* again = new TestTask(2, "d", &log, [&](TestTask& t) {
        // Only the first run asks for a direct run. Its activation has the same due frame and
        // priority as the running one, so it goes right behind that and before "e" with priority
        // 1.
        if (direct++ == 0) t.activateDirect(0);
    });
    // activate(1) makes the task run once per frame.
    auto* every = new TestTask(1, "e", &log, [](TestTask& t) { t.activate(1); });
    m.add(same);
    m.add(again);
    m.add(every);
    same->activate(0);
    again->activate(0);
    every->activate(0);
    m.tick();
    EXPECT_EQ(log, "sdde");
    EXPECT_EQ(again->runCount(), 1);  // a direct run starts the count again
    m.tick();
    m.tick();
    EXPECT_EQ(log, "sddeee");
    EXPECT_EQ(m.frameCounter(), 3);
}

TEST(TaskManagerTest, UnattachedTaskAndEmptyQueue) {
    std::string log;
    // A task that was never added has no queue to enter, so its four calls below must do nothing.
    TestTask loose(0, "loose", &log);
    loose.activate(0);
    loose.activateDirect(0);
    loose.releaseLater(0);
    loose.cancelActivations();
    EXPECT_EQ(loose.pendingActivations(), 0);
    TaskManager m;
    // A tick with nothing to run still moves the frame on, so due frames keep their meaning across
    // idle frames.
    EXPECT_EQ(m.tick(), 1);
    EXPECT_EQ(m.tick(), 2);
    EXPECT_EQ(log, "");
}

TEST(TaskManagerTest, ReleaseLaterFromInsideRunDeletesAfterTheRun) {
    std::string log;
    bool destroyed = false;
    struct Watched : TestTask {
        bool* flag;
        // The release is requested while the task's own code is running, so the deletion has to
        // wait until run has returned; by the end of the same tick it is done.
        Watched(std::string* log, bool* f)
            : TestTask(0, "w", log, [](TestTask& t) { t.releaseLater(0); }), flag(f) {}
        ~Watched() override { *flag = true; }
    };
    TaskManager m;
    auto* w = new Watched(&log, &destroyed);
    auto* other = new TestTask(0, "o", &log);
    m.add(w);
    m.add(other);
    w->activate(0);
    // This second activation is still waiting when the task is deleted. Left in the queue, it
    // would point at freed memory by frame 3.
    w->activate(3);
    m.tick();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, "w");
    EXPECT_EQ(m.firstTask(), other);
    EXPECT_EQ(m.firstActivation(), nullptr);  // its later activation went with it
}

TEST(TaskManagerTest, TaskListAndRemove) {
    TaskManager m;
    // These tasks live on the stack, so the test takes each of them out of the manager and never
    // lets the manager delete them.
    TestTask a(0, "a", nullptr), b(0, "b", nullptr), c(0, "c", nullptr);
    m.add(&a);
    m.add(&b);
    // A new task is linked directly behind the first one and not at the end: a, then a b, then a c
    // b.
    m.add(&c);  // a, c, b
    EXPECT_EQ(m.firstTask(), &a);
    EXPECT_EQ(a.next(), &c);
    EXPECT_EQ(c.next(), &b);
    b.activate(4);
    // remove returns the task that followed the removed one, so a caller walking the list can go
    // on from there.
    EXPECT_EQ(m.remove(&c), &b);
    EXPECT_EQ(c.manager(), nullptr);
    EXPECT_EQ(m.remove(&a), &b);
    EXPECT_EQ(m.firstTask(), &b);
    // Detaching the last task must also drop its activation for frame 4, or the queue would
    // outlive the task list.
    b.detach();
    EXPECT_EQ(m.firstTask(), nullptr);
    EXPECT_EQ(m.firstActivation(), nullptr);
}

TEST(TaskManagerTest, DeletingATaskDropsItsActivations) {
    std::string log;
    TaskManager m;
    auto* keep = new TestTask(0, "k", &log);
    auto* gone = new TestTask(0, "g", &log);
    m.add(keep);
    m.add(gone);
    gone->activate(0);
    keep->activate(0);
    gone->activate(1);
    // Deleting an attached task unlinks it and takes out both of its activations, for frames 0 and
    // 1. The two ticks cover both frames, so a leftover would show as a "g" or a crash.
    delete gone;
    m.tick();
    m.tick();
    EXPECT_EQ(log, "k");
}

TEST(TaskManagerTest, ReleaseAllDeletesEverything) {
    int destroyed = 0;
    struct Counted : Task {
        int* n;
        explicit Counted(int* c) : Task("c"), n(c) {}
        ~Counted() override { ++*n; }
    };
    TaskManager m;
    // The tasks are due in frames 0, 1 and 2, so after one tick releaseAll meets one task that has
    // run and two that still have activations waiting.
    for (int i = 0; i < 3; ++i) {
        auto* t = new Counted(&destroyed);
        m.add(t);
        t->activate(i);
    }
    m.tick();
    m.releaseAll();
    EXPECT_EQ(destroyed, 3);
    // The frame counter had reached 1; releaseAll sets it back to 0 along with emptying both
    // lists.
    EXPECT_EQ(m.frameCounter(), 0);
    EXPECT_EQ(m.firstTask(), nullptr);
    EXPECT_EQ(m.firstActivation(), nullptr);
}

TEST(TaskManagerTest, DirectRunMayEndItsOwnTask) {
    // A task deleting itself inside a direct run leaves the scheduler sound.
    std::string log;
    TaskManager m;
    auto* self = new TestTask(5, "s", &log, [](TestTask& t) { delete &t; });
    auto* next = new TestTask(1, "n", &log);
    m.add(self);
    m.add(next);
    // The kind matters: the same delete inside an ordinary run is a fatal error, as
    // DetachingFromInsideOwnRunIsFatal shows. Here the tick must go on to "n" without touching the
    // deleted task.
    self->activateDirect(0);
    next->activate(0);
    m.tick();
    EXPECT_EQ(log, "sn");
    EXPECT_EQ(m.firstTask(), next);
    EXPECT_EQ(m.firstActivation(), nullptr);
}

TEST(TaskManagerTest, TraceRecordsRuns) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // The trace is one object shared by the whole program, so the test closes it again before its
    // folder goes away.
    MappedFile& trace = taskTrace();
    trace.open(kTaskTraceFile, 4096);
    ASSERT_TRUE(trace.mapped);
    TaskManager m;
    m.traceFlag = true;
    TestTask t(400, "taskinternal", nullptr);
    m.add(&t);
    t.activate(0);
    m.tick();
    // No separator is written between the priority and the end mark, hence "400END". The string is
    // built from the length, without relying on a closing zero in the buffer.
    EXPECT_EQ(std::string(trace.buffer, trace.length), "BEGIN TASK taskinternal 400END TASK\n");
    trace.close();
    t.detach();
}

class TaskManagerDeathTest : public ::testing::Test {
protected:
    // The body of an exit test runs in a child process whose memory is lost to the parent. The log
    // file in this folder is what carries the result back.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::string log() { return dir.read("warn.log"); }
};

TEST_F(TaskManagerDeathTest, PoolExhaustionListsPendingActivations) {
    // The loop makes one activation more than the pool holds. Each has its own due frame, so none
    // is dropped as a duplicate and the last one finds no free block.
    EXPECT_EXIT(
        {
            TaskManager m;
            TestTask t(0, "busy", nullptr);
            m.add(&t);
            for (int i = 0; i <= kActivationPoolSize; ++i) t.activate(i);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    std::string text = log();
    size_t lines = 0;
    // Each find starts one character past the previous hit, so the loop counts the lines: one for
    // each activation that was waiting when the pool ran out.
    for (size_t p = 0; (p = text.find("warning : busy 0\n", p)) != std::string::npos; ++p) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(kActivationPoolSize));
    EXPECT_NE(text.find("(Not enough blocks in user-defined heap for Task's activation)"), std::string::npos);
}

TEST_F(TaskManagerDeathTest, AddingTwiceIsFatal) {
    EXPECT_EXIT(
        {
            TaskManager m;
            TestTask t(0, "t", nullptr);
            m.add(&t);
            m.add(&t);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(TaskManager::add(Task*t) used twice)"), std::string::npos);
}

TEST_F(TaskManagerDeathTest, DetachingFromInsideOwnRunIsFatal) {
    // An ordinary run may not delete its own task, since the scheduler still needs it after run
    // returns; releaseLater is the way to do that.
    EXPECT_EXIT(
        {
            TaskManager m;
            auto* t = new TestTask(0, "t", nullptr, [](TestTask& self) { delete &self; });
            m.add(t);
            t->activate(0);
            m.tick();
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(Error in detach of the task)"), std::string::npos);
}

}  // namespace

namespace {

// The queue as a plain list walked from the head, the way the order is
// defined: the scheduler's faster insertion must give the same runs.
struct ReferenceQueue {
    // `due` is an absolute frame number, not a delay, and `task` is the index into `priority`.
    struct Entry {
        int task, due, kind;
    };
    std::vector<Entry> queue;
    std::vector<int> priority;
    int frame = 0;

    void enqueue(int task, int delay, int kind) {
        Entry a{task, delay + frame, kind};
        if (queue.empty()) {
            queue.push_back(a);
            return;
        }
        // The activation being run is still in the queue at this time, so a task that asks again
        // for the same frame and kind is dropped against its own running entry.
        for (const Entry& q : queue)
            if (q.task == a.task && q.due == a.due && q.kind == a.kind) return;
        const Entry& head = queue.front();
        // Only a strictly higher priority displaces a head of the same frame; an equal one goes
        // behind it.
        if (head.due > a.due || (head.due == a.due && priority[head.task] < priority[a.task])) {
            queue.insert(queue.begin(), a);
            return;
        }
        // The first walk passes earlier frames, the second passes higher priorities of the same
        // frame. With dues 0, 1, 2, 2 and priorities 5, 4, 9, 3, a new entry of due 2 and priority
        // 3 stops at pos 2 and goes in at index 3, before the older equal one.
        size_t pos = 0;
        while (pos + 1 < queue.size() && queue[pos + 1].due < a.due) ++pos;
        while (pos + 1 < queue.size() && queue[pos + 1].due == a.due &&
               priority[queue[pos + 1].task] > priority[a.task])
            ++pos;
        queue.insert(queue.begin() + static_cast<ptrdiff_t>(pos) + 1, a);
    }
};

// What task t does on its n-th run: a fixed pseudo-random set of new
// activations of itself.
std::vector<std::pair<int, int>> plannedActivations(int task, int run) {
    // The plan depends on nothing but the two arguments, so the scheduler's tasks and the
    // reference can each compute it and get the same answer. For task 0, run 0, the hash ends as
    // 0x18F0B304: one ordinary activation with delay 2.
    uint32_t h = static_cast<uint32_t>(task * 7919 + run * 104729 + 17);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    std::vector<std::pair<int, int>> out;
    int count = 1 + static_cast<int>(h % 2);
    for (int i = 0; i < count; ++i) {
        int delay = static_cast<int>((h >> (4 + 4 * i)) % 3);
        int kind = ((h >> (16 + i)) & 1) ? TaskActivation::kDirectRun : TaskActivation::kRun;
        // From run 41 on, an ordinary activation for the same frame moves to the next one, which
        // keeps a task from alternating between ordinary and direct runs within one tick.
        if (delay == 0 && kind == TaskActivation::kRun && run > 40) delay = 1;
        out.emplace_back(delay, kind);
    }
    return out;
}

class ScriptedTask : public Task {
public:
    ScriptedTask(int id, int priority, std::vector<std::pair<int, int>>* runs, int* frame)
        : Task(priority, "scripted"), id_(id), runs_(runs), frame_(frame) {}
    void run() override {
        runs_->emplace_back(*frame_, id_);
        // The task keeps its own count because runCount starts again after a direct run. Runs 0 to
        // 60 plan new activations and later ones do not, the same limit as in the reference loop.
        int n = runs_done_++;
        if (n > 60) return;
        for (auto [delay, kind] : plannedActivations(id_, n)) {
            if (kind == TaskActivation::kDirectRun)
                activateDirect(delay);
            else
                activate(delay);
        }
    }

private:
    int id_;
    std::vector<std::pair<int, int>>* runs_;
    int* frame_;
    int runs_done_ = 0;
};

TEST(TaskManagerTest, OrderMatchesTheListWalk) {
    constexpr int kTasks = 40;
    std::vector<std::pair<int, int>> runs, expected;
    int frame = 0;
    TaskManager m;
    std::vector<std::unique_ptr<ScriptedTask>> tasks;
    ReferenceQueue ref;
    std::vector<int> refRuns(kTasks, 0);
    for (int i = 0; i < kTasks; ++i) {
        int priority = (i * 5) % 4;  // many equal priorities
        tasks.push_back(std::make_unique<ScriptedTask>(i, priority, &runs, &frame));
        ref.priority.push_back(priority);
        m.add(tasks.back().get());
    }
    // Both queues must receive the activations in the same order, because the place among equal
    // priorities depends on it.
    for (int i = 0; i < kTasks; ++i) {
        tasks[i]->activate(i % 3);
        ref.enqueue(i, i % 3, TaskActivation::kRun);
    }
    for (frame = 0; frame < 60; ++frame) {
        m.tick();
        while (!ref.queue.empty() && ref.queue.front().due <= ref.frame) {
            // This is a copy, since enqueue may move the vector's elements while the entry is
            // still needed.
            ReferenceQueue::Entry e = ref.queue.front();
            expected.emplace_back(ref.frame, e.task);
            int n = refRuns[e.task]++;
            if (n <= 60) {
                for (auto [delay, kind] : plannedActivations(e.task, n)) ref.enqueue(e.task, delay, kind);
            }
            // The activation that ran leaves the queue after its run.
            for (size_t k = 0; k < ref.queue.size(); ++k) {
                // The entry is erased only after its plan was enqueued, and is found by its key,
                // so that the duplicate check above saw it as the scheduler's does.
                const auto& q = ref.queue[k];
                if (q.task == e.task && q.due == e.due && q.kind == e.kind) {
                    ref.queue.erase(ref.queue.begin() + static_cast<ptrdiff_t>(k));
                    break;
                }
            }
        }
        ++ref.frame;
    }
    // Without this, two short or empty lists would compare equal and prove little.
    ASSERT_GT(expected.size(), 200u);
    EXPECT_EQ(runs, expected);
    for (auto& t : tasks) t->detach();
}

}  // namespace
