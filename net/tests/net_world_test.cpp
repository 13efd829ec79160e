// The networked world view: id ranges and slots, the world-object records
// with their replay rules, records that are too short, and objects that
// take values only from the station that announced them.
#include "net/net_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "net/replicated_object.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "net/world_object_record.h"
#include "render/leaf_nodes.h"
#include "testkit/temp_dir.h"

namespace {

// Feeds encoded world-object records to a qvNetWorld whose factories only note their arguments, so
// a test sees what a record led to without building a real object. The helpers encode a record,
// the fixture's handle passes it to handleGateMessage, and the tests then read the return value,
// the noted creations and the collected warnings. A return of 1 means the world consumed the
// message, even if it refused it; 0 leaves it to other handlers. The last test sends its records
// through a session with two guests instead, because ownership depends on who sent them.
struct Made {
    int factory;  // 900 or 903
    std::string module, room, object;
    int priority;
    float push;
    int preset;
    qvMatrix matrix;
    int netId;
};

// A world whose factories note what they were asked for; objects made from
// a peer's record get a value entry under their net id.
class TestWorld : public qvNetWorld {
public:
    using qvNetWorld::qvNetWorld;
    // Also registers value under the new id, as an int entry. The ownership test relies on this:
    // an int sent for that id lands in value, where the test can see whether it was accepted.
    int makeObject(const char* module, const char* room, const char* object, int priority, float push,
                   int preset, qvMatrix matrix, int netId) override {
        made.push_back({900, module, room, object, priority, push, preset, matrix, netId});
        replicas.add(netId, ReplicaEntry::kInt, &value);
        return 1;
    }
    // Adds no replica entry, so an object made by reference is noted but takes no values in these
    // tests.
    int makeObjectRecord(const char* module, const char* room, const char* object, int priority, float push,
                         int preset, qvMatrix matrix, int netId) override {
        made.push_back({903, module, room, object, priority, push, preset, matrix, netId});
        return 1;
    }
    std::vector<Made> made;
    // One target shared by every entry makeObject adds, so it can't tell two made objects apart.
    int value = 0;
};

std::vector<uint8_t> creation(const char* module, const char* room, const char* object, int netId) {
    WorldObjectRecord r;
    std::snprintf(r.module, sizeof r.module, "%s", module);
    std::snprintf(r.room, sizeof r.room, "%s", room);
    std::snprintf(r.object, sizeof r.object, "%s", object);
    // Three different offsets, so that a check of one component also catches swapped axes.
    r.matrix = translationMatrix(1, 2, 3);
    r.pushFactor = 0.5f;
    r.priority = 150;
    r.preset = -1;
    r.netId = netId;
    std::vector<uint8_t> out(WorldObjectRecord::kSize);
    r.encode(out.data());
    return out;
}

std::vector<uint8_t> visibility(int netId, bool visible) {
    std::vector<uint8_t> out(WorldObjectRecord::kVisibilitySize);
    encodeVisibility(out.data(), netId, visible);
    return out;
}

// The warning collector empties its static list when constructed, so each test counts from zero.
// The station is built on the gate and must be declared after it.
class NetWorldTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    int handle(TestWorld& w, int id, const std::vector<uint8_t>& data) {
        return w.handleGateMessage(id, data.data(), static_cast<int>(data.size()));
    }
    NetGate gate;
    NetStation station{gate};
};

