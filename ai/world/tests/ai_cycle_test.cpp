// The cycle and the task list against a fake room clock.
#include "ai/world/ai_cycle.h"

#include <gtest/gtest.h>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/trace_buffer.h"
#include "testkit/recording_game_link.h"

namespace {

std::vector<std::string> ran;

struct Recording : AiTask {
    Recording(std::string name, double next, double period) : AiTask(std::move(name), next, period) {}
    void run() override { ran.push_back(name()); }
};

struct RecordingEvent : AiEvent {
    RecordingEvent(std::string name, double next) : AiEvent(std::move(name), next, 8.0) {}
    void run() override { ran.push_back(name()); }
};

class CycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ran.clear();
        installGameLink(&link);
        installCycleHooks({});
        clearTasks();
    }
    void TearDown() override {
        clearTasks();
        installGameLink(nullptr);
    }
    void cycleAt(double t) {
        link.clock = t;
        doXCycle();
    }
    testkit::RecordingGameLink link;
};

TEST_F(CycleTest, OneDueTaskPerCycleInListOrderWithCatchUp) {
    AiTaskList& list = aiTaskList();
    list.pushBack(std::make_unique<Recording>("a", 0.0, 1.0));
    list.pushBack(std::make_unique<Recording>("b", 0.0, 1.0));
    cycleAt(0.0);  // next run equal to the clock: not due
    EXPECT_TRUE(ran.empty());
    cycleAt(0.5);
    cycleAt(0.6);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // 'a' ran at 0.5 and is due again at 1.0; 'b' at 1.0 too, behind it.
    ran.clear();
    cycleAt(1.1);
    cycleAt(1.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));

    // 10 periods late: runs once and is rescheduled one period after now.
    list.clear();
    list.pushBack(std::make_unique<Recording>("late10", 100.0 - 10.0, 1.0));
    cycleAt(100.0);
    EXPECT_DOUBLE_EQ(list.find("late10")->nextRun(), 101.0);
    // 5 periods late: stays due and runs again in the next cycle.
    list.clear();
    list.pushBack(std::make_unique<Recording>("late5", 200.0 - 5.0, 1.0));
    cycleAt(200.0);
    EXPECT_DOUBLE_EQ(list.find("late5")->nextRun(), 196.0);
    ran.clear();
    cycleAt(200.01);
    EXPECT_EQ(ran, (std::vector<std::string>{"late5"}));
}

TEST_F(CycleTest, OneShotEventsRunOnceAndFrontInsertsGoFirst) {
    AiTaskList& list = aiTaskList();
    list.pushBack(std::make_unique<Recording>("periodic", 0.0, 10.0));
    list.pushBack(std::make_unique<RecordingEvent>("bankrupt", 0.0));
    list.pushFront(std::make_unique<RecordingEvent>("pick", 0.0));
    for (double t : {1.0, 1.1, 1.2, 1.3}) cycleAt(t);
    EXPECT_EQ(ran, (std::vector<std::string>{"pick", "periodic", "bankrupt"}));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.tasks().front()->name(), "periodic");
}

TEST_F(CycleTest, CycleTimesAndHooks) {
    static int before = 0, after = 0;
    before = after = 0;
    CycleHooks hooks;
    hooks.checkPlayers = [] { ++before; };
    hooks.afterTask = [] { ++after; };
    installCycleHooks(hooks);
    cycleTimes().gameStart = 2.0;
    cycleAt(5.0);
    cycleAt(7.5);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_DOUBLE_EQ(aiTime(), 7.5);
    EXPECT_DOUBLE_EQ(cycleTimes().current, 7.5);
    EXPECT_DOUBLE_EQ(cycleTimes().previous, 7.5);
    EXPECT_DOUBLE_EQ(cycleTimes().sinceGameStart, 5.5);
    installCycleHooks({});
}

TEST_F(CycleTest, CompetitionTaskIsBroughtForward) {
    AiTaskList& list = aiTaskList();
    list.pushBack(std::make_unique<Recording>("first", 0.0, 1.0));
    list.pushBack(std::make_unique<Recording>("provideCompetitionRegular", 50.0, 30.0));
    cycleAt(10.0);  // 'first' runs
    ran.clear();
    rescheduleCompetitionTask();
    EXPECT_DOUBLE_EQ(list.tasks().front()->nextRun(), 10.0 - 0.3);
    cycleAt(10.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"provideCompetitionRegular"}));
}

TEST(Generators, FirstValuesPinned) {
    // Values worked out separately from the generator's description: seed
    // 161803398, index step 21 when seeding, four warm-up passes, draws
    // stepping both indices.
    clearTasks();
    SubtractiveRandom& w = worldRandom();
    const uint32_t expected[] = {3961126868u, 2014058232u, 3086482688u, 202415672u, 3760862024u};
    for (uint32_t e : expected) EXPECT_EQ(w(0), e);
    // Reseeded at every start: a second game draws the same.
    clearTasks();
    EXPECT_EQ(worldRandom()(0), expected[0]);

    testkit::RecordingGameLink link;
    link.clock = 1234.75;
    installGameLink(&link);
    setAiTime(1234.75);
    static int startDraw = 0;
    LifeCycleHooks hooks;
    hooks.setStartTimers = [](int draw, bool) { startDraw = draw; };
    installLifeCycleHooks(hooks);
    startAI(nullptr, 0, nullptr);
    // Reseeded from 1234 ^ 161803398 and drawn once by the start itself:
    // 854739496 modulo 600, plus 600.
    EXPECT_EQ(startDraw, 1096);
    EXPECT_EQ(clockRandom().firstIndex(), 1u);
    EXPECT_EQ(clockRandom().secondIndex(), 32u);
    EXPECT_EQ(clockRandom()(0), 4072004390u);
    installLifeCycleHooks({});
    shutdownAI();
    installGameLink(nullptr);
}

TEST(TraceBuffer, DropsWhatDoesNotFit) {
    uint8_t region[32] = {};
    size_t pos = 0;
    TraceBuffer& t = aiTrace();
    // Not open: nothing happens.
    { TraceScope s("f()"); }
    EXPECT_EQ(t.position(), 0u);

    t.attach(region, sizeof region, &pos);
    { TraceScope s("f()"); }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region), pos), "\r\nSTART:f()\r\nCOMPL:f()");
    // 3 bytes of room: the marker is dropped, the text is cut.
    pos = sizeof region - 3;
    { TraceScope s("getPlayerData()"); }
    EXPECT_EQ(pos, sizeof region);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region) + 29, 3), "get");
    // The closing line also runs when an exception passes.
    pos = 0;
    try {
        TraceScope s("g()");
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region), pos), "\r\nSTART:g()\r\nCOMPL:g()");
    t.attachEngineDump();
}

TEST(LifeCycle, DataFolderIsAbsoluteWithOneBackslash) {
    const std::string a = makeDataFolder(".\\ENV");
    EXPECT_EQ(a.front(), '/');
    EXPECT_EQ(a.substr(a.size() - 5), "/ENV\\");
    EXPECT_EQ(makeDataFolder("/tmp/MENV\\"), "/tmp/MENV\\");
    EXPECT_EQ(makeDataFolder("/tmp/MTR/"), "/tmp/MTR\\");
}

}  // namespace
