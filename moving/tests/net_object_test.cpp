// Networked objects: ids and presets, what an owner announces and records,
// the room name channel, and the main road of networked play: one station
// joins another's session, an object announced on the host appears on the
// guest and follows it frame by frame, and the host's recording replays
// forward, backward and by single frames to the same poses.
#include "moving/net_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "net/net_hooks.h"
#include "net/net_world.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "net/world_object_record.h"
#include "platform/fs.h"
#include "render/group_nodes.h"
#include "testkit/temp_dir.h"

namespace {

// A world with a small scene of its own; its factory makes replicas from
// the names of a creation record.
class DemoWorld : public qvNetWorld {
public:
    explicit DemoWorld(NetStation* station) : qvNetWorld(station) {
        setModuleName(&room, "m");
        nodes["room1"] = &room;
        nodes["barrel"] = &barrel;
    }
    ~DemoWorld() override {
        // The objects go before the scene they are placed in.
        taskManager().releaseAll();
    }
    int makeObject(const char*, const char* roomName, const char* object, int priority, float push, int,
                   qvMatrix matrix, int netId) override {
        made.push_back(new qvNetObject(this, nodes[roomName], nodes[object], priority, push, matrix, netId,
                                       _MotionObject::AO_BY_NODE));
        return 1;
    }
    qvNetObject* replica() { return made.empty() ? nullptr : made.back(); }

    RoomNode room{"room1"};
    qvGroupNode barrel{"barrel"};
    std::map<std::string, qvNode*> nodes;
    std::vector<qvNetObject*> made;
};

qvMatrix poseOf(const qvNetObject& o) {
    return o.touchMatrix();
}

void expectSamePose(const qvMatrix& a, const qvMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.row[r][c], b.row[r][c], 1e-4) << r << "," << c;
}

class NetObjectTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    void SetUp() override { presetNetIndex = announcedNetIndex = -1; }
    void TearDown() override { NameTable::clear(); }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    NetGate gate;
    NetStation station{gate};
};

TEST_F(NetObjectTest, WithoutNetworkOrRecordingNothingIsAnnounced) {
    DemoWorld world(&station);
    auto* o = new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix,
                              _MotionObject::AO_BY_NODE);
    EXPECT_EQ(o->objectNetId, 0);
    EXPECT_EQ(o->isReplica, 0);
    EXPECT_EQ(world.sendList.nextEntry(), nullptr);
    EXPECT_EQ(world.queuedCount(), 0);
    delete o;
    EXPECT_EQ(world.queuedCount(), 0);
    EXPECT_FALSE(world.slotTaken(0));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(NetObjectTest, AnOwnerAnnouncesItsLifeAndRecordsIt) {
    DemoWorld world(&station);
    const std::string path = dir.file("owner.tr");
    ASSERT_TRUE(world.history.openForRecording(path.c_str()));
    world.writeHistoryHeader();
    auto* o = new qvNetObject(&world, &world.room, &world.barrel, 150, 0.5f, translationMatrix(1, 2, 3),
                              _MotionObject::AO_BY_NODE);
    EXPECT_EQ(o->objectNetId, 1000);
    EXPECT_EQ(o->nextNetId, 1003);
    EXPECT_TRUE(world.slotTaken(0));
    ASSERT_NE(o->spaceEntry, nullptr);
    EXPECT_EQ(o->spaceEntry->id, 1001);
    EXPECT_EQ(o->roomNameEntry->id, 1002);
    EXPECT_EQ(world.queuedCount(), 1);  // shown with the next frame
    delete o;
    EXPECT_FALSE(world.slotTaken(0));
    EXPECT_EQ(world.sendList.nextEntry(), nullptr);
    EXPECT_EQ(world.queuedCount(), 2);
    world.closeHistory();

    // The recording holds the creation record and the end, sent at once.
    DemoWorld replay(&station);
    ASSERT_TRUE(replay.history.openForPlayback(path.c_str()));
    replay.history.playFrame(0, 0);
    ASSERT_EQ(replay.made.size(), 1u);
    qvNetObject* copy = replay.replica();
    EXPECT_EQ(copy->objectNetId, 1000);
    EXPECT_EQ(copy->isReplica, 1);
    EXPECT_EQ(copy->touchFlags & touchBody::kReplicaFlags, touchBody::kReplicaFlags);
    EXPECT_EQ(copy->refNode.parent, &replay.room);
    EXPECT_EQ(copy->priority(), 150);
    EXPECT_EQ(poseOf(*copy).row[3].y, 2.0f);
}

