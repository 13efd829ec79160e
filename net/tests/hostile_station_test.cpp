// A hostile station in a session of three on the loopback interface: it
// announces objects under other stations' ids, floods creations and junk
// records, and sends its values for other stations' objects. The host
// refuses all of it at a few log lines a second, passes none of it on to
// the honest guest and records none of it; the owners' values still apply.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/event_packet.h"
#include "net/net_history.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/net_world.h"
#include "net/network_gate.h"
#include "net/refusal_reports.h"
#include "net/tests/net_test_support.h"
#include "net/tests/session_fixture.h"
#include "net/world_object_record.h"
#include "testkit/temp_dir.h"

namespace {

// A world whose factory makes a replicated object with a value entry beside
// it (net id + 1), as the game's networked objects do.
class ObjectWorld : public qvNetWorld {
public:
    using qvNetWorld::qvNetWorld;
    int makeObject(const char*, const char*, const char*, int, float, int, qvMatrix, int netId) override {
        objects.emplace_back();
        values.push_back(0);
        replicas.addObject(netId, &objects.back());
        replicas.add(netId + 1, ReplicaEntry::kInt, &values.back());
        ++made;
        return 1;
    }
    int makeObjectRecord(const char* module, const char* room, const char* object, int priority, float push,
                         int preset, qvMatrix matrix, int netId) override {
        return makeObject(module, room, object, priority, push, preset, matrix, netId);
    }
    int valueOf(int netId) const {
        ReplicaEntry* e = replicas.find(netId + 1);
        return e && e->target ? *static_cast<int*>(e->target) : -1;
    }
    std::deque<nettest::FakeObject> objects;
    std::deque<int> values;
    int made = 0;
};

// A creation record; an id of the placed objects' range names the placed
// object of its registry index, as a station announces it, unless `preset`
// says otherwise.
void addCreation(EventPacket& p, int netId, int preset = INT_MIN) {
    WorldObjectRecord r;
    std::snprintf(r.module, sizeof r.module, "m");
    std::snprintf(r.room, sizeof r.room, "room");
    std::snprintf(r.object, sizeof r.object, "barrel");
    r.matrix = translationMatrix(1, 2, 3);
    const bool placed = netId >= qvNetWorld::kPresetBase;
    r.preset = preset != INT_MIN ? preset
               : placed          ? (netId - qvNetWorld::kPresetBase) / qvNetWorld::kIdsPerSlot
                                 : -1;
    r.netId = netId;
    std::vector<uint8_t> bytes(WorldObjectRecord::kSize);
    r.encode(bytes.data());
    p.addData(WorldObjectRecord::kCreate, bytes.data(), static_cast<int>(bytes.size()));
}

class HostileStationTest : public ::testing::Test {
protected:
    nettest::VirtualClock clock;
    nettest::Warnings warned;
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    nettest::Session session{2};
    nettest::Side& hostile = session.guest(0);
    nettest::Side& honest = session.guest(1);

