// The moving item: the global list and the priorities, the replicated
// channels, the setters and their limits, sleeping, the swept query of the
// last motion, the matrix check and the diagnostics.
#include "moving/moving_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "moving/moving_trace.h"
#include "moving/tests/moving_test_support.h"
#include "net/replica_table.h"
#include "physics/collision_query.h"
#include "platform/byte_writer.h"
#include "render/group_nodes.h"

namespace {

using movingtest::expectNear;
using movingtest::FakeMovingWorld;
using movingtest::RecordedScene;
using testkit::MovingScene;
using testkit::TestBall;

// Compares addresses only and reads nothing through other, so it can still be asked about a body
// that has already been deleted. A null other would match an empty slot.
bool holds(const _MovingItem* item, const _MovingItem* other) {
    for (_MovingItem* n : item->neighbours)
        if (n == other) return true;
    return false;
}

// The fake world is declared before the scene, so it exists when the scene is built and is
// destroyed after it.
class MovingItemTest : public ::testing::Test {
protected:
    FakeMovingWorld fake;
    MovingScene scene{0.02};
};

// Priorities are given in order of construction, 100, 101, 102, while the list runs the other way,
// from the newest body to the oldest.
TEST_F(MovingItemTest, TheListHoldsTheNewestFirstAndForgetsADestroyedBody) {
    auto* a = new TestBall(scene, qvVector(0, 0, 5), 0.5f, 1, "a");
    auto* b = new TestBall(scene, qvVector(2, 0, 5), 0.5f, 1, "b");
    auto* c = new TestBall(scene, qvVector(4, 0, 5), 0.5f, 1, "c");
    EXPECT_EQ(firstMovingItem(), c);
    EXPECT_EQ(nextMovingItem(c->listItem), b);
    EXPECT_EQ(nextMovingItem(b->listItem), a);
    EXPECT_EQ(nextMovingItem(a->listItem), nullptr);
    EXPECT_EQ(validMovingItem(b), b);
    // The check takes an untyped address. A body's own address and the one its queryOwner() gives
    // both lead to the same body; an address that belongs to no body, or null, gives null.
    EXPECT_EQ(validMovingItem(b->queryOwner()), b);
    int other = 0;
    EXPECT_EQ(validMovingItem(&other), nullptr);
    EXPECT_EQ(validMovingItem(nullptr), nullptr);
    EXPECT_EQ(a->priority(), 100);
    EXPECT_EQ(b->priority(), 101);
    EXPECT_EQ(c->priority(), 102);

    // The first body saw none at its construction; a frame renews the lists.
    scene.frame();
    ASSERT_TRUE(holds(a, b));
    ASSERT_TRUE(holds(c, b));
    // Deleting a body must also take it out of the lists of its neighbours, or they would keep a
    // dangling pointer.
    delete b;
    EXPECT_FALSE(holds(a, b));
    EXPECT_FALSE(holds(c, b));
    // The neighbours stay packed from slot 0: with b gone, c is in the first slot and the second
    // is null, so no gap is left in the middle.
    EXPECT_EQ(a->neighbours[0], c);
    EXPECT_EQ(a->neighbours[1], nullptr);
    // From here b is only an address to look up; the answer must be null although the pointer
    // itself is not.
    EXPECT_EQ(validMovingItem(b), nullptr);
    EXPECT_EQ(nextMovingItem(c->listItem), a);
    // The freed priority goes to the next body.
    auto* d = new TestBall(scene, qvVector(6, 0, 5), 0.5f, 1, "d");
    EXPECT_EQ(d->priority(), 101);
    EXPECT_EQ(firstMovingItem(), d);
}

TEST_F(MovingItemTest, ABodyStartsAsItsConstructionSays) {
    auto* ball = new TestBall(scene, qvVector(1, 2, 3), 0.25f, 2);
    EXPECT_EQ(ball->room, scene.room);
    EXPECT_EQ(ball->netId, 0);  // no network, no recording
    EXPECT_EQ(ball->modeWord & _MovingItem::kModeGuestCollides, _MovingItem::kModeGuestCollides);
    EXPECT_FLOAT_EQ(ball->out.collisionRadius, 0.25f);
    EXPECT_FLOAT_EQ(ball->out.innerRadius, 0.25f);
    EXPECT_FLOAT_EQ(ball->wallRestitution, 0.5f);
    EXPECT_FLOAT_EQ(ball->wallFriction, 0.5f);
    // The collision time of a new body is set relative to the world's clock, 1000 before it, and
    // not to a fixed value such as zero.
    EXPECT_FLOAT_EQ(ball->collisionTime, static_cast<float>(scene.world.totalTime) - 1000);
    expectNear(ball->gravity, qvVector(0, 0, -9.8f));
    expectNear(ball->groundNormal, unitZ);
    // No other body is in the scene, so this is the value of an empty slot: a large distance, not
    // zero.
    EXPECT_EQ(ball->neighbourDist2[0], 100000);
    // With a net id of 0 the body has registered nothing to send.
    EXPECT_EQ(scene.world.sendList.nextEntry(), nullptr);
}

// Follows the two channels of a body from both ends. They sit at netId and netId + 1, and netId is
// the object's own id plus 3, so a copy built for object 70000 listens at 70003 and 70004.
TEST(MovingItemNetTest, AnOwnerSendsItsVelocitiesAndFlagsAndACopyTakesThem) {
    FakeMovingWorld fake;
    RecordedScene recorded;
    MovingScene& scene = recorded.scene;
    auto* owner = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    EXPECT_EQ(owner->netId, owner->objectNetId + 3);
    ReplicaEntry* velocities = nullptr;
    ReplicaEntry* flags = nullptr;
    // The send list is searched by id, so the test does not depend on the order in which the
    // entries were registered.
    for (ReplicaEntry* e = scene.world.sendList.nextEntry(); e; e = e->nextEntry()) {
        if (e->id == owner->netId) velocities = e;
        if (e->id == owner->netId + 1) flags = e;
    }
    ASSERT_NE(velocities, nullptr);
    ASSERT_NE(flags, nullptr);
    // Six floats of 4 bytes make 24; the flags are a single 4-byte word.
    EXPECT_EQ(velocities->size, 24);
    EXPECT_EQ(flags->size, 4);

    auto* copy = new TestBall(scene, 70000, qvVector(0, 5, 5), 0.5f);
    EXPECT_EQ(copy->isReplica, 1);
    EXPECT_EQ(copy->netId, 70003);
    // Six little-endian floats: V then iW.
    platform::ByteWriter w;
    for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, -1.0f}) w.f32(f);
    EXPECT_EQ(scene.world.replicas.apply(70003, ReplicaEntry::kData, w.data().data(), 24), 1);
    expectNear(copy->V, qvVector(1, 2, 3));
    expectNear(copy->iW, qvVector(0.5f, 0.25f, -1));
    // A short value is no velocity, and a velocity no body may have is
    // refused.
    nettest::Warnings warned;
    // 20 bytes hold only five of the six floats, so nothing of the value may be taken, not even
    // the first three.
    scene.world.replicas.apply(70003, ReplicaEntry::kData, w.data().data(), 20);
    expectNear(copy->V, qvVector(1, 2, 3));
    // One component out of range is enough to refuse the whole value. NaN needs its own case
    // because it compares false with every limit.
    for (float wild : {200.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        platform::ByteWriter bad;
        for (float f : {wild, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) bad.f32(f);
        scene.world.replicas.apply(70003, ReplicaEntry::kData, bad.data().data(), 24);
    }
    platform::ByteWriter spin;
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 20000.0f}) spin.f32(f);
    scene.world.replicas.apply(70003, ReplicaEntry::kData, spin.data().data(), 24);
    expectNear(copy->V, qvVector(1, 2, 3));
    // Five values were turned away but four warnings are expected: three for the wild first
    // components and one for the 20000. The short value adds none.
    EXPECT_EQ(warned.texts().size(), 4u);
    const uint8_t bits[4] = {5, 0, 0, 0};
    scene.world.replicas.apply(70004, ReplicaEntry::kData, bits, 4);
    EXPECT_EQ(copy->replicatedFlags, 5);

    // Deleting a body has to withdraw both of its channels, or a later packet would be written
    // into freed memory. The copy is checked in the table of receivers, the owner in the send
    // list.
    delete copy;
    EXPECT_EQ(scene.world.replicas.find(70003), nullptr);
    EXPECT_EQ(scene.world.replicas.find(70004), nullptr);
    delete owner;
    for (ReplicaEntry* e = scene.world.sendList.nextEntry(); e; e = e->nextEntry()) EXPECT_LT(e->id, 1003);
}

