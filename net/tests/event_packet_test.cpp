// Event packets: the bytes they are built into, walking them with the
// cursor, and received blocks that are not whole packets.
#include "net/event_packet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "net/net_hooks.h"
#include "platform/byte_writer.h"

namespace {

// The hook is a plain function without a context argument, so the numbers it gets are kept here at
// file level; SetUp empties them for each test.
std::vector<long> warnings;
void recordWarning(const char*, long number) {
    warnings.push_back(number);
}

class EventPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        warnings.clear();
        net::setWarningHook(recordWarning);
    }
    // Takes the hook out again, so that later tests outside this fixture do not write into
    // `warnings`.
    void TearDown() override { net::setWarningHook(nullptr); }
};

std::vector<uint8_t> bytesOf(const EventPacket& p) {
    return {p.bytes(), p.bytes() + p.size()};
}

TEST_F(EventPacketTest, BuildsTheWireForm) {
    EventPacket p;
    // An empty packet is its header alone: the total length 8 and the record count 0, each four
    // bytes with the low byte first.
    EXPECT_EQ(bytesOf(p), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.recordType(), EventPacket::kEnd);

    p.addInt(5, -1);
    platform::ByteWriter want;
    // 17 is the header's 8 bytes plus one int record of 9: the type byte, four bytes of id and
    // four of value.
    want.i32(17);
    want.i32(1);
    want.u8(45);
    want.i32(5);
    want.i32(-1);
    EXPECT_EQ(bytesOf(p), want.data());

    EXPECT_EQ(p.addData(900, "abc", 3), 2);
    // The data record adds 12 bytes, 9 for type, id and length and 3 for "abc", so 17 becomes 29.
    // Its type byte is at offset 17, right behind the first record.
    EXPECT_EQ(p.totalLength(), 29);
    EXPECT_EQ(p.recordCount(), 2);
    EXPECT_EQ(p.bytes()[17], 120);

    const float six[6] = {1, 2, 3, 4, 5, 6};
    p.addObjectState(7, six, 0);
    p.addFloat(8, 0.1);
    // The object state takes 30 bytes: type and id 5, six floats 24, and one for the flag. The
    // number given to addFloat travels as a four-byte float, which makes that record 9.
    EXPECT_EQ(p.totalLength(), 29 + 30 + 9);
    EXPECT_EQ(p.size(), p.totalLength());
    EXPECT_EQ(p.recordCount(), 4);

    // A refused add reports -1 and leaves the count as it was.
    EXPECT_EQ(p.addData(1, nullptr, 4), -1);
    EXPECT_EQ(p.addData(1, "x", -1), -1);
    EXPECT_EQ(p.recordCount(), 4);

    p.reset();
    EXPECT_EQ(bytesOf(p), bytesOf(EventPacket()));
}

