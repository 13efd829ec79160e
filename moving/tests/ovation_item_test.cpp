// The ovation item: scoring only after a vehicle's touch, one score and one
// message per scoring contact, the jump home, the shown node's two seconds,
// pending scores ignoring hits, and the score message on other stations.
#include "moving/ovation_item.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/pos_angles.h"
#include "moving/roadside_registry.h"
#include "moving/tests/moving_test_support.h"
#include "testkit/item_message_writer.h"
#include "testkit/roadside_fixture.h"

namespace {

using movingtest::FakeMovingWorld;
using movingtest::RecordedScene;

constexpr int kBall = 51;

class OvationItemTest : public ::testing::Test {
protected:
    OvationItemTest() {
        testkit::loadRoadsideKinds();
        shown.setListCount(2);
        NameTable::define("score_sign", &shown);
        fake.scoringData = testkit::scoringEventData(5, "score_sign");
        fake.scoringFromX = 100;
    }
    ~OvationItemTest() override { NameTable::clear(); }

    _OvationItem* make(float x, int netId = -1) {
        const qvMatrix at = translationMatrix(x, 0, 0.5f);
        qvNode* node = scene().ballObject(0.5f, "ball");
        _MovingItem* item =
            netId < 0 ? makeHostRoadsideObject(&scene().world, scene().room, node, at, kBall, 0, 0)
                      : makeGuestRoadsideObject(&scene().world, scene().room, node, at, kBall, 0, 0, netId);
        return dynamic_cast<_OvationItem*>(item);
    }
    testkit::MovingScene& scene() { return recorded.scene; }

    // A contact with the vehicle's body, and one with the scoring node.
    NodeQuery touchBy(_MovingItem* vehicle) {
        NodeQuery q;
        q.hitOwner = vehicle->queryOwner();
        return q;
    }
    NodeQuery target() {
        NodeQuery q;
        q.hitPoint = qvVector(120, 0, 0);
        return q;
    }
    int scoreMessages() {
        int n = 0;
        for (const auto& m : recorded.messages()) n += movingtest::wordAt(m, 4) == 10;
        return n;
    }

    FakeMovingWorld fake;
    nettest::Warnings warned;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    RecordedScene recorded;
    qvCaseNode shown{"score_sign"};
};

}  // namespace

TEST_F(OvationItemTest, NoScoreWithoutAVehiclesTouch) {
    _OvationItem* ball = make(0);
    ASSERT_NE(ball, nullptr);
    testkit::TestBall other(scene(), qvVector(3, 0, 0.5f), 0.5f);  // a body, but no vehicle
    ball->onHit(touchBy(&other));
    ball->onHit(target());
    EXPECT_TRUE(fake.scores.empty());
    EXPECT_TRUE(fake.sounds.empty());
    EXPECT_EQ(ball->scoreState, _OvationItem::kIdle);
    EXPECT_EQ(scoreMessages(), 0);
}

TEST_F(OvationItemTest, AScoringContactScoresOnceJumpsHomeAndShowsTheScoreForTwoSeconds) {
    _OvationItem* ball = make(0);
    testkit::TestBall lorry(scene(), qvVector(3, 0, 0.5f), 0.5f, 1000, "lorry");
    fake.vehicles = {&lorry};
    fake.clock = 7;
    ball->onHit(touchBy(&lorry));
    EXPECT_EQ(ball->lastToucher, 0);
    ball->onHit(target());
    EXPECT_EQ(ball->lastToucher, -1);  // used up
    ASSERT_EQ(fake.scores.size(), 1u);
    EXPECT_EQ(fake.scores[0], (std::pair<int, float>(0, 5.0f)));
    EXPECT_EQ(fake.sounds, std::vector<std::string>{"ovation1Sound"});
    EXPECT_EQ(shown.index, 1);
    EXPECT_EQ(ball->scoreState, _OvationItem::kScored);

    // A hit reported by another station is ignored while the score is pending.
    const std::vector<uint8_t> hit =
        testkit::hitMessage(ball->netId, lorry.netId, qvVector(0.5f, 0, 0.5f), qvVector(-1, 0, 0), 0.02f,
                            qvVector(5, 0, 0), qvVector());
    routeNetMessage(movingItemChannelId, hit.data(), static_cast<int>(hit.size()));
    EXPECT_EQ(ball->V.x, 0);

    // The next run puts it 10 above home, at rest.
    ball->wake();
    for (int i = 0; i < 3 && ball->scoreState == _OvationItem::kScored; ++i) scene().frame();
    EXPECT_EQ(ball->scoreState, _OvationItem::kJumped);
    EXPECT_NEAR(ball->M.row[3].z, 10.5f, 0.1f);
    EXPECT_NEAR(ball->M.row[3].x, 0, 1e-4);

    fake.clock = 8.9;
    scene().frame();
    EXPECT_EQ(shown.index, 1);
    fake.clock = 9.1;
    scene().frame();
    EXPECT_EQ(shown.index, 0);
    EXPECT_EQ(ball->shownNode, nullptr);
    // Back on the ground after its fall, the item is idle again.
    for (int i = 0; i < 200 && ball->scoreState != _OvationItem::kIdle; ++i) scene().frame();
    EXPECT_EQ(ball->scoreState, _OvationItem::kIdle);
    EXPECT_EQ(scoreMessages(), 1);
}

