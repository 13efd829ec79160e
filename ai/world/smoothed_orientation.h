// The orientation of a vehicle the simulation moves, smoothed along its
// route: the headings of the road every metre up to 15 m behind and ahead
// are averaged on the circle and the slope is taken from the mean tangent,
// so a vehicle drawn there does not snap round at the joints between
// curves. The game asks for it every frame for every vehicle it shows; it
// makes no allocation.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "ai/world/road_geometry.h"
#include "engine/matrix.h"

// Samples taken each way, one metre apart.
constexpr int kSmoothingSamples = 15;

// The plain orientation of the place for no player, for a player at its
// route's end (waiting, without a route, or at the last hop's node) and
// where the route leaves no whole metre to sample either way. An invalid
// place or player ends the program ("Invalid id").
dmatrix orientationSmoothed(PlayerId player, const PositionId& pos);
qvMatrix getOrientationSmoothed(PlayerId player, PositionId pos);

// How many one-metre samples the player's route leaves room for either way
// of the place, at most 15; the route is probed 15.1 m each way.
int smoothingWindow(PlayerId player, const PositionId& pos);

// The mean of `count` headings (radians) in order, each first brought
// within half a turn of the running mean (shifted by 0.01, so that two
// opposite headings settle one way).
double meanHeading(const double* headings, int count);
