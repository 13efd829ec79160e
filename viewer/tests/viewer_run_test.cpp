// The viewer's per-frame step: look steps, the outside-view key, the
// explosion watch, the cockpit's following of the cab, the outside panel,
// and the dashboard's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/fixture_road.h"
#include "testkit/moving_scene.h"
#include "viewer/jump_to_event.h"
#include "viewer/tests/viewer_world_fixture.h"
#include "viewer/viewer_camera.h"
#include "viewer/viewer_dashboard.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

namespace {

using viewertest::kFrame;

// Adds key handling to the fixture's world: a test sets key states, runs viewer frames and reads
// the viewer's fields or what the link recorded.
class ViewerRunTest : public viewertest::ViewerWorldTest {
protected:
    // Writes the state to whichever key the current configuration binds to the action, so the
    // tests don't depend on a particular layout. State 0 releases the key.
    void hold(int action, uint8_t state = 1) {
        inputState.controls[currentInputConfig.primary[action]].down = state;
    }
    // The look steps of successive runs while the action is held.
    std::vector<int> lookSteps(int action, int runs, double step) {
        std::vector<int> seen;
        for (int i = 0; i < runs; ++i) {
            // The state is written anew before every run, so each frame starts with the key in
            // state 1.
            hold(action);
            viewerFrames(1, step);
            seen.push_back(viewer->look_step);
        }
        return seen;
    }
};

TEST_F(ViewerRunTest, LookStepsFollowTheHeldKeyAtTheFrameRate) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    viewerFrames(1);
    // At 0.05 s a frame the step grows only on every second frame, giving 1, 1, 2, 2.
    EXPECT_EQ(lookSteps(VVK_CAM_LEFT, 4, 0.05), (std::vector<int>{1, 1, 2, 2}));
    // Released: back to straight ahead over two frames.
    hold(VVK_CAM_LEFT, 0);
    viewerFrames(1, 0.05);
    EXPECT_EQ(viewer->look_step, 1);
    viewerFrames(1, 0.05);
    EXPECT_EQ(viewer->look_step, 0);
    // With frames twice as long each one brings a step: 1, then 2. The third frame shows that 2 is
    // the limit.
    EXPECT_EQ(lookSteps(VVK_CAM_LEFT, 3, 0.1), (std::vector<int>{1, 2, 2}));
    hold(VVK_CAM_LEFT, 0);
    viewerFrames(2, 0.1);
    // Looking right mirrors this with negative steps, and leaves look_step at -2 for the check
    // with both keys.
    EXPECT_EQ(lookSteps(VVK_CAM_RIGHT, 3, 0.1), (std::vector<int>{-1, -2, -2}));
    // Both keys: the left one wins, and a negative step goes straight to 0.
    hold(VVK_CAM_RIGHT);
    hold(VVK_CAM_LEFT);
    // One frame takes the step from -2 to 0, where counting up by one would give -1.
    viewerFrames(1, 0.1);
    EXPECT_EQ(viewer->look_step, 0);
}

TEST_F(ViewerRunTest, TheOutsideViewKeyActsOnlyOnItsFirstState) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    hold(VVK_VIEWER_OUTSIDEVIEWMODE, 2);  // held down from before
    viewerFrames(1);
    EXPECT_EQ(viewer->outside_mode, 0);
    // Every frame that finds the key in state 1 flips the mode, so writing 1 again before the next
    // frame flips it back. The return to the cab is what resets the head, hence a single headReset
    // after two flips.
    hold(VVK_VIEWER_OUTSIDEVIEWMODE, 1);
    viewerFrames(1);
    EXPECT_EQ(viewer->outside_mode, 1);
    EXPECT_EQ(link.outside, 1);
    hold(VVK_VIEWER_OUTSIDEVIEWMODE, 1);
    viewerFrames(1);
    EXPECT_EQ(viewer->outside_mode, 0);
    EXPECT_EQ(link.headReset, 1);
    // Without the option the key is not honoured.
    viewer->options &= ~kViewerOutsideKey;
    hold(VVK_VIEWER_OUTSIDEVIEWMODE, 1);
    viewerFrames(1);
    EXPECT_EQ(viewer->outside_mode, 0);
}

