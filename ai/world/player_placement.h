// Placing the players whose vehicles the game drives. Every frame the game
// reports such a vehicle's matrix, and its point becomes a place on the
// road network that agrees with the player's route: preferably the nearest
// place within 50 m behind or ahead of where the player was (the limited
// placement), else the nearest place anywhere on its route, else on the
// whole network or in the room the game names. A change of road is told to
// the race rules; a vehicle that has left its route and every road of its
// room is traced anew towards its destination.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "engine/matrix.h"

// The window on the route behind and ahead of the current place, and the
// largest jump a limited placement accepts.
constexpr double kPlacementWindow = 50.0;
// Below this distance a placement is accepted whatever the height.
constexpr double kPlacementNear = 3.0;
// A place this close to the route's last node is at that node.
constexpr double kPlacementEndSnap = 0.1;
// A road of the room this far above the reported point is not where the
// vehicle is.
constexpr double kRetraceHeight = 4.0;

// Places the player at the point (limited: near its current place on the
// route) and tells the race rules when the road changed.
void setPlayerPosition(PlayerId player, dvector3 const& v, bool limited);
void setPlayerPosition(RoomId room, PlayerId player, dvector3 const& v, bool limited);

// The three placements: near the current place on the route; anywhere on
// the route (the network when the route yields nothing; a one-hop route's
// node whatever the point); in the room when the player has no route.
void placePlayerLimited(PlayerId player, dvector3 const& v);
void placePlayerOnRoute(PlayerId player, dvector3 const& v);
void placePlayerInRoom(RoomId room, PlayerId player, dvector3 const& v);

// The place the human driver's navigator starts from: the player's place,
// or while it has no route the nearest place among the room's curves that
// the vehicles' search does not skip.
void setPlayerPositionV(RoomId room, PlayerId player, dvector3 const& v);
// Traces a game-driven player that is far from its route and from every
// road of its room (room -1: nothing is known, nothing is done) anew to its
// route's last node.
void seeIfMustBeRetraced(RoomId room, PlayerId player);
