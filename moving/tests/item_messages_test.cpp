// Moving-item messages: hits between bodies hosted here and on other
// stations, waking and resting, fallen nodes, and the refusal of messages
// that are short, unterminated or carry what no body may take.
#include "moving/item_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "moving/tests/moving_test_support.h"
#include "render/group_nodes.h"
#include "testkit/item_message_writer.h"

namespace {

using movingtest::expectNear;
using movingtest::FakeMovingWorld;
using movingtest::floatAt;
using movingtest::RecordedScene;
using movingtest::wordAt;
using testkit::MovingScene;
using testkit::TestBall;

using testkit::hitMessage;

std::vector<uint8_t> nodeFallen(int id, const std::string& name, const qvMatrix& matrix,
                                bool terminated = true) {
    return testkit::nodeFallenMessage(id, name, matrix, terminated);
}

int route(const std::vector<uint8_t>& m, int channel = 980) {
    return routeNetMessage(channel, m.data(), static_cast<int>(m.size()));
}

class ItemMessagesTest : public ::testing::Test {
protected:
    void TearDown() override { NameTable::clear(); }

    // Two balls falling side by side, a moving toward b.
    void collide(TestBall* a, TestBall* b) {
        a->set_V(qvVector(6, 0, 0), "test");
        for (int i = 0; i < 40 && !(a->out.stepContacts & _MovingItem::kStepItem); ++i) scene.frame();
        ASSERT_NE(a->out.stepContacts & _MovingItem::kStepItem, 0);
        ASSERT_EQ(a->contactPartner(a->contactRecord), b);
    }

    nettest::Warnings warned;
    FakeMovingWorld fake;
    RecordedScene recorded;
    MovingScene& scene = recorded.scene;
};

TEST_F(ItemMessagesTest, AHitBetweenBodiesHostedHereSendsNothing) {
    auto* a = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "a");
    auto* b = new TestBall(scene, qvVector(1.4f, 0, 20), 0.5f, 1, "b");
    collide(a, b);
    // The hit body reacted at once, inside the hitter's step.
    EXPECT_GT(b->V.x, 0);
    EXPECT_EQ(b->lastHitTime, a->lastHitTime);
    EXPECT_TRUE(recorded.messages().empty());
}

TEST_F(ItemMessagesTest, AHitOnAGuestCopyGoesToItsHostInOneMessage) {
    auto* a = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "a");
    auto* copy = new TestBall(scene, 70000, qvVector(1.4f, 0, 20), 0.5f, "copy");
    const qvMatrix before = copy->M;
    collide(a, copy);
    const auto messages = recorded.messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    ASSERT_EQ(m.size(), 296u);
    EXPECT_EQ(wordAt(m, 0), 70003);
    EXPECT_EQ(wordAt(m, 4), 1);
    EXPECT_EQ(wordAt(m, 8), a->netId);
    const qvVector point(floatAt(m, 64), floatAt(m, 68), floatAt(m, 72));
    const qvVector normal(floatAt(m, 76), floatAt(m, 80), floatAt(m, 84));
    expectNear(point, a->contactRecord.hitPoint);
    expectNear(normal, a->contactRecord.hitNormal);
    // Of the contact block only the point and the normal are written.
    for (size_t i = 12; i < 64; ++i) EXPECT_EQ(m[i], 0) << i;
    for (size_t i = 88; i < 220; ++i) EXPECT_EQ(m[i], 0) << i;
    EXPECT_FLOAT_EQ(floatAt(m, 220), 0.02f);
    EXPECT_FLOAT_EQ(floatAt(m, 224 + 36), before.row[3].x);
    EXPECT_FLOAT_EQ(floatAt(m, 272), copy->V.x);
    EXPECT_GT(floatAt(m, 272), 0);
    // The copy gives way at once along the velocity it reported, as its
    // host's body will: left standing until the host's poses show the
    // push, it is in the way of a hitter that goes on pushing.
    EXPECT_GT(copy->M.row[3].x, before.row[3].x);
    EXPECT_LE(copy->M.row[3].x, before.row[3].x + floatAt(m, 272) * 0.02f + 1e-4f);
}