// The cases run in order on one body, and the last depends on the one before it. {30, 40, 0} has
// length 50 and is scaled by 10 / 50 to {6, 8, 0}; {3, -4, 0} has length 5 and passes unchanged.
// The 20000 about z is ignored, so {6, 8, 0} remains.
TEST_F(MovingItemTest, SetIWCutsLongSpinsToTenAndDropsASpinAboutZAlone) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    struct Case {
        qvVector given, kept;
    };
    const Case cases[] = {
        {{0, 0, 20}, {0, 0, 10}},
        {{3, -4, 0}, {3, -4, 0}},
        {{30, 40, 0}, {6, 8, 0}},
        {{0, 0, 20000}, {6, 8, 0}},  // left as it was
    };
    for (const Case& c : cases) {
        ball->set_iW(c.given, "test");
        expectNear(ball->iW, c.kept);
        // The setter has to keep the derived values in step: wMP is inertia times iW, component by
        // component, turned by M, and out.iW is a plain copy. This must hold after an ignored
        // value too.
        expectNear(ball->wMP, rotate(mulComponents(ball->inertia, ball->iW), ball->M));
        expectNear(ball->out.iW, ball->iW);
    }
}

// A height of -2500 is replaced by -1000, with x and y kept and both velocities cleared, while
// -1500 is accepted as given. The limit therefore lies below the height to which a body is put
// back, so a body just put back is not caught again.
TEST_F(MovingItemTest, SetPosPutsABodyFarBelowTheWorldBackAtRest) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    ball->set_V(qvVector(1, 2, -30), "test");
    ball->set_iW(qvVector(1, 0, 0), "test");
    ball->set_Pos(scene.room, translationMatrix(4, 5, -2500));
    expectNear(ball->M.row[3], qvVector(4, 5, -1000));
    expectNear(ball->V, qvVector());
    expectNear(ball->iW, qvVector());
    // The touch position has to follow the corrected height, not the one that was asked for.
    expectNear(ball->touchPosition(), qvVector(4, 5, -1000));
    ball->set_Pos(scene.room, translationMatrix(1, 1, -1500));
    expectNear(ball->M.row[3], qvVector(1, 1, -1500));
}

