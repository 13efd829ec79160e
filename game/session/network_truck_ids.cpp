/*
 * Keeps the trucks and semitrailers of each network station in a separate number range, so that
 * stations numbering alike do not collide. A wanted id is split into block and number, the number
 * is folded into the station's range, and the registry is then searched from there, wrapping
 * inside the range. Other blocks, and games of one station, use the ordinary free-id search.
 */
#include "game/session/network_truck_ids.h"

#include "ai/rules/multiplayer.h"
#include "engine/anm_registry.h"
#include "game/session/world_objects.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/world_events.h"

static_assert(kStationVehicleNumbers * static_cast<int>(kMostStations) <= kPlayerTruckIds,
              "the stations' ranges must fit in a block");

int stationTruckNumber(int number, int station) {
    if (station < 0 || station >= static_cast<int>(kMostStations) || number < 0) return number;
    // Station 2 starts at 124, so number 70 becomes 124 + 8 = 132. A number already in the range
    // stays as it is.
    return station * kStationVehicleNumbers + number % kStationVehicleNumbers;
}

bool inStationRange(int number, int station) {
    if (station < 0 || station >= static_cast<int>(kMostStations)) return false;
    const int first = station * kStationVehicleNumbers;
    return number >= first && number < first + kStationVehicleNumbers;
}

int stationTruckAnmIndex(const AnmRegistry& registry, int id, int station, int stations) {
    const int block = id / kAnmIdsPerBlock;
    if ((block != kAnmBlockPlayerTrucks && block != kAnmBlockSemitrailers) || stations <= 1 || station < 0 ||
        station >= static_cast<int>(kMostStations))
        return freeAnmIndexOrNone(registry, id);
    // The station's range only: past its end the search goes on at its
    // start, never into the next station's numbers.
    const int first = station * kStationVehicleNumbers;
    const int base = block * kAnmIdsPerBlock + first;
    int offset = stationTruckNumber(id % kAnmIdsPerBlock, station) - first;
    // Tries each number of the range once, so a full range ends the loop instead of circling
    // forever.
    for (int tries = 0; tries < kStationVehicleNumbers; ++tries) {
        if (!registry.getObject(base + offset)) return base + offset;
        offset = (offset + 1) % kStationVehicleNumbers;
    }
    return -1;
}

int stationTruckAnmIndex(const AnmRegistry& registry, int id) {
    return stationTruckAnmIndex(registry, id, getStationIndex(), getStationCount());
}
