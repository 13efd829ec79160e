// The sea object: set-up in the scene after the rain, switching the sea on
// and off with the warm-up and the horizon band's fades, the node's drawing
// and the height answers.
#include "marine/marine_task.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "engine/warning_log.h"
#include "platform/clock.h"
#include "render/camera.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"

namespace {

class FakeRoom : public MarineRoom {
public:
    TaskManager* taskManager() override { return &tasks; }
    qvMatrix cameraMatrix() override { return view; }
    float frameStep() override { return step; }
    RenderContext* renderContext() override { return context; }
    qvCamera* camera() override { return &lens; }
    bool hasForeground() override { return foreground; }
    qvModule* findModule(const char* name) override {
        return std::string(name) == "common" ? common : nullptr;
    }
    qvModule* cameraModule() override { return nullptr; }
    qvModule* currentModule() override { return nullptr; }
    float wind() override { return windStrength; }
    const NetHistory* replay() override { return nullptr; }  // nothing replayed

    TaskManager tasks;
    // Standing over the open water, looking east.
    qvMatrix view{qvVector(0, -1, 0), qvVector(1, 0, 0), qvVector(0, 0, 1), qvVector(0, 3500, 12)};
    float step = 0.1f;
    RenderContext* context = nullptr;
    qvCamera lens;
    bool foreground = true;
    qvModule* common = nullptr;
    float windStrength = 8;
};

class MarineTaskTest : public ::testing::Test {
protected:
    MarineTaskTest() {
        platform::setVirtualClock(true);
        room.context = context.get();
        common.setMaterialNames({"mat_sea0", "zero", "mat_horizon"});
        scene = new qvGroupNode("scene");
        common.addTopLevelNode(scene);
        rain = new CallbackNode("rain_node");
        scene->pushChild(0, rain);
        room.common = &common;
    }
    ~MarineTaskTest() override {
        sea.reset();
        platform::setVirtualClock(false);
    }
    void make() { sea = std::make_unique<MarineTask>(room); }
    // Runs the world's frames: the task manager ticks once per frame.
    void frames(int n) {
        for (int k = 0; k < n; ++k) room.tasks.tick();
    }
    void giveMaterials() {
        const MaterialRecord* surface = &common.materials()[0];
        sea->setMaterial(1, &surface);
        sea->setHorizonMaterial(&common.materials()[2]);
    }