TEST_F(NetObjectTest, PresetIndexesGiveTheSameIdEverywhere) {
    DemoWorld world(&station);
    world.history.recording = 1;  // a recording without a file still gives ids
    presetNetIndex = 7;
    auto* o = new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix,
                              _MotionObject::AO_BY_NODE);
    EXPECT_EQ(o->objectNetId, 1000070);
    EXPECT_EQ(o->anmIndex, 7);
    EXPECT_EQ(presetNetIndex, -1);
    EXPECT_FALSE(world.slotTaken(0));
    auto* other = new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix,
                                  _MotionObject::AO_BY_NODE);
    EXPECT_EQ(other->objectNetId, 1000);
    delete o;
    EXPECT_TRUE(world.slotTaken(0));
    delete other;
}

// An object the loader announces under its registry index takes its net id
// from the station's range: a copy is made from the index, and two
// stations that number such objects alike never share a net id.
TEST_F(NetObjectTest, AnAnnouncedIndexKeepsTheStationsOwnId) {
    DemoWorld world(&station);
    world.history.recording = 1;
    announcedNetIndex = 300002;
    auto* o = new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix,
                              _MotionObject::AO_BY_NODE);
    EXPECT_EQ(o->objectNetId, 1000);
    EXPECT_EQ(o->anmIndex, 300002);
    EXPECT_EQ(announcedNetIndex, -1);
    EXPECT_TRUE(world.slotTaken(0));
    delete o;
    EXPECT_FALSE(world.slotTaken(0));
}

TEST(NetObjectDeathTest, TheThousandAndFirstOwnerIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            NetGate gate;
            NetStation station(gate);
            DemoWorld world(&station);
            world.history.recording = 1;
            for (int i = 0; i <= qvNetWorld::kSlotCount; ++i)
                new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix,
                                _MotionObject::AO_BY_NODE);
        },
        ::testing::ExitedWithCode(1), "");
    auto log = platform::readFile("warn.log");
    ASSERT_TRUE(log);
    EXPECT_NE(std::string(log->begin(), log->end()).find("anmindex limit"), std::string::npos);
}

TEST_F(NetObjectTest, TheRoomNameChannel) {
    DemoWorld world(&station);
    RoomNode r("r");
    world.setModuleName(&r, "m");
    auto* o = new qvNetObject(&world, &r, &world.barrel, 150, 1, identityMatrix, _MotionObject::AO_BY_NODE);
    uint8_t buffer[qvNetObject::kRoomNameSize] = {};
    qvNetObject::packRoomName(o, buffer, qvNetObject::kRoomNameSize);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("r\0m\0", 4));

    // A replica moves into the room named first; both names must end in
    // the record.
    RoomNode room2("room2");
    NameTable::define("room2", &room2);
    auto* copy = new qvNetObject(&world, &world.room, &world.barrel, 150, 1, identityMatrix, 5000,
                                 _MotionObject::AO_BY_NODE);
    struct Case {
        std::string bytes;
        bool moves;
    };
    const Case cases[] = {
        {std::string("room2\0md", 8), false},       // the module name has no end
        {std::string("room2md", 7), false},         // neither has
        {std::string("nowhere\0md\0", 11), false},  // no such room
        {std::string("room2\0md\0", 9), true},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        world.replicas.apply(5002, ReplicaEntry::kData, bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(copy->refNode.parent == &room2, c.moves) << c.bytes.size();
    }
    EXPECT_EQ(warnings.size(), 2u);
    delete copy;
    delete o;
}

