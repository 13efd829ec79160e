// The viewer with a real truck on the flat test world: attaching and
// releasing, the drive states, the destroy hook, and the demo's path:
// driven by the arrow keys, watched from outside, put back on the road
// after a roll-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "platform/clock.h"
#include "testkit/fixture_road.h"
#include "testkit/fixture_vehicle_models.h"
#include "viewer/chase_camera.h"
#include "viewer/input_config.h"
#include "viewer/jump_to_event.h"
#include "viewer/tests/viewer_world_fixture.h"
#include "viewer/viewer.h"
#include "viewer/viewer_camera.h"
#include "viewer/viewer_dumps.h"
#include "viewer/viewer_settings.h"

namespace viewer_drive_test {

using viewertest::kDown;
constexpr ControlCode kLeft = 0x25;
using viewertest::kFrame;
using viewertest::kUp;
using ViewerDriveTest = viewertest::ViewerWorldTest;

// The box gives its half width as hx, so twice that is the full width. Two parallel lorries whose
// centres lie this far apart just touch.
constexpr float kFixtureLorryWidth = 2 * testkit::kFixtureLorryBox.hx;

// Reads the whole log from the current directory, in binary so that line ends arrive as they were
// written. If the file is not there the text is empty, and a search in it then fails as an
// ordinary expectation.
std::string warnLog() {
    std::ifstream in("warn.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the places where the text occurs; the search goes on one character after each find, so
// overlapping occurrences count too.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Follows the ownership marks (the VIP state, the player's control and the detach callback)
// through an attach, a change of vehicle and the destruction of the attached one.
TEST_F(ViewerDriveTest, AttachTakesTheVehicleAndDetachGivesItBack) {
    _Vehicle* first = truck();
    _Vehicle* second = truck(30);
    viewer->attach_vehicle(first);
    EXPECT_EQ(viewer->veh, first);
    EXPECT_TRUE(first->isVip());
    EXPECT_EQ(first->playerControl, 1);
    EXPECT_NE(first->detachCallback, nullptr);
    EXPECT_EQ(viewer->tech_index, types.lorry);
    EXPECT_EQ(chaseCamera.distance, ChaseCamera::kAttachDistance);
    // A new attach releases the old vehicle first.
    viewer->attach_vehicle(second);
    EXPECT_FALSE(first->isVip());
    EXPECT_EQ(first->playerControl, 0);
    EXPECT_EQ(first->detachCallback, nullptr);
    EXPECT_EQ(viewer->veh, second);
    // Destroying the attached vehicle detaches the viewer through the hook.
    frames(second, 0.1);
    // Shows that a real room name was there before the vehicle is deleted, so that None_Room
    // afterwards is the work of the detaching.
    EXPECT_NE(std::string(roomName), "None_Room");
    // The viewer still points at this vehicle. The callback set by the attach has to clear that
    // pointer during the delete, or the frames that follow would use a dead object.
    delete second;
    EXPECT_EQ(viewer->veh, nullptr);
    EXPECT_STREQ(roomName, "None_Room");
    frames(first, 0.04);  // a viewer without a vehicle only re-arms
}

TEST_F(ViewerDriveTest, TheDriveStateFollowsTheSessionRoleAndTheStartLight) {
    struct Case {
        int role;
        bool light;
        int options;
        int drive;
    };
    // The start light holds a host's truck under the room options alone: the same role and light
    // with the constructed options give a released one. A guest is held even with the light off,
    // and a single player is released even with it on.
    const Case cases[] = {
        {ViewerLink::kSinglePlay, true, kViewerRoomOptions, kDriveReleased},
        {ViewerLink::kNetworkGuest, false, kViewerRoomOptions, kDriveHeld},
        {ViewerLink::kNetworkHost, true, kViewerRoomOptions, kDriveHeld},
        {ViewerLink::kNetworkHost, false, kViewerRoomOptions, kDriveReleased},
        {ViewerLink::kNetworkHost, true, kViewerConstructedOptions, kDriveReleased},
    };
    _Vehicle* v = truck();
    for (const Case& c : cases) {
        link.role = c.role;
        link.lightRunning = c.light;
        viewer->options = c.options;
        // The same truck is attached again for each case, so the attach has to set the drive state
        // anew and may not keep what the last case left. Role, light and options are set first
        // because the attach decides by them.
        viewer->attach_vehicle(v);
        EXPECT_EQ(v->physicalModel()->cmd.driverMode, c.drive) << "case " << (&c - cases);
    }
}

// The guest role gives the held state. The throttle key still reaches the truck, but the brake is
// fully on beside it, and a gear key has no effect.
TEST_F(ViewerDriveTest, AHeldTruckBrakesAndKeepsItsGearCommand) {
    link.role = ViewerLink::kNetworkGuest;
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    key(kUp, true);
    frames(v, 0.04);
    inputState.controls[static_cast<unsigned char>('1')].down = 1;
    // A value put there beforehand as a marker. With the 1 key down, a 7 that is still there after
    // the call shows that no gear command was written.
    m.cmd.gearRequest = 7;
    viewer->applyDrivingControls();
    EXPECT_EQ(m.cmd.gearRequest, 7);
    EXPECT_EQ(m.cmd.brakeKey, 1);
    EXPECT_FLOAT_EQ(m.cmd.analogBrake, 1.0f);
    EXPECT_EQ(m.cmd.throttleKey, 1);
}

TEST_F(ViewerDriveTest, ANullVehicleEndsTheProgram) {
    // The death check runs the call in a child process. The child writes warn.log in the directory
    // shared with this process, so the message can be read here afterwards.
    EXPECT_DEATH(viewer->attach_vehicle(nullptr), "");
    EXPECT_NE(warnLog().find("_Viewer::attach_vehicle(): veh==NULL"), std::string::npos);
}

TEST_F(ViewerDriveTest, ArrowKeysDriveAndStopTheTruckVShowsItFromBehind) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    // The engine gets a second to start before the throttle is pressed; the start position is
    // taken only after that, so settling on the ground does not count as driving.
    m.cmd.engineRequest = 1;
    frames(v, 1.0);
    const qvVector start = v->getM().row[3];

    key(kUp, true);
    frames(v, 4.0);
    EXPECT_EQ(m.cmd.throttleKey, 1);
    EXPECT_GT(length(v->V), 2.0f);
    EXPECT_GT(v->getM().row[3].y - start.y, 2.0f);
    key(kUp, false);
    key(kDown, true);
    frames(v, 10.0);
    EXPECT_LT(length(v->V), 0.3f);
    key(kDown, false);

    // V: the outside view, the chase camera 11.5 behind the look-at point.
    key('V', true);
    // The key has to stay down while a frame runs, because the frame is what acts on it; pressed
    // and released between two frames it could go unnoticed.
    frames(v, 0.02);
    key('V', false);
    EXPECT_EQ(viewer->outside_mode, 1);
    EXPECT_EQ(link.outside, 1);
    const qvMatrix& M = v->getM();
    const qvVector lookAt = vehicleCameraPoint(v, M);
    // The place the chase camera aims for, computed from the standing truck. The geometry is
    // checked on this first; the real camera, which needs time to get there, is compared with it
    // two seconds later. The truck must not move in between.
    const qvVector wanted = chaseCamera.chaseMatrix(M).row[3];
    EXPECT_NEAR(std::hypot(wanted.x - lookAt.x, wanted.y - lookAt.y), 11.5f, 1e-3f);
    EXPECT_NEAR(wanted.z - lookAt.z, 0.13225f, 1e-4f);
    // Row 1 is the truck's forward axis, so a negative product puts the camera behind it.
    EXPECT_LT(dot(wanted - lookAt, M.row[1]), 0);
    frames(v, 2.0);
    EXPECT_NEAR(length(cameraMatrix.row[3] - wanted), 0.0f, 0.5f);
    EXPECT_EQ(viewer->outside_mode, 1);  // the key acts once per press
}

TEST_F(ViewerDriveTest, XReversesFromAStandstillAndTheOutsideViewKeepsItsDistance) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    m.cmd.engineRequest = 1;
    frames(v, 1.0);
    key('V', true);
    frames(v, 0.02);
    key('V', false);
    ASSERT_EQ(viewer->outside_mode, 1);
    const qvVector start = v->getM().row[3];

    // X at a standstill, then the accelerator: the truck backs.
    key('X', true);
    frames(v, 0.02);
    key('X', false);
    frames(v, 0.5);
    key(kUp, true);
    // The smallest distance over all 200 frames, so a camera that lags for a moment and then
    // catches up still fails. At a chase distance of 11.5 the limit below is 10.925.
    float nearest = 1e9f;
    for (int f = 0; f < 200; ++f) {
        frames(v, kFrame);
        qvVector away = cameraMatrix.row[3] - vehicleCameraPoint(v, v->getM());
        // Height is left out: the distance is compared along the ground.
        away.z = 0;
        nearest = std::min(nearest, length(away));
    }
    key(kUp, false);
    EXPECT_EQ(m.T.gear, 0);
    // Measured along the truck's own forward axis: below -3 means more than three metres
    // backwards.
    EXPECT_LT(dot(v->getM().row[3] - start, v->getM().row[1]), -3.0f) << "it backed";
    // The camera did not stay put while the truck backed into it.
    EXPECT_GT(nearest, 0.95f * static_cast<float>(chaseCamera.distance));
}

TEST_F(ViewerDriveTest, ATapSteersAsLongAsItWasHeldHoweverTheFramesFall) {
    // Frames of 0.1 s and a tap of the left key 0.15 s long, pressed early
    // or late within a frame: counted by whole frames the same tap steered
    // for one frame or for two.
    platform::setVirtualClock(true);
    // The key times are met by exact equality, so the phases and the tap must be multiples of the
    // 5 ms tick.
    constexpr uint32_t kFrameMs = 100, kTapMs = 150, kTickMs = 5;
    std::vector<float> steered;
    // The tap runs from 100 + phase to 250 + phase ms, and frames start at multiples of 100. For
    // phase 5 it is 105 to 255, and only the frame at 200 finds the key down. For 95 it is 195 to
    // 345, and the frames at 200 and 300 both do. For 50 the release falls on 300 itself, after
    // that frame has run, so again two find it down.
    for (uint32_t phase : {5u, 50u, 95u}) {
        // Each truck stands 40 m further on, clear of the ones before it, which stay in the world.
        _Vehicle* v = truck(40.0f * static_cast<float>(steered.size()));
        viewer->attach_vehicle(v);
        _Car_V& m = *v->physicalModel();
        frames(v, 1.0);
        const uint32_t start = platform::millisecondTimer();
        auto at = [&](uint32_t ms) {
            // The difference is cast back to 32 bits, so it stays right if the timer wraps past
            // its end.
            return static_cast<uint32_t>(platform::millisecondTimer() - start) == ms;
        };
        float sum = 0;
        for (uint32_t t = 0; t < 20 * kFrameMs; t += kTickMs) {
            if (t % kFrameMs == 0) {
                frames(v, kFrameMs / 1000.0, kFrameMs / 1000.0);
                // Adds up steering times seconds, the area under the steering curve. It runs on
                // for the whole 2 s, so the wheel's way back after the release counts as well.
                sum += std::fabs(m.cmd.steer) * (kFrameMs / 1000.0f);
            }
            if (at(kFrameMs + phase)) key(kLeft, true);
            if (at(kFrameMs + phase + kTapMs)) key(kLeft, false);
            // The clock is moved in nanoseconds: 5 ms are 5,000,000.
            platform::advanceVirtualClock(uint64_t{kTickMs} * 1'000'000);
        }
        steered.push_back(sum);
        viewer->detach_vehicle();
    }
    // Goes back to the real clock before the first ASSERT, since a failing ASSERT leaves the
    // function and the later tests would run on the virtual clock.
    platform::setVirtualClock(false);
    // Without this, three taps that did not steer at all would agree with each other and pass.
    ASSERT_GT(steered[0], 0.0f);
    for (float s : steered) EXPECT_NEAR(s, steered[0], 0.1f * steered[0]);
}

TEST_F(ViewerDriveTest, AfterARollOverTheJumpPutsTheTruckBackOnTheRoad) {
    _Vehicle* v = truck(50);
    viewer->attach_vehicle(v);
    frames(v, 0.5);
    // Rolled over beside the road.
    qvMatrix rolled = multiplyMatrix(rotationY(3.1f), translationMatrix(8, 60, 2));
    // A turn of 3.1 rad about the lengthwise axis leaves the truck almost on its roof: the z of
    // its up axis is about -0.999, against the 0.99 asked for after the jump.
    v->place(scene.room, rolled, 0);
    EXPECT_EQ(viewer->jump_to_event(1), 1);
    const qvMatrix& M = v->getM();
    EXPECT_LT(length(v->V), 1e-3f);
    EXPECT_GT(M.row[2].z, 0.99f);                     // upright
    // The absolute value accepts either direction along the road.
    EXPECT_NEAR(std::fabs(M.row[1].y), 1.0f, 1e-3f);  // along the road
    EXPECT_LT(std::fabs(M.row[3].x - testkit::ViewerRoad::kRoadX), 15.0f);
    EXPECT_GE(link.camerasPlaced, 1);
    frames(v, 1.0);
    // Still at rest after a second of physics: the truck was not set down inside something that
    // throws it out, nor high enough to be still falling.
    EXPECT_LT(length(v->V), 0.5f);
}

TEST_F(ViewerDriveTest, ZoneNodesWarnOnceAndRaiseThePursuitLevel) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    // Hands the callback a record made by hand, so no truck has to drive over a node.
    auto report = [](int type, int value) {
        TagRecord t;
        t.code = type;
        t.value = value;
        viewerEventCallback(&t, nullptr);
    };
    // Three reports in a row inside the zones give a single pager message.
    for (int s : {3, 2, 2}) report(kZoneEvent, s);
    EXPECT_EQ(link.pager.size(), 1u);
    report(kZoneEvent, 1);
    EXPECT_EQ(link.pursuit, (std::vector<int>{0, 0, 34}));
    report(kZoneEvent, 2);  // re-armed, but the zone before was 1
    EXPECT_EQ(link.pager.size(), 1u);
    EXPECT_EQ(link.pursuit.back(), 0);
    // Other events go to the dispatcher while the game's world is active.
    report(9, 0);
    // With the world inactive the 12 is dropped. The exact list below also shows that none of the
    // zone events was passed to the dispatcher.
    link.worldActive = false;
    report(12, 0);
    EXPECT_EQ(link.dispatched, (std::vector<int>{9}));
}

