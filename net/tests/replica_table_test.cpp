// Replica entries and the replication table: which received values fit
// which entries, what each kind stores and sends, the newest entry of an id,
// entries that belong to the peer that announced them, and the send list.
#include "net/replica_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pos_angles.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/replicated_object.h"
#include "net/tests/net_test_support.h"
#include "render/group_nodes.h"

namespace {

// Feeds received values into a replication table and writes a send list into a packet, then checks
// what reached the targets and the records. Incoming values go through table.apply, whose result
// is 1 when the newest entry of the id takes that kind of value from that peer, even if nothing is
// stored, and 0 otherwise. Outgoing values take the other path: each entry writes itself into an
// EventPacket, which is rewound and read back in the order of writing. takeBytes and fillBytes are
// the receiving and the sending callback of a channel, and the fixture gives each test its own
// table.
struct Heard {
    std::vector<uint8_t> bytes;
};
// Replaces what an earlier call stored, so the vector's length afterwards is exactly the size the
// channel passed, which the tests compare with the length of the record.
void takeBytes(void* target, void* buffer, int size) {
    auto* heard = static_cast<Heard*>(target);
    const auto* b = static_cast<const uint8_t*>(buffer);
    heard->bytes.assign(b, b + size);
}
// Byte k gets the value k + 1, so a 20-byte channel ends with data[19] == 20 only if its full
// length was filled and sent. The target is ignored here: when a channel without a target sends
// nothing, that is the entry's decision.
void fillBytes(void* target, void* buffer, int size) {
    (void)target;
    for (int i = 0; i < size; ++i) static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(i + 1);
}

class ReplicaTableTest : public ::testing::Test {
protected:
    nettest::Warnings warned;
    // A reference to the shared list, so warnings raised during a test show up here without
    // fetching the list again.
    std::vector<std::string>& warnings = nettest::Warnings::texts();
    ReplicaTable table;
};

TEST_F(ReplicaTableTest, ValuesFitTheirKindsAndOnlyTheNewestEntryIsTried) {
    int i = 0;
    double d = 0;
    nettest::FakeObject object;
    qvCaseNode sw("sw");
    sw.setListCount(3);
    uint8_t block[4] = {};
    Heard heard;
    qvSpace space("space");
    table.add(1, ReplicaEntry::kSwitch, &sw);
    table.add(2, ReplicaEntry::kSpace, &space);
    table.addObject(3, &object);
    table.add(4, ReplicaEntry::kInt, &i);
    table.add(5, ReplicaEntry::kDouble, &d);
    table.addCallbackChannel(6, &heard, takeBytes, 64);
    table.addDataChannel(7, block, sizeof block);

    const int value = 1;
    const double real = 2.5;
    const qvMatrix matrix = translationMatrix(1, 2, 3);
    const uint8_t bytes[4] = {9, 8, 7, 6};
    struct Offer {
        int kind;
        const void* data;
        int size;
    };
    // Each size is that of the complete value; a matrix is four rows of three floats, 48 bytes. A
    // refusal in the loop is therefore due to the kind, not to the length.
    const Offer offers[] = {
        {ReplicaEntry::kSpace, &matrix, 48},
        {ReplicaEntry::kInt, &value, 4},
        {ReplicaEntry::kDouble, &real, 8},
        {ReplicaEntry::kData, bytes, 4},
    };
    // Which value kinds each entry kind (ids 1..7, the kinds 0..6) takes.
    const bool takes[7][4] = {
        {false, true, false, false},  // switch: an int
        {true, false, false, false},  // space: a matrix
        {false, true, false, false},  // object: an int
        {false, true, false, false},  // int
        {false, false, true, false},  // double
        {false, false, false, true},  // callback channel: bytes
        {false, false, false, true},  // data channel: bytes
    };
    // All 28 pairs run against the same table, and each entry accepts exactly one of the four
    // offers. The states checked after the loop thus come from a single accepted value each, and
    // the object sees one release.
    for (int id = 1; id <= 7; ++id)
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(testing::Message() << "entry " << id << " value kind " << offers[o].kind);
            EXPECT_EQ(table.apply(id, offers[o].kind, offers[o].data, offers[o].size),
                      takes[id - 1][o] ? 1 : 0);
        }
    EXPECT_EQ(sw.index, 1);
    qvMatrix placed;
    space.getMatrix(placed);
    // Row 3 holds the position, after the three axis rows, so its z is the 3 given to
    // translationMatrix.
    EXPECT_EQ(placed.row[3].z, 3.0f);
    EXPECT_EQ(object.releases, 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(heard.bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(block, bytes, 4), 0);
    EXPECT_EQ(table.apply(99, ReplicaEntry::kInt, &value, 4), 0);

    // Two entries with one id: the newer is found and applied; the older is
    // not tried even when only it would fit.
    int older = 0;
    double newer = 0;
    table.add(25, ReplicaEntry::kInt, &older);
    table.add(25, ReplicaEntry::kDouble, &newer);
    EXPECT_EQ(table.findTarget(25), &newer);
    EXPECT_EQ(table.apply(25, ReplicaEntry::kInt, &value, 4), 0);
    EXPECT_EQ(table.apply(25, ReplicaEntry::kDouble, &real, 8), 1);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(newer, 2.5);
}

TEST_F(ReplicaTableTest, WhatEachKindStores) {
    qvCaseNode sw("sw");
    sw.setListCount(3);
    table.add(1, ReplicaEntry::kSwitch, &sw);
    struct SwitchCase {
        int value, index;
    };
    // Three cases make 0 to 2 the valid indices. The 2 is stored, 3 and -1 leave it in place, and
    // 0 is stored again. Out-of-range values still return 1, because an int is the right kind for
    // a switch.
    for (SwitchCase c : {SwitchCase{2, 2}, SwitchCase{3, 2}, SwitchCase{-1, 2}, SwitchCase{0, 0}}) {
        EXPECT_EQ(table.apply(1, ReplicaEntry::kInt, &c.value, 4), 1);
        EXPECT_EQ(sw.index, c.index) << "value " << c.value;
    }

    uint8_t block[20] = {};
    table.addDataChannel(2, block, sizeof block);
    std::vector<uint8_t> thirty(30, 0xAB), ten(10, 0x11);
    // The channel copies the shorter of the record and its own block: 30 bytes fill the 20 and the
    // rest is dropped. The 10 bytes sent next replace only the front half, and nothing clears the
    // old tail.
    table.apply(2, ReplicaEntry::kData, thirty.data(), 30);
    EXPECT_EQ(std::count(block, block + 20, 0xAB), 20);
    table.apply(2, ReplicaEntry::kData, ten.data(), 10);
    EXPECT_EQ(std::count(block, block + 10, 0x11), 10);
    EXPECT_EQ(std::count(block + 10, block + 20, 0xAB), 10);

    // A callback channel learns the received length, not its own 64.
    Heard heard;
    table.addCallbackChannel(3, &heard, takeBytes, 64);
    table.apply(3, ReplicaEntry::kData, ten.data(), 10);
    EXPECT_EQ(heard.bytes, ten);

    // An object is released once; later records find no target.
    nettest::FakeObject object;
    ReplicaEntry* e = table.addObject(4, &object);
    const int zero = 0;
    // The value does not decide the release: a 1 released the object in the test above, and a 0
    // does so here. The entry stays in the table with a null target, so the second record is still
    // accepted with 1.
    EXPECT_EQ(table.apply(4, ReplicaEntry::kInt, &zero, 4), 1);
    EXPECT_EQ(e->target, nullptr);
    EXPECT_EQ(table.apply(4, ReplicaEntry::kInt, &zero, 4), 1);
    EXPECT_EQ(object.releases, 1);

    // Entries without a target, or values too short, change nothing.
    table.add(5, ReplicaEntry::kInt, nullptr);
    EXPECT_EQ(table.apply(5, ReplicaEntry::kInt, &zero, 4), 1);
    int i = 7;
    table.add(6, ReplicaEntry::kInt, &i);
    // Copying just these two zero bytes would turn the 7 into 0 on a little-endian machine; the
    // unchanged 7 shows that a short value is dropped whole.
    EXPECT_EQ(table.apply(6, ReplicaEntry::kInt, &zero, 2), 1);
    EXPECT_EQ(i, 7);
    // A switch entry whose node is no case node is left alone.
    qvSpace notASwitch("space");
    // The table accepts this mismatch of kind and node when the entry is added, so it is apply
    // that has to notice it before using a case index.
    table.add(7, ReplicaEntry::kSwitch, &notASwitch);
    const int one = 1;
    EXPECT_EQ(table.apply(7, ReplicaEntry::kInt, &one, 4), 1);
}

TEST_F(ReplicaTableTest, EntriesOfAPeerTakeOnlyThatPeersValues) {
    int fromFile = 0, announced = 0;
    table.add(10, ReplicaEntry::kInt, &fromFile);
    // The announcer is a state of the table that marks entries as they are added. Entry 10 came
    // earlier and stays open to every peer, while entry 11 belongs to 0x1002.
    table.setAnnouncer(0x1002);
    table.add(11, ReplicaEntry::kInt, &announced);
    // Without this reset, entries added later would belong to 0x1002 too.
    table.setAnnouncer(ReplicaEntry::kAnyPeer);
    const int v = 5;
    EXPECT_EQ(table.apply(10, ReplicaEntry::kInt, &v, 4, 0x1003), 1);
    EXPECT_EQ(table.apply(11, ReplicaEntry::kInt, &v, 4, 0x1003), 0);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(table.apply(11, ReplicaEntry::kInt, &v, 4, 0x1002), 1);
    EXPECT_EQ(announced, 5);
    const int w = 6;
    // With no peer given, the ownership check does not apply, so entry 11 takes the 6.
    EXPECT_EQ(table.apply(11, ReplicaEntry::kInt, &w, 4), 1);  // a replay
    EXPECT_EQ(announced, 6);
}

TEST_F(ReplicaTableTest, NegativeIdsAreRefusedAndEntriesLeaveWhenDeleted) {
    int i = 0;
    EXPECT_EQ(table.add(-1, ReplicaEntry::kInt, &i), nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(table.find(-1), nullptr);
    ReplicaEntry* a = table.add(30, ReplicaEntry::kInt, &i);
    // Ids that differ by the bucket count share a bucket, so this entry and both entries with id
    // 30 hang in one chain.
    ReplicaEntry* b = table.add(30 + ReplicaTable::kBucketCount, ReplicaEntry::kInt, &i);
    table.add(30, ReplicaEntry::kDouble, nullptr);
    // The destructor has to unlink the entry from the chain; otherwise the lookups below and clear
    // would run into freed memory.
    delete a;  // its owner's doing: the rest of the bucket stays whole
    EXPECT_EQ(table.find(30 + ReplicaTable::kBucketCount), b);
    EXPECT_EQ(table.find(30)->kind, ReplicaEntry::kDouble);
    table.clear();
    EXPECT_EQ(table.find(30), nullptr);
}

TEST_F(ReplicaTableTest, TheSendListWritesEachValueNewestFirst) {
    // The head carries no value of its own. New entries are linked directly behind it, so walking
    // starts at nextEntry and meets the last one linked first.
    ReplicaEntry sendList;
    qvCaseNode sw("sw");
    sw.setListCount(4);
    sw.index = 3;
    qvSpace space("space");
    const qvMatrix pose = matrixFromPosAngles(1.5, -2, 3, 0.5, 0.25, -0.75);
    space.setMatrix(pose, qvSpace::kAbsolute);
    int i = -9;
    double d = 0.1;
    uint8_t block[3] = {4, 5, 6};
    nettest::FakeObject object;
    sendList.linkNew(1, ReplicaEntry::kSwitch, &sw);
    sendList.linkNew(2, ReplicaEntry::kSpace, &space);
    // The target is kept as an untyped pointer, so the cast picks the address of the
    // ReplicatedObject part before the type is lost.
    sendList.linkNew(3, ReplicaEntry::kObject, static_cast<ReplicatedObject*>(&object));
    sendList.linkNew(4, ReplicaEntry::kInt, &i);
    sendList.linkNew(5, ReplicaEntry::kDouble, &d);
    sendList.linkNewCallbackChannel(6, nullptr, fillBytes, 200);
    sendList.linkNewCallbackChannel(7, &i, fillBytes, 20);
    sendList.linkNewChannel(8, block, 3);
    sendList.linkNew(9, ReplicaEntry::kInt, nullptr);

    EventPacket p;
    for (ReplicaEntry* e = sendList.nextEntry(); e; e = e->nextEntry()) e->writeTo(&p);
    // 8, 7, 5, 4, 2, 1: objects, null targets and callbacks without a target send nothing.
    ASSERT_EQ(p.recordCount(), 6);
    // Reading leaves the position on the current record and next() moves on, so the reads below
    // must follow the order of writing: 8, 7, 5, 4, 2, 1.
    p.rewind();
    int id = 0, n = 0, value = 0, flag = 0;
    uint8_t data[256];
    ASSERT_EQ(p.readData(&id, data, &n, sizeof data), EventPacket::kRecord);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(std::vector<uint8_t>(data, data + n), (std::vector<uint8_t>{4, 5, 6}));
    p.next();
    ASSERT_EQ(p.readData(&id, data, &n, sizeof data), EventPacket::kRecord);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(data[19], 20);
    p.next();
    float f = 0;
    ASSERT_EQ(p.readFloat(&id, &f), EventPacket::kRecord);
    EXPECT_EQ(id, 5);
    // A double travels as a float. 0.1 narrowed to single precision is exactly 0.1f, so plain
    // equality holds, but the digits beyond that are lost on the way.
    EXPECT_EQ(f, 0.1f);
    p.next();
    ASSERT_EQ(p.readInt(&id, &value), EventPacket::kRecord);
    EXPECT_EQ(value, -9);
    p.next();
    float six[6];
    ASSERT_EQ(p.readObjectState(&id, six, &flag), EventPacket::kRecord);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(flag, 0);
    // Position, then the angles c, b, a.
    EXPECT_FLOAT_EQ(six[0], 1.5f);
    EXPECT_FLOAT_EQ(six[1], -2.0f);
    EXPECT_FLOAT_EQ(six[2], 3.0f);
    // The pose was built with the angles 0.5, 0.25, -0.75 and they arrive in reverse order. They
    // are worked out from the matrix again, hence the tolerance.
    EXPECT_NEAR(six[3], -0.75f, 1e-5);
    EXPECT_NEAR(six[4], 0.25f, 1e-5);
    EXPECT_NEAR(six[5], 0.5f, 1e-5);
    p.next();
    ASSERT_EQ(p.readInt(&id, &value), EventPacket::kRecord);
    EXPECT_EQ(id, 1);
    // A switch sends its case index as an int, the same kind a switch entry accepts on the
    // receiving side.
    EXPECT_EQ(value, 3);

    sendList.clearList();
    EXPECT_EQ(sendList.nextEntry(), nullptr);
    // A head deletes its list with itself.
    auto* head = new ReplicaEntry;
    head->linkNew(1, ReplicaEntry::kInt, &i);
    delete head;
}

}  // namespace
