// A hostile station reports hits on a body this station hosts: naming the
// body itself as its hitter, a copy of its own far away (or near no place
// the body passed in its last seconds), or a body it does not host. Each is
// refused; its own copy's hit within reach of the body, or of where the
// body was when the sender saw it, moves the body as an honest hit does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/task_manager.h"
#include "moving/item_messages.h"
#include "moving/moving_item.h"
#include "moving/tests/moving_test_support.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "net/world_object_record.h"
#include "physics/physics_clock.h"
#include "testkit/item_message_writer.h"

namespace {

using movingtest::FakeMovingWorld;
using testkit::MovingScene;
using testkit::TestBall;

class HostileHitTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    nettest::Session session{1};
    nettest::Side& hostile = session.guest(0);
    FakeMovingWorld fake;
    MovingScene scene{0.02, &session.host.station};

    void SetUp() override {
        ASSERT_TRUE(session.ready);
        refusalsAtStart = net::peerRefusalCount();
        // The copies of the hostile station's bodies, made from its records.
        scene.world.factory = [this](const char*, const qvMatrix& m, int netId) {
            if (deferCopies) {
                deferred.push_back({netId, m.row[3]});
                return 1;
            }
            copies.push_back(new TestBall(scene, netId, m.row[3], 0.5f, "copy"));
            return 1;
        };
    }
    // A body of the hostile station's at `at`, announced under `netId` of its
    // range (or of the placed objects' range, for the registry index
    // `preset`); its copy here.
    TestBall* announce(int netId, const qvVector& at, int preset = -1) {
        WorldObjectRecord r;
        std::snprintf(r.module, sizeof r.module, "m");
        std::snprintf(r.room, sizeof r.room, "room");
        std::snprintf(r.object, sizeof r.object, "lorry");
        r.matrix = translationMatrix(at);
        r.netId = netId;
        r.preset = preset;
        std::vector<uint8_t> bytes(WorldObjectRecord::kSize);
        r.encode(bytes.data());
        EventPacket p;
        p.addData(WorldObjectRecord::kCreate, bytes.data(), static_cast<int>(bytes.size()));
        const size_t before = copies.size() + deferred.size();
        send(p);
        EXPECT_TRUE(
            nettest::until([&] { scene.frame(); }, [&] { return copies.size() + deferred.size() > before; }));
        if (!deferred.empty()) {
            // Made afterwards, as a truck's copy is once its room is in.
            const auto [id, place] = deferred.back();
            deferred.pop_back();
            copies.push_back(new TestBall(scene, id, place, 0.5f, "copy loaded later"));
        }
        return copies.size() > before ? copies.back() : nullptr;
    }
    void send(const EventPacket& p) { ASSERT_EQ(hostile.gate.sendAll(p.bytes(), p.size()), 0); }
    // The hostile station's report that `hitter` hit `body` at its side,
    // pushing it at 150 m/s; true once the host applied it.
    bool report(const _MovingItem& body, int hitter) {
        return reportAt(body, hitter, body.M.row[3] + qvVector(0.5f, 0, 0), body.M);
    }
    // The same hit at `point`, on the body as the sender saw it (`seen`).
    bool reportAt(const _MovingItem& body, int hitter, const qvVector& point, const qvMatrix& seen) {
        const auto m = testkit::hitMessage(body.netId, hitter, point, unitX, 0.02f, qvVector(-150, 0, 0),
                                           qvVector(), seen);
        EventPacket p;
        p.addData(980, m.data(), static_cast<int>(m.size()));
        const int sent = ++reports;
        send(p);
        return nettest::until([&] { scene.frame(); }, [&] { return applied() >= sent; });
    }
    // Reports the host has seen (refused or taken). Refusals are counted
    // as the network counts them: their texts are written a few a second
    // per station, and the tests before may have used this second's.
    int applied() const { return refused() + taken; }
    int refused() const { return static_cast<int>(net::peerRefusalCount() - refusalsAtStart); }

    std::vector<TestBall*> copies;
    bool deferCopies = false;
    std::vector<std::pair<int, qvVector>> deferred;
    int reports = 0;
    int taken = 0;
    long refusalsAtStart = 0;
};