    testkit::RecordingView view;
    testkit::RecordingGfx& gfx = view.gfx;
    std::unique_ptr<RenderContext>& context = view.context;
    qvModule common{"common"};
    qvGroupNode* scene = nullptr;
    CallbackNode* rain = nullptr;
    FakeRoom room;
    std::unique_ptr<MarineTask> sea;
};

TEST_F(MarineTaskTest, SetUpPlacesTheNodeAfterTheRainAndTakesTheFoamMaterial) {
    make();
    EXPECT_STREQ(sea->node().getName(), "MarineNode");
    EXPECT_EQ(sea->node().getType(), ntCallback);
    EXPECT_EQ(rain->next(), &sea->node());
    EXPECT_EQ(sea->node().parent, rain->parent);
    EXPECT_EQ(sea->node().module, &common);
    EXPECT_FALSE(sea->hasSea());
    EXPECT_EQ(sea->fade(), 0.0f);
    // The task is queued one frame ahead.
    EXPECT_EQ(room.tasks.countActivations(room.tasks.firstTask()), 1);
    EXPECT_STREQ(room.tasks.firstTask()->name(), "MarineNode");
    sea.reset();
    EXPECT_EQ(rain->next(), nullptr);
}

TEST_F(MarineTaskTest, WithoutAForegroundTheNodeStaysOutOfTheScene) {
    room.foreground = false;
    make();
    EXPECT_EQ(rain->next(), nullptr);
}

TEST_F(MarineTaskTest, MissingRainNodeOrFoamMaterialIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    common.setMaterialNames({"mat_sea0"});
    EXPECT_EXIT(make(), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Error = APPERR_NOTFOUND File = MarineTask"), std::string::npos)
        << dir.read("warn.log");
    std::remove(dir.file("warn.log").c_str());
    common.setMaterialNames({"zero"});
    rain->detach();
    delete rain;
    EXPECT_EXIT(make(), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Error = APPERR_NOTFOUND File = MarineTask"), std::string::npos);
}

// Enabling, disabling and the fades, one row per case: the world's frame
// count when it happens, what was there before and what follows.
TEST_F(MarineTaskTest, EnableAndDisableTable) {
    struct Case {
        const char* what;
        int framesBefore;
        bool presentBefore;
        bool enable;  // else disable
        int argument;
        bool ready;
        float fade;
    } cases[] = {
        {"enable in the first frames", 3, false, true, 0, true, 5},
        {"enable at the fifth frame", 5, false, true, 0, true, 5},
        {"enable later", 20, false, true, 0, false, 0},
        {"first enable later", 20, false, true, 1, false, 5},
        {"enable of a present sea later", 20, true, true, 0, false, 5},
        {"disable with a fade", 20, true, false, 0, false, 5},
        {"disable at once", 20, true, false, 1, false, 0},
        {"disable of an absent sea", 20, false, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sea.reset();
        room.tasks.releaseAll();
        make();
        frames(c.framesBefore);
        if (c.presentBefore) sea->enable(1);
        if (c.enable)
            sea->enable(c.argument);
        else
            sea->disable(c.argument);
        EXPECT_EQ(sea->hasSea(), c.enable);
        if (c.enable) {
            EXPECT_EQ(sea->surfaceReady(), c.ready);
            EXPECT_EQ(sea->warmUpRuns(), 0u);
        }
        EXPECT_EQ(sea->fade(), c.fade);
    }
}

TEST_F(MarineTaskTest, ALaterEnableShowsOnlyTheBandForTwentyRuns) {
    make();
    giveMaterials();
    frames(10);
    sea->enable(0);
    for (int run = 0; run < 20; ++run) {
        EXPECT_EQ(sea->draw(0, context.get()), 0) << run;
        frames(1);
    }
    EXPECT_EQ(sea->warmUpRuns(), 20u);
    EXPECT_FALSE(sea->surfaceReady());
    frames(1);
    EXPECT_TRUE(sea->surfaceReady());
    gfx.clearLines();
    EXPECT_EQ(sea->draw(0, context.get()), 1);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive TriangleList 0x312"), 2) << gfx.text();
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x112 4"), 1);
}

TEST_F(MarineTaskTest, TheBandFadesOutOverFiveSecondsAfterADisable) {
    make();
    giveMaterials();
    sea->enable(1);
    sea->draw(0, context.get());
    sea->disable(0);
    int bands = 0;
    for (int k = 0; k < 60; ++k) {
        gfx.clearLines();
        sea->draw(0, context.get());
        bands += gfx.count("drawPrimitive TriangleFan");
    }
    // 5 s at 0.1 s a frame: about 50 frames (the last one may round
    // either way), then nothing.
    EXPECT_NEAR(bands, 50, 1);
    EXPECT_LE(sea->fade(), 0.0f);
}

TEST_F(MarineTaskTest, WithoutAMaterialTheBandShowsButNotTheSurface) {
    make();
    sea->setHorizonMaterial(nullptr);
    sea->enable(1);
    gfx.clearLines();
    EXPECT_EQ(sea->draw(0, context.get()), 1);
    EXPECT_EQ(gfx.count("drawIndexedPrimitive"), 0);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x112 4"), 1);
    // Another view's context draws no band.
    RenderContext mirror(&view.target);
    gfx.clearLines();
    sea->draw(0, &mirror);
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan"), 0);
}

TEST_F(MarineTaskTest, ASeaOutsideTheViewDrawsNothingAndTheFadeStands) {
    make();
    giveMaterials();
    sea->enable(1);
    // The view looks away from the sea: the bounds lie behind the camera.
    context->setCamera(
        qvMatrix(qvVector(1, 0, 0), qvVector(0, 1, 0), qvVector(0, 0, 1), qvVector(0, -10000, 0)),
        qvMatrix());
    const float fade = sea->fade();
    gfx.clearLines();
    EXPECT_EQ(sea->draw(0, context.get()), 0);
    EXPECT_TRUE(gfx.lines().empty()) << gfx.text();
    EXPECT_EQ(sea->fade(), fade);
}

TEST_F(MarineTaskTest, HeightAnswersEverywhereAndTheWindReachesTheSurface) {
    make();
    const qvVector far(50000, -50000, 0);
    EXPECT_EQ(sea->heightAt(far), sea->surface().heightAt(far));
    giveMaterials();
    sea->enable(1);
    room.windStrength = 0;
    sea->draw(0, context.get());
    EXPECT_NEAR(sea->surface().targetAmplitude(), 0.3f, 1e-6);
}

TEST_F(MarineTaskTest, TheWorldStartMakesTheOneSeaAndTheReleaseClearsIt) {
    MarineTask* first = startMarineWorld(room);
    EXPECT_EQ(marineTask, first);
    EXPECT_EQ(rain->next(), &first->node());
    // A second start replaces the first sea; only the new node is in the scene.
    MarineTask* second = startMarineWorld(room);
    EXPECT_EQ(marineTask, second);
    EXPECT_EQ(rain->next(), &second->node());
    EXPECT_EQ(second->node().next(), nullptr);
    endMarineWorld();
    EXPECT_EQ(marineTask, nullptr);
    EXPECT_EQ(rain->next(), nullptr);
    endMarineWorld();
}

// A room that restarts or closes deletes its tasks before the session lets
// the sea go: the sea goes after them without its task.
TEST_F(MarineTaskTest, TheRoomMayDeleteTheSeasTaskFirst) {
    startMarineWorld(room);
    room.tasks.releaseAll();
    EXPECT_EQ(room.tasks.firstTask(), nullptr);
    endMarineWorld();
    EXPECT_EQ(rain->next(), nullptr);
    // And a sea whose task still runs takes it out of the manager.
    startMarineWorld(room);
    EXPECT_NE(room.tasks.firstTask(), nullptr);
    endMarineWorld();
    EXPECT_EQ(room.tasks.firstTask(), nullptr);
}

// The view's watch switches the real sea: entering "bd" gives it the
// module's materials and shows the band, leaving fades it out.
TEST_F(MarineTaskTest, TheModuleWatchSwitchesTheSea) {
    qvModule bd("bd"), aa("aa");
    bd.setMaterialNames({"mat_sea0", "mat_horizon"});
    make();
    frames(10);
    SeaModuleWatch watch;
    watch.follow(&bd, sea.get());
    EXPECT_TRUE(sea->hasSea());
    EXPECT_TRUE(sea->materialSet());
    EXPECT_EQ(sea->surface().materials().currentMaterial(), &bd.materials()[0]);
    EXPECT_EQ(sea->fade(), kMarineFadeSeconds);
    gfx.clearLines();
    sea->draw(0, context.get());
    EXPECT_EQ(gfx.count("drawPrimitive TriangleFan 0x112 4"), 1);
    watch.follow(&aa, sea.get());
    EXPECT_FALSE(sea->hasSea());
    EXPECT_GT(sea->fade(), 0.0f);
}

}  // namespace
