#include <gtest/gtest.h>

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "platform/crt.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

void expectNear(const qvVector& a, const qvVector& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectIdentity(const qvMatrix& m, float tolerance) {
    const qvMatrix one;
    for (int r = 0; r < 4; ++r) expectNear(m.row[r], one.row[r], tolerance);
}

// Two lorries side by side on the asphalt in the full dynamics, driving.
class CoupledStepInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        platform::crtSrand(1);
        for (int k = 0; k < 4; ++k) {
            const qvVector at = FixtureRoad::asphalt + qvVector(10.0f * (k % 2), 0, 0) + kAside * (k / 2);
            auto& b = k < 2 ? body_[k] : twin_[k - 2];
            b = scene_.build(scene_.vehicles.lorry, at, 0.2f);
            b->stepMode = 3;
        }
        scene_.clock.advance(1.0);
        scene_.clock.setStep(0.05);
        for (auto* b : {body_[0].get(), body_[1].get(), twin_[0].get(), twin_[1].get()}) {
            b->run();
            b->set_V(b->heading * 8.0f);
            b->cmd.analogSteering = 1;
            b->cmd.analogSteer = 0.3f;
            b->set_W(qvVector(0.0f, 0.0f, 0.1f));
        }
    }

    // One frame of both bodies in the order of the coupled step, without
    // its joint: per pass the poses and velocities are read, every body
    // that has not finished takes its next phase (a finished blocked one
    // coasts instead), both velocities advance when both have just done a
    // sub-step, and the bodies are placed while either still steps.
    void coupledFrame() {
        scene_.clock.tick();
        int answer[2] = {1, 1};
        for (int pass = 0; pass < 100 && (answer[0] != 0 || answer[1] != 0); ++pass) {
            for (auto& b : body_) {
                const qvMatrix pose = b->integrationPose();
                const qvMatrix inversePose = b->integrationInversePose();
                expectIdentity(multiplyMatrix(pose, inversePose), 1e-3f);
                (void)b->getV();
                (void)b->getStateVec3();
            }
            for (int k = 0; k < 2; ++k) {
                if (answer[k] != 0)
                    answer[k] = body_[k]->stepPhase();
                else if (body_[k]->blockedFlag)
                    body_[k]->coastSubstep(body_[1 - k]->substepLength());
            }
            auto subStepped = [](int a) { return a > 1 || a == -1; };
            if (subStepped(answer[0]) && subStepped(answer[1])) {
                for (auto& b : body_)
                    b->advanceVelocities(b->getForce() / b->mass, mulComponents(b->getTorque(), b->invI));
            }
            if (answer[0] != 0 || answer[1] != 0) {
                for (auto& b : body_)
                    if (!b->blockedFlag) b->placeDuringIntegration(b->room, b->integrationPose());
            }
        }
    }

    static constexpr qvVector kAside{40, 0, 0};
    testkit::VehicleScene scene_;
    std::unique_ptr<_Car_V> body_[2];
    std::unique_ptr<_Car_V> twin_[2];  // the same bodies 40 m aside, for steps alone
};

TEST_F(CoupledStepInterfaceTest, TheAngularAccessorsConvertBetweenTheirAxes) {
    _Car_V& c = *body_[0];
    scene_.clock.tick();
    ASSERT_EQ(c.stepPhase(), 1);
    const qvVector w(0.1f, -0.2f, 0.3f);
    c.putStateVec3(w);
    expectNear(c.getW(), rotate(mulComponents(c.I, w), c.integ.integrationFrame), 1e-2f);
    expectNear(c.getStateVec3(), w, 1e-6f);

    const qvVector l(2000.0f, -500.0f, 30000.0f);
    c.putW(l);
    expectNear(c.getW(), l, 1e-6f);
    expectNear(c.getStateVec3(), mulComponents(rotate(l, c.integ.integrationInverse), c.invI), 1e-5f);

    c.putV(qvVector(1, 2, 3));
    expectNear(c.getV(), qvVector(1, 2, 3), 0.0f);
}

TEST_F(CoupledStepInterfaceTest, ThePoseTimesItsInverseIsTheIdentityThroughoutTheStep) {
    _Car_V& c = *body_[0];
    scene_.clock.tick();
    int answer;
    do {
        answer = c.stepPhase();
        expectIdentity(multiplyMatrix(c.integrationPose(), c.integrationInversePose()), 1e-3f);
        EXPECT_GT(c.substepLength(), 0.0f);
    } while (answer != 0);
    // After the finish the integration pose is the vehicle's pose.
    const qvMatrix pose = c.integrationPose();
    for (int r = 0; r < 4; ++r) expectNear(pose.row[r], c.pos.row[r], 2e-3f);
}

