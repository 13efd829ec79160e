// Table walkers and name accessors.
#include "ai/world/world_walkers.h"

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/world_registries.h"

namespace {

// Steps through the world's tables by id and reads names and places by id. The road, node, town,
// service and obstacle walkers share the two templates here and take the table's size afresh on
// each call, so a walk keeps no state but the id its caller holds. The present walkers ask the
// present list instead.
template <class Id>
Id firstOf(size_t count) {
    return count ? Id(0) : Id();
}

template <class Id>
Id nextOf(Id id, size_t count) {
    const Id next(id.value + 1);
    // The check on the old id matters: from -1 the next id would be 0, which is in range, and a
    // finished walk would start again. With three entries, 1 gives 2, and 2 gives the invalid id.
    return id.value >= 0 && next.inRange(count) ? next : Id();
}

}  // namespace

RoadId firstRoadId() {
    return firstOf<RoadId>(roadNetwork().roads.size());
}
RoadId nextRoadId(RoadId id) {
    return nextOf(id, roadNetwork().roads.size());
}
NodeId firstNodeId() {
    return firstOf<NodeId>(roadNetwork().nodes.size());
}
NodeId nextNodeId(NodeId id) {
    return nextOf(id, roadNetwork().nodes.size());
}
TownId firstTownId() {
    return firstOf<TownId>(worldTables().towns.size());
}
TownId nextTownId(TownId id) {
    return nextOf(id, worldTables().towns.size());
}
ServiceId firstServiceId() {
    return firstOf<ServiceId>(worldTables().services.size());
}
ServiceId nextServiceId(ServiceId id) {
    return nextOf(id, worldTables().services.size());
}
ObstacleId firstObstacleId() {
    return firstOf<ObstacleId>(worldTables().obstacles.size());
}
ObstacleId nextObstacleId(ObstacleId id) {
    return nextOf(id, worldTables().obstacles.size());
}

PresentId firstPresent() {
    return presentList().first();
}
PresentId nextPresent(PresentId p) {
    return presentList().next(p);
}

qvVector getNodeCoordinates(NodeId n) {
    return n.isValid() ? toQvVector(nodeAt(n).position) : qvVector();
}
const char* getNodeName(NodeId n) {
    return n.isValid() ? nodeAt(n).nameOrNull() : nullptr;
}
const char* getRoomName(RoomId r) {
    return r.isValid() ? roomAt(r).nameOrNull() : nullptr;
}
const char* getPlayerName(PlayerId p) {
    const AI_Player* record = findPlayerRecord(p);
    return record ? record->nameOrNull() : nullptr;
}
