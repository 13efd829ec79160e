#include "game/network/session_stations.h"

#include <algorithm>

#include "game/network/simulation_gate.h"

namespace {

// The stations the running session's gate sees; none without one.
std::vector<int32_t> gateStationIds() {
    SimulationGate* gate = sessionSimulationGate();
    return gate ? gate->stationIds() : std::vector<int32_t>{};
}

int32_t gateLocalStationId() {
    SimulationGate* gate = sessionSimulationGate();
    return gate ? gate->localStationId() : 0;
}

}  // namespace

std::vector<int32_t> sessionStations() {
    std::vector<int32_t> ids = gateStationIds();
    if (ids.empty()) return ids;
    const int32_t local = gateLocalStationId();
    if (std::find(ids.begin(), ids.end(), local) == ids.end()) ids.push_back(local);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int sessionStationIndex() {
    const int index = sessionStationOf(gateLocalStationId());
    return index < 0 ? 0 : index;
}

int sessionStationOf(int32_t gateId) {
    const std::vector<int32_t> ids = sessionStations();
    const auto at = std::find(ids.begin(), ids.end(), gateId);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}

StationShare sessionStationShare() {
    // The gate lists the other stations only: the count is the session's
    // whole list, this station's own entry among them.
    const std::vector<int32_t> ids = sessionStations();
    StationShare share;
    if (ids.size() > 1) {
        share.stations = static_cast<int>(ids.size());
        share.index = sessionStationIndex();
    }
    return share;
}