TEST_F(ViewerDriveTest, AWallBehindSwingsTheChaseCameraAside) {
    // Heading along -x with the wall 6 m behind its rear.
    _Vehicle* v =
        onModel(types.lorry, multiplyMatrix(rotationZ(1.5707963f), translationMatrix(100, 0, 1.2f)));
    viewer->attach_vehicle(v);
    const qvMatrix& M = v->getM();
    // Checks the rotation's sense: a quarter turn about z takes the forward axis from +y to -x,
    // which puts the wall at larger x behind the truck.
    ASSERT_LT(M.row[1].x, -0.99f);
    qvMatrix out;
    // No frames run here, so the camera gets its frame time by hand before it is updated directly.
    chaseCamera.frameTime = kFrame;
    chaseCamera.update(out, 0.85);
    EXPECT_LT(out.row[3].x, testkit::FixtureRoad::wallX);
    const qvVector lookAt = vehicleCameraPoint(v, M);
    CameraQuery q;
    q.start = lookAt;
    q.end = out.row[3];
    // Asks again for the line from the look-at point to the chosen place, leaving out the truck
    // itself: nothing may stand in between.
    EXPECT_EQ(cameraSegmentQuery(scene.room, q, v, nullptr) & kCameraQueryHit, 0);
    // Keeps out the trivial answer, a camera pulled right up to the look-at point, where the line
    // is free because it is so short.
    EXPECT_GT(length(out.row[3] - lookAt), 2.0f);
}