    void SetUp() override { ASSERT_TRUE(session.ready); }
    static void send(nettest::Side& from, const EventPacket& p) {
        ASSERT_EQ(from.gate.sendAll(p.bytes(), p.size()), 0);
    }
    // Serves the host's world until `done`.
    static bool runUntil(ObjectWorld& host, const std::function<bool()>& done) {
        return nettest::until([&] { host.sendFrame(); }, done);
    }
    // The messages the honest guest's gate got from the hostile station.
    std::vector<std::vector<uint8_t>> takeFromHostile() {
        std::vector<std::vector<uint8_t>> got;
        ByteBuffer b;
        while (honest.gate.receive(&b) == 0)
            if (b.kind == ByteBuffer::kMessage && b.player == hostile.player)
                got.emplace_back(b.data.begin(), b.data.begin() + b.length);
        return got;
    }
};

TEST_F(HostileStationTest, AnObjectUnderAnotherStationsIdIsRefused) {
    ObjectWorld host(&session.host.station);
    host.sendListEnabled = 0;
    // The honest guest (station 2) announces 21000 and sets its value.
    EventPacket announce;
    addCreation(announce, 21000);
    announce.addInt(21001, 4);
    send(honest, announce);
    ASSERT_TRUE(runUntil(host, [&] { return host.valueOf(21000) == 4; }));

    // The hostile one (station 1) announces the same id, one of the host's
    // range and one of a station that does not exist, then sends its value.
    EventPacket hijack;
    addCreation(hijack, 21000);
    addCreation(hijack, 1000);
    addCreation(hijack, 31000);
    addCreation(hijack, 11005);  // not a slot's id
    addCreation(hijack, -10);
    addCreation(hijack, INT_MIN);
    hijack.addInt(21001, 666);
    send(hostile, hijack);
    ASSERT_TRUE(runUntil(host, [&] { return session.host.station.lastSender == hostile.player; }));
    EXPECT_EQ(host.made, 1);
    EXPECT_EQ(host.valueOf(21000), 4);
    EXPECT_EQ(host.replicas.find(21000)->peer, honest.player);

    // The owner's values still apply.
    EventPacket own;
    own.addInt(21001, 9);
    send(honest, own);
    ASSERT_TRUE(runUntil(host, [&] { return host.valueOf(21000) == 9; }));
}

TEST_F(HostileStationTest, CreationsAreLimitedAndDuplicatesRefused) {
    ObjectWorld host(&session.host.station);
    host.sendListEnabled = 0;
    EventPacket twice;
    addCreation(twice, 11000);
    addCreation(twice, 11000);
    send(hostile, twice);
    ASSERT_TRUE(runUntil(host, [&] { return session.host.station.lastSender == hostile.player; }));
    EXPECT_EQ(host.made, 1);

    // Placed objects' ids are shared by every station, but one station holds
    // at most as many live objects as a station's range has slots.
    const int asked = qvNetWorld::kSlotCount + 200;
    for (int sent = 0; sent < asked;) {
        EventPacket p;
        for (int i = 0; i < 100 && sent < asked; ++i, ++sent)
            addCreation(p, qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * sent);
        send(hostile, p);
    }
    EventPacket end;
    end.addInt(11001, 42);
    send(hostile, end);
    ASSERT_TRUE(runUntil(host, [&] { return host.valueOf(11000) == 42; }));
    EXPECT_EQ(host.made, qvNetWorld::kSlotCount);
    EXPECT_EQ(host.replicas.liveObjects(hostile.player), qvNetWorld::kSlotCount);

    // A released object makes room again: for one of the station's range,
    // and for the same placed object announced again.
    EventPacket release;
    release.addInt(11000, 0);
    release.addInt(qvNetWorld::kPresetBase, 0);
    addCreation(release, 11010);
    addCreation(release, qvNetWorld::kPresetBase);
    send(hostile, release);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == qvNetWorld::kSlotCount + 2; }));
}