TEST_F(CoupledStepInterfaceTest, APlacementDuringTheSubStepsMovesOnlyTheIntegrator) {
    _Car_V& c = *body_[0];
    scene_.clock.tick();
    ASSERT_EQ(c.stepPhase(), 1);
    ASSERT_EQ(c.stepPhase(), 2);
    ASSERT_GT(c.integ.substepCount, 1);
    const qvMatrix vehicle = c.pos;
    const qvMatrix moved = multiplyMatrix(c.integrationPose(), translationMatrix(0.0f, 0.0f, 0.05f));
    c.placeDuringIntegration(c.room, moved);
    expectNear(c.integrationPose().row[3], moved.row[3], 1e-4f);
    expectNear(c.pos.row[3], vehicle.row[3], 0.0f);

    // After the last sub-step the vehicle follows as well.
    int answer;
    while ((answer = c.stepPhase()) > 0) {
    }
    ASSERT_EQ(answer, -1);
    const qvMatrix last = multiplyMatrix(c.integrationPose(), translationMatrix(0.0f, 0.0f, 0.05f));
    c.placeDuringIntegration(c.room, last);
    expectNear(c.pos.row[3], last.row[3], 1e-4f);
    expectNear(c.integrationPose().row[3], last.row[3], 1e-4f);
    EXPECT_EQ(c.stepPhase(), 0);
}

TEST_F(CoupledStepInterfaceTest, ABlockedBodyCoastsFromTheFramesStartHoweverOftenItIsCalled) {
    _Car_V& c = *body_[1];
    scene_.clock.tick();
    c.run();
    c.blockedFlag = 1;
    scene_.clock.tick();
    ASSERT_EQ(c.stepPhase(), 0);  // blocked: its own step ends at once
    c.L = qvVector();
    c.V0 = qvVector(1, 2, 0);
    const qvVector start = c.pos0.row[3];
    for (int k = 0; k < 5; ++k) c.coastSubstep(0.01f);
    expectNear(c.V, qvVector(1, 2, -0.098f), 1e-5f);
    expectNear(c.pos.row[3], start + qvVector(1, 2, -0.098f) * 0.01f, 1e-4f);
    expectNear(c.shownV, c.V, 1e-6f);

    // The frame's contacts push it; the second list turns it.
    c.addContact(qvVector(), qvVector(c.mass, 0, 0), qvVector());
    c.addForcePair(qvVector(0, 0, c.I.z), qvVector());
    c.coastSubstep(0.01f);
    EXPECT_NEAR(c.V.x, 1.0f + 0.01f, 1e-4);
    EXPECT_NEAR(c.W.z, 0.01f, 1e-4);
}

TEST_F(CoupledStepInterfaceTest, TheCoupledOrderGivesEachBodyTheStepItWouldTakeAlone) {
    // Dropped from half a metre while they drive: a fall, a landing and a
    // turn.
    for (auto* b : {body_[0].get(), body_[1].get(), twin_[0].get(), twin_[1].get()})
        b->set_Pos(b->room, multiplyMatrix(b->pos, translationMatrix(0.0f, 0.0f, 0.5f)));
    for (auto& b : body_) b->cmd.couplingRole = 1;
    const qvVector start = body_[0]->pos.row[3];
    for (int f = 0; f < 5; ++f) {
        coupledFrame();
        for (auto& t : twin_) t->run();
    }
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(body_[k]->pos.row[3].z, twin_[k]->pos.row[3].z, 0.02f) << "falling";
    for (int f = 0; f < 15; ++f) {
        coupledFrame();
        for (auto& t : twin_) t->run();
    }
    for (int k = 0; k < 2; ++k) {
        const _Car_V& b = *body_[k];
        const _Car_V& t = *twin_[k];
        EXPECT_EQ(b.stepPhaseCounter, 0);
        EXPECT_EQ(b.blockedFlag, 0);
        // The placement after the last sub-step renews the wheels' ground
        // values, which a body stepping alone keeps: the two agree within a
        // few centimetres, not to the bit.
        expectNear(b.pos.row[3] + kAside, t.pos.row[3], 0.25f);
        expectNear(b.pos.row[1], t.pos.row[1], 0.03f);
        expectNear(b.V, t.V, 0.3f);
    }
    EXPECT_GT(length(body_[0]->pos.row[3] - start), 5.0f);
}

}  // namespace

namespace {

class CoupledStepInterfaceDeathTest : public CoupledStepInterfaceTest {};

TEST_F(CoupledStepInterfaceDeathTest, CoastingBeyondTheVelocityLimitIsFatal) {
    _Car_V& c = *body_[0];
    c.blockedFlag = 1;
    c.V0 = qvVector(0, 101, 0);
    EXPECT_EXIT(c.coastSubstep(0.01f), testing::ExitedWithCode(1), "");
    EXPECT_NE(scene_.dir.read("warn.log").find("_Car_V::set_V\nCheck_V: lenVxy>100.000000"),
              std::string::npos);
}

}  // namespace