TEST_F(HostileHitTest, OnlyTheSendersOwnBodyWithinReachHitsABodyHostedHere) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 1, "hosted ball");
    auto* other = new TestBall(scene, qvVector(-1.5f, 0, 0.5f), 0.5f, 1, "another hosted body");
    const int range = qvNetWorld::kFirstId + qvNetWorld::kIdsPerStation;  // the hostile's, station 1
    TestBall* near = announce(range, qvVector(1.2f, 0, 0.5f));
    TestBall* far = announce(range + 10, qvVector(50, 0, 0.5f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    refusalsAtStart = net::peerRefusalCount();

    const struct {
        const char* what;
        int hitter;
    } forged[] = {
        {"the struck body itself", ball->netId},
        {"its copy 50 m away", far->netId},
        {"a body it does not host, beside the ball", other->netId},
    };
    for (const auto& c : forged) {
        SCOPED_TRACE(c.what);
        const int before = refused();
        ASSERT_TRUE(report(*ball, c.hitter));
        EXPECT_EQ(refused(), before + 1);
        EXPECT_LT(ball->V.x * ball->V.x + ball->V.y * ball->V.y, 1.0f);
    }
    // Its own body beside the ball: the push is taken.
    ++taken;
    ASSERT_TRUE(report(*ball, near->netId));
    EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return ball->V.x < -100; }));
    EXPECT_EQ(refused(), 3);
}

// A body hosted here may carry the number of a copy of the sender's body
// (each station numbers its own): the number names the sender's body, and
// the body here is never the one the hit is judged by.
TEST_F(HostileHitTest, ANumberTwoBodiesCarryNamesTheSendersBody) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 1, "hosted ball");
    const int range = qvNetWorld::kFirstId + qvNetWorld::kIdsPerStation;  // the hostile's, station 1
    TestBall* near = announce(range, qvVector(1.2f, 0, 0.5f));
    TestBall* far = announce(range + 10, qvVector(50, 0, 0.5f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    auto* besideTwin = new TestBall(scene, qvVector(-1.5f, 0, 0.5f), 0.5f, 1, "hosted twin beside the ball");
    auto* farTwin = new TestBall(scene, qvVector(0, 60, 0.5f), 0.5f, 1, "hosted twin far away");
    besideTwin->netId = far->netId;
    farTwin->netId = near->netId;
    refusalsAtStart = net::peerRefusalCount();

    // The sender's body of that number stands 50 m away.
    ASSERT_TRUE(report(*ball, far->netId));
    EXPECT_EQ(refused(), 1);
    EXPECT_LT(ball->V.x * ball->V.x + ball->V.y * ball->V.y, 1.0f);
    // The sender's body of that number stands beside the ball.
    ++taken;
    ASSERT_TRUE(report(*ball, near->netId));
    EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return ball->V.x < -100; }));
    EXPECT_EQ(refused(), 1);
}

}  // namespace

namespace {

// A truck's copy is made from its record once its room is in, outside the
// sender's message, under the placed objects' id of the truck's registry
// index: a hit the truck's station reports with it is taken, and one
// naming the copy of a placed object no peer announced is refused.
TEST_F(HostileHitTest, ACopyLoadedLaterHitsForTheStationThatAnnouncedIt) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 1, "hosted ball");
    const int truck = 100062;  // the guest's first truck number
    deferCopies = true;
    TestBall* own =
        announce(qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * truck, qvVector(1.2f, 0, 0.5f), truck);
    ASSERT_NE(own, nullptr);
    // A placed object's copy of this station's own making, announced by no
    // one (as a replay's is), beside the ball.
    auto* unannounced = new TestBall(scene, qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * 201000,
                                     qvVector(-1.2f, 0, 0.5f), 0.5f, "nobody's copy");
    refusalsAtStart = net::peerRefusalCount();
    warnings.clear();

    ASSERT_TRUE(report(*ball, unannounced->netId));
    ASSERT_EQ(refused(), 1);
    for (const std::string& w : warnings) EXPECT_NE(w.find("does not host"), std::string::npos) << w;
    EXPECT_LT(ball->V.x * ball->V.x + ball->V.y * ball->V.y, 1.0f);

    ++taken;
    ASSERT_TRUE(report(*ball, own->netId));
    EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return ball->V.x < -100; }))
        << (warnings.empty() ? std::string() : warnings.back());
    EXPECT_EQ(refused(), 1);
}

}  // namespace