TEST_F(ViewerDriveTest, TheViolationLineShowsTheLabelAndTheValue) {
    viewerSettings.showGuilty = 1;
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    link.violationKind = 5;
    link.violationValue = 2.5f;
    dumpViolations();
    // Kind 0 means no violation, so the second dump adds no text and the list below still has one
    // entry.
    link.violationKind = 0;
    dumpViolations();
    EXPECT_EQ(link.texts, (std::vector<std::string>{"120,120,4:WrongCrossingCentralLine : 2.500000"}));
    // The settings are global and would carry over into other tests. The check above is an EXPECT,
    // so this line is reached even when it fails.
    viewerSettings = ViewerSettings();
}

TEST_F(ViewerDriveTest, TheVehicleDumpFollowsItsLayout) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    frames(v, 0.1);
    dumpVehicles();
    const std::string text = warnLog();
    char head[128];
    std::snprintf(head, sizeof head,
                  "\n\n=======================================================\nGlobalTIME=%f frame=%d dt=%f",
                  scene.world.totalTime, scene.world.taskManager().frameCounter(), kFrame);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // log begins with the header.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 200);
    const char* const order[] = {"\n   Viewer_OM=\n     ",
                                 "\n\nVEHICLE=",
                                 "  (VIP)",
                                 "\n   room=room0001",
                                 "\n   M=",
                                 "\n   iVy=",
                                 "\n   V=",
                                 "\n   iW=",
                                 "\n   VEH_IN_MODE"};
    size_t at = 0;
    for (const char* piece : order) {
        // Each search starts where the last piece was found, so pieces that are all present but in
        // the wrong order fail.
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found;
    }
    // The field labels above are indented by three spaces, so a line break followed by five picks
    // out the matrix rows.
    EXPECT_EQ(count(text, "\n     "), 4 + 3);  // the camera's four rows, the vehicle's last three
}