// The base is 1000 at first and 21000 for station index 2, which fits 10000 ids for each station.
// Within a range, slots lie ten ids apart: slot 0 is 21000, slot 1 is 21010, slot 2 is 21020.
TEST_F(NetWorldTest, EachStationHandsOutIdsFromItsOwnRange) {
    TestWorld world(&station);
    EXPECT_EQ(world.netIdBase(), 1000);  // above the game's message numbers 950 … 999
    station.localStationIndex = 2;
    EXPECT_EQ(world.netIdBase(), 1000);  // taken at construction and at a room reset
    world.restart();
    EXPECT_EQ(world.netIdBase(), 21000);
    EXPECT_EQ(world.allocNetIndex(), 21000);
    EXPECT_EQ(world.allocNetIndex(), 21010);
    EXPECT_EQ(world.allocNetIndex(), 21020);
    // Frees slot 1 while slots 0 and 2 stay taken, so the next id must fill the gap and not
    // continue at 21030.
    world.releaseNetIndex(21010);
    EXPECT_EQ(world.allocNetIndex(), 21010);
    // Preset ids and other stations' ids leave the slots alone.
    world.releaseNetIndex(1000000);
    world.releaseNetIndex(1000070);
    // 11000 lies exactly 10000 below this station's base. Wrapped into the range instead of being
    // rejected, it would free slot 0, which is checked below.
    world.releaseNetIndex(11000);
    // So do ids a recording's objects may carry that no station hands out.
    world.releaseNetIndex(INT_MIN);
    world.releaseNetIndex(-1);
    world.releaseNetIndex(INT_MAX);
    // Slot 0 still belongs to the first id handed out, 21000. INT_MIN is among the ids released
    // above because subtracting the base from it would overflow an int.
    EXPECT_TRUE(world.slotTaken(0));
    world.restart();
    EXPECT_FALSE(world.slotTaken(0));
    EXPECT_EQ(world.allocNetIndex(), 21000);
}

// The suite name ends in DeathTest so that GoogleTest runs it ahead of the ordinary suites. The
// loop uses <= to ask for one id more than there are slots, and only that last call may end the
// process.
TEST(NetWorldDeathTest, TheThousandAndFirstObjectIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            NetGate gate;
            NetStation station(gate);
            TestWorld world(&station);
            for (int i = 0; i <= qvNetWorld::kSlotCount; ++i) world.allocNetIndex();
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    // The exit happens in a child process, so its message is read back from the log in the
    // temporary directory that both processes use.
    std::ifstream log("warn.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("anmindex limit"), std::string::npos);
}

TEST_F(NetWorldTest, CreationRecordsReachTheFactories) {
    TestWorld world(&station);
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, creation("m", "room1", "barrel", 1030)), 1);
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreateByReference, creation("md", "room2", "lorry", 1040)),
              1);
    ASSERT_EQ(world.made.size(), 2u);
    // This reference holds only until the next creation, which may move the vector's elements. The
    // long-name case below therefore reads made.back().
    const Made& a = world.made[0];
    EXPECT_EQ(a.factory, 900);
    EXPECT_EQ(a.module, "m");
    EXPECT_EQ(a.room, "room1");
    EXPECT_EQ(a.object, "barrel");
    EXPECT_EQ(a.priority, 150);
    EXPECT_EQ(a.push, 0.5f);
    EXPECT_EQ(a.preset, -1);
    EXPECT_EQ(a.matrix.row[3].y, 2.0f);
    EXPECT_EQ(a.netId, 1030);
    EXPECT_EQ(world.made[1].factory, 903);
    EXPECT_EQ(world.made[1].object, "lorry");

    // 904 outside a replay is left to the game's other handlers; other ids too.
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1030, false)), 0);
    // The payload is a complete creation record, so only the message number can make the world
    // decline it.
    EXPECT_EQ(handle(world, 955, creation("m", "r", "o", 1)), 0);

    // A name that fills its 24 bytes is cut there.
    std::vector<uint8_t> full = creation("m", "r", "o", 1050);
    // The object name occupies bytes 48 to 71. Filling all of them leaves no terminator, so the
    // reader has to stop at the field's width.
    std::fill(full.begin() + 48, full.begin() + 72, 'n');
    handle(world, WorldObjectRecord::kCreate, full);
    EXPECT_EQ(world.made.back().object, std::string(24, 'n'));
}

TEST_F(NetWorldTest, ShortRecordsAreRefused) {
    TestWorld world(&station);
    std::vector<uint8_t> shortCreate = creation("m", "r", "o", 1030);
    shortCreate.resize(WorldObjectRecord::kMinSize - 1);
    std::vector<uint8_t> justEnough = creation("m", "r", "o", 1030);
    justEnough.resize(WorldObjectRecord::kMinSize);
    std::vector<uint8_t> shortShow = visibility(1030, true);
    shortShow.resize(4);
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, shortCreate), 1);
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreateByReference, shortCreate), 1);
    // Refused with 1 although no replay is running, whereas a complete visibility record outside a
    // replay returns 0. The length is therefore judged before the playback state.
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, shortShow), 1);
    EXPECT_TRUE(world.made.empty());
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, justEnough), 1);
    EXPECT_EQ(world.made.size(), 1u);
}

