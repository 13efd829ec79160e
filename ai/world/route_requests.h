// A player's way points and the routes traced to them. Each way point
// carries the key of the request that placed it; a request replaces the
// points of its key, and the player's route is traced anew to the last
// point (the points are kept sorted by key). The record's own operations
// (`setRoute`, `resumeFromTrajectoryEnd`, ...) are declared with it.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

// Puts the way point (pos, key) in place of those of its key and traces the
// route to the last way point. A player without a place is "Internal error
// 92667"; a route still empty afterwards "Internal error 5676" (both end
// the program).
void addRouteRequest(PlayerId player, const PositionId& pos, int key);
// The same, for callers that draw destinations until one can be reached:
// whether a route resulted, without a report when none did.
bool tryRouteRequest(PlayerId player, const PositionId& pos, int key);
// Removes the way points of the key and, when there were any, traces the
// route to the last remaining point; whether any was removed. A route left
// empty while points remain is "Internal error 325697" (fatal).
bool cancelRouteRequest(PlayerId player, int key);
// Starts the player afresh at the place: its vehicle object unloaded when
// it is loaded, route and way points dropped.
void resetPlayerAtPosition(PlayerId player, const PositionId& pos);
