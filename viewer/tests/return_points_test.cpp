// The return points of the return-point nodes and the small tables of the
// jump to an event.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "viewer/jump_to_event.h"

namespace {

// A return-point node: value = 10 × id + n, n entries, then the name bytes.
TagRecord node(int value, const std::vector<qvVector>& points, const std::string& name = "",
               int extraWords = 0) {
    TagRecord t;
    t.code = kReturnPointEvent;
    t.value = value;
    std::vector<uint32_t> w;
    auto put = [&w](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        w.push_back(u);
    };
    // The points come in pairs, a place and then its direction, six words to an entry. The list
    // must therefore hold an even number of vectors, as an odd one would make points[i + 1] read
    // past its end.
    for (size_t i = 0; i < points.size(); i += 2) {
        for (float f : {points[i].x, points[i].y, points[i].z}) put(f);
        for (float f : {points[i + 1].x, points[i + 1].y, points[i + 1].z}) put(f);
    }
    if (!name.empty()) {
        // Rounding up from size + 4 leaves at least one zero byte after the name: 8 characters
        // take 3 words, 7 take 2.
        std::vector<uint32_t> bytes((name.size() + 4) / 4, 0);
        std::memcpy(bytes.data(), name.data(), name.size());
        w.insert(w.end(), bytes.begin(), bytes.end());
    }
    w.resize(w.size() + extraWords, 0);
    t.wordCount = static_cast<int32_t>(w.size()) | (1 << 30);  // the kind's high bits are not part of it
    t.words = std::make_unique<uint32_t[]>(w.size());
    std::copy(w.begin(), w.end(), t.words.get());
    return t;
}

class ReturnPointsTest : public ::testing::Test {
protected:
    // The record is a global that outlives each test, and a node whose id it already holds is
    // passed over, so every test starts again from id 0.
    void SetUp() override { resetReturnPoints({1, 2, 3}, {0, 1, 0}); }
    ReturnPoints& rp = returnPoints;
};

TEST_F(ReturnPointsTest, TheStartRecordHoldsTheStartPlace) {
    EXPECT_EQ(rp.id, 0);
    EXPECT_EQ(rp.count, 1);
    EXPECT_FLOAT_EQ(rp.nearest.z, 3);
    EXPECT_FLOAT_EQ(rp.nearestDir.y, 1);
    EXPECT_STREQ(rp.roomName, "");
}

TEST_F(ReturnPointsTest, TheNearestOfTheEntriesIsTakenOnce) {
    std::vector<qvVector> pts;
    for (int i = 0; i < 5; ++i) {
        pts.push_back({static_cast<float>(10 * i), 0, 0});
        pts.push_back({0, static_cast<float>(i), 0});
    }
    // 35 is id 3 with 5 entries. From x = 21 the entries lie 21, 11, 1, 9 and 19 away, so the
    // third wins, and its direction's y of 2 shows that the pair stayed together.
    TagRecord t = node(35, pts);
    const qvVector at(21, 0, 0);
    takeReturnPoints(&t, &at, &rp);
    EXPECT_EQ(rp.id, 3);
    EXPECT_EQ(rp.count, 5);
    EXPECT_FLOAT_EQ(rp.nearest.x, 20);
    EXPECT_FLOAT_EQ(rp.nearestDir.y, 2);
    EXPECT_FLOAT_EQ(rp.points[4].x, 40);
    // The same id again changes nothing, even from another place.
    const qvVector elsewhere(0, 0, 0);
    takeReturnPoints(&t, &elsewhere, &rp);
    // A new choice from the origin would have given 0 here.
    EXPECT_FLOAT_EQ(rp.nearest.x, 20);
}

TEST_F(ReturnPointsTest, EqualDistancesKeepTheFirst) {
    // Both places are 1 away; the direction's x, 1 or 2, tells which entry was taken.
    TagRecord t = node(22, {{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const qvVector at(0, 0, 0);
    takeReturnPoints(&t, &at, &rp);
    EXPECT_FLOAT_EQ(rp.nearest.x, -1);
    EXPECT_FLOAT_EQ(rp.nearestDir.x, 1);
}

TEST_F(ReturnPointsTest, AMultipleOfTenChangesOnlyIdAndCount) {
    TagRecord t = node(40, {});
    const qvVector at(0, 0, 0);
    takeReturnPoints(&t, &at, &rp);
    EXPECT_EQ(rp.id, 4);
    EXPECT_EQ(rp.count, 0);
    // Still the start place's x from SetUp, as there was no entry to choose from.
    EXPECT_FLOAT_EQ(rp.nearest.x, 1);
}

TEST_F(ReturnPointsTest, ANodeTooShortForItsEntriesIsIgnored) {
    // Two entries need 12 words and this node has 6, so even the id must stay as it was.
    TagRecord t = node(12, {{5, 0, 0}, {0, 1, 0}});  // says 2 entries, holds 1
    const qvVector at(0, 0, 0);
    takeReturnPoints(&t, &at, &rp);
    EXPECT_EQ(rp.id, 0);
    EXPECT_EQ(rp.count, 1);
}

TEST_F(ReturnPointsTest, TheRoomNameIsReadFromTheWordsAndKeptWhenNoRoomExists) {
    qvGroupNode room("yard0001");
    NameTable::define("yard0001", static_cast<qvNode*>(&room));
    TagRecord named = node(51, {{5, 0, 0}, {0, 1, 0}}, "yard0001 trailing");
    const qvVector at(0, 0, 0);
    takeReturnPoints(&named, &at, &rp);
    EXPECT_STREQ(rp.roomName, "yard0001");
    // A name no room has, and no world to ask for the camera's room: the
    // record keeps the name it had.
    TagRecord unknown = node(61, {{5, 0, 0}, {0, 1, 0}}, std::string(40, 'q'));
    // The new id 6 matters: with 5 again the node would be skipped before its name was looked at.
    takeReturnPoints(&unknown, &at, &rp);
    EXPECT_EQ(rp.id, 6);
    EXPECT_STREQ(rp.roomName, "yard0001");
    // The table still points at the local room, so it is emptied before the room goes.
    NameTable::clear();
}

TEST(JumpTables, NoPlayerShiftsAndRoadSlots) {
    const int k[] = {-5, 5, 7, -12, -15, 15, 17, -22, -25, 25, 27, -32, -35, 35};
    for (int w = 1; w <= 14; ++w) EXPECT_EQ(noPlayerShift(w), k[w - 1]) << w;
    // Half the argument, rounded down, but at least 1: 5 gives 2 and 0 gives 1.
    EXPECT_EQ(roadSlots(30), 15);
    EXPECT_EQ(roadSlots(5), 2);
    EXPECT_EQ(roadSlots(0), 1);
}

}  // namespace
