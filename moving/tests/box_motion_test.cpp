// The motion of a box: tipping about a contact point, the fall timed to the
// step, the slide along a contact plane, the fit to a contact plane, the
// correction of a try by the last result, the move without collision, the
// upright settling of a box that moves as a ball and the resting commit.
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

TEST_F(BoxMotionTest, AFallingBoxSunkIntoItsContactPlaneSlidesAlongIt) {
    const float dt = static_cast<float>(physicsDt());
    qvVector n(0, -0.5f, 1);
    n.normalize();
    const qvVector centre(0, 0, 5);
    TestCrate* c = new TestCrate(scene, centre);
    // The contact lies straight below the centre along the normal (nothing
    // to tip about), and a corner and the bottom face are sunk into it.
    const qvVector contact = centre - n * 0.4f;
    c->contactRecord.hitPoint = contact;
    c->contactRecord.hitNormal = n;
    const int corner = 2 + 0;  // (-0.5, +0.5, -0.5)
    c->pointContacts[corner].hitPoint = contact;
    c->pointContacts[corner].hitNormal = n;
    ASSERT_LT(dot(c->M.transformPoint(c->boxPoints[corner]) - contact, n), 0);
    const qvVector V(1, -2, -3);
    c->V = V;
    c->make_new_Pos(0.0f);
    // What pressed into the plane is gone; the rest is kept, without gravity.
    expectNear(c->V, V - n * dot(V, n));
    expectNear(c->stepDisplacement, c->V * dt);
    expectNear(c->stepRotation, qvVector());

    // Leaving the plane, it keeps what carries it away.
    c->V = qvVector(0, -2, -0.2f);
    ASSERT_GT(dot(c->V, n), 0.7f);
    c->make_new_Pos(0.0f);
    EXPECT_GT(dot(c->V, n), 0.5f);
    delete c;
}

TEST_F(BoxMotionTest, TheBallDetailCorrectsATryOnlyByAPlainResult) {
    const int kind1 = 0x4000000, kind2 = 0x2000000;
    struct Case {
        int restry;
        float z;
    } cases[] = {
        {3, 5.31f}, {3 | kind1, 5}, {3 | kind2, 5}, {2, 5.31f}, {4 | kind1, 5}, {5, 5},
    };
    for (const Case& k : cases) {
        TestCrate* c = new TestCrate(scene, qvVector(0, 0, 5));
        c->reset_Box_Collision_Detail(2);
        // The last try met a level plane 0.2 below the start; all three
        // clearances are 0.5.
        c->MI.count = 1;
        c->MI.restry = k.restry;
        c->MI.col.hitPoint = qvVector(0, 0, 4.8f);
        c->MI.col.hitNormal = qvVector(0, 0, 1);
        c->MI.startRefPoint = c->MI.startPos = qvVector(0, 0, 5);
        c->MI.newM = translationMatrix(0, 0, 5);
        c->MI.newInvM = inverse(c->MI.newM);
        c->MoveItem_2_1_3(2);
        EXPECT_NEAR(c->MI.newM.row[3].z, k.z, 1e-4f) << std::hex << k.restry;
        EXPECT_EQ(c->MI.restry, 0);  // the corrected try is free
        delete c;
    }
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

TEST_F(BoxMotionTest, ABoxAtRestStopsOnTheGroundButNotOnAnotherBody) {
    TestCrate* lower = new TestCrate(scene, qvVector(5, 0, 0.5f), 1, 100, "lower");
    for (bool onBody : {false, true}) {
        const qvVector at = onBody ? qvVector(5, 0, 1.51f) : qvVector(0, 0, 0.51f);
        TestCrate* c = new TestCrate(scene, at);
        c->start();
        c->savePrevState();
        c->M = translationMatrix(at + qvVector(0, 0, -0.001f));  // a last small step
        c->V = qvVector(0.1f, 0, 0);
        c->collisionFlags = 1;
        c->contactRecord.hitPoint = at - qvVector(0, 0, 0.51f);
        c->contactRecord.hitNormal = qvVector(0, 0, 1);
        c->contactRecord.hitOwner = onBody ? lower->queryOwner() : nullptr;
        c->Move_3(0);
        EXPECT_EQ(c->restFlag, onBody ? 0 : 1) << onBody;
        EXPECT_NEAR(c->M.row[3].z, at.z, 1e-4f) << onBody;  // where the step began
        delete c;
    }
    delete lower;
}

}  // namespace