namespace {

// A hostile station announces more bodies than the task pool holds
// activations and wakes each: its copies here run only while the pool
// keeps its last activations free, so the game goes on and this station's
// own body still runs.
TEST_F(HostileHitTest, CopiesNeverTakeTheLastTaskActivations) {
    const int announced = kActivationPoolSize + 100;
    const int range = qvNetWorld::kFirstId + qvNetWorld::kIdsPerStation;  // the hostile's, station 1
    for (int sent = 0; sent < announced;) {
        EventPacket p;
        for (int n = 0; n < 50 && sent < announced; ++n, ++sent) {
            WorldObjectRecord r;
            std::snprintf(r.module, sizeof r.module, "m");
            std::snprintf(r.room, sizeof r.room, "room");
            std::snprintf(r.object, sizeof r.object, "lorry");
            r.matrix = translationMatrix(qvVector(3.0f * static_cast<float>(sent % 25),
                                                  3.0f * static_cast<float>(sent / 25) + 10, 0.5f));
            r.netId = range + qvNetWorld::kIdsPerSlot * sent;
            std::vector<uint8_t> bytes(WorldObjectRecord::kSize);
            r.encode(bytes.data());
            p.addData(WorldObjectRecord::kCreate, bytes.data(), static_cast<int>(bytes.size()));
        }
        send(p);
    }
    ASSERT_TRUE(nettest::until([&] { scene.frame(); },
                               [&] { return copies.size() == static_cast<size_t>(announced); }));
    for (size_t first = 0; first < copies.size(); first += 100) {
        EventPacket wake;
        for (size_t i = first; i < copies.size() && i < first + 100; ++i) {
            const auto m = testkit::shortMessage(copies[i]->netId, item_message::kWoken);
            wake.addData(movingItemChannelId, m.data(), static_cast<int>(m.size()));
        }
        send(wake);
    }
    auto* own = new TestBall(scene, qvVector(0, -10, 0.5f), 0.5f, 1, "hosted ball");
    const int ownRuns = own->runs;
    for (int frame = 0; frame < 20; ++frame) scene.frame();
    EXPECT_GE(freeTaskActivations(), _MovingItem::kActivationsKeptFromCopies - 1);
    EXPECT_GT(own->runs, ownRuns);
    int running = 0;
    for (const TestBall* copy : copies) running += copy->scheduled ? 1 : 0;
    EXPECT_GT(running, 0);
    EXPECT_LT(running, announced);
    bool reported = refused() > 0;
    for (const std::string& w : warnings) reported |= w.find("task activations") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace

namespace {

// The sender's view of a body hosted here lags behind the body: a round
// trip, and its own frames and this station's besides, a second or more
// when either station is busy. Its truck hits the ball where its copy of the
// ball stood; the ball, flying on at 12 m/s, is tens of metres further by
// the time the report comes: the hit is taken. A hitter near no place of the
// ball's last seconds is refused: beside its path, or where the ball passed
// long ago.
TEST_F(HostileHitTest, AHitOnTheSendersLateViewOfAMovingBodyIsTaken) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 3), 0.5f, 1, "flying ball");
    ball->gravity = qvVector();
    ball->set_V(qvVector(0, 12, 0), "test");
    scene.frames(10);
    const qvVector start = ball->M.row[3];
    const float started = physicsTime();
    // Flying on: moves for longer than its trail keeps.
    const auto flyUntil = [&](auto done) {
        for (int k = 0; k < 2000 && !done(); ++k) scene.frame();
        return done();
    };
    ASSERT_TRUE(flyUntil([&] { return physicsTime() > started + BodyTrail::kSeconds + 1; }));
    // The sender's copy of the ball stands where the ball is now, and its
    // truck beside it; the report of the hit comes when the ball has flown
    // on for 2 s more.
    const qvMatrix seen = ball->M;
    const int range = qvNetWorld::kFirstId + qvNetWorld::kIdsPerStation;  // the hostile's, station 1
    TestBall* truck = announce(range, seen.row[3] + qvVector(1.2f, 0, 0));
    TestBall* aside = announce(range + 10, seen.row[3] + qvVector(30, 0, 0));
    TestBall* longAgo = announce(range + 20, start + qvVector(1.2f, 0, 0));
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(aside, nullptr);
    ASSERT_NE(longAgo, nullptr);
    ASSERT_TRUE(flyUntil([&] { return ball->M.row[3].y > seen.row[3].y + 24; }));
    ASSERT_LT(ball->V.x * ball->V.x, 1.0f);
    refusalsAtStart = net::peerRefusalCount();

    const struct {
        const char* what;
        const TestBall* hitter;
        qvMatrix seen;
    } forged[] = {
        {"beside the ball's path", aside, seen},
        {"where the ball passed long ago", longAgo, translationMatrix(start)},
    };
    for (const auto& c : forged) {
        SCOPED_TRACE(c.what);
        const int before = refused();
        ASSERT_TRUE(reportAt(*ball, c.hitter->netId, c.hitter->M.row[3] - qvVector(0.7f, 0, 0), c.seen));
        EXPECT_EQ(refused(), before + 1);
        EXPECT_LT(ball->V.x * ball->V.x, 1.0f);
    }
    // Where the sender saw the ball, 24 m behind it now: taken.
    ++taken;
    ASSERT_TRUE(reportAt(*ball, truck->netId, seen.row[3] + qvVector(0.5f, 0, 0), seen));
    EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return ball->V.x < -100; }))
        << (warnings.empty() ? std::string() : warnings.back());
    EXPECT_EQ(refused(), 2);
}

}  // namespace