TEST_F(ViewerDriveTest, AFatalErrorDumpsFiftySnapshotsPerVehicleThenTheMovingBodies) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    frames(v, 0.5);
    // Has to come before the death check: the child process takes over the hook and writes the
    // dump to the log.
    installWorldStateDump();
    EXPECT_DEATH(fatalDynamicError("stop here"), "");
    // The child's end leaves this process as it was, with the hook still set, so it is taken out
    // here.
    setWorldStateDump(nullptr);
    const std::string text = warnLog();
    EXPECT_EQ(count(text, "\n\nVEHICLE="), 1);
    EXPECT_EQ(count(text, "\n000 frame="), 1);
    EXPECT_EQ(count(text, "\n049 frame="), 1);
    // The snapshots are numbered from 000, so the fiftieth is 049 and there may be no 050.
    EXPECT_EQ(count(text, "\n050 frame="), 0);
    EXPECT_EQ(count(text, "\n   in.main="), 50);
    EXPECT_LT(text.find("\n049 frame="), text.find("\n\nMItem="));
}

TEST_F(ViewerDriveTest, WhenAllTenCandidatesAreBlockedTheCameraStaysOnTheFreeSide) {
    _Vehicle* v =
        onModel(types.lorry, multiplyMatrix(rotationZ(1.5707963f), translationMatrix(105.5f, 0, 1.2f)));
    viewer->attach_vehicle(v);
    // Set after the attach, which puts the distance back to its own starting value. At 30 m, with
    // the lorry 5.5 m nearer the wall than in the test before, none of the camera's places is
    // free.
    chaseCamera.distance = 30;
    chaseCamera.frameTime = kFrame;
    qvMatrix out;
    chaseCamera.update(out, 0.85);
    const qvVector lookAt = vehicleCameraPoint(v, v->getM());
    EXPECT_LT(out.row[3].x, testkit::FixtureRoad::wallX);
    CameraQuery q;
    q.start = lookAt;
    q.end = out.row[3];
    EXPECT_EQ(cameraSegmentQuery(scene.room, q, v, nullptr) & kCameraQueryHit, 0);
}

