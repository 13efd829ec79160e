// The ranges the stations of a network game number their trucks and
// semitrailers in.
#include <gtest/gtest.h>

#include <set>

#include "engine/anm_registry.h"
#include "game/session/network_truck_ids.h"
#include "vehicles/placement/anm_obj_record.h"

namespace {

TEST(NetworkTruckIds, EachStationNumbersItsTrucksInARangeOfItsOwn) {
    struct Case {
        int number, station, expected;
    };
    const Case cases[] = {
        {0, 0, 0},    {7, 0, 7},     // the first station: as counted
        {62, 0, 0},   {130, 0, 6},   // ... within its own 62 numbers
        {0, 1, 62},   {5, 1, 67},    // the second station from 62
        {0, 7, 434},  {70, 7, 442},  // the last station's 71st truck stays in its range
        {499, 1, 65}, {62, 1, 62},   // a count past the range goes round within it
        {0, -1, 0},   {3, 8, 3},     // no station, or one beyond the eighth: as counted
    };
    for (const Case& c : cases)
        EXPECT_EQ(stationTruckNumber(c.number, c.station), c.expected)
            << c.number << " of station " << c.station;
}

TEST(NetworkTruckIds, NoCountOfAnyStationReachesAnotherStationsRange) {
    std::set<int> taken[8];
    for (int station = 0; station < 8; ++station)
        for (int number = 0; number < 500; ++number) {
            const int n = stationTruckNumber(number, station);
            EXPECT_TRUE(inStationRange(n, station)) << number << " of station " << station << " gave " << n;
            taken[station].insert(n);
        }
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            for (int n : taken[a]) EXPECT_EQ(taken[b].count(n), 0u) << n << " of stations " << a << ", " << b;
    EXPECT_FALSE(inStationRange(0, -1));
    EXPECT_FALSE(inStationRange(496, 8));
    EXPECT_FALSE(inStationRange(124, 1));
}

class StationRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        for (int cls : {kAnmBlockPlayerTrucks, kAnmBlockSemitrailers}) registry.addClass(cls);
        registry.createStateMod("aa");
    }
    AnmRegistry registry;
};

TEST_F(StationRegistry, AStationsFreeIdStaysInItsRangeAndRunsOutThere) {
    const int trailers = kAnmBlockSemitrailers * kAnmIdsPerBlock;
    // The second station of two: its semitrailers from 101062.
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers, 1, 2), trailers + 62);
    registry.createObject(trailers + 62, "aa");
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers, 1, 2), trailers + 63);
    // The range's last number taken: the search goes round to its start,
    // not on into the third station's numbers.
    registry.createObject(trailers + 123, "aa");
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers + 61, 1, 2), trailers + 63);
    // A single game counts on through the whole block.
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers + 62, 0, 1), trailers + 63);
    // The range full (the players other stations gave this one): no
    // number, and the game goes on; a single game's full block likewise.
    for (int n = 62; n < 124; ++n) registry.createObject(trailers + n, "aa");
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers, 1, 2), -1);
    for (int n = 0; n < 500; ++n) registry.createObject(trailers + n, "aa");
    EXPECT_EQ(stationTruckAnmIndex(registry, trailers + 7, 0, 1), -1);
}

}  // namespace
