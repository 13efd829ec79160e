// The ranges the stations of a network game number their trucks in.
#include <gtest/gtest.h>

#include <set>

#include "game/network_truck_ids.h"

namespace {

TEST(NetworkTruckIds, EachStationNumbersItsTrucksInARangeOfItsOwn) {
    struct Case {
        int number, station, expected;
    };
    const Case cases[] = {
        {0, 0, 0},    {7, 0, 7},   // single play and the first station: as counted
        {0, 1, 62},   {5, 1, 67},  // the second station from 62
        {0, 7, 434},  {70, 7, 4},  // the last station's range wraps to the block's start
        {499, 1, 61}, {0, -1, 0},  // the block's end wraps; no station: as counted
    };
    for (const Case& c : cases)
        EXPECT_EQ(stationTruckNumber(c.number, c.station), c.expected)
            << c.number << " of station " << c.station;
}

TEST(NetworkTruckIds, TheFirstTrucksOfEightStationsNeverMeet) {
    std::set<int> taken;
    for (int station = 0; station < 8; ++station)
        for (int number = 0; number < 62; ++number)
            EXPECT_TRUE(taken.insert(stationTruckNumber(number, station)).second)
                << number << " of station " << station;
}

}  // namespace