TEST(NetObjectDeathTest, ARoomNameTooLongForTheChannelIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            NetGate gate;
            NetStation station(gate);
            DemoWorld world(&station);
            RoomNode r("a_rather_long_room_name");
            world.setModuleName(&r, "m");
            auto* o =
                new qvNetObject(&world, &r, &world.barrel, 150, 1, identityMatrix, _MotionObject::AO_BY_NODE);
            uint8_t buffer[qvNetObject::kRoomNameSize];
            qvNetObject::packRoomName(o, buffer, qvNetObject::kRoomNameSize);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(NetObjectTest, AGuestFollowsTheHostAndTheRecordingReplays) {
    nettest::Session session(1);
    ASSERT_TRUE(session.ready);
    DemoWorld host(&session.host.station), guest(&session.guest(0).station);
    EXPECT_EQ(host.netIdBase(), 1000);
    EXPECT_EQ(guest.netIdBase(), 11000);  // the station index the host gave
    NameTable::define("room1", &guest.room);

    const std::string path = dir.file("demo.tr");
    ASSERT_TRUE(host.history.openForRecording(path.c_str()));
    host.writeHistoryHeader();
    auto* owner = new qvNetObject(&host, &host.room, &host.barrel, 150, 0.5f, translationMatrix(0, 0, 1),
                                  _MotionObject::AO_BY_NODE);
    ASSERT_EQ(owner->objectNetId, 1000);

    // The host moves the object every frame; the guest's copy follows.
    std::vector<qvMatrix> poses;
    const int kFrames = 8;
    for (int k = 1; k <= kFrames; ++k) {
        const qvMatrix pose = matrixFromPosAngles(k * 1.5, -k * 0.5, 1, 0.3 * k, 0.05 * k, 0);
        owner->setTouchMatrix(pose);
        poses.push_back(pose);
        host.totalTime = k * 0.125;
        host.sendFrame();
        ASSERT_TRUE(nettest::until([&] { guest.sendFrame(); },
                                   [&] {
                                       qvNetObject* copy = guest.replica();
                                       if (!copy) return false;
                                       const qvMatrix m = poseOf(*copy);
                                       return std::fabs(m.row[3].x - pose.row[3].x) < 1e-4f;
                                   }))
            << "frame " << k;
        expectSamePose(poseOf(*guest.replica()), pose);
        EXPECT_FALSE(guest.replica()->refNode.hidden());
    }
    EXPECT_EQ(guest.made.size(), 1u);
    EXPECT_EQ(guest.replica()->objectEntry->peer, session.host.player);

    // The owner goes (in a frame of its own, which holds the last pose):
    // the guest's copy is released.
    delete owner;
    poses.push_back(poses.back());
    host.totalTime = (kFrames + 1) * 0.125;
    host.sendFrame();
    ASSERT_TRUE(nettest::until(
        [&] {
            guest.sendFrame();
            guest.taskManager().tick();
        },
        [&] { return guest.taskManager().firstTask() == nullptr; }));
    host.closeHistory();

    // The recording replays on a station of its own, whose room has the name.
    NetGate replayGate;
    NetStation replayStation(replayGate);
    DemoWorld replay(&replayStation);
    NameTable::clear();
    NameTable::define("room1", &replay.room);
    ASSERT_TRUE(replay.history.openForPlayback(path.c_str()));
    replay.history.replaySpeed = 0;
    std::vector<int> seen;
    auto step = [&](int direction) {
        replay.history.stepDirection = direction;
        replay.sendFrame();
        ASSERT_NE(replay.replica(), nullptr);
        const int frame = replay.history.frameCounter;
        ASSERT_GE(frame, 1);
        ASSERT_LE(frame, kFrames + 1);
        expectSamePose(poseOf(*replay.replica()), poses[static_cast<size_t>(frame - 1)]);
        seen.push_back(frame);
    };
    for (int i = 0; i < kFrames; ++i) step(1);
    for (int i = 0; i < kFrames - 2; ++i) step(-1);
    // Going back from just past frame 8 finds the last frame first.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(replay.made.size(), 1u);  // the object was made once, not again going back

    // At speed the replay blends between frames and holds at the end.
    replay.history.replaySpeed = 1;
    replay.history.replayTime = 3 * 125 + 62.5;
    replay.sendFrame();
    const qvMatrix between = poseOf(*replay.replica());
    EXPECT_NEAR(between.row[3].x, 3.5 * 1.5, 1e-3);
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
