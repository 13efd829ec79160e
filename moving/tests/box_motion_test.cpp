// The motion of a box: tipping about a contact point, the fall timed to the
// step, the fit to a contact plane, the move without collision and the
// upright settling of a box that moves as a ball.
#include "moving/box_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moving/moving_box.h"
#include "moving/tests/moving_test_support.h"
#include "physics/physics_clock.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestCrate;

class BoxMotionTest : public ::testing::Test {
protected:
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(BoxMotionTest, ABoxTipsAboutAPointBesideItsCentreOnlyWhenItPressesIn) {
    const qvVector I(16.7f, 16.7f, 16.7f), up(0, 0, 1);
    const qvMatrix M = translationMatrix(0, 0, 0.5f);
    const qvMatrix inv = inverse(M);
    qvVector a, alpha;
    // A bottom edge point: the centre falls away from it, the box turns
    // about -y.
    ASSERT_EQ(
        pivotAcceleration(M, inv, qvVector(), qvVector(), I, qvVector(0.5f, 0, 0), up, 100, 1, &a, &alpha),
        1);
    EXPECT_LT(alpha.y, 0);
    EXPECT_NEAR(alpha.x, 0, 1e-5f);
    EXPECT_LT(a.x, 0);
    EXPECT_LT(a.z, 0);
    struct Case {
        qvVector V, point, inertia;
        const char* why;
    } none[] = {
        {{}, {0, 0, 0}, I, "straight below the centre"},
        {{0, 0, 5}, {0.5f, 0, 0}, I, "leaving the plane"},
        {{}, {0.5f, 0, 0}, {0, 0, 0}, "no inertia: singular about the pivot"},
    };
    for (const Case& k : none) {
        EXPECT_EQ(pivotAcceleration(M, inv, k.V, qvVector(), k.inertia, k.point, up, 100, 1, &a, &alpha), 0)
            << k.why;
        expectNear(a, qvVector());
        expectNear(alpha, qvVector());
    }
}

TEST_F(BoxMotionTest, AFallWithNothingNearTakesTheWholeStepAndAWildSpeedIsQuartered) {
    const float dt = static_cast<float>(physicsDt());
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 50));
    c->nColPlanes = 0;  // no planes: S = 100; no contact near: O = 100; gap 87.5
    c->V = qvVector(0, 0, -1);
    c->make_new_Pos(0.0f);
    EXPECT_NEAR(c->V.z, -1 - 9.8f * dt, 1e-4f);
    expectNear(c->ts_dV, qvVector(0, 0, -9.8f * dt));
    expectNear(c->stepDisplacement, c->V * dt);

    // Rising: gravity alone.
    c->V = qvVector(0, 0, 5);
    c->make_new_Pos(0.0f);
    EXPECT_NEAR(c->V.z, 5 - 9.8f * dt, 1e-4f);

    // Above 100 m/s: speed and spin at a quarter.
    c->V = qvVector(0, 0, -120);
    c->set_wMP(qvVector(0, 8, 0), "test");
    c->make_new_Pos(0.0f);
    EXPECT_NEAR(c->V.z, (-120 - 9.8f * dt) / 4, 1e-3f);
    EXPECT_NEAR(c->wMP.y, 2, 1e-4f);
    delete c;
}

TEST_F(BoxMotionTest, AFaceNearlyFlatIsTurnedFlatAndAnEdgeIsOnlyLifted) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 5));
    const qvVector up(0, 0, 1), P(0, 0, 0);
    // Lying on its face, a little tilted and a little low.
    const qvMatrix face = multiplyMatrix(rotationY(0.05f), translationMatrix(0, 0, 0.49f));
    const qvMatrix flat = c->fitToPlane(face, inverse(face), up, P);
    EXPECT_GT(flat.row[2].z, face.row[2].z);  // turned toward flat
    EXPECT_GT(flat.row[2].z, 0.999f);
    float lowest = 100;
    for (int i = 0; i < c->nBoxPoints; ++i) lowest = std::min(lowest, flat.transformPoint(c->boxPoints[i]).z);
    EXPECT_GE(lowest, 0.001f - 1e-5f);
    EXPECT_LT(lowest, 0.02f);
    EXPECT_GT(c->fitCount, 0);

    // On an edge: the turn kept, the lowest corner lifted to 0.01.
    const qvMatrix edge = multiplyMatrix(rotationY(0.8f), translationMatrix(0, 0, 0.6f));
    const qvMatrix lifted = c->fitToPlane(edge, inverse(edge), up, P);
    for (int r = 0; r < 3; ++r) expectNear(lifted.row[r], edge.row[r]);
    lowest = 100;
    for (int i = 0; i < c->nBoxPoints; ++i)
        lowest = std::min(lowest, lifted.transformPoint(c->boxPoints[i]).z);
    EXPECT_NEAR(lowest, 0.01f, 1e-4f);

    // liftOffPlane leaves out the points it is told to.
    int leave[_MovingItem::kMaxCollisionPoints] = {};
    for (int i = 0; i < 8; ++i) leave[i] = (edge.transformPoint(c->boxPoints[i]).z < 0.1f);
    const qvMatrix kept = c->liftOffPlane(edge, inverse(edge), up, P, leave);
    expectNear(kept.row[3], edge.row[3]);
    delete c;
}

TEST_F(BoxMotionTest, WithoutCollisionTheStepIsMadeAtOnce) {
    TestCrate* c = new TestCrate(scene, qvVector(0, 0, 5));
    c->reset_Box_Collision_Detail(0);
    c->V = qvVector(2, 0, 0);
    c->savePrevState();
    c->make_new_Pos(0.0f);
    const qvVector expected = c->prevM.row[3] + c->stepDisplacement;
    c->Move(static_cast<float>(physicsDt()), 0);
    expectNear(c->M.row[3], expected);
    EXPECT_EQ(c->MI.count, 0);
    EXPECT_EQ(c->room, scene.room);
    delete c;
}

TEST_F(BoxMotionTest, ABallBoxIsStoodUprightOnTheGroundUnlessAHelicopterCarriesIt) {
    for (bool carried : {false, true}) {
        const qvMatrix tilted =
            multiplyMatrix(multiplyMatrix(rotationY(0.3f), rotationZ(0.4f)), translationMatrix(3, 0, 2));
        TestCrate* c = new TestCrate(scene, tilted);
        c->reset_Box_Collision_Detail(2);
        c->collisionFlags = 1;
        if (carried) c->modeWord |= _MovingBox::kModeHelicopter;
        c->Move_3(0);
        if (carried) {
            EXPECT_NEAR(c->M.row[2].z, tilted.row[2].z, 1e-4f);
        } else {
            EXPECT_GT(c->M.row[2].z, 0.9999f);
            EXPECT_NEAR(c->M.row[3].z, 0.51f, 1e-3f);
            // The heading is kept.
            EXPECT_NEAR(std::atan2(c->M.row[0].y, c->M.row[0].x), 0.4f, 1e-3f);
        }
        delete c;
    }
}

}  // namespace
