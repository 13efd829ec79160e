/*
 * Moves a truck's number within the player-truck block by a station-dependent offset, then
 * searches for a free registry index from there.
 */
#include "game/network_truck_ids.h"

#include "ai/rules/multiplayer.h"
#include "game/world_objects.h"
#include "vehicles/anm_obj_record.h"
#include "vehicles/world_events.h"

namespace {

constexpr int kStationRange = kPlayerTruckIds / static_cast<int>(kMostStations);

}  // namespace

int stationTruckNumber(int number, int station) {
    if (station <= 0) return number;
    // The remainder wraps high numbers: number 100 at station 7 gives 100 + 7 × 62 = 534, so 34.
    return (number + station * kStationRange) % kPlayerTruckIds;
}

int stationTruckAnmIndex(const AnmRegistry& registry, int id) {
    if (id / kAnmIdsPerBlock == kAnmBlockPlayerTrucks && getStationCount() > 1)
        id = kAnmBlockPlayerTrucks * kAnmIdsPerBlock +
             stationTruckNumber(id % kAnmIdsPerBlock, getStationIndex());
    return findFreeAnmIndex(registry, id);
}
