// The helicopter's 160-byte data block.
#include "vehicles/helicopters/copter_record.h"

#include <gtest/gtest.h>

#include "testkit/vehicle_message_writer.h"

namespace {

// Checks the data block in both directions: writing a record, reading it back, and refusing blocks
// of the wrong size or with unterminated names. The block is also compared with one built by the
// test kit's own writer, because a field misplaced alike in writing and reading would survive a
// round trip unnoticed.
TEST(CopterRecord, RoundTripAtItsOffsets) {
    CopterRecord c;
    c.techIndex = 7;
    c.controllerState = 1;
    c.targetNumber = 12;
    c.replica = 1;
    c.bodyWord = -5;
    c.V = qvVector(1, 2, 3);
    c.W = qvVector(0, 0, 0.5f);
    c.M = translationMatrix(10, 20, 30);
    c.controllerValue = 42;
    c.roomName = "room0001";
    c.modelName = std::string(40, 'k');  // cut to 31
    const std::vector<uint8_t> bytes = serialiseCopterRecord(c);
    // The names take the last 64 bytes: the room from 96 to 127 and the model from 128 to 159,
    // each with its final byte kept for the terminator.
    ASSERT_EQ(bytes.size(), 160u);
    EXPECT_EQ(bytes[96], 'r');
    EXPECT_EQ(bytes[127], 0);
    EXPECT_EQ(bytes[128], 'k');
    EXPECT_EQ(bytes[159], 0);

    CopterRecord back;
    ASSERT_TRUE(parseCopterRecord(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(back.techIndex, 7);
    EXPECT_EQ(back.targetNumber, 12);
    EXPECT_EQ(back.bodyWord, -5);
    EXPECT_FLOAT_EQ(back.V.z, 3);
    EXPECT_FLOAT_EQ(back.M.row[3].y, 20);
    EXPECT_FLOAT_EQ(back.controllerValue, 42);
    EXPECT_EQ(back.roomName, "room0001");
    EXPECT_EQ(back.modelName, std::string(31, 'k'));

    testkit::CopterBytes w;
    w.techIndex = 7;
    w.state = 1;
    w.target = 12;
    w.replica = 1;
    w.word = -5;
    w.V = c.V;
    w.W = c.W;
    w.M = c.M;
    w.value = 42;
    w.room = "room0001";
    w.model = std::string(31, 'k');
    EXPECT_EQ(testkit::copterRecord(w), bytes);
}

TEST(CopterRecord, RefusesCutRecordsAndUnterminatedNames) {
    CopterRecord c;
    testkit::CopterBytes w;
    w.room = "room0001";
    std::vector<uint8_t> good = testkit::copterRecord(w);
    EXPECT_TRUE(parseCopterRecord(good.data(), good.size(), &c));
    EXPECT_FALSE(parseCopterRecord(good.data(), good.size() - 1, &c));
    // One byte too many is refused like one too few: the size must be 160 exactly.
    good.push_back(0);
    EXPECT_FALSE(parseCopterRecord(good.data(), good.size(), &c));
    EXPECT_FALSE(parseCopterRecord(nullptr, 160, &c));
    w.room = std::string(32, 'r');
    std::vector<uint8_t> longRoom = testkit::copterRecord(w);
    EXPECT_FALSE(parseCopterRecord(longRoom.data(), longRoom.size(), &c));
    // The room is made valid again, so the model name alone causes the refusal.
    w.room = "r";
    w.model = std::string(32, 'm');
    std::vector<uint8_t> longModel = testkit::copterRecord(w);
    EXPECT_FALSE(parseCopterRecord(longModel.data(), longModel.size(), &c));
}

}  // namespace
