// The background module pump: which requests start a load, the hand-over
// between the main thread and the worker, the priority raise of a slow load
// and its completion by the next request. The view's steps are recorded
// here; the streaming demo runs the real ones.
#include "engine/world/module_pump.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_clock.h"
#include "engine/world/tests/world_fixture.h"
#include "platform/clock.h"
#include "testkit/wait_for.h"

namespace {

struct Step {
    int step;
    std::string name;
    bool onMainThread;
};

class PumpView : public qvView3D {
public:
    using qvView3D::qvView3D;
    ~PumpView() override { release(); }

    qvModule* loadModuleStep(const char* name, int step, ModuleLoadRecord* record) override {
        {
            std::lock_guard lock(mutex_);
            steps_.push_back({step, name, std::this_thread::get_id() == mainThread_});
        }
        if (step == 1 && holdStepOne_) gate_.wait();
        if (step == 2) addModule(new qvModule(name));
        return record ? record->module : nullptr;
    }
    std::vector<Step> steps() {
        std::lock_guard lock(mutex_);
        return steps_;
    }
    void holdStepOne() { holdStepOne_ = true; }
    void drop(const char* name) {
        qvModule* m = findModule(name);
        unlinkModule(m);
        delete m;
    }
    void release() {
        holdStepOne_ = false;
        gate_.set();
    }

private:
    std::mutex mutex_;
    std::vector<Step> steps_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::atomic<bool> holdStepOne_{false};
    platform::Event gate_{platform::Event::Reset::Manual};
};

class ModulePumpTest : public ::testing::Test, public WorldFixture {
protected:
    ModulePumpTest() {
        platform::setVirtualClock(true);
        view.createModulePump();
        pump = view.modulePump();
    }
    ~ModulePumpTest() override { platform::setVirtualClock(false); }

    void waitUntilDone() {
        ASSERT_TRUE(testkit::waitFor([&] { return pump->done(); }));
    }

    PumpView view{&base, {0, 0, 0, 0}, nullptr, nullptr};
    ModulePump* pump = nullptr;
};

TEST_F(ModulePumpTest, ALoadRunsItsStepsOnTheirThreads) {
    pump->request(testkit::kStreamingTriggerCode, "ab");
    EXPECT_TRUE(pump->busy());
    EXPECT_STREQ(pump->pendingName(), "ab");
    waitUntilDone();
    pump->request(testkit::kStreamingTriggerCode, "ab");  // completes the load
    EXPECT_FALSE(pump->busy());
    EXPECT_FALSE(pump->done());
    ASSERT_NE(view.findModule("ab"), nullptr);
    const std::vector<Step> steps = view.steps();
    ASSERT_EQ(steps.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i].step, i);
        EXPECT_EQ(steps[i].name, "ab");
        EXPECT_EQ(steps[i].onMainThread, i != 1) << i;
    }
    // Loaded: asking again changes nothing.
    pump->request(testkit::kStreamingTriggerCode, "ab");
    EXPECT_FALSE(pump->busy());
    EXPECT_EQ(view.steps().size(), 3u);
}

TEST_F(ModulePumpTest, TheSameNameTwiceLoadsOnce) {
    pump->request(0, "ab");
    waitUntilDone();
    pump->request(0, "ab");
    // The module is dropped again; the last name still holds it back until
    // the view forgets it.
    view.drop("ab");
    pump->request(0, "ab");
    EXPECT_FALSE(pump->busy());
    pump->resetLastName();
    pump->request(0, "ab");
    EXPECT_TRUE(pump->busy());
    waitUntilDone();
    pump->request(0, "ab");
    int stepZero = 0;
    for (const Step& s : view.steps()) stepZero += s.step == 0;
    EXPECT_EQ(stepZero, 2);
}

TEST_F(ModulePumpTest, ALoadedNameChangesNothing) {
    view.addModule(new qvModule("ac"));
    pump->request(0, "ac");
    EXPECT_FALSE(pump->busy());
    EXPECT_EQ(pump->lastNameCode(), 0);
    EXPECT_TRUE(view.steps().empty());
    pump->request(0, nullptr);
    EXPECT_FALSE(pump->busy());
}

TEST_F(ModulePumpTest, ANameOfThreeLettersIsFatal) {
    // The worker waits on its event; the forked child only checks the name
    // and ends, so the thread it lacks is never needed.
    EXPECT_EXIT(pump->request(0, "abc"), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("(name of the module for pumping too longabc)"), std::string::npos) << log();
    EXPECT_EQ(ModulePump::nameCode("ab"), 'a' * 256 + 'b');
}

TEST_F(ModulePumpTest, ASlowLoadIsRaisedAfterSixSeconds) {
    view.holdStepOne();
    pump->request(0, "ab");
    ASSERT_TRUE(testkit::waitFor([&] { return view.steps().size() == 2; }));
    const double asked = pump->requestTime();
    platform::advanceVirtualClock(6000ull * 1000000);
    pump->request(0, "zz");
    EXPECT_EQ(pump->requestTime(), asked);
    EXPECT_EQ(log().find("increase priority fail"), std::string::npos);
    platform::advanceVirtualClock(1000000);
    pump->request(0, "zz");
    EXPECT_GT(pump->requestTime(), asked);
    // Raised, or refused without the privilege and reported.
    const bool raised = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pump->workerThread())) == -1;
    EXPECT_TRUE(raised || log().find("increase priority fail") != std::string::npos);
    // Nothing else: no second load was started.
    EXPECT_EQ(view.steps().size(), 2u);
    view.release();
    waitUntilDone();
}

TEST_F(ModulePumpTest, TheNextRequestOnlyCompletesADoneLoad) {
    pump->request(0, "ab");
    waitUntilDone();
    pump->request(0, "zz");
    EXPECT_FALSE(pump->busy());
    const std::vector<Step> steps = view.steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].step, 2);
    EXPECT_EQ(steps[2].name, "ab");
    EXPECT_EQ(view.findModule("zz"), nullptr);
}

TEST_F(ModulePumpTest, StopWaitsForTheLoadInProgress) {
    view.holdStepOne();
    pump->request(0, "ab");
    ASSERT_TRUE(testkit::waitFor([&] { return view.steps().size() == 2; }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        view.release();
    });
    pump->stop();
    releaser.join();
    EXPECT_TRUE(pump->done());  // step 1 finished; the load stays uncompleted
    EXPECT_FALSE(pump->running());
}

}  // namespace