TEST_F(ItemMessagesTest, AHitWakesASleepingBodyWithAHopAndSaysSo) {
    auto* hitter = new TestBall(scene, qvVector(5, 0, 20), 0.5f, 1, "hitter");
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    scene.frame();
    NodeQuery q;
    q.hitPoint = qvVector(0.5f, 0, 20);
    q.hitNormal = qvVector(1, 0, 0);
    // Awake: no hop, nothing said.
    b->set_V(qvVector(3, 0, 0), "test");
    b->receiveHit(q, hitter, 0.02f);
    EXPECT_NEAR(b->V.z, 0, 1e-4f);
    // Asleep: woken, a hop of a fifth of its speed (at most 0.5) plus 0.05.
    b->scheduled = 0;
    b->cancelActivations();
    b->set_V(qvVector(1, 0, 0), "test");
    b->receiveHit(q, hitter, 0.02f);
    EXPECT_EQ(b->scheduled, 1);
    EXPECT_EQ(b->pendingActivations(), 1);
    EXPECT_NEAR(b->V.z, 0.25f, 1e-4f);
    EXPECT_NE(b->collisionFlags & _MovingItem::kHitByItem, 0);
    expectNear(b->contactRecord.hitNormal, qvVector(-1, 0, 0));
    EXPECT_EQ(b->contactPartner(b->contactRecord), hitter);
    const auto messages = recorded.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].size(), 8u);
    EXPECT_EQ(wordAt(messages[0], 0), b->netId);
    EXPECT_EQ(wordAt(messages[0], 4), item_message::kWoken);
}

TEST_F(ItemMessagesTest, AReportedHitMovesTheHostsBody) {
    auto* hitter = new TestBall(scene, 70000, qvVector(5, 0, 20), 0.5f, "hitter");
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    b->scheduled = 0;
    b->cancelActivations();
    const auto m = hitMessage(b->netId, hitter->netId, qvVector(0.5f, 0, 20), qvVector(1, 0, 0), 0.02f,
                              qvVector(-2, 0, 0), qvVector(0, 0, 1));
    EXPECT_EQ(route(m), 1);
    EXPECT_EQ(b->scheduled, 1);
    // The message's velocity with a hop of a fifth of it (no upper limit).
    EXPECT_NEAR(b->V.x, -2, 1e-3f);
    EXPECT_NEAR(b->V.z, 0.45f, 1e-3f);
    expectNear(b->iW, qvVector(0, 0, 1));
    EXPECT_LT(b->M.row[3].x, 0);  // moved at once by the step
    EXPECT_EQ(b->contactPartner(b->contactRecord), hitter);

    // A hitter this station does not know: nothing happens.
    const qvMatrix before = b->M;
    EXPECT_EQ(route(hitMessage(b->netId, 99, qvVector(), unitX, 0.02f, qvVector(-9, 0, 0), qvVector())), 1);
    EXPECT_EQ(b->M.row[3].x, before.row[3].x);
}

TEST_F(ItemMessagesTest, ALateWeakerReportOfThePushDoesNotBrakeTheBody) {
    // The hitter's station keeps hitting a copy that lags behind: its
    // later reports carry less than the body already has.
    auto* hitter = new TestBall(scene, 70000, qvVector(5, 0, 20), 0.5f, "hitter");
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    b->scheduled = 0;
    b->cancelActivations();
    const qvVector point(0.5f, 0, 20);
    const auto report = [&](const qvVector& normal, const qvVector& v) {
        return route(hitMessage(b->netId, hitter->netId, point, normal, 0.02f, v, qvVector()));
    };
    EXPECT_EQ(report(unitX, qvVector(-4, 0, 0)), 1);
    ASSERT_NEAR(b->V.x, -4, 1e-3f);
    const struct {
        qvVector normal, v;
        float x, y;  // the body's velocity after the report
    } cases[] = {
        {unitX, qvVector(-1, 0, 0), -4, 0},    // the same push, weaker: kept
        {unitX, qvVector(-4, 0, 0), -4, 0},    // as strong: kept
        {unitX, qvVector(-5, 0, 0), -5, 0},    // stronger: taken
        {unitY, qvVector(-5, -1, 0), -5, -1},  // a push of its own: taken
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report(c.normal, c.v), 1);
        EXPECT_NEAR(b->V.x, c.x, 1e-3f) << c.v.x << " " << c.v.y;
        EXPECT_NEAR(b->V.y, c.y, 1e-3f) << c.v.x << " " << c.v.y;
    }
}

