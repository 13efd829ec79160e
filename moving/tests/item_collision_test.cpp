// The collision answers of moving items: a point mass off a wall, a ball on
// a surface, a rigid body sticking or sliding on a fixed surface, and two
// bodies hitting each other with their energy cap.
#include "moving/item_collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moving/tests/moving_test_support.h"
#include "net/tests/net_test_support.h"
#include "platform/byte_writer.h"
#include "render/group_nodes.h"
#include "render/node_query.h"

namespace {

using movingtest::expectNear;
using testkit::MovingScene;
using testkit::TestBall;

bool finite(const qvVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float energy(const _MovingItem* b) {
    return 0.5f * (b->mass * lengthSquared(b->V) + dot(b->iW, mulComponents(b->out.inertia, b->iW)));
}

NodeQuery floorContact(const qvVector& point, float radius = 0) {
    NodeQuery q;
    q.hitPoint = point;
    q.hitNormal = unitZ;
    q.radius = radius;
    return q;
}

class ItemCollisionTest : public ::testing::Test {
protected:
    // A ball at the origin of the given radius, lying on its matrix.
    TestBall* ball(const qvVector& at, float radius = 0.5f, float mass = 1) {
        auto* b = new TestBall(scene, at, radius, mass);
        b->outM = b->M;
        return b;
    }
    void place(_MovingItem* b, const qvVector& at) {
        b->setM(scene.room, translationMatrix(at));
        b->outM = b->M;
    }

    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
};

TEST_F(ItemCollisionTest, APointMassLeavesAWallWithItsNormalSpeedHalved) {
    TestBall* b = ball(qvVector(5, 5, 0.2f));
    b->set_V(qvVector(3, 0, -4), "test");
    qvMatrix m;
    perform_wall_collision(b, floorContact(qvVector(5, 5, 0), 0.3f), m);
    expectNear(b->V, qvVector(3, 0, 2));
    expectNear(m.row[3], qvVector(5, 5, 0.301f));
    expectNear(m.row[0], unitX);
    expectNear(b->iW, qvVector());
}

TEST_F(ItemCollisionTest, ABallRollsOrBouncesOnASurface) {
    const float dt = 0.02f;
    TestBall* b = ball(qvVector(0, 0, 0.5f));
    // Its sliding survives the friction: it rolls about n × t at s / r.
    b->set_V(qvVector(5, 0, -1), "test");
    b->set_iW(qvVector(1, 0, 0), "test");
    perform_bwc(b, floorContact(qvVector(0, 0, 0)), b->M);
    const float s = 5 - 0.1f * 1.5f;
    expectNear(b->V, qvVector(s, 0, 0.5f));
    expectNear(b->iW, qvVector(std::pow(0.7f, 10 * dt), s / 0.5f, 0), 1e-3f);

    // The friction loss eats the sliding: it bounces straight, its spin decays.
    b->set_V(qvVector(0.1f, 0, -4), "test");
    b->set_iW(qvVector(0, 2, 0), "test");
    perform_bwc(b, floorContact(qvVector(0, 0, 0)), b->M);
    expectNear(b->V, qvVector(0, 0, 2));
    expectNear(b->iW, qvVector(0, 2 * std::pow(0.8f, 10 * dt), 0), 1e-4f);

    // A rebound no faster than a fall through the contact clearance settles.
    b->set_V(qvVector(0, 0, -0.8f), "test");
    perform_bwc(b, floorContact(qvVector(0, 0, 0)), b->M);
    expectNear(b->V, qvVector());
    b->set_V(qvVector(0, 0, -1), "test");
    perform_bwc(b, floorContact(qvVector(0, 0, 0)), b->M);
    expectNear(b->V, qvVector(0, 0, 0.5f));
}

TEST_F(ItemCollisionTest, ARigidBodySlidesWithFrictionOrSticksOnAFixedSurface) {
    TestBall* b = ball(qvVector(0, 0, 0.5f));
    // Sliding: the normal speed leaves scaled by wallFriction, the sliding
    // loses twice the normal speed change.
    b->set_V(qvVector(2, 0, -1), "test");
    perform_mi_wall_smooth_collision(b, qvVector(0, 0, 0), unitZ);
    expectNear(b->V, qvVector(0, 0, 0.5f));
    b->set_V(qvVector(4, 0, -0.5f), "test");
    b->set_iW(qvVector(), "test");
    perform_mi_wall_smooth_collision(b, qvVector(0, 0, 0), unitZ);
    expectNear(b->V, qvVector(4 - 1.5f, 0, 0.25f));

    // Sticking: the contact point stops sliding.
    b->set_V(qvVector(2, 1, -1), "test");
    b->set_iW(qvVector(), "test");
    perform_mi_wall_rough_collision(b, qvVector(0, 0, 0), unitZ);
    const qvVector r = qvVector(0, 0, 0) - b->outM.row[3];
    const qvVector contact = b->V + cross(rotate(b->iW, b->outM), r);
    EXPECT_NEAR(contact.x, 0, 1e-3f);
    EXPECT_NEAR(contact.y, 0, 1e-3f);
    EXPECT_GT(b->V.z, 0);
}

TEST_F(ItemCollisionTest, ABodyWithoutInertiaMeetsAWallAsAPointMass) {
    TestBall* b = ball(qvVector(0, 0, 0.5f));
    b->out.inertia = qvVector();
    b->set_V(qvVector(2, 0, -1), "test");
    b->set_iW(qvVector(0, 3, 0), "test");
    perform_mi_wall_smooth_collision(b, qvVector(0, 0, 0), unitZ);
    expectNear(b->V, qvVector(2, 0, 0.5f));
    expectNear(b->iW, qvVector(0, 3, 0));
    b->set_V(qvVector(2, 0, -1), "test");
    perform_mi_wall_rough_collision(b, qvVector(0, 0, 0), unitZ);
    expectNear(b->V, qvVector(2, 0, 0.5f));
}

TEST_F(ItemCollisionTest, TwoBodiesPartAlongTheContactNormal) {
    TestBall* a = ball(qvVector(0, 0, 5));
    TestBall* b = ball(qvVector(1, 0, 5));
    a->set_V(qvVector(4, 0, 0), "test");
    NodeQuery q;
    q.hitPoint = qvVector(0.5f, 0, 5);
    q.hitNormal = qvVector(-1, 0, 0);
    item_item_col(a, q, b);
    // In the frame of the centre of mass each leaves at a twentieth of the
    // closing speed; momentum is kept.
    expectNear(a->V, qvVector(2 - 0.2f, 0, 0));
    expectNear(b->V, qvVector(2 + 0.2f, 0, 0));
    expectNear(a->iW, qvVector());
    // Whichever way the normal points, body 1 leaves away from body 2.
    a->set_V(qvVector(4, 0, 0), "test");
    b->set_V(qvVector(), "test");
    q.hitNormal = qvVector(1, 0, 0);
    item_item_col(a, q, b);
    expectNear(a->V, qvVector(2 - 0.2f, 0, 0));
}

TEST_F(ItemCollisionTest, FastInputsAreTakenAtFiftyAndSpinsPassUnchanged) {
    TestBall* a = ball(qvVector(0, 0, 5));
    TestBall* b = ball(qvVector(1, 0, 5));
    NodeQuery q;
    q.hitNormal = qvVector(-1, 0, 0);
    auto hit = [&](const qvVector& v1, const qvVector& w1) {
        place(a, qvVector(0, 0, 5));
        place(b, qvVector(1, 0, 5));
        a->V = a->out.V = v1;
        a->set_wMP(rotate(mulComponents(a->inertia, w1), a->M), nullptr);
        b->set_V(qvVector(), "test");
        b->set_iW(qvVector(), "test");
        item_item_col(a, q, b);
        return std::make_pair(a->V, b->V);
    };
    q.hitPoint = qvVector(0.5f, 0, 5);
    const auto fast = hit(qvVector(120, 0, 0), qvVector());
    const auto fifty = hit(qvVector(50, 0, 0), qvVector());
    expectNear(fast.first, fifty.first, 1e-3f);
    expectNear(fast.second, fifty.second, 1e-3f);
    // A spin of 40 passes the checks and takes part as it is.
    q.hitPoint = qvVector(0.5f, 0.1f, 5.2f);
    const auto spin40 = hit(qvVector(3, 0, 0), qvVector(0, 0, 40));
    const auto spin10 = hit(qvVector(3, 0, 0), qvVector(0, 0, 10));
    EXPECT_TRUE(finite(spin40.first) && finite(spin40.second));
    EXPECT_GT(std::fabs(spin40.second.x - spin10.second.x), 1e-3f);
}

TEST_F(ItemCollisionTest, NoHitOfTwoBodiesGivesThemEnergy) {
    TestBall* a = ball(qvVector(0, 0, 5));
    TestBall* b = ball(qvVector(1, 0, 5));
    // A glancing hit of two spinning balls whose raw answer has more energy
    // than before: every new vector, the common motion too, is scaled down.
    a->set_V(qvVector(0.388168f, 4.355391f, -1.032325f), "test");
    a->set_iW(qvVector(-3.361077f, -1.454499f, 6.233596f), "test");
    b->set_V(qvVector(-2.955477f, 0.245482f, 1.852195f), "test");
    b->set_iW(qvVector(-4.867610f, 6.806114f, -1.017848f), "test");
    NodeQuery q;
    q.hitPoint = qvVector(0.5f, 0.020648f, 4.716433f);
    q.hitNormal = qvVector(-0.984342f, 0.162992f, 0.067119f);
    const qvVector momentum = a->V * a->mass + b->V * b->mass;
    const float before = energy(a) + energy(b);
    item_item_col(a, q, b);
    const float after = energy(a) + energy(b);
    const qvVector momentumAfter = a->V * a->mass + b->V * b->mass;
    const float f = length(momentumAfter) / length(momentum);
    expectNear(normalize(momentumAfter), normalize(momentum), 1e-3f);
    // Without the cap a hit keeps the momentum; the cap scales it by
    // 1 / (ratio + 0.1) with a ratio above 1.01.
    EXPECT_LT(f, 1 / (1.01f + 0.1f));
    EXPECT_LT(after, before);
}

TEST_F(ItemCollisionTest, ABodyWithoutInertiaTakesAHitAsAPointMass) {
    TestBall* a = ball(qvVector(0, 0, 5));
    TestBall* b = ball(qvVector(1, 0, 5));
    a->out.inertia = qvVector();
    b->out.inertia = qvVector();
    a->set_V(qvVector(4, 0, 1), "test");
    NodeQuery q;
    q.hitPoint = qvVector(0.5f, 0.2f, 5.1f);
    q.hitNormal = qvVector(-1, 0, 0);
    item_item_col(a, q, b);
    EXPECT_TRUE(finite(a->V) && finite(b->V) && finite(a->iW) && finite(b->iW));
    EXPECT_LT(a->V.x, b->V.x + 1e-4f);
}

// A guest copy's velocities are its host's: a spin that replication lets
// through (under 10000) can make a hit's answer absurd. Such a hit is
// refused with a warning, whichever body the copy is, and both bodies keep
// their velocities; the game goes on.
TEST_F(ItemCollisionTest, AnAbsurdHitOfAGuestCopyIsRefusedAndChangesNothing) {
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "the copy hits" : "the copy is hit");
        nettest::Warnings warned;
        auto* copy = new TestBall(scene, 70000, qvVector(1, 0, 5), 0.5f);
        TestBall* local = ball(qvVector(0, 0, 5));
        copy->outM = copy->M;
        local->set_V(qvVector(3, 0, 0), "test");
        platform::ByteWriter w;
        for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9900.0f}) w.f32(f);
        ASSERT_EQ(scene.world.replicas.apply(70003, ReplicaEntry::kData, w.data().data(), 24), 1);
        copy->make_out();  // as the copy's frame leaves it
        NodeQuery q;
        q.hitPoint = qvVector(0.5f, 0.1f, 5.2f);
        q.hitNormal = qvVector(-1, 0, 0);
        if (copyFirst)
            item_item_col(copy, q, local);
        else
            item_item_col(local, q, copy);
        expectNear(local->V, qvVector(3, 0, 0));
        expectNear(copy->V, qvVector());
        expectNear(copy->iW, qvVector(0, 0, 9900));
        ASSERT_EQ(warned.texts().size(), 1u);
        EXPECT_EQ(warned.texts()[0], "Hit of a guest copy with impossible velocities refused");
        delete copy;
        delete local;
    }
}

}  // namespace