TEST_F(ViewerDriveTest, ANoPlayerVehicleGoesToTheNearestReturnPoint) {
    _Vehicle* v = onModel(types.lorry, translationMatrix(-30, 10, 1.2f));
    viewer->attach_vehicle(v);
    // From the lorry at (-30, 10) the first point is about 95 m away and the second about 14 m, so
    // the second must win although it comes later. The two directions differ as well, so the
    // heading shows which point was used.
    const TagRecord node = testkit::returnPointNode(
        4, {{{-60, 100, 0}, {0, 1, 0}}, {{-40, 20, 0}, {1, 0, 0}}}, testkit::ViewerRoad::kRoom);
    const qvVector at = v->getM().row[3];
    takeReturnPoints(&node, &at, &returnPoints);
    EXPECT_STREQ(returnPoints.roomName, testkit::ViewerRoad::kRoom);
    const int result = viewer->jump_to_event(1);
    // Either result is accepted; the place and heading below decide whether the jump was right.
    EXPECT_TRUE(result == 5 || result == 15) << result;
    const qvMatrix& M = v->getM();
    EXPECT_LT(std::hypot(M.row[3].x + 40, M.row[3].y - 20), 1.0f);
    EXPECT_GT(M.row[1].x, 0.99f);  // heading along the point's direction
}

