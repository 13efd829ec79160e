// The players' trucks in a network game. Every station makes its own
// player's truck and offers it to the others under its registry id, which
// the copies on the other stations take as theirs and from which every
// station reckons the same net id. Each station's simulation numbers its
// trucks alike (the population is made the same on every station), so in a
// network game a station numbers its trucks in a range of its own: station
// i from i × 62 (500 numbers shared by at most 8 stations).
#pragma once

#include <cstdint>

class AnmRegistry;

// The first free registry id from `id` on (as findFreeAnmIndex); a truck's
// id in a network game first moved into the station's range.
int stationTruckAnmIndex(const AnmRegistry& registry, int id);

// The truck number `number` (0 to 499) moved into the range of station
// `station` of a game of more than one station.
int stationTruckNumber(int number, int station);
