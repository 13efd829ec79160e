// A hostile station reports hits on a body this station hosts: naming the
// body itself as its hitter, a copy of its own far away, or a body it does
// not host. Each is refused; its own copy's hit within reach moves the
// body as an honest hit does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moving/item_messages.h"
#include "moving/moving_item.h"
#include "moving/tests/moving_test_support.h"
#include "net/event_packet.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "net/world_object_record.h"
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
        // The copies of the hostile station's bodies, made from its records.
        scene.world.factory = [this](const char*, const qvMatrix& m, int netId) {
            copies.push_back(new TestBall(scene, netId, m.row[3], 0.5f, "copy"));
            return 1;
        };
    }
    // A body of the hostile station's at `at`, announced under `netId` of its
    // range; its copy here.
    TestBall* announce(int netId, const qvVector& at) {
        WorldObjectRecord r;
        std::snprintf(r.module, sizeof r.module, "m");
        std::snprintf(r.room, sizeof r.room, "room");
        std::snprintf(r.object, sizeof r.object, "lorry");
        r.matrix = translationMatrix(at);
        r.netId = netId;
        std::vector<uint8_t> bytes(WorldObjectRecord::kSize);
        r.encode(bytes.data());
        EventPacket p;
        p.addData(WorldObjectRecord::kCreate, bytes.data(), static_cast<int>(bytes.size()));
        const size_t before = copies.size();
        send(p);
        EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return copies.size() > before; }));
        return copies.size() > before ? copies.back() : nullptr;
    }
    void send(const EventPacket& p) { ASSERT_EQ(hostile.gate.sendAll(p.bytes(), p.size()), 0); }
    // The hostile station's report that `hitter` hit `body` at its side,
    // pushing it at 150 m/s; true once the host applied it.
    bool report(const _MovingItem& body, int hitter) {
        const qvVector point = body.M.row[3] + qvVector(0.5f, 0, 0);
        const auto m =
            testkit::hitMessage(body.netId, hitter, point, unitX, 0.02f, qvVector(-150, 0, 0), qvVector());
        EventPacket p;
        p.addData(980, m.data(), static_cast<int>(m.size()));
        const int sent = ++reports;
        send(p);
        return nettest::until([&] { scene.frame(); }, [&] { return applied() >= sent; });
    }
    // Reports the host has seen (refused or taken).
    int applied() const { return static_cast<int>(warnings.size()) + taken; }

    std::vector<TestBall*> copies;
    int reports = 0;
    int taken = 0;
};

TEST_F(HostileHitTest, OnlyTheSendersOwnBodyWithinReachHitsABodyHostedHere) {
    auto* ball = new TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 1, "hosted ball");
    auto* other = new TestBall(scene, qvVector(-1.5f, 0, 0.5f), 0.5f, 1, "another hosted body");
    const int range = qvNetWorld::kFirstId + qvNetWorld::kIdsPerStation;  // the hostile's, station 1
    TestBall* near = announce(range, qvVector(1.2f, 0, 0.5f));
    TestBall* far = announce(range + 10, qvVector(50, 0, 0.5f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    warnings.clear();

    const struct {
        const char* what;
        int hitter;
    } refused[] = {
        {"the struck body itself", ball->netId},
        {"its copy 50 m away", far->netId},
        {"a body it does not host", other->netId},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const size_t before = warnings.size();
        ASSERT_TRUE(report(*ball, c.hitter));
        EXPECT_EQ(warnings.size(), before + 1);
        EXPECT_LT(ball->V.x * ball->V.x + ball->V.y * ball->V.y, 1.0f);
    }
    // Its own body beside the ball: the push is taken.
    ++taken;
    ASSERT_TRUE(report(*ball, near->netId));
    EXPECT_TRUE(nettest::until([&] { scene.frame(); }, [&] { return ball->V.x < -100; }));
    EXPECT_EQ(warnings.size(), 3u) << warnings.back();
}

}  // namespace