TEST_F(ViewerDriveTest, LorriesInTheSlotsSendTheJumpToTheNextSlotOrLeaveTheTruckWhereItStands) {
    // With flag 0 every attempt finds the road at the viewer's last road
    // place, so the same slots are tried fifteen times: two on this road
    // 4 m wide, slot 1 2 m to the left of slot 0.
    _Vehicle* v = truck(50);
    viewer->attach_vehicle(v);
    viewer->road_pos = qvVector(2, 100, 0);
    viewer->road_dir = qvVector(0, 1, 0);
    std::snprintf(viewer->road_room, sizeof viewer->road_room, "%s", testkit::ViewerRoad::kRoom);
    // A copy, since the truck is moved many times and is put back here before each case.
    const qvMatrix away = v->getM();
    // A first jump with nothing in the way finds out where slot 0 really is; the blockers and the
    // expected places are all measured from it.
    ASSERT_EQ(viewer->jump_to_event(0), 3);  // 1 + 2: the road at the saved place
    const qvMatrix slot0 = v->getM();
    const qvVector X = slot0.row[0];
    const qvVector slot1 = slot0.row[3] - 2.0f * X;

    struct Case {
        const char* what;
        std::vector<qvMatrix> blockers;
        int result;
        qvVector at;
    };
    auto beside = [&](float gap) {  // parallel, on the far side from slot 1
        qvMatrix m = slot0;
        // Moves the centre to the right by one width plus the gap. With -0.2 the lorry reaches 0.2
        // m into slot 0, while a truck in slot 1, 2 m further left, has 1.8 m of room beside it.
        m.row[3] += (kFixtureLorryWidth + gap) * X;
        return m;
    };
    auto across = [&](float left) {  // square to the road, `left` from slot 0
        qvMatrix m = multiplyMatrix(rotationZ(1.5707963f), slot0);
        // With 1 m the blocker's centre lies midway between the two slots, and its length, now
        // across the road, covers both.
        m.row[3] = slot0.row[3] - left * X;
        return m;
    };
    // The last case has no free slot: the result is 100 higher than that of a successful jump, and
    // the truck must stand where it was before.
    const Case cases[] = {
        {"beside slot 0, 1.2 m apart", {beside(1.2f)}, 3, slot0.row[3]},
        {"overlapping slot 0 by 0.2 m", {beside(-0.2f)}, 3, slot1},
        {"across both slots", {across(1)}, 103, away.row[3]},
    };
    for (const Case& c : cases) {
        std::vector<_Vehicle*> blockers;
        for (const qvMatrix& m : c.blockers) blockers.push_back(onModel(types.lorry, m));
        v->place(scene.room, away, 0);
        EXPECT_EQ(viewer->jump_to_event(0), c.result) << c.what;
        EXPECT_LT(std::hypot(v->getM().row[3].x - c.at.x, v->getM().row[3].y - c.at.y), 0.01f) << c.what;
        // Each case's lorries are removed, or they would block the slots of the next one.
        for (_Vehicle* b : blockers) delete b;
    }
}