TEST_F(NetWorldTest, AReplayHidesAndShowsObjectsThatExist) {
    TestWorld world(&station);
    world.history.playback = 1;
    nettest::FakeObject object;
    world.replicas.addObject(1030, &object);
    // An entry whose object is null still counts as existing: a creation record for 1040 makes
    // nothing and has nothing to hide.
    ReplicaEntry* gone = world.replicas.addObject(1040, nullptr);
    int number = 0;
    world.replicas.add(1050, ReplicaEntry::kInt, &number);
    (void)gone;

    // An object that exists is hidden instead of made again.
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, creation("m", "r", "o", 1030)), 1);
    EXPECT_TRUE(object.node.hidden());
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, creation("m", "r", "o", 1040)), 1);
    EXPECT_TRUE(world.made.empty());
    // One without an entry is made.
    EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, creation("m", "r", "o", 1060)), 1);
    EXPECT_EQ(world.made.size(), 1u);
    // Not under an id no station hands out, nor one whose slot's ids (the
    // object's values follow its id) would not fit an int.
    for (int playback : {1, 0}) {
        world.history.playback = playback;
        // INT_MAX - 9 plus a slot's ten ids is 2147483648, one more than an int holds; 999 is one
        // below the lowest base. Each id is consumed with 1 in both playback states, yet reaches
        // no factory.
        for (int id : {INT_MAX, INT_MAX - 9, INT_MIN, -1, 0, 999})
            EXPECT_EQ(handle(world, WorldObjectRecord::kCreate, creation("m", "r", "o", id)), 1) << id;
    }
    // The loop ends with playback off, and the visibility records below are acted on only during a
    // replay.
    world.history.playback = 1;
    EXPECT_EQ(world.made.size(), 1u);

    // The creation record above left the object hidden, so showing it first and then hiding it
    // proves that the flag works both ways.
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1030, true)), 1);
    EXPECT_FALSE(object.node.hidden());
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1030, false)), 1);
    EXPECT_TRUE(object.node.hidden());
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1040, true)), 1);  // no target
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1050, true)), 0);  // not an object
    EXPECT_EQ(handle(world, WorldObjectRecord::kVisibility, visibility(1070, true)), 0);  // no entry
}

TEST_F(NetWorldTest, AnnouncedObjectsTakeValuesOnlyFromTheirStation) {
    nettest::Session session(2);
    ASSERT_TRUE(session.ready);
    nettest::Side& a = session.guest(0);
    nettest::Side& b = session.guest(1);
    TestWorld host(&session.host.station);
    host.sendListEnabled = 0;
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this lambda, not
    // the test.
    auto send = [](nettest::Side& from, const EventPacket& p) {
        ASSERT_EQ(from.gate.sendAll(p.bytes(), p.size()), 0);
    };
    EventPacket announce;
    std::vector<uint8_t> record = creation("m", "room", "barrel", 11000);
    announce.addData(WorldObjectRecord::kCreate, record.data(), static_cast<int>(record.size()));
    send(a, announce);
    ASSERT_TRUE(nettest::until([&] { host.sendFrame(); }, [&] { return host.made.size() == 1; }));
    // makeObject added the entry without naming a peer; handling the announcement tied it to the
    // player who sent it.
    EXPECT_EQ(host.replicas.find(11000)->peer, a.player);

    // Both packets address the same id and differ only in value and sender, so a difference in
    // outcome comes from the sender.
    EventPacket forged, own;
    forged.addInt(11000, 5);
    own.addInt(11000, 7);
    send(b, forged);
    // Waits until the host has taken b's packet. Without this, a value of 0 could just mean that
    // the packet had not arrived yet.
    ASSERT_TRUE(nettest::until([&] { host.sendFrame(); },
                               [&] { return session.host.station.lastSender == b.player; }));
    EXPECT_EQ(host.value, 0);
    // The owner's 7 gets through on the same entry, which shows that the 5 was refused because of
    // its sender and not because the entry was dead.
    send(a, own);
    ASSERT_TRUE(nettest::until([&] { host.sendFrame(); }, [&] { return host.value == 7; }));
    EXPECT_EQ(host.replicas.find(11000)->peer, a.player);
}

}  // namespace