// Placed objects (ids from 1,000,000) follow the same rules: the id is the
// one of the record's registry index, one station moves each, and a peer
// announces at most as many as a station has slots, however it numbers
// them. A world barrel announced again under fresh ids makes nothing.
TEST_F(HostileStationTest, PlacedObjectsHaveOwnersAndALimit) {
    ObjectWorld host(&session.host.station);
    const int barrel = 4321;
    const int barrelId = qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * barrel;
    // The host moves a placed object of a module it shows (its send list
    // holds it); the honest guest shows that module too and announces the
    // same object, as every station announces the ones it moves.
    const int sharedId = qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * 77;
    int ownValue = 0;
    host.sendList.linkNew(sharedId + 1, ReplicaEntry::kInt, &ownValue);
    // The honest guest announces the barrel and that object.
    EventPacket announce;
    addCreation(announce, barrelId);
    addCreation(announce, sharedId);
    send(honest, announce);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == 2; }));
    EXPECT_EQ(host.replicas.find(sharedId)->peer, honest.player);

    EventPacket hostile1;
    addCreation(hostile1, barrelId);  // the honest guest's
    addCreation(hostile1, sharedId);  // the honest guest's too
    for (int n = 0; n < 400; ++n)     // the barrel under fresh ids
        addCreation(hostile1, 2000000 + qvNetWorld::kIdsPerSlot * n, barrel);
    addCreation(hostile1, qvNetWorld::kPresetBase + 10, -1);  // no index at all
    send(hostile, hostile1);
    ASSERT_TRUE(runUntil(host, [&] { return session.host.station.lastSender == hostile.player; }));
    for (int n = 0; n < 20; ++n) host.sendFrame();
    EXPECT_EQ(host.made, 2);
    EXPECT_EQ(host.replicas.find(barrelId)->peer, honest.player);

    // Placed objects of its own, each once: no more than a station's slots,
    // even when each is released before the next.
    const int asked = qvNetWorld::kSlotCount + 100;
    for (int sent = 0; sent < asked;) {
        EventPacket p;
        for (int i = 0; i < 100 && sent < asked; ++i, ++sent) {
            const int id = qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * (10000 + sent);
            addCreation(p, id);
            p.addInt(id, 0);
        }
        send(hostile, p);
    }
    EventPacket end;
    addCreation(end, 11000);
    send(hostile, end);
    ASSERT_TRUE(runUntil(host, [&] { return host.replicas.find(11000) != nullptr; }));
    EXPECT_EQ(host.made, 2 + qvNetWorld::kSlotCount + 1);
}

// A recording made by a host before these rules (the barrel announced
// again and again under fresh ids) replays within the same bounds.
TEST_F(HostileStationTest, AReplayOfAnAttackedSessionMakesNoMoreThanTheRules) {
    testkit::TempDir dir;
    const std::string path = dir.file("attacked.tr");
    {
        ObjectWorld recorder(&session.host.station);
        ASSERT_TRUE(recorder.history.openForRecording(path.c_str()));
        recorder.writeHistoryHeader();
        for (int frame = 0; frame < 10; ++frame) {
            EventPacket p;
            for (int n = 0; n < 400; ++n)
                addCreation(p, 2000000 + qvNetWorld::kIdsPerSlot * (400 * frame + n), 4321);
            addCreation(p, qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * (4321 + frame));
            recorder.history.writePacket(p.bytes(), p.size());
            recorder.history.writeFrameHeader(frame);
        }
        recorder.closeHistory();
    }
    ObjectWorld replay(nullptr);
    ASSERT_TRUE(replay.history.openForPlayback(path.c_str()));
    for (int step = 0; step < 40; ++step) replay.history.replayStep(1.0);
    EXPECT_EQ(replay.made, 10);
}

TEST_F(HostileStationTest, RefusalsAreLoggedAFewTimesASecond) {
    ObjectWorld host(&session.host.station);
    host.sendListEnabled = 0;
    EventPacket announce;
    addCreation(announce, 21000);
    send(honest, announce);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == 1; }));
    // The limit counts by the second: what earlier refusals held back is
    // written once theirs is over.
    nettest::advanceClock(RefusalReports::kWindowMs + 1);
    net::flushPeerRefusals();
    warnings.clear();

    // Thousands of refused records and packets that are not packets.
    for (int i = 0; i < 20; ++i) {
        EventPacket junk;
        for (int k = 0; k < 200; ++k) {
            junk.addInt(21001, k);
            addCreation(junk, 1000 + 10 * k);
        }
        send(hostile, junk);
        const uint8_t broken[12] = {200, 0, 0, 0, 1, 0, 0, 0, 45, 1, 2, 3};
        ASSERT_EQ(hostile.gate.sendAll(broken, sizeof broken), 0);
    }
    EventPacket last;
    addCreation(last, 11000);
    send(hostile, last);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == 2; }));
    EXPECT_LE(warnings.size(), static_cast<size_t>(RefusalReports::kReportsPerSecond));
    // Once the second is over, one line tells how many were held back.
    nettest::advanceClock(RefusalReports::kWindowMs + 1);
    host.sendFrame();
    ASSERT_EQ(warnings.size(), static_cast<size_t>(RefusalReports::kReportsPerSecond) + 1);
    EXPECT_NE(warnings.back().find("more refused from player"), std::string::npos) << warnings.back();
    EXPECT_EQ(host.valueOf(21000), 0);
}

