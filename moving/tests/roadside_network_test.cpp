// Two stations on 127.0.0.1, each in a process of its own (the moving
// bodies of a station are the process's): the ovation item hosted on the
// first has a guest copy on the second. A score message the copy's station
// sends is refused by the host; the host's own score reaches the copy and
// cheers there too. (The crate knocked over by another station's ball is
// the roadside demo's, which runs as a test of its own.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "moving/ovation_item.h"
#include "moving/roadside_registry.h"
#include "moving/tests/moving_test_support.h"
#include "net/tests/session_fixture.h"
#include "testkit/guest_process.h"
#include "testkit/item_message_writer.h"
#include "testkit/roadside_fixture.h"

namespace roadside_network_test {

using movingtest::FakeMovingWorld;

constexpr int kBall = 51;  // the fixture's ovation item
constexpr int kMaxFrames = 4000;
constexpr int kYieldMicroseconds = 500;
constexpr char kForged = 'F', kScored = 'S';
constexpr const char* kRefusal = "Score message from a station that does not host the item refused";

// What both stations share: the scene on the station, the node that shows
// the score, and the scoring node's event.
struct Station {
    explicit Station(NetStation& station) : scene(0.02, &station) {
        NameTable::define(scene.room->getName(), scene.room);
        shown.setListCount(2);
        NameTable::define("score_sign", &shown);
        fake.scoringData = testkit::scoringEventData(5, "score_sign");
        fake.scoringFromX = 100;
    }
    ~Station() { NameTable::clear(); }

    // One frame: the bodies, the exchange, then the guest copies take what
    // arrived; the other station gets the processor.
    void frame() {
        scene.frame();
        runGuestCopyUpdates();
        fake.clock = scene.world.totalTime;
        usleep(kYieldMicroseconds);
    }
    // Frames until `done` holds; false when it never does.
    template <typename Done>
    bool until(Done done) {
        for (int i = 0; i < kMaxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static bool refused() {
        for (const std::string& t : nettest::Warnings::texts())
            if (t == kRefusal) return true;
        return false;
    }

    FakeMovingWorld fake;
    testkit::MovingScene scene;
    qvCaseNode shown{"score_sign"};
};

char readWord(int fd, Station& s) {
    char c = 0;
    s.until([&] { return read(fd, &c, 1) == 1; });
    return c;
}

// The copy's station: forges a score for the host's item, then takes the
// host's score. 0 when the host's score cheered here and nothing scored.
int runGuestStation(NetStation& station, int fromHost, int toHost) {
    nettest::Warnings warned;
    Station s(station);
    _OvationItem* copy = nullptr;
    s.scene.world.factory = [&](const char* object, const qvMatrix& m, int netId) {
        if (std::strcmp(object, "cart") != 0) return 0;
        copy = dynamic_cast<_OvationItem*>(makeGuestRoadsideObject(
            &s.scene.world, s.scene.room, s.scene.ballObject(0.5f, "cart"), m, kBall, 0, 0, netId));
        return 1;
    };
    if (!s.until([&] { return copy != nullptr; })) return 2;
    const auto forged = testkit::scoreMessage(copy->netId, 0, 7, "score_sign");
    copy->sendMessage(forged.data(), static_cast<int>(forged.size()));
    if (write(toHost, &kForged, 1) != 1 || readWord(fromHost, s) != kScored) return 3;
    if (!s.until([&] { return !s.fake.sounds.empty(); })) return 4;
    // The scoring vehicle is none of this station's: no score here.
    const bool good = s.fake.sounds.size() == 1 && s.fake.scores.empty() && s.shown.index == 1 &&
                      copy->shownNode == &s.shown && !Station::refused();
    return good ? 0 : 5;
}


TEST(RoadsideNetworkTest, OnlyTheItemsHostScoresAndItsScoreCheersOnEveryStation) {
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::loadRoadsideKinds();
    nettest::Session session(1);
    ASSERT_TRUE(session.ready);
    testkit::GuestProcess guest(
        [&](testkit::PipeEnds ends) { return runGuestStation(session.guest(0).station, ends.in, ends.out); });
    ASSERT_TRUE(guest.started());
    const testkit::PipeEnds line = guest.ends();

    Station s(session.host.station);
    testkit::TestBall lorry(s.scene, qvVector(3, 0, 0.5f), 0.5f, 1000, "lorry");
    s.fake.vehicles = {&lorry};
    auto* item = dynamic_cast<_OvationItem*>(
        makeHostRoadsideObject(&s.scene.world, s.scene.room, s.scene.ballObject(0.5f, "cart"),
                               translationMatrix(0, 0, 0.5f), kBall, 0, 0));
    ASSERT_NE(item, nullptr);

    // The guest's score is refused: nothing scores or cheers here.
    EXPECT_EQ(readWord(line.in, s), kForged);
    EXPECT_TRUE(s.until(Station::refused));
    EXPECT_TRUE(s.fake.scores.empty());
    EXPECT_TRUE(s.fake.sounds.empty());
    EXPECT_EQ(item->scoreState, _OvationItem::kIdle);

    // The lorry pushes the item onto the scoring node: one score here.
    NodeQuery touch, target;
    touch.hitOwner = lorry.queryOwner();
    target.hitPoint = qvVector(120, 0, 0);
    item->onHit(touch);
    item->onHit(target);
    EXPECT_EQ(s.fake.scores.size(), 1u);
    EXPECT_EQ(s.fake.sounds.size(), 1u);
    ASSERT_EQ(write(line.out, &kScored, 1), 1);

    s.until([&] { return guest.ended(); });
    EXPECT_EQ(guest.finish(0.0), 0);
    EXPECT_EQ(s.fake.scores.size(), 1u);
}

}  // namespace roadside_network_test