TEST_F(ViewerDriveTest, ASemitrailerIsTestedInTheSlotBehindItsTractor) {
    _VEH_Tractor* t = tractorAt(qvVector(2, 50, 1.2f));
    _VEH_SemiTrailer* s = semiTrailerAt(qvVector(2, 42, 1.2f));
    putBehind(t, s, 0);
    ASSERT_EQ(coupleSemiTrailer(t, s), 1);
    drive(t);
    viewer->attach_vehicle(t);
    viewer->road_pos = qvVector(2, 100, 0);
    viewer->road_dir = qvVector(0, 1, 0);
    std::snprintf(viewer->road_room, sizeof viewer->road_room, "%s", testkit::ViewerRoad::kRoom);
    // Both poses are kept, because tractor and semitrailer have to be put back together before the
    // second jump.
    const qvMatrix away = t->getM(), awaySemi = s->getM();
    ASSERT_EQ(viewer->jump_to_event(0), 3);
    const qvMatrix slot0 = t->getM(), semiSlot0 = s->getM();
    // Makes sure that the jump took the semitrailer along and that it lies well behind, so that a
    // blocker at its rear does not touch the tractor.
    ASSERT_GT(length(semiSlot0.row[3] - slot0.row[3]), 5.0f);  // behind, under the fifth wheel

    // A lorry behind the semitrailer's rear, 1.5 m to the right, far from
    // the tractor: it takes slot 0 from the semitrailer, slot 1 stays free.
    qvMatrix rear = semiSlot0;
    rear.row[3] += 1.5f * semiSlot0.row[0] - 8.0f * semiSlot0.row[1];
    _Vehicle* blocker = onModel(types.lorry, rear);
    t->place(scene.room, away, 0);
    s->place(scene.room, awaySemi, 0);
    EXPECT_EQ(viewer->jump_to_event(0), 3);
    // Slot 1 is 2 m to the left, which takes the semitrailer from 1.5 m to 3.5 m sideways from the
    // blocker's centre. Testing the tractor alone would have left it in slot 0.
    const qvVector expected = slot0.row[3] - 2.0f * slot0.row[0];
    EXPECT_LT(std::hypot(t->getM().row[3].x - expected.x, t->getM().row[3].y - expected.y), 0.01f);
    delete blocker;
}

TEST_F(ViewerDriveTest, TheCamerasSegmentMeetsANeighbourByItsShapeNotItsReach) {
    _Vehicle* v = truck(-40);
    _Vehicle* other = onModel(types.lorry, translationMatrix(20, 0, 1.2f));
    // No frames run to fill the neighbour list, so the other lorry is entered by hand.
    v->neighbours[0] = other;
    const qvVector centre = other->getM().row[3];
    struct Case {
        const char* what;
        float x;  // the segment along y at this x, 2 m up
        _MovingItem* semitrailer;
        bool hit;
    };
    const Case cases[] = {
        {"through the lorry", 20, nullptr, true},
        {"0.45 m clear of its side, well inside its reach", 18.0f, nullptr, false},
        {"through the lorry as the semitrailer", 20, other, false},
    };
    for (const Case& c : cases) {
        CameraQuery q;
        q.start = qvVector(c.x, -20, 2);
        q.end = qvVector(c.x, 20, 2);
        // The precondition that gives the miss its meaning: at x = 18 the line passes 2 m from the
        // centre, inside the collision radius, so a test by radius alone would report a hit.
        ASSERT_LT(std::fabs(c.x - centre.x), other->out.collisionRadius) << c.what;
        // A vehicle passed as the semitrailer is left out of the query, which is why the third
        // case misses on the same line that hits in the first.
        const int flags = cameraSegmentQuery(scene.room, q, v, c.semitrailer);
        EXPECT_EQ((flags & kCameraQueryHit) != 0, c.hit) << c.what;
        if (!c.hit) continue;
        // The line runs from y = -20 towards +y, so it meets the rear face first, and the normal
        // there points back along -y.
        EXPECT_NEAR(q.hitPoint.y, centre.y + testkit::kFixtureLorryBox.y0, 0.35f) << c.what;  // its rear
        EXPECT_LT(q.hitNormal.y, -0.99f) << c.what;
    }
    // Takes the hand-made entry out again before the fixture clears the vehicles away.
    v->neighbours[0] = nullptr;
}

TEST_F(ViewerDriveTest, WithoutAVehicleTheJumpPlacesOnlyTheCamera) {
    // Compared by difference, so cameras placed before this point do not matter.
    const int placed = link.camerasPlaced;
    EXPECT_EQ(viewer->jump_to_event(1), 0);
    EXPECT_EQ(link.camerasPlaced, placed + 1);
}

}  // namespace viewer_drive_test
