// The mirror's eye and the action monitor on a real truck: the eye rides at
// its offset and stops short of a wall between the truck and the point it
// would take; the engine hints, headlights and uncoupling act on the truck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/car_v.h"
#include "testkit/fixture_road.h"
#include "testkit/recording_monitor_link.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/tests/viewer_world_fixture.h"
#include "viewer/tvcamera_monitor.h"

namespace {

class TvCameraTest : public viewertest::ViewerWorldTest {
protected:
    // The eye 10 m behind the truck's origin, looking backwards.
    tvcamera* eyeOn(_Vehicle* v) {
        mirror.create();
        mirror.attachVehicle(v);
        mirror.show();
        auto* cam = new tvcamera(mirror);
        tasks.add(cam);
        mirror.tvcam = cam;
        cam->setOffset(mirrorEyeOffset(qvVector(0, -10, 1)));
        cam->reset();
        return cam;
    }
    void TearDown() override {
        mirror.tvcam = nullptr;
        ViewerWorldTest::TearDown();
    }
    RearMirror mirror;
};

TEST_F(TvCameraTest, TheEyeRidesBehindTheTruck) {
    _Vehicle* v = truck();
    tvcamera* cam = eyeOn(v);
    viewerFrames(2);
    const qvMatrix& M = v->getM();
    const qvVector want = M.transformPoint(qvVector(0, -10, 1));
    EXPECT_NEAR(length(cam->lastM.row[3] - want), 0.0f, 1e-3f);
    EXPECT_LT(dot(cam->lastM.row[1], M.row[1]), -0.99f);  // looking backwards
    // The mirror's eye space follows.
    qvMatrix placed;
    static_cast<qvSpace*>(mirror.space.get())->getMatrix(placed);
    EXPECT_NEAR(length(placed.row[3] - want), 0.0f, 1e-3f);
    // Without a vehicle the task only waits.
    mirror.attachVehicle(nullptr);
    viewerFrames(2);
    EXPECT_EQ(cam->pendingActivations(), 1);
}

TEST_F(TvCameraTest, AWallBehindStopsTheEye) {
    // Heading along -x with the wall 6 m behind its rear.
    _Vehicle* v =
        onModel(types.lorry, multiplyMatrix(rotationZ(1.5707963f), translationMatrix(100, 0, 1.2f)));
    tvcamera* cam = eyeOn(v);
    viewerFrames(2);
    const float x = cam->lastM.row[3].x;
    EXPECT_LT(x, testkit::FixtureRoad::wallX - 0.29f);
    EXPECT_GT(x, v->getM().row[3].x);
}

}  // namespace

namespace {

using HintLink = testkit::RecordingMonitorLink;

class MonitorOnATruckTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        setMonitorLink(&hints);
    }
    void TearDown() override {
        setMonitorLink(nullptr);
        ViewerWorldTest::TearDown();
    }
    void hold(int action, uint8_t state = 1) {
        inputState.controls[currentInputConfig.primary[action]].down = state;
    }
    HintLink hints;
    tvcameramonitor monitor;
};

TEST_F(MonitorOnATruckTest, TheAcceleratorWithTheEngineOffTellsHowToStartItOverAnyHint) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    // Engine state, accelerator held, what the line shows after the frame:
    // another hint (a loading point's offer) keeps the line while nobody
    // tries to drive; the accelerator pressed with the engine off or
    // stopping puts the engine's hint over it; a running or starting engine
    // leaves it.
    struct Case {
        int engineState;
        bool accelerator;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {0, false, {}}, {0, true, {11808}}, {3, true, {11808}}, {3, false, {}}, {2, true, {}}, {1, true, {}},
    };
    for (const Case& c : cases) {
        hints.shown.clear();
        hints.banner = 8;
        m.engineState = c.engineState;
        hold(VVK_CARV_ACCEL, c.accelerator ? 1 : 0);
        monitor.run();
        EXPECT_EQ(hints.shown, c.shown)
            << "engine state " << c.engineState << ", accelerator " << c.accelerator;
    }
    // An empty tank: the accelerator brings no start hint, Space its own.
    hints.shown.clear();
    m.engineState = 0;
    m.tech[TS_FUEL].setState(0);
    hold(VVK_CARV_ACCEL);
    monitor.run();
    EXPECT_EQ(hints.shown, std::vector<int>{});
}