TEST_F(EventPacketTest, WalksAndReadsEveryKind) {
    EventPacket built;
    const float six[6] = {1.5f, -2, 3, 0.25f, 5, -6};
    built.addObjectState(11, six, -3);
    built.addFloat(12, 0.1);
    built.addInt(13, -77);
    built.addData(14, "", 0);
    built.addData(15, "hello", 5);

    EventPacket p;
    // The records are read from a second packet, filled from the first one's bytes, so building
    // and parsing are checked against each other.
    ASSERT_EQ(p.assign(built.bytes(), built.size()), 0);
    EXPECT_EQ(p.recordCount(), 5);
    int type = 0, id = 0, flag = 0, iv = 0, n = 0;
    float f6[6] = {}, fv = 0;
    char data[8] = {};

    ASSERT_EQ(p.recordType(&type), EventPacket::kRecord);
    EXPECT_EQ(type, 7);
    // A reader of the wrong type leaves the value alone and does not move the cursor, so the
    // fitting reader below still finds the same record.
    EXPECT_EQ(p.readInt(&id, &iv), EventPacket::kOtherType);  // not its type; id still given
    EXPECT_EQ(id, 11);
    EXPECT_EQ(iv, 0);
    ASSERT_EQ(p.readObjectState(&id, f6, &flag), EventPacket::kRecord);
    EXPECT_EQ(flag, -3);
    EXPECT_EQ(std::vector<float>(f6, f6 + 6), std::vector<float>(six, six + 6));

    ASSERT_EQ(p.next(), EventPacket::kRecord);
    ASSERT_EQ(p.readFloat(&id, &fv), EventPacket::kRecord);
    EXPECT_EQ(id, 12);
    // This is 0.1 rounded to a float and widened again, hence not equal to the double 0.1.
    EXPECT_EQ(static_cast<double>(fv), 0.10000000149011612);

    ASSERT_EQ(p.next(), EventPacket::kRecord);
    ASSERT_EQ(p.readInt(&id, &iv), EventPacket::kRecord);
    EXPECT_EQ(iv, -77);

    ASSERT_EQ(p.next(), EventPacket::kRecord);
    int at = p.cursor();
    ASSERT_EQ(p.readData(&id, data, &n, sizeof data), EventPacket::kRecord);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(p.next(), EventPacket::kRecord);
    // A data record without bytes still takes 9: type, id and a length of 0.
    EXPECT_EQ(p.cursor(), at + 9);

    // A record longer than the caller's room is not copied.
    EXPECT_EQ(p.readData(&id, data, &n, 4), EventPacket::kTooLong);
    // The true length is reported even when the room is too small, and the cursor stays, so the
    // caller can repeat the read with a larger buffer as below.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(data[0], 0);
    ASSERT_EQ(p.readData(&id, data, &n, sizeof data), EventPacket::kRecord);
    EXPECT_EQ(std::string(data, 5), "hello");
    EXPECT_EQ(p.next(), EventPacket::kEnd);
    EXPECT_EQ(p.rewind(), 0);
    // The first record starts right behind the 8-byte header.
    EXPECT_EQ(p.cursor(), 8);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(EventPacketTest, UnknownTypeEndsTheWalkThere) {
    EventPacket built;
    built.addInt(1, 1);
    std::vector<uint8_t> bytes = bytesOf(built);
    bytes.push_back(99);  // an unknown record
    bytes.push_back(45);
    // The two added bytes make 19, and the header's total has to say so, or assign would refuse
    // the block for its length. The low byte is enough for so small a number.
    bytes[0] = static_cast<uint8_t>(bytes.size());
    EventPacket p;
    ASSERT_EQ(p.assign(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(p.recordType(), EventPacket::kRecord);
    int type = 0;
    EXPECT_EQ(p.next(), EventPacket::kOtherType);
    EXPECT_EQ(p.recordType(&type), EventPacket::kOtherType);
    EXPECT_EQ(type, 99);
    int at = p.cursor();
    // The size of an unknown record is not known, so nothing behind it can be found: next gives
    // the same answer again and the cursor does not move.
    EXPECT_EQ(p.next(), EventPacket::kOtherType);
    EXPECT_EQ(p.cursor(), at);
}

// Received blocks that are not whole packets are refused with a warning and
// nothing of them is read.
TEST_F(EventPacketTest, RefusesBlocksThatAreNotWholePackets) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int reason;
    };
    // Puts a header with a record count of 1 before the given record bytes; `total` replaces the
    // length the header tells.
    auto packet = [](std::initializer_list<uint8_t> records, int total = INT_MIN) {
        std::vector<uint8_t> b = {0, 0, 0, 0, 1, 0, 0, 0};
        b.insert(b.end(), records);
        int t = total == INT_MIN ?  // INT_MIN: the header tells the true size
                    static_cast<int>(b.size())
                                 : total;
        // Low byte first. The cast to unsigned makes the shift well defined for negative totals:
        // -8 is written as f8 ff ff ff.
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(t) >> (8 * i));
        return b;
    };
    // The cases go from a block too short for a header, over a total that differs from the size
    // received, to records that run past the end. The negative data length is -9, which added to
    // the 9 fixed bytes would give a record of size 0; the huge one is INT_MAX, to which 9 cannot
    // be added in an int.
    const std::vector<Case> cases = {
        {"empty", {}, EventPacket::kShortHeader},
        {"seven bytes", {7, 0, 0, 0, 0, 0, 0}, EventPacket::kShortHeader},
        {"header says more (40 of 30)",
         packet({45, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 40),
         EventPacket::kLengthMismatch},
        {"header says less", packet({45, 1, 0, 0, 0, 2, 0, 0, 0}, 12), EventPacket::kLengthMismatch},
        {"negative total", packet({}, -8), EventPacket::kLengthMismatch},
        {"int record cut short", packet({45, 1, 0, 0, 0, 2}), EventPacket::kRecordOverrun},
        {"object state cut short", packet({7, 1, 0, 0, 0, 0, 1, 2, 3}), EventPacket::kRecordOverrun},
        {"data length past the end", packet({120, 1, 0, 0, 0, 10, 0, 0, 0, 'a'}),
         EventPacket::kRecordOverrun},
        {"negative data length", packet({120, 1, 0, 0, 0, 0xf7, 0xff, 0xff, 0xff}),
         EventPacket::kRecordOverrun},
        {"huge data length", packet({120, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}), EventPacket::kRecordOverrun},
        {"data length field cut", packet({120, 1, 0, 0, 0, 5, 0}), EventPacket::kRecordOverrun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        EventPacket p;
        // The packet holds a good record beforehand, so the checks below also show that a refused
        // block does not leave the old record readable.
        p.addInt(3, 3);
        EXPECT_EQ(p.assign(c.bytes.data(), static_cast<int>(c.bytes.size())), c.reason);
        // Exactly one warning for each refusal, with the same reason that assign returns.
        EXPECT_EQ(warnings, std::vector<long>{c.reason});
        // -5 is a marker no reader here would produce; finding it in `id` afterwards shows that
        // the refused reads did not write there.
        int id = -5, value = -5, n = -5;
        char out[4];
        EXPECT_EQ(p.recordType(), EventPacket::kTruncated);
        EXPECT_EQ(p.next(), EventPacket::kTruncated);
        EXPECT_EQ(p.readInt(&id, &value), EventPacket::kTruncated);
        EXPECT_EQ(p.readData(&id, out, &n, sizeof out), EventPacket::kTruncated);
        EXPECT_EQ(id, -5);
        EXPECT_EQ(p.cursor(), 8);
    }
}

TEST(ByteBufferTest, AssignAndClear) {
    ByteBuffer b;
    EXPECT_EQ(b.kind, 0);
    b.assign("abc", 3);
    EXPECT_EQ(b.length, 3);
    EXPECT_EQ(b.data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    b.assign(nullptr, 7);
    EXPECT_TRUE(b.data.empty());
    // With null data the bytes are emptied but the given length is kept, so `length` can differ
    // from the size of `data`.
    EXPECT_EQ(b.length, 7);
    b.assign("abc", 3);
    clearByteBuffer(&b);
    EXPECT_TRUE(b.data.empty());
    EXPECT_EQ(b.length, 0);
}

}  // namespace