TEST_F(HostileStationTest, WhatTheHostRefusesIsNotPassedOn) {
    ObjectWorld host(&session.host.station);
    host.sendListEnabled = 0;
    EventPacket announce;
    addCreation(announce, 21000);
    send(honest, announce);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == 1; }));

    // One packet of forged values and one acceptable record, one of nothing
    // but forged values, one that is not a packet.
    EventPacket mixed, forged;
    mixed.addInt(21001, 666);
    addCreation(mixed, 11000);
    mixed.addInt(21001, 667);
    forged.addInt(21001, 668);
    send(hostile, mixed);
    send(hostile, forged);
    const uint8_t broken[12] = {200, 0, 0, 0, 1, 0, 0, 0, 45, 1, 2, 3};
    ASSERT_EQ(hostile.gate.sendAll(broken, sizeof broken), 0);
    EventPacket end;
    end.addInt(7, 7);
    send(hostile, end);
    ASSERT_TRUE(runUntil(host, [&] { return host.made == 2; }));
    std::vector<std::vector<uint8_t>> got;
    ASSERT_TRUE(nettest::until(
        [&] {
            host.sendFrame();
            for (auto& m : takeFromHostile()) got.push_back(m);
        },
        [&] { return got.size() >= 2; }));

    // The honest guest got the creation alone, then the last packet whole.
    EventPacket first;
    ASSERT_EQ(first.assign(got[0].data(), static_cast<int>(got[0].size())), 0);
    EXPECT_EQ(first.recordCount(), 1);
    int id = 0, n = 0;
    uint8_t data[WorldObjectRecord::kSize];
    EXPECT_EQ(first.readData(&id, data, &n, sizeof data), EventPacket::kRecord);
    EXPECT_EQ(id, WorldObjectRecord::kCreate);
    EXPECT_EQ(std::vector<uint8_t>(got[1].begin(), got[1].end()),
              std::vector<uint8_t>(end.bytes(), end.bytes() + end.size()));
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(HostileStationTest, ARecordingHoldsOnlyWhatTheHostAccepted) {
    testkit::TempDir dir;
    const std::string path = dir.file("hostile.tr");
    {
        ObjectWorld host(&session.host.station);
        host.sendListEnabled = 0;
        ASSERT_TRUE(host.history.openForRecording(path.c_str()));
        host.writeHistoryHeader();
        EventPacket announce;
        addCreation(announce, 21000);
        announce.addInt(21001, 4);
        send(honest, announce);
        ASSERT_TRUE(runUntil(host, [&] { return host.valueOf(21000) == 4; }));
        EventPacket forged;
        forged.addInt(21001, 666);
        addCreation(forged, 21000);
        forged.addInt(21001, 5);  // refused too: 21000 is not the hostile station's
        send(hostile, forged);
        ASSERT_TRUE(runUntil(host, [&] { return session.host.station.lastSender == hostile.player; }));
        host.closeHistory();
    }

    // Every int record of the recording is the honest guest's.
    struct Collect : NetHistory::Player {
        std::vector<int> values;
        int creations = 0;
        int applyRecord(EventPacket* p, int, float) override {
            int id = 0, value = 0, n = 0;
            uint8_t data[512];
            if (p->readInt(&id, &value) == EventPacket::kRecord) values.push_back(value);
            if (p->readData(&id, data, &n, sizeof data) == EventPacket::kRecord &&
                id == WorldObjectRecord::kCreate)
                ++creations;
            return 1;
        }
    } collect;
    NetHistory replay(collect);
    ASSERT_TRUE(replay.openForPlayback(path.c_str()));
    while (replay.seekFrame(true) != -1) {
    }
    EXPECT_EQ(collect.values, std::vector<int>{4});
    EXPECT_EQ(collect.creations, 1);
}

}  // namespace