TEST_F(MovingItemTest, GetMAnswersTheTentativeMatrixDuringAMove) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    ball->MI.goodM = translationMatrix(7, 0, 5);
    // The matrix and its inverse are set as a pair, since each getter is checked during the move.
    // The inverse of a shift by (7, 0, 5) is a shift by (-7, 0, -5).
    ball->MI.goodInvM = inverse(ball->MI.goodM);
    ball->MI.moving = 1;
    expectNear(ball->getM().row[3], qvVector(7, 0, 5));
    expectNear(ball->getInvM().row[3], qvVector(-7, 0, -5));
    // With the flag cleared the tentative matrix is still stored but no longer answered; the
    // body's own position was never changed.
    ball->MI.moving = 0;
    expectNear(ball->getM().row[3], qvVector(0, 0, 5));
}

TEST(MovingItemSleepTest, ARestingBodyIsNotRearmedAndItsHostSaysSoOnce) {
    FakeMovingWorld fake;
    RecordedScene recorded;
    MovingScene& scene = recorded.scene;
    // The centre is 0.5005 up and the radius 0.5, so the ball starts 0.0005 above the floor at z =
    // 0 and can come to rest in its first run.
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5005f), 0.5f);
    scene.frames(5);
    // Five frames but one run: after coming to rest the body does not schedule itself again, and
    // only wake() brings it back.
    EXPECT_EQ(ball->runs, 1);
    EXPECT_EQ(ball->scheduled, 0);
    EXPECT_EQ(ball->pendingActivations(), 0);
    ball->wake();
    ball->wake();  // once is enough
    EXPECT_EQ(ball->pendingActivations(), 1);
    scene.frames(3);
    EXPECT_EQ(ball->runs, 2);
    // Reading the messages closes the recording, so this must come after the last frame. Two are
    // expected, one for each time the body came to rest: after the first run and after the run
    // that wake() caused.
    const auto messages = recorded.messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.size(), 8u);
        EXPECT_EQ(movingtest::wordAt(m, 0), ball->netId);
        EXPECT_EQ(movingtest::wordAt(m, 4), item_message::kAtRest);
    }
}