TEST_F(MonitorOnATruckTest, EngineHintsHeadlightsAndNoTrailerForALorry) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    ASSERT_EQ(m.engineState, 0);
    // The engine off: message 118 on the banner, then kept while it shows.
    monitor.run();
    monitor.run();
    EXPECT_EQ(hints.shown, (std::vector<int>{11808}));
    // Starting with an empty tank: 117 every frame the key is held.
    hints.shown.clear();
    hints.banner = 0;
    m.tech[TS_FUEL].setState(0);
    ASSERT_LE(m.tech[TS_FUEL].value(), 0.0f);
    hold(VVK_START_ENGINE);
    monitor.run();
    EXPECT_EQ(hints.shown, (std::vector<int>{11708}));
    hold(VVK_START_ENGINE, 0);
    // Beams with and without Ctrl.
    hold(VVK_BEAMS);
    hold(VVK_CARV_ACCEL2);
    monitor.run();
    EXPECT_EQ(v->headlampMode, 2);
    hold(VVK_CARV_ACCEL2, 0);
    monitor.run();
    EXPECT_EQ(v->headlampMode, 0);
    hold(VVK_BEAMS, 0);
    // A lorry is no tractor: no trailer is asked for.
    hold(VVK_ATTACH_SEMITRAILER);
    monitor.run();
    EXPECT_EQ(hints.trailer, 0);
}

}  // namespace

namespace {

TEST_F(MonitorOnATruckTest, AWreckPlaysItsMovieInEveryFrameAboveNineTenths) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    monitor.run();
    EXPECT_TRUE(hints.movies.empty());
    // Every deformation zone counted whole: a hit that leaves the zones at
    // their end gives a readout of at least 1.
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) v->damageWeights[i] = 1.0f;
    float a = -3;
    v->hitAllZones(&a);
    ASSERT_GT(v->damageLevel(), 0.9f);
    monitor.run();
    monitor.run();
    EXPECT_EQ(hints.movies, (std::vector<std::string>{"\\trirr.bne/2", "\\trirr.bne/2"}));
}

// The session's start: the eye and the monitor join the owner's tasks, the
// eye at the set-up place; switched on, the eye rides behind camera point 1;
// the room's tasks deleting both leaves the mirror without them.
class MirrorSessionTest : public TvCameraTest {};

TEST_F(MirrorSessionTest, StartMonitorThenSwitchOnRidesOnTheTruck) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    mirror.create();
    mirror.setOwner(&scene.world);
    mirror.attachVehicle(v);
    mirror.setup(nullptr, translationMatrix(3, 4, 5));
    EXPECT_EQ(mirror.state, 0);
    mirror.startMonitor();
    TaskManager& owned = scene.world.taskManager();
    ASSERT_NE(mirror.tvcam, nullptr);
    ASSERT_NE(mirror.monitor, nullptr);
    EXPECT_EQ(mirror.tvcam->manager(), &owned);
    EXPECT_EQ(mirror.monitor->manager(), &owned);
    EXPECT_EQ(std::string(mirror.monitor->name()), "tvcameramonitor");
    EXPECT_EQ(mirror.monitor->priority(), 98);
    EXPECT_EQ(mirror.tvcam->priority(), 99);
    EXPECT_EQ(mirror.tvcam->lastM.row[3].y, 4);
    EXPECT_EQ(mirror.tvcam->pendingActivations(), 1);
    EXPECT_EQ(mirror.monitor->pendingActivations(), 1);

    mirror.switchOn(1);
    EXPECT_EQ(mirror.state, 1);
    const qvVector point = tvCameraPoint(v, 0);
    owned.tick();
    owned.tick();
    const qvVector want = v->getM().transformPoint(point);
    EXPECT_NEAR(length(mirror.tvcam->lastM.row[3] - want), 0.0f, 1e-3f);
    EXPECT_LT(dot(mirror.tvcam->lastM.row[1], v->getM().row[1]), -0.99f);
    // Both keep running frame after frame.
    EXPECT_EQ(mirror.tvcam->pendingActivations(), 1);
    EXPECT_EQ(mirror.monitor->pendingActivations(), 1);

    owned.releaseAll();
    EXPECT_EQ(mirror.tvcam, nullptr);
    EXPECT_EQ(mirror.monitor, nullptr);
    mirror.hide();
    EXPECT_EQ(mirror.state, 0);
}

}  // namespace
