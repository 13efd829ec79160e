// The station name table of a network game.
#include "game/app/station_names.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/game_state.h"

namespace {

TEST(StationNames, AddFindAndJoin) {
    resetGameState();
    EXPECT_EQ(addStationName("alpha"), 0);
    EXPECT_EQ(addStationName("beta"), 1);
    // A name already in the table is refused and adds nothing, so the count on the next line stays
    // at 2.
    EXPECT_EQ(addStationName("alpha"), kStationRefused);
    EXPECT_EQ(stationCount(), 2);
    EXPECT_EQ(findStationName("beta"), 1);
    EXPECT_EQ(findStationName("gamma"), -1);
    markStationJoined(1);
    EXPECT_TRUE(stationJoined(1));
    EXPECT_FALSE(stationJoined(0));
    clearStationNames();
    EXPECT_EQ(stationCount(), 0);
    EXPECT_EQ(findStationName("alpha"), -1);
}

// With one name listed, index 0 is the only valid one. Index 1 is the first free place, 7 the last
// slot and 8 the first past the table, so the limit checked is the count of names and not just the
// size of the array.
TEST(StationNames, IndexesFromOutsideAreIgnored) {
    resetGameState();
    addStationName("one");
    for (int index : {-1, 1, 7, 8, 255, 1 << 30}) {
        markStationJoined(index);
        EXPECT_FALSE(stationJoined(index)) << index;
    }
    // The ignored marks must not have landed on the one real entry either.
    EXPECT_FALSE(stationJoined(0));
}

TEST(StationNames, ARemovedEntryLeavesItsPlaceAndNameFree) {
    resetGameState();
    for (const char* name : {"host", "left", "stays"}) addStationName(name);
    markStationJoined(0);
    markStationJoined(2);
    // Later entries move down by one and take their joined marks along: "stays" goes from index 2
    // to 1 and is still joined there, so an index kept from before a removal may mean another
    // station.
    removeStationName(1);
    ASSERT_EQ(stationCount(), 2);
    EXPECT_STREQ(stationName(0), "host");
    EXPECT_TRUE(stationJoined(0));
    EXPECT_STREQ(stationName(1), "stays");
    EXPECT_TRUE(stationJoined(1));
    EXPECT_STREQ(stationName(2), "");
    EXPECT_EQ(findStationName("left"), -1);
    EXPECT_EQ(addStationName("left"), 2);  // the name can be listed again
    // Index 2 held the joined mark of "stays" before the removal. A name added there must start as
    // not joined.
    EXPECT_FALSE(stationJoined(2));
    // Indexes outside the list change nothing.
    for (int index : {-1, 3, 8, 1 << 30}) removeStationName(index);
    EXPECT_EQ(stationCount(), 3);
    // A full table takes a name again once one leaves.
    for (int i = 3; i < kStationSlots; ++i) addStationName(("s" + std::to_string(i)).c_str());
    EXPECT_EQ(addStationName("ninth"), kStationRefused);
    removeStationName(kStationSlots - 1);
    EXPECT_EQ(addStationName("ninth"), kStationSlots - 1);
}

TEST(StationNames, LongNamesAreCutAndANinthIsRefused) {
    resetGameState();
    EXPECT_EQ(addStationName("a-very-long-station-name"), 0);
    // The 24 characters given are cut to the first 15, and the cut form is what a look-up finds.
    EXPECT_EQ(std::string(stationName(0)), "a-very-long-sta");
    EXPECT_EQ(findStationName("a-very-long-sta"), 0);
    for (int i = 1; i < kStationSlots; ++i) EXPECT_EQ(addStationName(("s" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(addStationName("ninth"), kStationRefused);
    EXPECT_EQ(stationCount(), kStationSlots);
}

}  // namespace
