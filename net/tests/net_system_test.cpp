// The networked system view over the engine's system view: what a frame
// sends, records and applies with the network on and off, the queue, the
// blend of replayed poses, objects released live and unloaded in a replay,
// the exchange switched off between messages, the receive buffer's bound,
// the table file and a room reset.
#include "net/net_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "net/replicated_object.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"
#include "testkit/history_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/walled_yard.h"

namespace net_system_test {

// Replaces the message handler with a recorder, so a test can tell the data records that reached
// the handler from those an entry took or the view dropped first. Ids and lengths are kept in
// parallel, in the order of arrival.
class TestSystem : public qvNetSystem {
public:
    using qvNetSystem::qvNetSystem;
    int handleGateMessage(int id, const void* data, int length) override {
        handled.push_back(id);
        lengths.push_back(length);
        (void)data;
        // Clears the flag from inside the handler, while the frame that delivered the message is
        // still running. That is how a test stops the exchange between two waiting messages.
        if (id == stopOn) exchangeEnabled = 0;
        return 1;
    }
    std::vector<int> handled;
    std::vector<int> lengths;
    int stopOn = -1;
};

// Hands over ownership, because queuePacket takes the packet itself. A caller that applies the
// packet instead has to rewind it first, since applyRecord reads from the current position.
std::unique_ptr<EventPacket> intPacket(int id, int value = 0) {
    auto p = std::make_unique<EventPacket>();
    p->addInt(id, value);
    return p;
}

// Copies the whole packet, header included, so an empty packet still yields kHeaderSize bytes.
std::vector<uint8_t> bytesOf(const EventPacket& p) {
    return {p.bytes(), p.bytes() + p.size()};
}

// A file that cannot be read gives an empty string, so a comparison fails with a readable
// difference instead of dereferencing nothing.
std::string fileBytes(const std::string& path) {
    auto data = platform::readFile(path);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// Built from the range, not from a C string, because recordings contain zero bytes that would end
// the text early.
std::string asString(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

class NetSystemTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    // Two tests write an other.ini of their own under the same relative name, so settings cached
    // from one must not answer for the other.
    void SetUp() override { platform::profileFlushCache(); }
    // The table is shared by the whole process and holds pointers to spaces local to the test
    // bodies. Those are gone by now, so the names must not reach the next test.
    void TearDown() override { NameTable::clear(); }
    // Entering the directory matters: the tests write files through dir, but the views open them
    // by bare names such as truck.ini.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    NetGate offGate;
    // Takes offGate in its constructor, so the gate has to be declared first; it is then also
    // destroyed last.
    NetStation offStation{offGate};
};

TEST_F(NetSystemTest, WithNothingOnAFrameOnlyEmptiesTheQueue) {
    TestSystem sys(&offStation);
    int value = 4;
    // Gives the frame something it could send. The size check below then shows that the value was
    // not gathered into the frame packet.
    sys.sendList.linkNew(5, ReplicaEntry::kInt, &value);
    // One packet more than the bound: the count has to stop at kMaxQueued, and the null packet
    // that follows must not change it either.
    for (int i = 0; i < qvNetSystem::kMaxQueued + 1; ++i) sys.queuePacket(intPacket(i));
    sys.queuePacket(nullptr);
    EXPECT_EQ(sys.queuedCount(), qvNetSystem::kMaxQueued);
    sys.sendFrame();
    EXPECT_EQ(sys.queuedCount(), 0);
    EXPECT_EQ(sys.framePacket.size(), EventPacket::kHeaderSize);
    EXPECT_TRUE(warnings.empty());  // a send would have warned: no session
    EXPECT_TRUE(sys.handled.empty());
}

TEST_F(NetSystemTest, TwoRecordedEmptyFramesAreExactly108Bytes) {
    const std::string path = dir.file("tr.tr");
    {
        TestSystem sys(&offStation);
        ASSERT_TRUE(sys.history.openForRecording(path.c_str()));
        sys.writeHistoryHeader();
        sys.totalTime = 0.1;
        sys.sendFrame();
        // Times are recorded in whole milliseconds, cut and not rounded: 0.2339 s is 233.9 ms and
        // is expected as 233.
        sys.totalTime = 0.2339;
        sys.sendFrame();
        sys.closeHistory();
        EXPECT_EQ(sys.history.recording, 0);
    }
    testkit::HistoryWriter expected;
    // Each frame is its packet followed by a mark with the frame number, counted from 1, and the
    // time in milliseconds. The trailer repeats the number of frames.
    expected.fileHeader().emptyPacket().frame(1, 100).emptyPacket().frame(2, 233).trailer(2);
    EXPECT_EQ(expected.bytes().size(), 108u);
    EXPECT_EQ(fileBytes(path), asString(expected.bytes()));

    // The room's frames make the same recording: the exchange follows the
    // foreground pass.
    const std::string again = dir.file("again.tr");
    {
        TestSystem sys(&offStation);
        sys.history.openForRecording(again.c_str());
        sys.writeHistoryHeader();
        // runFrame takes the step, not the total: 0.1 and then 0.1339 add up to the same 0.2339 s
        // as above. The recording is closed by the view's destructor, so the file is compared only
        // after the block.
        sys.runFrame(0.1);
        sys.runFrame(0.1339);
    }
    EXPECT_EQ(fileBytes(again), asString(expected.bytes()));
}

TEST_F(NetSystemTest, QueuedPacketsGoOutNewestFirstAfterTheFrameHeader) {
    const std::string path = dir.file("q.tr");
    EventPacket direct;
    direct.addInt(9, 9);
    {
        TestSystem sys(&offStation);
        sys.history.openForRecording(path.c_str());
        sys.writeHistoryHeader();
        sys.sendPacket(direct);  // lands where it is sent
        // Queued as 1, 2, 3 and expected as 3, 2, 1. They follow the frame mark, while the packet
        // sent directly stands before the frame's own packet.
        for (int id : {1, 2, 3}) sys.queuePacket(intPacket(id));
        sys.totalTime = 1;
        sys.sendFrame();
        // Closing with the view writes the trailer.
    }
    testkit::HistoryWriter expected;
    expected.fileHeader().packet(bytesOf(direct)).emptyPacket().frame(1, 1000);
    for (int id : {3, 2, 1}) expected.packet(bytesOf(*intPacket(id)));
    // Only frames count here: the direct packet and the three queued ones leave the number at 1.
    expected.trailer(1);
    EXPECT_EQ(fileBytes(path), asString(expected.bytes()));
}

TEST_F(NetSystemTest, ReplayedPosesBlendTheShortWayRound) {
    TestSystem sys(&offStation);
    qvSpace space("space");
    sys.replicas.add(7, ReplicaEntry::kSpace, &space);
    struct Case {
        double fromA, toA;
        float t;
        double wantA;
        float wantX;
    };
    // Every case starts at x = 10 and receives x = 20, so x ends at 10 + 10t. The angle moves by t
    // times the shorter difference: from 3.0 to -3.0 the plain difference is -6, the short one
    // about 0.2832, and half of that gives 3.0 + 0.1416 = 3.1416.
    const Case cases[] = {
        {0.5, 1.5, 0.0f, 0.5, 10},         // t = 0 leaves the space where it is
        {0.5, 1.5, 1.0f, 1.5, 20},         // t = 1 takes the received pose
        {3.0, -3.0, 0.5f, 3.1415926, 15},  // across π, not through 0
        {1.0, 1.4, 0.25f, 1.1, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromA << " to " << c.toA << " by " << c.t);
        space.setMatrix(matrixFromPosAngles(10, 0, 0, c.fromA, 0, 0), qvSpace::kAbsolute);
        EventPacket p;
        // The record carries this angle in its last slot, whereas matrixFromPosAngles takes it as
        // the first of the three angles. In another slot it would turn a different axis.
        const float six[6] = {20, 0, 0, 0, 0, static_cast<float>(c.toA)};
        p.addObjectState(7, six, 0);
        p.rewind();
        EXPECT_EQ(sys.applyRecord(&p, 1, c.t), 1);
        qvMatrix m;
        space.getMatrix(m);
        double x, y, z, a, b, cc;
        matrixToPosAngles(m, x, y, z, a, b, cc);
        EXPECT_NEAR(x, c.wantX, 1e-4);
        EXPECT_NEAR(a, c.wantA, 1e-5);
    }
    // Without interpolation the pose is taken as it comes; an id without an
    // entry is passed over when blending.
    EventPacket p;
    const float six[6] = {1, 2, 3, 0, 0, 0};
    p.addObjectState(8, six, 0);
    p.rewind();
    EXPECT_EQ(sys.applyRecord(&p, 1, 0.5f), 1);
    // The packet is not rewound after the call before, which used up its only record. The 0
    // therefore means that nothing was left to read, while 1 means a record was consumed, even one
    // without an entry.
    EXPECT_EQ(sys.applyRecord(&p, 0, 0), 0);
}

TEST_F(NetSystemTest, ObjectsAreReleasedLiveAndUnloadedInAReplay) {
    TestSystem sys(&offStation);
    nettest::FakeObject live, replayed;
    replayed.anmId = 200017;
    NetAnmRegistry& registry = *sys.anmRegistry();
    registry.addClass(200);
    ASSERT_EQ(registry.createObject(200017, "AB"), NetAnmObject::kNew);
    NetAnmObject* anm = registry.getObject(200017);
    // Set by hand so that there is something to unload; the unload is expected to take the state
    // back to kHasData.
    anm->state = NetAnmObject::kLoaded;
    int unloads = 0;
    // The callback captures nothing, so it reaches the local counter through a static pointer. The
    // pointer is assigned separately because a static initializer would run only once, while the
    // local is new on every run.
    static int* unloadCount = nullptr;
    unloadCount = &unloads;
    registry.setUnloadCallback([](NetAnmObject*, int) {
        ++*unloadCount;
        return 0;
    });
    sys.replicas.addObject(1000, &live);
    ReplicaEntry* e = sys.replicas.addObject(1010, &replayed);
    auto apply = [&](int id) {
        std::unique_ptr<EventPacket> p = intPacket(id);
        p->rewind();
        return sys.applyRecord(p.get(), 0, 0);
    };
    EXPECT_EQ(apply(1000), 1);
    EXPECT_EQ(live.releases, 1);
    // From here the same kind of record takes the other path: the object is not released and its
    // entry keeps its target, but the animation object behind its anmId is unloaded.
    sys.history.playback = 1;
    EXPECT_EQ(apply(1010), 1);
    EXPECT_EQ(replayed.releases, 0);
    // The entry stores an untyped pointer. Going through the ReplicatedObject base first gives the
    // address the entry holds, even if the base does not lie at the start of FakeObject.
    EXPECT_EQ(e->target, static_cast<void*>(static_cast<ReplicatedObject*>(&replayed)));
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(anm->state, NetAnmObject::kHasData);
    // Other ints go to their entries in a replay too.
    int i = 0;
    sys.replicas.add(1020, ReplicaEntry::kInt, &i);
    std::unique_ptr<EventPacket> p = intPacket(1020, 6);
    p->rewind();
    EXPECT_EQ(sys.applyRecord(p.get(), 0, 0), 1);
    EXPECT_EQ(i, 6);
}

TEST_F(NetSystemTest, DataRecordsBeyondTheReceiveBufferAreDropped) {
    TestSystem sys(&offStation);
    // The bound is inclusive: a record of exactly kReceiveBufferSize bytes reaches the handler,
    // and one byte more is dropped with a warning.
    for (int n : {qvNetSystem::kReceiveBufferSize, qvNetSystem::kReceiveBufferSize + 1}) {
        std::vector<uint8_t> data(static_cast<size_t>(n), 3);
        EventPacket p;
        p.addData(960, data.data(), n);
        p.rewind();
        sys.applyRecord(&p, 0, 0);
    }
    EXPECT_EQ(sys.handled, std::vector<int>{960});
    EXPECT_EQ(sys.lengths, std::vector<int>{qvNetSystem::kReceiveBufferSize});
    EXPECT_EQ(warnings, std::vector<std::string>{"Data record longer than the receive buffer dropped"});
    // A data channel takes what no handler sees.
    uint8_t block[4] = {};
    sys.replicas.addDataChannel(961, block, 4);
    EventPacket p;
    p.addData(961, "abcd", 4);
    p.rewind();
    EXPECT_EQ(sys.applyRecord(&p, 0, 0), 1);
    // The one call counted is the earlier record 960; the channel's record added none.
    EXPECT_EQ(sys.handled.size(), 1u);
}

TEST_F(NetSystemTest, TheTableFileIsReadWhenTheNetworkWasOnAtTheStart) {
    dir.write("truck.ini", "[ENV]\ntable=" + std::string(60, 'x') + "\n");
    dir.write("other.ini", "[ENV]\ntable=my.cfg\n");
    dir.write("my.cfg", "13 SPACE viewer_space\n14 SPACE boom SEND\n");
    dir.write("net.cfg", "15 SPACE boom\n");
    qvSpace viewer("viewer_space"), boom("boom");
    NameTable::define("viewer_space", &viewer);
    NameTable::define("boom", &boom);
    {
        // The table name is settled in the constructor. With the network off it stays empty, and
        // reading the table then adds nothing, although a net.cfg lies in the directory.
        TestSystem off(&offStation, "truck.ini");
        EXPECT_TRUE(off.tableName().empty());
        off.readReplicationTable();
        EXPECT_EQ(off.replicas.find(15), nullptr);
    }
    // Has to come before the views below are built, since each looks at the network state in its
    // constructor.
    offStation.openSession("qvtest", nullptr);
    {
        TestSystem cut(&offStation, "truck.ini");
        // The file names a table of 60 characters, of which the first 49 are kept.
        EXPECT_EQ(cut.tableName(), std::string(49, 'x'));
        TestSystem deflt(&offStation, "missing.ini");
        EXPECT_EQ(deflt.tableName(), "net.cfg");
        deflt.readReplicationTable();
        EXPECT_NE(deflt.replicas.find(15), nullptr);
        EXPECT_EQ(deflt.renderFlags & qvNetSystem::kCameraTakesViewerSpace, 0u);
    }
    // The views above emptied the name table as they went.
    NameTable::define("viewer_space", &viewer);
    NameTable::define("boom", &boom);
    TestSystem sys(&offStation, "other.ini");
    // Set before the table is read, because reading the entry for this space is what raises
    // kCameraTakesViewerSpace.
    sys.viewerSpace = &viewer;
    sys.readReplicationTable();
    EXPECT_NE(sys.replicas.find(13), nullptr);
    // The SEND word decides the list: 14 goes to the send list, while 13 without it goes to the
    // replicas. The send list is its own head, so nextEntry gives its first real entry.
    EXPECT_EQ(sys.sendList.nextEntry()->id, 14);
    EXPECT_NE(sys.renderFlags & qvNetSystem::kCameraTakesViewerSpace, 0u);
    sys.unloadModules();
    EXPECT_EQ(sys.replicas.find(13), nullptr);
    EXPECT_EQ(sys.sendList.nextEntry(), nullptr);
    offStation.closeSession();
}

// The table names nodes of modules not loaded yet: each module load reads
// it again, so the new module's nodes get their entries, and a node of the
// module is known to belong to it.
TEST_F(NetSystemTest, EachModuleLoadReadsTheTableAgain) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    dir.write("other.ini", "[ENV]\ntable=my.cfg\n");
    dir.write("my.cfg", "21 SPACE camera_space\n");
    offStation.openSession("qvtest", nullptr);
    {
        TestSystem sys(&offStation, "other.ini");
        sys.readReplicationTable();
        ReplicaEntry* e = sys.replicas.find(21);
        ASSERT_NE(e, nullptr);
        // The node does not exist yet, but the entry is made all the same, with an empty target.
        EXPECT_EQ(e->target, nullptr);
        sys.loadModuleHere("yd.b3d");
        // The entry made again, now with its node; the last reading's is gone.
        e = sys.replicas.find(21);
        ASSERT_NE(e, nullptr);
        // find stops at the first match, so an entry left over from the first reading could only
        // hide behind it. The walk looks through the rest of the list.
        for (ReplicaEntry* later = e->nextEntry(); later; later = later->nextEntry())
            EXPECT_NE(later->id, 21);
        qvNode* space = static_cast<qvNode*>(e->target);
        ASSERT_NE(space, nullptr);
        EXPECT_STREQ(space->getName(), "camera_space");
        EXPECT_STREQ(sys.moduleNameOf(space), sys.baseModule()->name());
        // A node outside any module yields an empty name, so the comparison above proves something
        // only if the module's own name is not empty.
        EXPECT_STRNE(sys.baseModule()->name(), "");
        qvSpace loose("loose");
        EXPECT_STREQ(sys.moduleNameOf(&loose), "");
        sys.setModuleName(&loose, "m");
        EXPECT_STREQ(sys.moduleNameOf(&loose), "m");
        sys.unloadModules();
        EXPECT_EQ(sys.replicas.find(21), nullptr);
    }
    offStation.closeSession();
}

TEST_F(NetSystemTest, ARoomResetEmptiesTheQueueTheEntriesAndTheReplay) {
    TestSystem sys(&offStation);
    int i = 0;
    sys.replicas.add(1, ReplicaEntry::kInt, &i);
    sys.sendList.linkNew(2, ReplicaEntry::kInt, &i);
    sys.queuePacket(intPacket(3));
    // This and the two flags below are moved off their reset values first; otherwise the checks
    // after restart would pass without it doing anything.
    sys.history.replayTime = 500;
    sys.exchangeEnabled = 0;
    sys.sendListEnabled = 0;
    sys.restart();
    EXPECT_EQ(sys.queuedCount(), 0);
    EXPECT_EQ(sys.history.replayTime, 0);
    EXPECT_EQ(sys.exchangeEnabled, 1);
    EXPECT_EQ(sys.sendListEnabled, 1);
    EXPECT_EQ(sys.replicas.find(1), nullptr);
    EXPECT_EQ(sys.sendList.nextEntry(), nullptr);
}

TEST_F(NetSystemTest, StationsExchangeTheirValuesEveryFrame) {
    nettest::Session session(1);
    ASSERT_TRUE(session.ready);
    nettest::Side& guestSide = session.guest(0);
    TestSystem host(&session.host.station), guest(&guestSide.station);

    // With an empty send list a frame is the empty packet, to every station.
    host.sendFrame();
    ByteBuffer m;
    ASSERT_TRUE(nettest::until(
        [] {}, [&] { return guestSide.gate.receive(&m) == 0 && m.kind == ByteBuffer::kMessage; }));
    EXPECT_EQ(m.player, session.host.player);
    EXPECT_EQ(m.data, (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));

    // A value the host drives reaches the guest's entry.
    int driven = 41, mirrored = 0;
    // The shared id 5000 pairs the two sides: the sender links its variable into the send list,
    // the receiver registers its own among the replicas.
    host.sendList.linkNew(5000, ReplicaEntry::kInt, &driven);
    guest.replicas.add(5000, ReplicaEntry::kInt, &mirrored);
    host.sendFrame();
    // The host sends once, but delivery takes time, so the guest runs frames until the value has
    // arrived. Its own sendFrame is also what receives and applies messages.
    ASSERT_TRUE(nettest::until([&] { guest.sendFrame(); }, [&] { return mirrored == 41; }));
    EXPECT_EQ(guestSide.station.lastSender, session.host.player);
}

TEST_F(NetSystemTest, ClearingTheExchangeFlagLeavesTheRestForTheNextFrame) {
    nettest::Session session(1);
    ASSERT_TRUE(session.ready);
    nettest::Side& guestSide = session.guest(0);
    TestSystem host(&session.host.station);
    host.sendListEnabled = 0;
    host.stopOn = 960;
    for (int id : {960, 961}) {
        EventPacket p;
        p.addData(id, "x", 1);
        ASSERT_EQ(guestSide.gate.sendAll(p.bytes(), p.size()), 0);
    }
    // Both messages reach the host's side of the session before its frame.
    for (int i = 0; i < 50; ++i) session.host.gate.serve(2);
    ASSERT_TRUE(nettest::until([&] { host.sendFrame(); }, [&] { return !host.handled.empty(); }));
    EXPECT_EQ(host.handled, std::vector<int>{960});
    // The test has to set the flag again itself. The next frames then deliver 961, which shows
    // that the waiting message was kept and that the order held.
    host.exchangeEnabled = 1;
    ASSERT_TRUE(nettest::until([&] { host.sendFrame(); }, [&] { return host.handled.size() == 2; }));
    EXPECT_EQ(host.handled, (std::vector<int>{960, 961}));
}

}  // namespace net_system_test