TEST_F(ViewerRunTest, TheExplosionSoundPlaysOnceAndTheJumpComesAfterTenThousandSeconds) {
    _Vehicle* v = truck(40);
    viewer->attach_vehicle(v);
    viewer->options |= kViewerSounds;
    _Car_V& m = *v->physicalModel();
    // The flag stays set through all 50 frames, so a sound started on every blocked frame would be
    // counted many times instead of once.
    m.blockedFlag = 1;
    viewerFrames(50);
    EXPECT_EQ(std::count(link.sounds.begin(), link.sounds.end(), "explosSound"), 1);
    EXPECT_FLOAT_EQ(link.lastVolume, 0.3f);
    EXPECT_EQ(viewer->stuck_count, 10);  // tenths of a second since the first frame
    // An ordinary frame places the camera once by itself, so the jump shows only as a count that
    // rises by more than one.
    const int placed = link.camerasPlaced;
    // Moving the start time back makes the wait look 10000 seconds longer, so the next frame
    // passes the limit without running that long.
    viewer->stuck_since -= 10000.0f;
    viewerFrames(1);
    // The count starts again from 0 after the jump, although the vehicle is still blocked.
    EXPECT_EQ(viewer->stuck_count, 0);
    EXPECT_GT(link.camerasPlaced, placed + 1);  // the jump placed the world's camera too
    m.blockedFlag = 0;
    // Once the flag is cleared, a single frame puts the start time back to its "not stuck" value.
    viewerFrames(1);
    EXPECT_EQ(viewer->stuck_since, _Viewer::kNotStuck);
}

TEST_F(ViewerRunTest, WithoutTheWheelOptionTheCockpitFollowsTheCabRigidly) {
    // On the ramp, heading up it.
    _Vehicle* v =
        onModel(types.lorry, translationMatrix(testkit::FixtureRoad::rampPoint(20) + qvVector(0, 0, 1.2f)));
    viewer->attach_vehicle(v);
    // Row 1 is taken as the body's lengthwise axis. For a unit vector the z part is the sine of
    // the pitch, so asin gives the angle in radians.
    const float bodyPitch = std::asin(v->getNodeMatrix().row[1].z);
    // The slope must be steep enough to tell the two modes apart. At a pitch of 0.1 the expected
    // values are 0.1 and 0.04, which lie 0.06 apart, just twice the tolerance of 0.03; on level
    // ground both checks would pass whatever the option did.
    ASSERT_GT(bodyPitch, 0.1f);
    viewer->options &= ~kViewerFollowCab;
    viewerFrames(20);
    EXPECT_NEAR(std::asin(cameraMatrix.row[1].z), bodyPitch, 0.03f);
    // With it the horizon is held nearly level looking ahead: 0.4 of the
    // pitch once the filter has settled.
    viewer->options |= kViewerFollowCab;
    viewerFrames(40);
    EXPECT_NEAR(std::asin(cameraMatrix.row[1].z), 0.4f * bodyPitch, 0.03f);
}

// A recording link that also offers a cab panel and keeps the last matrix and visibility given to
// it. The value -1 in shown means that no call has come yet, as distinct from 0 for hidden and 1
// for shown.
class PanelLink : public testkit::RecordingViewerLink {
public:
    qvNode* cabPanelNode() override { return &panel; }
    void placeCabPanel(const qvMatrix& m) override { placed = m; }
    void setCabPanelShown(bool s) override { shown = s ? 1 : 0; }
    qvGroupNode panel{"panel"};
    qvMatrix placed;
    int shown = -1;
};

TEST_F(ViewerRunTest, ANarrowScreenPlacesTheOutsidePanelCloser) {
    // This link records the test's calls in place of the fixture's, so it has to be given the
    // world and the screen size itself.
    PanelLink panel;
    panel.world = &scene.world;
    panel.width = 512;
    panel.height = 384;
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    viewer->outside_mode = 1;
    viewerFrames(1);
    // The distance shrinks with the screen's height to width ratio: 1.1 * 384 / 512 = 0.825, so
    // the panel's z offset is -0.88 * 0.825 = -0.726 in camera space. transformPoint then carries
    // the point into the world.
    const float s = 1.1f * 384 / 512;
    const qvVector expected = cameraMatrix.transformPoint(qvVector(-0.88f, -0.3f, -0.88f * s));
    EXPECT_NEAR(length(panel.placed.row[3] - expected), 0.0f, 1e-4f);
    EXPECT_EQ(panel.rect, (SurfaceRect{0, kViewTopMargin, 512, 384}));
    // The panel placed before the camera is shown; back in the cab it is
    // hidden.
    EXPECT_EQ(panel.shown, 1);
    viewer->outside_mode = 0;
    viewerFrames(1);
    EXPECT_EQ(panel.shown, 0);
}

