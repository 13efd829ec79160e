// Placing presents: fuel cans, containers with an offer, semitrailers at
// their bases, loaded semitrailers waiting on the road (missions) and
// parked cars, each class topped up to the game configuration's target at
// free nodes of its name prefix; and the objects obstacles put on roads.
#pragma once

#include <memory>

#include "ai/world/ai_ids.h"
#include "ai/world/present_record.h"

// Presents stand at least this far from the live player when the world is
// topped up during the game.
constexpr double kPresentDistanceInGame = 700.0;

// The index of the present class in the game-wide counts and targets; -1
// for flags of no class.
int presentClassIndex(int32_t flags);

// Appends the record to the present list and tells the game (event 1). The
// caller has counted it and marked its node.
PresentId registerPresent(std::unique_ptr<PresentRecord> present);

// A random free node whose name begins with the prefix and that stands at
// least `minDistance` from the live player (the origin without one).
NodeId pickPresentNode(const char* prefix, double minDistance);
// A roadside object of the kind, the less used ones more likely; its use
// count goes up. -1 ("Internal error 9874") when no object has the kind.
int pickPresentLook(int kind);
// A semitrailer model for a present; with a node, the nearest town decides
// between tankers and the others. Each placement makes the model less
// likely the next time.
VehicleId pickSemitrailerModel(NodeId node);

// Tops up every class; the start passes 0, the game `kPresentDistanceInGame`.
void createPresents(double minDistance);
// The handler of the periodic task "updatePresents".
void updatePresents();
// An obstacle's object at the node, counted with the parked cars.
void createPresentAtNode(NodeId node);
// A new game's presents, with the obstacle objects of the road works in
// the regular and the race modes.
void placeStartPresents();
