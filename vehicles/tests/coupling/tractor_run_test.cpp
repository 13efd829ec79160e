// The pair's frames on the fixture road: coupling, settling and pulling the
// semitrailer along; the trouble sequence with its saved velocities and
// the uncoupling once the bodies are apart; the towed step's placement
// of the semitrailer under the fifth wheel, and the semitrailer's hits
// pushing the tractor through the joint.
#include <gtest/gtest.h>

#include <cmath>

#include "moving/body_contact.h"
#include "testkit/fixture_road.h"
#include "vehicles/tests/tractor_world.h"

namespace tractor_run_test {

constexpr double kFrame = 0.02;

class TractorRun : public vehicletest::TractorWorld {
protected:
    void SetUp() override {
        TractorWorld::SetUp();
        scene.world.totalTime = 100;
        const qvVector at = testkit::FixtureRoad::asphalt + qvVector(0, 0, 1.2f);
        t = tractorAt(at);
        s = semiTrailerAt(at - qvVector(0, 9, 0));
    }
    void frame() {
        scene.world.frameStep = kFrame;
        scene.world.totalTime += kFrame;
        s->run();
        t->run();
    }
    // Stopped with the fifth wheel `gap` ahead of the kingpin; coupled and
    // run until the coupling has settled.
    void coupleSettled(float gapAhead) {
        putBehind(t, s, gapAhead);
        for (int f = 0; f < 10; ++f) frame();
        ASSERT_EQ(attachSemiTrailer(t), kCouplingOk);
        for (int f = 0; f < 100 && t->couplingState != kCouplingCoupled; ++f) frame();
        ASSERT_EQ(t->couplingState, kCouplingCoupled);
        ASSERT_EQ(t->coupledSemiTrailer(), s);
    }
    // Between the fifth wheel and the kingpin, coupled or not.
    float gap() const {
        const qvVector kingpin = s->getM().transformPoint(
            s->nodeFromBody.transformPoint(s->tech().topSaddle + qvVector(0, t->tech().shiftSaddle, 0)));
        return length(t->fifthWheelInWorld() - kingpin);
    }

