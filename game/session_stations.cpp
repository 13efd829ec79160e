/*
 * Numbers the network game's stations by their place in the sorted list of gate ids, so stations
 * that see the same ids agree on the numbers.
 */
#include "game/session_stations.h"

#include <algorithm>

#include "game/session_game_link.h"

std::vector<int32_t> sessionStations() {
    std::vector<int32_t> ids = sessionGameLink().gateStationIds();
    // No ids means no list: the local id is not added then.
    if (ids.empty()) return ids;
    const int32_t local = sessionGameLink().gateLocalStationId();
    if (std::find(ids.begin(), ids.end(), local) == ids.end()) ids.push_back(local);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int sessionStationIndex() {
    const int index = sessionStationOf(sessionGameLink().gateLocalStationId());
    return index < 0 ? 0 : index;
}

int sessionStationOf(int32_t gateId) {
    const std::vector<int32_t> ids = sessionStations();
    const auto at = std::find(ids.begin(), ids.end(), gateId);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}
