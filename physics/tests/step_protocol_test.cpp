/*
 * Pins what stepPhase answers to a caller that drives it in a loop. With full dynamics one frame
 * takes several calls: the first prepares and answers 1, further positive answers number the
 * sub-steps, -1 reports the finish and 0 says the step is over, with stepPhaseCounter back at 0.
 * Modes 0 and 1 do the frame in one call. The clock is moved before a step because its step length
 * decides how many sub-steps there are. Blocking, skip and reset requests, and mode changes are
 * checked as ways to cut that sequence short or restart it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/step_tuning.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

class StepProtocolTest : public testing::Test {
protected:
    void SetUp() override { lorry_ = scene_.build(scene_.vehicles.lorry, FixtureRoad::asphalt); }

    // The answers of stepPhase until it answers 0.
    std::vector<int> phases() {
        // The closing 0 is recorded too, so expected lists end in 0. The cap of 100 turns a step
        // that fails to end into a failed comparison instead of a hang.
        std::vector<int> answers;
        int r;
        do {
            r = lorry_->stepPhase();
            answers.push_back(r);
        } while (r != 0 && answers.size() < 100);
        return answers;
    }

    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> lorry_;
};

TEST_F(StepProtocolTest, AFullDynamicsStepAnswersPreparedSubStepsFinishedDone) {
    _Car_V& c = *lorry_;
    c.stepMode = 3;
    // 0.07 s cut into sub-steps of at most 0.03 s: three of them.
    scene_.clock.advance(0.07);
    EXPECT_EQ(phases(), (std::vector<int>{1, 2, 3, -1, 0}));
    EXPECT_EQ(c.integ.substepCount, 3);
    EXPECT_EQ(c.stepPhaseCounter, 0);

    // A frame within one sub-step answers 1, -1, 0.
    scene_.clock.advance(0.02);
    EXPECT_EQ(phases(), (std::vector<int>{1, -1, 0}));
}

TEST_F(StepProtocolTest, TheSinglePassIsOneCall) {
    _Car_V& c = *lorry_;
    for (int mode : {0, 1}) {
        c.stepMode = mode;
        scene_.clock.tick();
        const float before = c.timeSinceCreation;
        EXPECT_EQ(c.stepPhase(), 0) << mode;
        EXPECT_GT(c.timeSinceCreation, before) << mode;
        EXPECT_EQ(c.stepPhaseCounter, 0);
    }
    // With the phased step switched off, the full-dynamics modes run it too.
    c.stepMode = 3;
    // A global that outlives this test, so it is set back below; EXPECT rather than ASSERT keeps a
    // failure from returning before that.
    phasedStepEnabled = 0;
    scene_.clock.tick();
    EXPECT_EQ(c.stepPhase(), 0);
    phasedStepEnabled = 1;
}

TEST_F(StepProtocolTest, ABlockedBodyEndsItsStepAtOnce) {
    _Car_V& c = *lorry_;
    c.stepMode = 3;
    c.blockedFlag = 1;
    // This velocity would move the body if the step ran, so the unchanged y shows that preparation
    // stopped it.
    c.set_V(qvVector(0, 5, 0));
    const qvMatrix before = c.pos;
    scene_.clock.tick();
    EXPECT_EQ(c.stepPhase(), 0);
    EXPECT_EQ(c.stepPhaseCounter, 0);
    EXPECT_EQ(c.integ.prepareResult, -1);
    EXPECT_FLOAT_EQ(c.pos.row[3].y, before.row[3].y);

    // A reset request rights the controls and lets the step run.
    c.cmd.resetRequest = 1;
    scene_.clock.tick();
    EXPECT_EQ(c.stepPhase(), 1);
    EXPECT_EQ(c.blockedFlag, 0);
    EXPECT_EQ(c.cmd.resetRequest, 0);
}

TEST_F(StepProtocolTest, ASkipRequestIsConsumedWithoutAStep) {
    _Car_V& c = *lorry_;
    for (int mode : {1, 3}) {
        c.stepMode = mode;
        c.set_V(c.heading * 10.0f);
        const qvVector start = c.pos.row[3];
        c.cmd.skipRequest = 1;
        scene_.clock.tick();
        c.run();
        EXPECT_EQ(c.cmd.skipRequest, 0) << mode;
        EXPECT_FLOAT_EQ(c.pos.row[3].y, start.y) << mode;
        scene_.clock.tick();
        c.run();
        EXPECT_GT(c.pos.row[3].y, start.y + 0.1f) << mode;

        // The coupled step calls stepPhase directly: honoured there too.
        c.cmd.skipRequest = 1;
        // stepPhase answers 0 after a completed single pass as well, so in mode 1 the unchanged
        // position is what tells a skipped frame from a run one.
        const float y = c.pos.row[3].y;
        EXPECT_EQ(c.stepPhase(), 0);
        EXPECT_EQ(c.cmd.skipRequest, 0);
        EXPECT_FLOAT_EQ(c.pos.row[3].y, y);
    }
}

TEST_F(StepProtocolTest, AFrameWithoutLengthOnlyPublishes) {
    _Car_V& c = *lorry_;
    for (int mode : {1, 3}) {
        c.stepMode = mode;
        c.set_V(c.heading * 10.0f);
        // Overwritten so that the match in z below has to come from this run's publishing and not
        // from an earlier one.
        c.shownPos = qvMatrix();
        const qvMatrix before = c.pos;
        scene_.clock.advance(0.0);
        c.run();
        EXPECT_FLOAT_EQ(c.pos.row[3].y, before.row[3].y) << mode;
        EXPECT_FLOAT_EQ(c.V.y, 10.0f) << mode;
        EXPECT_FLOAT_EQ(c.shownPos.row[3].z, before.row[3].z) << mode;
        scene_.clock.setStep(0.02);
    }
}

TEST_F(StepProtocolTest, LeavingTheFullDynamicsMidStepAbandonsIt) {
    _Car_V& c = *lorry_;
    c.stepMode = 3;
    scene_.clock.advance(0.07);
    EXPECT_EQ(c.stepPhase(), 1);
    EXPECT_EQ(c.stepPhase(), 2);
    // Two of the three sub-steps have been answered. After the mode is left, the next call answers
    // 0 and clears the counter instead of going on to 3.
    c.setSpecialMode(1);
    EXPECT_EQ(c.stepPhase(), 0);
    EXPECT_EQ(c.stepPhaseCounter, 0);
    EXPECT_EQ(c.integrateByMode(), 0);  // no sub-step outside modes 2 and 3
}

TEST_F(StepProtocolTest, TheModeSwitches) {
    _Car_V& c = *lorry_;
    const int toggles[][2] = {{2, 1}, {1, 3}, {3, 1}, {0, 1}};
    for (const auto& t : toggles) {
        c.stepMode = t[0];
        c.toggleFullDynamics();
        EXPECT_EQ(c.stepMode, t[1]) << t[0];
    }
    c.clearStepMode();
    EXPECT_EQ(c.stepMode, 0);

    // Modes 0 and 1 only set the mode; 2 and 3 stand the body on the road
    // with the given velocities; other values change nothing.
    const qvMatrix elsewhere = matrixFromPosAngles(FixtureRoad::asphalt + qvVector(20, 30, 3), 0.5, 0.0, 0.0);
    const qvVector v(1, 2, 0), w(0, 0, 0.25f);
    c.placeForMode(1, scene_.road.room, elsewhere, v, w);
    EXPECT_EQ(c.stepMode, 1);
    EXPECT_NEAR(c.pos.row[3].x, FixtureRoad::asphalt.x, 1e-4);
    c.placeForMode(7, scene_.road.room, elsewhere, v, w);
    EXPECT_EQ(c.stepMode, 1);
    c.placeForMode(3, scene_.road.room, elsewhere, v, w);
    EXPECT_EQ(c.stepMode, 3);
    EXPECT_NEAR(c.pos.row[3].x, 20.0f, 1e-3);
    EXPECT_NEAR(c.pos.row[3].z, c.rideHeight, 1e-3);
    EXPECT_FLOAT_EQ(c.V.y, 2.0f);
    EXPECT_FLOAT_EQ(c.W.z, 0.25f);

    // switchStepMode places only when the mode changes, mode 1 included.
    const qvMatrix again = matrixFromPosAngles(FixtureRoad::asphalt + qvVector(-20, 0, 1), 0.0, 0.0, 0.0);
    // The body is already in mode 3, so x stays at 20 although the pose says -20. The change to
    // mode 1 then applies the pose and the zero velocity.
    c.switchStepMode(3, scene_.road.room, again, qvVector(), qvVector());
    EXPECT_NEAR(c.pos.row[3].x, 20.0f, 1e-3);
    c.switchStepMode(1, scene_.road.room, again, qvVector(), qvVector());
    EXPECT_EQ(c.stepMode, 1);
    EXPECT_NEAR(c.pos.row[3].x, -20.0f, 1e-3);
    EXPECT_EQ(c.V.y, 0.0f);
    // Mode 0 is taken over without placing the body, and mode 4 is refused.
    c.switchStepMode(0, scene_.road.room, elsewhere, v, w);
    EXPECT_EQ(c.stepMode, 0);
    EXPECT_NEAR(c.pos.row[3].x, -20.0f, 1e-3);
    c.switchStepMode(4, scene_.road.room, elsewhere, v, w);
    EXPECT_EQ(c.stepMode, 0);
}

}  // namespace
