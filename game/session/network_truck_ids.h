// The players' trucks and their semitrailers in a network game. Every
// station makes its own vehicles and offers them to the others under their
// registry ids, which the copies on the other stations take as theirs and
// from which every station reckons the same net id. Each station's
// simulation numbers its vehicles alike, so in a network game a station
// numbers its trucks and semitrailers in a range of its own: station i
// from i × 62, 62 numbers (500 numbers of a block shared by at most 8
// stations). A station never leaves its range, and a peer's vehicle outside
// the peer's range is refused.
#pragma once

#include <cstdint>

class AnmRegistry;

// The numbers of a block one station of a network game numbers its
// vehicles in.
constexpr int kStationVehicleNumbers = 62;

// The first free registry id from `id` on (as findFreeAnmIndex); a truck's
// or semitrailer's id in a network game is kept within the station's range.
// -1 when the range (or a single game's block) is full: the players other
// stations give this one fill it, so that is a refusal, never the end.
int stationTruckAnmIndex(const AnmRegistry& registry, int id);

// The same for station `station` of a game of `stations` stations.
int stationTruckAnmIndex(const AnmRegistry& registry, int id, int station, int stations);

// The truck number `number` (0 to 499) moved into the range of station
// `station` of a game of more than one station.
int stationTruckNumber(int number, int station);

// Whether the vehicle number (0 to 499) lies in the range of `station` (0
// to 7); a station outside that has no range.
bool inStationRange(int number, int station);