    _VEH_Tractor* t = nullptr;
    _VEH_SemiTrailer* s = nullptr;
};

TEST_F(TractorRun, CoupledTwoMetresAwaySettlesAndPullsTheSemiTrailer50Metres) {
    coupleSettled(2);
    for (int f = 0; f < 50; ++f) frame();
    EXPECT_LT(gap(), 0.2f);
    EXPECT_TRUE(t->flags & kVehicleFlagTowing);

    t->physicalModel()->cmd.engineRequest = 1;
    for (int f = 0; f < 50; ++f) frame();
    t->physicalModel()->cmd.throttleKey = 2;
    const qvVector start = s->M.row[3];
    float widest = 0;
    for (int f = 0; f < 1500 && length(s->M.row[3] - start) < 50; ++f) {
        frame();
        widest = std::max(widest, gap());
        ASSERT_EQ(t->couplingState, kCouplingCoupled) << f;
    }
    EXPECT_GE(length(s->M.row[3] - start), 50);
    EXPECT_LT(widest, 0.3f);
    EXPECT_EQ(t->coupledSemiTrailer(), s);
    // The semitrailer went where the tractor went.
    EXPECT_GT(dot(s->M.row[1], t->M.row[1]), 0.99f);
}

TEST_F(TractorRun, AJackKnifeBreaksTheCouplingOnceThePairIsApart) {
    coupleSettled(0.5f);
    // Turn the semitrailer 140 degrees about the kingpin.
    const qvVector kingpin = t->kingpinInWorld();
    qvMatrix turned = multiplyMatrix(s->M, rotationAboutLine(kingpin, qvVector(0, 0, 1), 140 * M_PI / 180));
    s->placeAtOnGround(s->getRoom(), turned);
    const qvVector before = t->V;

    frame();
    // Trouble seen and breaking in the same run; the velocities kept.
    ASSERT_EQ(t->couplingState, kCouplingBreaking);
    EXPECT_NEAR(t->savedVelocity.x, before.x, 1e-5f);
    EXPECT_NEAR(t->savedVelocity.y, before.y, 1e-5f);
    const qvVector saved = t->savedVelocity;

    // Coupled as long as the bodies overlap or are within 3.
    int f = 0;
    for (; f < 500 && t->coupledSemiTrailer(); ++f) {
        float separation = 0;
        const bool overlap = collideBodiesNow(t, t->M, t->invM, s, &separation) != 0;
        const bool apart = !overlap && gap() > 3;
        frame();
        if (!apart) continue;
        EXPECT_EQ(t->coupledSemiTrailer(), nullptr) << "apart but still coupled";
    }
    ASSERT_EQ(t->coupledSemiTrailer(), nullptr);
    EXPECT_GT(gap(), 3);
    EXPECT_EQ(s->coupledTractor(), nullptr);
    EXPECT_EQ(t->runsAlone, 1);
    EXPECT_EQ(s->runsAlone, 1);
    EXPECT_NEAR(t->V.x, saved.x, 1e-4f);
    EXPECT_NEAR(t->V.y, saved.y, 1e-4f);
    // The semitrailer stands on its brakes again; the tractor goes on alone.
    EXPECT_EQ(s->physicalModel()->cmd.brakeKey, 1);
    frame();
    EXPECT_FALSE(t->flags & kVehicleFlagTowing);
}

TEST_F(TractorRun, TheTowedStepPutsTheKingpinOnTheFifthWheel) {
    coupleSettled(0.5f);
    t->setSpecialMode(kSpecialModeTowed);
    struct Case {
        const char* what;
        double yaw, pitch, roll;
        qvVector offset;
    };
    const Case cases[] = {
        {"in line", 0, 0, 0, qvVector()},        {"a metre off", 0, 0, 0, qvVector(1, -1, 0.3f)},
        {"turned", 0.5, 0, 0, qvVector()},       {"pitched and rolled", 0.2, 0.3, -0.2, qvVector(0, 0.5f, 0)},
        {"turned round", 2.8, 0, 0, qvVector()},
    };
    _Car_V& tm = *t->physicalModel();
    _Car_V& sm = *s->physicalModel();
    for (const Case& c : cases) {
        qvMatrix m = multiplyMatrix(matrixFromPosAngles(qvVector(), c.yaw, c.pitch, c.roll), sm.pos);
        m.row[3] = sm.pos.row[3] + c.offset;
        sm.set_Pos(sm.room, m);
        scene.world.frameStep = kFrame;
        scene.world.totalTime += kFrame;
        EXPECT_EQ(t->stepTowed(), 0) << c.what;
        const qvVector fifthWheel = tm.pos.transformPoint(t->fifthWheelPoint());
        const qvVector kingpin = sm.pos.transformPoint(t->kingpinPoint());
        EXPECT_LT(length(fifthWheel - kingpin), 1e-4f) << c.what;
        EXPECT_NEAR(sm.V.y, tm.V.y, 1e-5f) << c.what;
    }
    // In its run the pair stays together frame after frame.
    for (int f = 0; f < 20; ++f) {
        frame();
        EXPECT_LT(
            length(tm.pos.transformPoint(t->fifthWheelPoint()) - sm.pos.transformPoint(t->kingpinPoint())),
            1e-4f);
    }
}

TEST_F(TractorRun, ATowedSemiTrailersHitPushesTheTractorThroughTheFifthWheel) {
    coupleSettled(0.5f);
    t->setSpecialMode(kSpecialModeTowed);
    _Car_V& tm = *t->physicalModel();
    tm.cmd.playerDriven = 0;
    // Pushed from behind: the plain step keeps a body moving along its
    // heading.
    const qvVector side(0, 1, 0);
    const float blow = 2.0f * tm.mass;  // 2 m/s for the tractor alone

    // Unpushed, a towed step leaves the standing pair standing.
    const float resting = tm.V.y;
    scene.world.frameStep = kFrame;
    scene.world.totalTime += kFrame;
    t->stepTowed();
    EXPECT_LT(std::fabs(tm.V.y - resting), 0.05f);

    // Two hits of one frame add up, at the fifth wheel.
    s->hitNotice(s->getM().row[3], side * (0.5f * blow));
    s->hitNotice(s->getM().row[3] + qvVector(0, -3, 0), side * (0.5f * blow));
    ASSERT_EQ(tm.jointPushPending, 1);
    EXPECT_NEAR(tm.jointPushImpulse.y, blow, 1e-2f * blow);
    EXPECT_LT(length(tm.jointPushPoint - t->fifthWheelInWorld()), 1e-5f);

    // The towed step takes it: the tractor moves on.
    const float before = tm.V.y;
    scene.world.frameStep = kFrame;
    scene.world.totalTime += kFrame;
    t->stepTowed();
    EXPECT_EQ(tm.jointPushPending, 0);
    EXPECT_GT(tm.V.y - before, 0.2f);

    // Driven by the player, or in the coupled physics, no push is kept.
    struct Case {
        const char* what;
        int playerDriven, mode;
    };
    for (const Case& c :
         {Case{"player drives", 1, kSpecialModeTowed}, Case{"coupled", 0, kSpecialModeCoupled}}) {
        tm.cmd.playerDriven = c.playerDriven;
        tm.setSpecialMode(c.mode);
        s->hitNotice(s->getM().row[3], side * blow);
        EXPECT_EQ(tm.jointPushPending, 0) << c.what;
    }
}

// A pair taken apart by removing one of them (a vehicle leaving the world)
// leaves the other whole and alone: the tractor runs on without the
// semitrailer's mass, the semitrailer stands on its brakes, and neither
// reaches for the vehicle that is gone (the address checker sees any such
// read).
TEST_F(TractorRun, RemovingOneOfACoupledPairLeavesTheOtherAlone) {
    coupleSettled(0.5f);
    for (int f = 0; f < 20; ++f) frame();
    ASSERT_TRUE(t->flags & kVehicleFlagTowing);
    ASSERT_GT(t->physicalModel()->cmd.extraMass, 0);

    delete s;
    s = nullptr;
    EXPECT_EQ(t->coupledSemiTrailer(), nullptr);
    EXPECT_EQ(t->runsAlone, 1);
    EXPECT_EQ(t->freeMoving, 1);
    EXPECT_EQ(t->coupledBody, nullptr);
    EXPECT_EQ(t->physicalModel()->cmd.extraMass, 0);
    // Alone it drives off as a lone tractor.
    t->physicalModel()->cmd.engineRequest = 1;
    t->physicalModel()->cmd.throttleKey = 2;
    const qvVector from = t->M.row[3];
    for (int f = 0; f < 150; ++f) {
        scene.world.frameStep = kFrame;
        scene.world.totalTime += kFrame;
        t->run();
    }
    EXPECT_FALSE(t->flags & kVehicleFlagTowing);
    EXPECT_GT(length(t->M.row[3] - from), 1);

    // The other way round: a new semitrailer coupled, then the tractor removed.
    s = semiTrailerAt(t->M.row[3] - qvVector(0, 9, 0));
    t->physicalModel()->cmd.throttleKey = 0;
    t->physicalModel()->cmd.brakeKey = 1;
    for (int f = 0; f < 100; ++f) frame();
    coupleSettled(0.5f);
    ASSERT_EQ(s->coupledTractor(), t);
    ASSERT_EQ(s->physicalModel()->cmd.brakeKey, 0);
    delete t;
    t = nullptr;
    EXPECT_EQ(s->coupledTractor(), nullptr);
    EXPECT_EQ(s->runsAlone, 1);
    EXPECT_EQ(s->freeMoving, 1);
    EXPECT_EQ(s->coupledBody, nullptr);
    EXPECT_EQ(s->physicalModel()->cmd.brakeKey, 1);
    // Its own run goes on, braked, where it was left.
    const qvVector left = s->M.row[3];
    for (int f = 0; f < 50; ++f) {
        scene.world.frameStep = kFrame;
        scene.world.totalTime += kFrame;
        s->run();
    }
    EXPECT_EQ(s->physicalModel()->cmd.brakeKey, 1);
    EXPECT_LT(length(s->M.row[3] - left), 0.5f);
}

}  // namespace tractor_run_test
