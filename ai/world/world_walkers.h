// The walkers the game's map screen and event code step through the tables
// with, and the accessors of their names and places. They report nothing:
// callers pass ids from the walkers or from validated places, and an id
// outside its table gives an empty answer (the zero vector, null). The
// player walkers are in player_list.h.
#pragma once

#include "ai/world/ai_ids.h"
#include "engine/vector.h"

// Each "first" gives the table's first id, or -1 when it is empty; each
// "next" gives id + 1 while that is still in the table, else -1.
RoadId firstRoadId();
RoadId nextRoadId(RoadId id);
NodeId firstNodeId();
NodeId nextNodeId(NodeId id);
TownId firstTownId();
TownId nextTownId(TownId id);
ServiceId firstServiceId();
ServiceId nextServiceId(ServiceId id);
ObstacleId firstObstacleId();
ObstacleId nextObstacleId(ObstacleId id);

// The present list in creation order; the list end stays the list end.
PresentId firstPresent();
PresentId nextPresent(PresentId p);

qvVector getNodeCoordinates(NodeId n);
// Null when the name is empty.
const char* getNodeName(NodeId n);
const char* getRoomName(RoomId r);
const char* getPlayerName(PlayerId p);