// The report's velocity is the copy's there after the push: across the
// push it is this body's own motion of a round trip ago. Taken whole, each
// report gave the body back its old upward speed and held it in the air.
TEST_F(ItemMessagesTest, AReportedPushSetsTheSpeedAlongItAndLeavesTheRestAsItIsHere) {
    auto* hitter = new TestBall(scene, 70000, qvVector(5, 0, 20), 0.5f, "hitter");
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    const qvVector point(0.5f, 0, 20);
    const struct {
        const char* what;
        qvVector normal, v;
        qvVector expected;
    } cases[] = {
        // Falling at 2: the report's rise of 1.5 is the body's old bounce.
        {"falling", unitX, qvVector(-6, 1, 1.5f), qvVector(-6, 1, -2)},
        // The sender's normal facing the other way names the same push.
        {"normal reversed", -unitX, qvVector(-6, 1, 1.5f), qvVector(-6, 1, -2)},
        // Drifting aside at 1: the report's drift of 3 is older.
        {"drifting", unitX, qvVector(-6, 3, 0), qvVector(-6, 1, -2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->set_V(qvVector(-4, 1, -2), "test");
        ASSERT_EQ(b->scheduled, 1);
        EXPECT_EQ(route(hitMessage(b->netId, hitter->netId, point, c.normal, 0.02f, c.v, qvVector())), 1);
        expectNear(b->V, c.expected, 1e-3f);
    }
}

TEST_F(ItemMessagesTest, HitMessagesThatAreShortOrImpossibleAreRefused) {
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    auto* hitter = new TestBall(scene, 70000, qvVector(5, 0, 20), 0.5f, "hitter");
    const qvMatrix before = b->M;
    auto good = hitMessage(b->netId, hitter->netId, qvVector(), unitX, 0.02f, qvVector(-2, 0, 0), qvVector());
    good.pop_back();
    EXPECT_EQ(route(good), 1);
    const qvVector zero;
    const float nan = std::nanf("");
    const std::vector<uint8_t> bad[] = {
        hitMessage(b->netId, hitter->netId, zero, unitX, 0.02f, qvVector(200, 0, 0), zero),
        hitMessage(b->netId, hitter->netId, zero, unitX, 0.02f, qvVector(0, 0, nan), zero),
        hitMessage(b->netId, hitter->netId, zero, unitX, 0.02f, zero, qvVector(20000, 0, 0)),
        hitMessage(b->netId, hitter->netId, zero, unitX, 5.0f, zero, zero),
        hitMessage(b->netId, hitter->netId, qvVector(nan, 0, 0), unitX, 0.02f, zero, zero),
    };
    for (const auto& m : bad) EXPECT_EQ(route(m), 1);
    EXPECT_EQ(warned.texts().size(), 6u);
    EXPECT_EQ(b->M.row[3].x, before.row[3].x);
    expectNear(b->V, qvVector());
}

TEST_F(ItemMessagesTest, OnlyTheMovingItemsChannelReachesTheBodies) {
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    b->scheduled = 0;
    b->cancelActivations();
    const auto woken = testkit::shortMessage(b->netId, item_message::kWoken);
    EXPECT_EQ(route(woken, 981), 0);
    EXPECT_EQ(route(woken, 0), 0);
    EXPECT_EQ(b->scheduled, 0);
    EXPECT_EQ(route(woken), 1);
    EXPECT_EQ(b->scheduled, 1);
    // No body has the id: the next handler is asked.
    std::vector<uint8_t> other = woken;
    other[0] ^= 0x55;
    EXPECT_EQ(route(other), 0);
    // Too short to name a body, or without a type.
    EXPECT_EQ(route(std::vector<uint8_t>(woken.begin(), woken.begin() + 3)), 0);
    EXPECT_EQ(route(std::vector<uint8_t>(woken.begin(), woken.begin() + 6)), 1);
    // A type the bodies do not know is not handled by the body.
    const auto u = testkit::shortMessage(b->netId, 7);
    EXPECT_EQ(b->receiveNetMessage(u.data(), static_cast<int>(u.size())), 0);
}

TEST_F(ItemMessagesTest, ANodeFallenMessageNamesTheNodeAndItsMatrix) {
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    const qvMatrix m = multiplyMatrix(rotationX(0.3f), translationMatrix(1, 2, 3));
    b->sendSignFall("post1", m);
    const auto messages = recorded.messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& s = messages[0];
    ASSERT_EQ(s.size(), 62u);
    EXPECT_EQ(wordAt(s, 0), b->netId);
    EXPECT_EQ(wordAt(s, 4), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.data() + 8), "post1");
    EXPECT_EQ(floatAt(s, 14), m.row[0].x);
    EXPECT_EQ(floatAt(s, 14 + 44), 3.0f);
}

TEST_F(ItemMessagesTest, AFallenNodeMovesOnlyARoadsideNodeNamedInFull) {
    auto* b = new TestBall(scene, qvVector(0, 0, 20), 0.5f, 1, "b");
    qvSpace post("post1");
    qvSpace road("road0001x");
    NameTable::define("post1", &post);
    NameTable::define("road0001x", &road);
    qvGroupNode sharp("sharp1");
    fake.addSharp(&sharp, &post, {qvVector()});
    const qvMatrix fallen = multiplyMatrix(rotationX(1.4f), translationMatrix(0, 0, 0));
    qvMatrix now;

    EXPECT_EQ(route(nodeFallen(b->netId, "road0001x", fallen)), 1);
    road.getMatrix(now);
    EXPECT_EQ(now.row[2].z, 1.0f);
    EXPECT_EQ(warned.texts().size(), 1u);

    EXPECT_EQ(route(nodeFallen(b->netId, std::string(100, 'p'), fallen)), 1);
    EXPECT_EQ(route(nodeFallen(b->netId, "post1", fallen, false)), 1);
    auto cut = nodeFallen(b->netId, "post1", fallen);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(route(cut), 1);
    post.getMatrix(now);
    EXPECT_EQ(now.row[2].z, 1.0f);
    EXPECT_EQ(warned.texts().size(), 4u);
    EXPECT_EQ(warned.texts()[1], "_MovingItem::receiveSignFall(): strlen>=100");

    EXPECT_EQ(route(nodeFallen(b->netId, "post1", fallen)), 1);
    post.getMatrix(now);
    EXPECT_FLOAT_EQ(now.row[2].z, fallen.row[2].z);
    // A name nobody knows is dropped quietly.
    EXPECT_EQ(route(nodeFallen(b->netId, "nobody", fallen)), 1);
    EXPECT_EQ(warned.texts().size(), 4u);
}

TEST_F(ItemMessagesTest, TouchesAndTheEventRecord) {
    struct Toucher : TestBall {
        using TestBall::TestBall;
        void onTouch(_MovingItem* other, int value) override {
            touchedBy = other;
            touchValue = value;
        }
        _MovingItem* touchedBy = nullptr;
        int touchValue = 0;
    };
    auto* a = new Toucher(scene, qvVector(0, 0, 20), 0.5f, 1, "a");
    auto* copy = new Toucher(scene, 70000, qvVector(3, 0, 20), 0.5f, "copy");
    copy->notifyTouch(a, 5);
    EXPECT_EQ(a->touchedBy, copy);
    EXPECT_EQ(a->touchValue, 5);
    a->notifyTouch(copy, 6);  // a guest copy is touched on its host
    EXPECT_EQ(copy->touchedBy, nullptr);

    a->sendEvent(3, 9);
    const auto messages = recorded.messages();
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].size(), 16u);
    EXPECT_EQ(wordAt(messages[0], 0), item_message::kEvent);
    EXPECT_EQ(wordAt(messages[0], 8), a->netId);
    copy->findByNetId(messages[0].data(), 16);
    EXPECT_EQ(copy->touchedBy, a);
    EXPECT_EQ(copy->touchValue, 9);
    copy->findByNetId(messages[0].data(), 15);  // short: nothing
}

TEST(ItemMessagesDeathTest, AMessageForAnotherBodyStopsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FakeMovingWorld fake;
    MovingScene scene;
    auto* b = new TestBall(scene, 70000, qvVector(0, 0, 20), 0.5f);
    const auto m = testkit::shortMessage(70013, item_message::kWoken);
    EXPECT_EXIT(b->receiveNetMessage(m.data(), 8), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("_MovingItem::receiveNetMessage():receivednetid!=netID"),
              std::string::npos);
}

}  // namespace
