// The stations of a network game in one order that every station shares:
// their gate ids ascending, the host's first. A station's index in it is
// its player number (its place on the ball world, its share of the
// roadside objects) and the index of its score counter.
#pragma once

#include <cstdint>
#include <vector>

// The session's gate ids, ascending, this station's among them; empty
// without a network game.
std::vector<int32_t> sessionStations();
// This station's index (0 without a network game).
int sessionStationIndex();
// The index of a station's gate id, -1 when it is not in the session.
int sessionStationOf(int32_t gateId);

// This station's share of the objects a module registers: the roadside
// objects of a network game are split among the stations by their number
// modulo the number of stations, each taking those of its own index. A
// single game is one station of index 0.
struct StationShare {
    int stations = 1;
    int index = 0;
};
StationShare sessionStationShare();