TEST_F(ViewerRunTest, TheDashboardShowsMilesWithoutKmph) {
    _Vehicle* v = truck();
    _Car_V& m = *v->physicalModel();
    // The odometer counts metres: 12345678 m is 12345.678 km, cut down to 12345.
    m.odometer = 12345678.0f;
    viewerSettings.kmph = 1;
    const DashboardValues km = dashboardValues(v);
    EXPECT_EQ(km.odometer, 12345);
    // The five digits leave out the last figure of the reading and are filled with zeros from the
    // left, so 12345 shows as 0 1 2 3 4 and 7491 as 0 0 7 4 9.
    EXPECT_EQ(std::vector<int>(km.digits, km.digits + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    viewerSettings.kmph = 0;
    const DashboardValues miles = dashboardValues(v);
    EXPECT_EQ(miles.odometer, 7491);  // 12345.678 km × 0.606796
    EXPECT_EQ(std::vector<int>(miles.digits, miles.digits + 5), (std::vector<int>{0, 0, 7, 4, 9}));
    viewerSettings = ViewerSettings();
    // Without a vehicle the values are defaults: gear 1, a full tank and an odometer at zero.
    const DashboardValues none = dashboardValues(nullptr);
    EXPECT_EQ(none.gear, 1);
    EXPECT_FLOAT_EQ(none.fuel, 1.0f);
    EXPECT_EQ(none.odometer, 0);
}

// A replay's truck is a copy driven by its record, with no physical model:
// its needles and lamps follow the record's readouts, not the defaults.
TEST_F(ViewerRunTest, ACopyDrivenByItsRecordShowsTheRecordsReadouts) {
    _Vehicle* copy = fromData(types.lorry, translationMatrix(0, 0, 1), 77);
    // The test means something only without a physical model, so it stops here if the copy has
    // one.
    ASSERT_EQ(copy->physicalModel(), nullptr);
    copy->speed = 10;
    copy->readouts.engineSpeed = 1800;
    copy->readouts.gear = 4;
    // The engine state is reduced to an on or off lamp: 2 gives 1. The speed, unlike the other
    // values here, comes from the vehicle itself and not from its readouts.
    copy->readouts.engineState = 2;
    copy->readouts.fuel = 0.01f;
    const DashboardValues d = dashboardValues(copy);
    EXPECT_FLOAT_EQ(d.speed, 10);
    EXPECT_FLOAT_EQ(d.revolutions, 1800);
    EXPECT_EQ(d.gear, 4);
    EXPECT_EQ(d.engineOn, 1);
    EXPECT_FLOAT_EQ(d.fuel, 0.01f);
    EXPECT_EQ(d.lowFuel, 1);
}

TEST_F(ViewerRunTest, HangingFromItsHelicopterTheDashboardShowsTheHelicoptersSpeed) {
    // Only velocity matters here: (3, 4, 0) has length 5. The other overrides do nothing and exist
    // to make the class complete.
    struct Copter : HelicopterController {
        void step() override {}
        qvMatrix matrix() const override { return qvMatrix(); }
        qvNode* room() const override { return nullptr; }
        qvVector velocity() const override { return qvVector(3, 4, 0); }
        qvVector angularVelocity() const override { return qvVector(); }
        void place(qvNode*, const qvMatrix&) override {}
        void setVelocity(const qvVector&) override {}
        void setAngularVelocity(const qvVector&) override {}
        void setTouched() override {}
        void drawStep() override {}
    } copter;
    _Vehicle* v = truck();
    _Car_V& m = *v->physicalModel();
    // The body's 7, the speedometer's 2 and the helicopter's 5 all differ, so each check shows
    // which source was used.
    v->V_set_V(qvVector(0, 7, 0));
    m.shownVel = -2;
    EXPECT_FLOAT_EQ(dashboardValues(v).speed, 2);  // the speedometer, unsigned
    m.blockedFlag = 1;
    EXPECT_FLOAT_EQ(dashboardValues(v).speed, length(v->V));  // exploded: the body's speed
    // blockedFlag is still set, so this also shows that the helicopter takes precedence over the
    // exploded body's speed.
    v->helicopter = &copter;
    EXPECT_FLOAT_EQ(dashboardValues(v).speed, 5);
    viewerSettings.kmph = 0;
    EXPECT_FLOAT_EQ(dashboardValues(v).speed, 5 * kMilesPerKilometre);
    viewerSettings = ViewerSettings();
    // copter is a local object, so the vehicle must let go of it before the test ends.
    v->helicopter = nullptr;
    m.blockedFlag = 0;
}

TEST_F(ViewerRunTest, TheDynamicsTraceWritesItsLinesInOrderWithTheFrameStatistics) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    frames(v, 0.1);
    FrameStatistics stats;
    // The counters get different values, so a figure printed on the wrong line would be noticed.
    // Fields not set here, such as the show time, are expected as 0.000.
    stats.frameTime = 0.025;
    stats.movingShown = 7;
    stats.vehicleRuns = 3;
    stats.collisionTime = 0.5;
    stats.carRuns = 2;
    stats.copterRuns = 1;
    stats.groundQueries = 12;
    stats.groundTime = 0.125;
    // The link holds a pointer to the local stats, which is cleared below before stats goes out of
    // scope.
    link.statistics = &stats;
    viewerSettings.prnDynamics = 1;
    viewerSettings.prnTimeStatistics = 1;
    // An old log is removed first, because the number of lines is checked exactly.
    std::remove("warn.log");
    openWarnLog();
    writeDynamicsTrace(*viewer, v);
    // The log is closed before it is read back, so that all of its text has reached the file.
    closeWarnLog();
    viewerSettings = ViewerSettings();
    link.statistics = nullptr;

    std::ifstream in("warn.log", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Each item on a line of its own; the heads in the trace's order.
    const char* const heads[] = {"",
                                 "",
                                 "time ",
                                 "  dt0 ",
                                 "  dt1 ",
                                 "",
                                 "time ",
                                 "  dt  0.025",
                                 "  dt0 ",
                                 "  dt1 ",
                                 "  Col 0",
                                 "  Shock 0",
                                 "  steering ",
                                 "  iVy  ",
                                 "  air ",
                                 "  gear ",
                                 "  throttle ",
                                 "  braking ",
                                 "  tach ",
                                 "  h ",
                                 "  uze ",
                                 "  carv_iA  ",
                                 "  iV  ",
                                 "  iW  ",
                                 "  toDarimA   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000",
                                 "  CarExpl  0",
                                 "  M.v[3] ",
                                 "  M.angles ",
                                 "  mi_show_num 7",
                                 "  mi_show_time   0.000",
                                 "  veh_runnum 3",
                                 "  veh_runtime   0.000",
                                 "  total_col_time  0.500 ",
                                 "  veh_carv_run_time   0.000",
                                 "  total_veh_carv_run_num 2",
                                 "  veh_copter_run_time   0.000",
                                 "  total_veh_copter_run_num 1",
                                 "  CarV_get_ground_time  0.125",
                                 "  CarV_get_ground_num 12"};
    // The sizes must agree before the loop, which uses the line's index in heads too; extra lines
    // would read past the end of the array.
    ASSERT_EQ(lines.size(), std::size(heads));
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(heads[i], 0), 0u) << i << ": " << lines[i];
}

TEST_F(ViewerRunTest, TheRoadProbeMeetsTheEventNodesOfTheBodiesInTheRoomOnce) {
    // The moving bodies hang in their room, so the walk over the room
    // reaches their nodes too: a body's zone node around the cab is reported
    // once per frame.
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    // The ball sits at the truck's own position, so its node surrounds the cab.
    testkit::TestBall zone(scene, v->getM().row[3], 6.0f);
    // The tag belongs on the shape, reached through the object's proxy and that group's first
    // child. The casts are unchecked and rely on how TestBall builds its nodes.
    auto* object = static_cast<qvGroupNode*>(zone.refNode.object);
    auto* shape = static_cast<ShapeNode*>(static_cast<qvGroupNode*>(object->proxy)->childList(0));
    shape->tag.code = kZoneEvent;
    shape->tag.value = 2;
    // Anything reported earlier is dropped, so the list holds one entry for each frame run from
    // here on.
    link.pursuit.clear();
    viewerFrames(1);
    EXPECT_EQ(link.pursuit, std::vector<int>{0});
    viewerFrames(1);
    // The second frame adds exactly one more entry: the zone is reported again in each frame, but
    // not twice within one.
    EXPECT_EQ(link.pursuit, (std::vector<int>{0, 0}));
}

TEST(FrameStatisticsTest, ThePhysicsKeepsTheGroundSearchAndTheFrameLengthIsTheFrameTime) {
    // The ground search's count and time are globals of the physics, set here by hand and expected
    // unchanged in the result. The argument 0.0 comes back as the frame time.
    CarV_get_ground_num = 4;
    CarV_get_ground_time = 0.5;
    const FrameStatistics f = frameStatisticsOf(0.0);
    EXPECT_EQ(f.groundQueries, 4);
    EXPECT_EQ(f.groundTime, 0.5);
    EXPECT_EQ(f.frameTime, 0.0);
    EXPECT_EQ(f.carRuns, 0);
    // Resets the physics' counters so the values set above don't carry over into other tests.
    resetCarLogs();
}

}  // namespace