TEST_F(MovingItemTest, FillQueryFindsWhatTheLastMotionCrossed) {
    auto* ball = new TestBall(scene, qvVector(3, 0, 2), 0.25f);
    // The saved state is the start of the sweep and the current matrix its end, so the save must
    // come before setM. Here the path runs from z = 2 to z = -2 and meets the floor at (3, 0, 0).
    ball->savePrevState();
    ball->setM(scene.room, translationMatrix(3, 0, -2));
    NodeQuery q;
    const int r = ball->fillQuery(q);
    ASSERT_NE(r & kCollideHit, 0);
    expectNear(q.hitPoint, qvVector(3, 0, 0));
    expectNear(q.hitNormal, unitZ);
    // The second path, from z = -2 up to z = 3, crosses the same plane but against the direction
    // of the first, and must report no hit.
    ball->savePrevState();
    ball->setM(scene.room, translationMatrix(3, 0, 3));
    EXPECT_EQ(ball->fillQuery(q) & kCollideHit, 0);
}

int treeBoxes(qvNode*, const qvMatrix&, qvNode*, qvNode*, qvNode*, int) {
    return 1;
}

TEST_F(MovingItemTest, TheMessageRouterTakesItsChannelAndTheTreeCallback) {
    struct TreeWorld : FakeMovingWorld {
        void setTreeHitCallback(TreeHitCallback callback) override { installed = callback; }
        TreeHitCallback installed = nullptr;
    } world;
    setTreeBoxFactory(treeBoxes);
    // The router call comes after the factory is set, and again after it is cleared, so that the
    // world is checked once with the callback and once with null.
    setNetMessageRouter(981);
    EXPECT_EQ(movingItemChannelId, 981);
    EXPECT_EQ(world.installed, &treeBoxes);
    setTreeBoxFactory(nullptr);
    setNetMessageRouter(980);
    EXPECT_EQ(world.installed, nullptr);
}

// Another station announces body after body: its copies here never take
// the priorities this station's own bodies need, so the next body of this
// station's still gets one, and the copies run on.
TEST(MovingItemCopiesTest, CopiesLeavePrioritiesForTheStationsOwnBodies) {
    // The log is looked for in this folder, so it is entered before the world and the scene are
    // made.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    std::vector<TestBall*> copies;
    // Past the copies' share (each body's activation counts against the
    // task pool of 500 too).
    for (int i = 0; i < _MovingItem::kCopyPriorityCount + 50; ++i)
        copies.push_back(
            new TestBall(scene, 11000 + 10 * i, qvVector(3.0f * static_cast<float>(i), 0, 5), 0.5f));
    // Fifty more copies are made than the share has places. The late ones do not fail but get the
    // last priority, kEndPriority - 1.
    EXPECT_EQ(copies.back()->priority(), _MovingItem::kEndPriority - 1);
    std::vector<TestBall*> own;
    // The station's own bodies now take all the priorities outside the copies' share, to the last
    // one. They stand in a row at y = 10, apart from the copies at y = 0.
    for (int i = 0; i < _MovingItem::kPriorityCount - _MovingItem::kCopyPriorityCount; ++i)
        own.push_back(new TestBall(scene, qvVector(3.0f * static_cast<float>(i), 10, 5), 0.5f));
    EXPECT_LT(own.back()->priority(), _MovingItem::kEndPriority);
    scene.frame();
    EXPECT_EQ(dir.read("warn.log").find("Moving_Priority"), std::string::npos);
}

TEST(MovingItemDeathTest, AllPrioritiesTakenStopTheProgramAtTheNextBody) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    for (int i = 0; i < _MovingItem::kPriorityCount; ++i) allocMovingPriority();
    // Priorities start at 100, so the last one taken is 399 when 300 have been given out.
    EXPECT_EQ(lastMovingPriority, 399);
    // The exit happens in a child process. This process goes on with all priorities still taken,
    // and only the log file on disk shows what the child wrote.
    EXPECT_EXIT(new TestBall(scene, qvVector(0, 0, 5), 0.5f), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("Moving_Priority>=BEGIN_PRIOR"), std::string::npos);
    // A released priority is taken again.
    releaseMovingPriority(250);
    auto* ball = new TestBall(scene, qvVector(0, 0, 5), 0.5f);
    EXPECT_EQ(ball->priority(), 250);
}

