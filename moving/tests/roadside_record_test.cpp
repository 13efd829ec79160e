// The state record of an unloaded roadside object.
#include "moving/roadside_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/pos_angles.h"

TEST(RoadsideRecordTest, RoundTripAtItsOffsets) {
    RoadsideRecord r;
    r.aoNumber = 31;
    r.subtype = 7;
    r.guest = 1;
    r.scheduled = 1;
    r.V = qvVector(1, 2, 3);
    r.iW = qvVector(0.5f, 0, -0.5f);
    r.M = matrixFromPosAngles(10, 20, 1, 0.3, 0, 0);
    setRoadsideName(r.roomName, "room0001");
    setRoadsideName(r.nodeName, "bin");
    // The bytes are checked at fixed offsets first, since a round trip alone would also pass if
    // writer and reader had moved a field together.
    const std::vector<uint8_t> bytes = writeRoadsideRecord(r);
    ASSERT_EQ(bytes.size(), RoadsideRecord::kSize);
    int32_t ao;
    std::memcpy(&ao, bytes.data(), 4);
    EXPECT_EQ(ao, 31);
    float vy, x;
    // V starts at byte 20, which puts its y at 24. M starts at 44 with 12 bytes to a row, so its
    // position row is 36 bytes further on, at 80.
    std::memcpy(&vy, bytes.data() + 24, 4);
    std::memcpy(&x, bytes.data() + 44 + 36, 4);
    EXPECT_EQ(vy, 2.0f);
    EXPECT_EQ(x, 10.0f);
    // M's four rows end at 44 + 48 = 92, where the room name starts; its 32 bytes put the node
    // name at 124.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 92), "room0001");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 124), "bin");

    RoadsideRecord back;
    ASSERT_TRUE(readRoadsideRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.subtype, 7);
    EXPECT_EQ(back.guest, 1);
    EXPECT_EQ(back.scheduled, 1);
    EXPECT_EQ(back.iW.z, -0.5f);
    EXPECT_EQ(back.M.row[3].y, 20.0f);
    EXPECT_STREQ(back.roomName, "room0001");
    EXPECT_STREQ(back.nodeName, "bin");
}

TEST(RoadsideRecordTest, NamesAreCutAndShortRecordsRefused) {
    RoadsideRecord r;
    const std::string longName(40, 'n');
    setRoadsideName(r.nodeName, longName.c_str());
    // Of the 40 characters 31 are kept, leaving the last byte of the 32 for the closing zero.
    EXPECT_EQ(std::strlen(r.nodeName), 31u);
    std::vector<uint8_t> bytes = writeRoadsideRecord(r);
    // A name field without its zero reads as its first 31 characters.
    std::memset(bytes.data() + 92, 'r', 32);
    RoadsideRecord back;
    ASSERT_TRUE(readRoadsideRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(std::string(back.roomName), std::string(31, 'r'));
    EXPECT_EQ(std::strlen(back.nodeName), 31u);
    // One byte too few is enough for a refusal, and a null pointer with size 0 is refused in the
    // same way.
    EXPECT_FALSE(readRoadsideRecord(bytes.data(), RoadsideRecord::kSize - 1, back));
    EXPECT_FALSE(readRoadsideRecord(nullptr, 0, back));
}