// Another station's truck pushes the ball through its copy there: the hit
// that station reports is the truck's touch here, and the ball it then
// carries into the goal scores for that truck; a hit by a body that is no
// vehicle leaves nobody to score for.
TEST_F(OvationItemTest, AHitReportedByAnotherStationsTruckIsItsTouch) {
    _OvationItem* ball = make(0);
    testkit::TestBall guestLorry(scene(), 9000, qvVector(-1, 0, 0.5f), 0.5f, "lorry");
    testkit::TestBall crate(scene(), 9010, qvVector(0, -1, 0.5f), 0.5f, "crate");
    fake.vehicles = {&guestLorry};
    struct Case {
        _MovingItem* hitter;
        float speed;  // each push harder than the last, so that it is taken
        int toucher;
        int scored;  // the item's score state after the scoring contact
    };
    for (const Case& c : {Case{&crate, 3, -1, _OvationItem::kIdle}, Case{&guestLorry, 5, 0, _OvationItem::kScored}}) {
        const std::vector<uint8_t> hit =
            testkit::hitMessage(ball->netId, c.hitter->netId, qvVector(-0.5f, 0, 0.5f), qvVector(-1, 0, 0), 0.02f,
                                qvVector(c.speed, 0, 0), qvVector());
        routeNetMessage(movingItemChannelId, hit.data(), static_cast<int>(hit.size()));
        EXPECT_GT(ball->V.x, 0) << c.hitter->netId;
        EXPECT_EQ(ball->lastToucher, c.toucher) << c.hitter->netId;
        ball->onHit(target());
        EXPECT_EQ(ball->scoreState, c.scored) << c.hitter->netId;
        EXPECT_EQ(fake.sounds.size(), static_cast<size_t>(c.scored)) << c.hitter->netId;
    }
    EXPECT_TRUE(warned.texts().empty());
    // One score, sent for the other station's truck.
    const auto sent = recorded.messages();
    std::vector<std::vector<uint8_t>> scores;
    for (const auto& m : sent)
        if (movingtest::wordAt(m, 4) == 10) scores.push_back(m);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0], testkit::scoreMessage(ball->netId, 0, 5, "score_sign"));
}

TEST_F(OvationItemTest, AVehicleOfAnotherStationScoresThereNotHere) {
    _OvationItem* ball = make(0);
    testkit::TestBall guestLorry(scene(), 9000, qvVector(3, 0, 0.5f), 0.5f, "lorry");
    fake.vehicles = {&guestLorry};
    ball->onHit(touchBy(&guestLorry));
    ball->onHit(target());
    EXPECT_TRUE(fake.scores.empty());
    EXPECT_EQ(fake.sounds.size(), 1u);
    EXPECT_EQ(shown.index, 1);
    const auto sent = recorded.messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], testkit::scoreMessage(ball->netId, 0, 5, "score_sign"));
}

TEST_F(OvationItemTest, AGuestCopyTakesTheScoreMessageAndRefusesBadOnes) {
    _OvationItem* copy = make(0, 6000);
    ASSERT_NE(copy, nullptr);
    testkit::TestBall lorry(scene(), qvVector(3, 0, 0.5f), 0.5f, 1000, "lorry");
    fake.vehicles = {&lorry};
    const int id = copy->netId;
    const auto apply = [&](const std::vector<uint8_t>& m) {
        return routeNetMessage(movingItemChannelId, m.data(), static_cast<int>(m.size()));
    };
    const std::vector<std::vector<uint8_t>> bad = {
        testkit::scoreMessage(id, 0, 5, "score_sign", 40),         // longer than the message
        testkit::scoreMessage(id, 0, 5, "score_sign", 0),          // no room for the zero
        testkit::scoreMessage(id, 0, 5, "score_sign", -1, false),  // without its zero
        testkit::scoreMessage(id, 0, 5, std::string(101, 'n')),    // a name too long
    };
    for (const auto& m : bad) EXPECT_EQ(apply(m), 1);
    EXPECT_TRUE(fake.sounds.empty());
    EXPECT_EQ(nettest::Warnings::texts().size(), bad.size());

    EXPECT_EQ(apply(testkit::scoreMessage(id, 0, 5, "score_sign")), 1);
    // The vehicle is hosted here: its player scores here.
    EXPECT_EQ(fake.scores.size(), 1u);
    EXPECT_EQ(fake.sounds.size(), 1u);
    EXPECT_EQ(shown.index, 1);
    // A copy never scores by itself.
    copy->onHit(touchBy(&lorry));
    copy->onHit(target());
    EXPECT_EQ(fake.scores.size(), 1u);
}