// Each stop runs in a child process, so the ball here keeps its state and serves for the next
// case. The log has to be read again after each one, as the child writes it to disk.
TEST(MovingItemDeathTest, AbsurdVelocitiesAndMatricesStopTheProgramWithTheirReports) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    auto* ball = new TestBall(scene, qvVector(0, 0, 5), 0.5f, 1, "probe");
    EXPECT_EXIT(ball->set_iW(qvVector(20000, 0, 0), "spin"), testing::ExitedWithCode(1), "");
    std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("_MovingItem::set_iW\nspin \n\nprobe mass=1.000000 room=room0001"), std::string::npos);
    EXPECT_NE(log.find("no VIEW"), std::string::npos);

    // With a viewer present the report gives the viewer's room and position in place of the "no
    // VIEW" of the first case.
    fake.viewer = true;
    fake.viewerAt = qvVector(1, 2, 3);
    EXPECT_EXIT(ball->set_V(qvVector(0, 151, 0), "fast"), testing::ExitedWithCode(1), "");
    log = dir.read("warn.log");
    EXPECT_NE(log.find("fast\n\n_MovingItem::set_V \nprobe"), std::string::npos);
    EXPECT_NE(log.find("VIEW room=viewerroom pos= 1.000  2.000  3.000"), std::string::npos);

    // A scale of 2 along x makes the first row too long for a rotation. The number passed, 7,
    // shows up in the report as (7 7); the call further down passes none and reports (0 0).
    EXPECT_EXIT(ball->testAM(scaleMatrix(2, 1, 1), "scaled", 7), testing::ExitedWithCode(1), "");
    log = dir.read("warn.log");
    EXPECT_NE(log.find("(7 7) scaled \nwhile probe in room=room0001"), std::string::npos);
    EXPECT_NE(log.find("testAM: while scaled\nsee log"), std::string::npos);
    // Here the rotation part is in order and only the position is out of range, so the report
    // names row 3.
    EXPECT_EXIT(ball->testAM(translationMatrix(0, 16000, 0), "far"), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("testAM v[3] (0 0) far\nprobe in room=room0001"), std::string::npos);
}

TEST(MovingItemTraceTest, TheDynamicsTraceAndTheRoadTraceMark) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    auto* ball = new TestBall(scene, qvVector(1, 10, 0.5f), 0.25f, 1, "probe");
    fake.trace = true;
    scene.frame();
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("\nrun\n  probe_M0 "), std::string::npos);
    EXPECT_NE(log.find("\n  probe_M  1.000 10.000"), std::string::npos);

    // The camera at the origin looking along +y: the body 10 ahead, 1 to the
    // right and 0.5 up is seen right of and above the centre.
    ball->setM(scene.room, translationMatrix(1, 10, 0.5f));
    fake.trace = false;
    fake.traceLevel = 2;
    ball->refNode.render(0, nullptr);
    ASSERT_EQ(fake.lines.size(), 4u);
    // The offsets are the perspective division: 1 / 10 of the half width 320 is 32 to the right,
    // and 0.5 / 10 of the half height 240 is 12 up, which is subtracted because screen y grows
    // downward.
    const int cx = 320 + 32, cy = 240 - 12;
    EXPECT_EQ(fake.lines[0].x0, cx);
    EXPECT_EQ(fake.lines[0].y0, cy - 4);
    EXPECT_EQ(fake.lines[0].y1, cy + 4);
    EXPECT_EQ(fake.lines[0].colour, 0);
    EXPECT_EQ(fake.lines[1].x0, cx - 4);
    EXPECT_EQ(fake.lines[1].x1, cx + 4);
    EXPECT_EQ(fake.lines[2].x0, cx - 3);
    EXPECT_EQ(fake.lines[2].colour, 4);
    // Behind the camera, and below level 2, nothing is marked.
    fake.lines.clear();
    // Two renders share the one check at the end: the body at y = 0.5 with level 2, then back at y
    // = 10 with level 1. The list was emptied first, so a line from either would show.
    ball->setM(scene.room, translationMatrix(1, 0.5f, 0.5f));
    ball->refNode.render(0, nullptr);
    fake.traceLevel = 1;
    ball->setM(scene.room, translationMatrix(1, 10, 0.5f));
    ball->refNode.render(0, nullptr);
    EXPECT_TRUE(fake.lines.empty());
}

}  // namespace
