// Effect pools: taking until full, the order slots come back in, the sweep's
// single update of objects taken during it, finishing, and the faults that
// end the program.
#include "effects/pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "engine/warning_log.h"
#include "testkit/temp_dir.h"

namespace {

// An object whose update is a function of the test; it counts its updates
// and records its destruction.
struct Probe : PooledObject {
    explicit Probe(int id_, std::function<void(Probe&)> body_ = {}) : id(id_), body(std::move(body_)) {}
    ~Probe() override {
        if (log) log->push_back(id);
    }
    void update() override {
        ++updates;
        if (body) body(*this);
    }
    int id;
    int updates = 0;
    std::function<void(Probe&)> body;
    std::vector<int>* log = nullptr;
};

std::vector<Probe*> used(const Pool& pool) {
    std::vector<Probe*> out;
    for (PooledObject* o = pool.firstUsed(); o; o = pool.nextUsed(o)) out.push_back(static_cast<Probe*>(o));
    return out;
}

struct Room {
    TaskManager tasks;
    UnManager* manager;
    EffectPool<Probe>* pool;
    Room() {
        manager = new UnManager(tasks, 15);
        auto p = std::make_unique<EffectPool<Probe>>();
        p->createObjects();
        pool = p.get();
        manager->addPool(std::move(p));
        manager->activateDirect(1);
    }
};

TEST(PoolTest, FullPoolAnswersNullAndTheLastReleasedIsTakenFirst) {
    Room room;
    std::vector<Probe*> taken;
    for (int i = 0; i < kEffectPoolCapacity; ++i) {
        Probe* p = takeFromPool<Probe>(room.pool, i);
        ASSERT_NE(p, nullptr) << i;
        taken.push_back(p);
    }
    EXPECT_EQ(room.pool->usedCount(), kEffectPoolCapacity);
    EXPECT_EQ(takeFromPool<Probe>(room.pool, -1), nullptr);
    // New objects go to the front of the used list.
    EXPECT_EQ(used(*room.pool).front(), taken.back());

    // One object finishes in its update: the run of the same frame destroys
    // it, and the next take gets that very slot.
    Probe* victim = taken[123];
    victim->body = [](Probe& self) { self.finish(); };
    std::vector<int> destroyed;
    victim->log = &destroyed;
    room.tasks.tick();
    room.tasks.tick();
    EXPECT_EQ(destroyed, std::vector<int>{123});
    EXPECT_EQ(taken[0]->updates, 1);
    Probe* again = takeFromPool<Probe>(room.pool, 1000);
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(victim));
    EXPECT_EQ(again->id, 1000);
    EXPECT_FALSE(again->finished());
    EXPECT_EQ(takeFromPool<Probe>(room.pool, -1), nullptr);
}

TEST(PoolTest, ObjectsTakenDuringTheSweepAreUpdatedOnceInThatRun) {
    Room room;
    std::vector<Probe*> children;
    // Each of two parents spawns a child on its first update; the second
    // child spawns a grandchild in its own first update.
    auto spawnOnce = [&](Probe& self) {
        if (self.updates != 1) return;
        Probe* child = takeFromPool<Probe>(room.pool, self.id * 10, [&](Probe& c) {
            if (c.updates == 1 && c.id == 20) children.push_back(takeFromPool<Probe>(room.pool, 200));
        });
        children.push_back(child);
    };
    Probe* a = takeFromPool<Probe>(room.pool, 1, spawnOnce);
    Probe* b = takeFromPool<Probe>(room.pool, 2, spawnOnce);
    room.tasks.tick();
    room.tasks.tick();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 1);
    for (Probe* c : children) EXPECT_EQ(c->updates, 1) << c->id;
    room.tasks.tick();
    EXPECT_EQ(a->updates, 2);
    for (Probe* c : children) EXPECT_EQ(c->updates, 2) << c->id;
}

TEST(PoolTest, DeletingByTheOwnerAndReleasingTheHead) {
    Room room;
    Probe* a = takeFromPool<Probe>(room.pool, 1);
    Probe* b = takeFromPool<Probe>(room.pool, 2);
    Probe* c = takeFromPool<Probe>(room.pool, 3);
    EXPECT_EQ(used(*room.pool), (std::vector<Probe*>{c, b, a}));
    delete c;  // the used head: its successor heads the list
    EXPECT_EQ(used(*room.pool), (std::vector<Probe*>{b, a}));
    returnToPool(a);
    EXPECT_EQ(used(*room.pool), (std::vector<Probe*>{b}));
    delete b;  // the only one: the used list is empty
    EXPECT_TRUE(used(*room.pool).empty());
    EXPECT_EQ(room.pool->usedCount(), 0);
    // The free list's front is the last one released.
    EXPECT_EQ(static_cast<void*>(takeFromPool<Probe>(room.pool, 4)), static_cast<void*>(b));
}

TEST(PoolTest, TheUnManagerDestroysWhatIsStillInUse) {
    std::vector<int> destroyed;
    {
        Room room;
        for (int i = 0; i < 3; ++i) takeFromPool<Probe>(room.pool, i)->log = &destroyed;
        room.tasks.tick();
    }  // the manager releases its tasks, the UnManager among them
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));
}

TEST(PoolDeathTest, FaultsEndTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    Room room;
    Probe* p = takeFromPool<Probe>(room.pool, 1);
    EXPECT_EXIT(takeFromPool<Probe>(nullptr, 1), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Assertion violated: pool != NULL, File = pool.cpp"),
              std::string::npos);

    // Releasing twice, or into another pool, is caught before any list
    // changes.
    EffectPool<Probe> other;
    other.createObjects();
    EXPECT_EXIT(other.release(p), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_EXIT(
        {
            delete p;
            delete p;
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Assertion violated: pThis is in use in this pool"),
              std::string::npos);
    EXPECT_EXIT(room.pool->release(nullptr), ::testing::ExitedWithCode(kFatalExitCode), "");

    // A 101st pool.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= kMaxPools; ++i)
                room.manager->addPool(std::make_unique<EffectPool<Probe>>(1));
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Error = APPERR_GENERIC File = pool.cpp"), std::string::npos);
}

}  // namespace
