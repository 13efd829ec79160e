// Where the trucks of the simulation's players stand on their road: racers
// in two rows of alternating lanes by their start slot, everybody else on
// the outermost lane of the right-hand half. Lanes count outwards from the
// centre line, 3.5 wide; lane k lies between k and k + 1 lane widths right
// of the centre line, negative lanes on the other half.
#pragma once

#include "ai/world/ai_ids.h"
#include "engine/math.h"

struct LocalRoadParameters;

constexpr double kStandardLaneWidth = 3.5;

// Slots 0..3: 0 for even, -1 for odd; slots 4 and on: -1 for even, 0 for
// odd.
int raceLane(int slot);
// The outermost lane of a road `width` wide: n - 1 with n the lanes of
// 3.5 that fit its half (rounded to the nearest), 0 when none fits.
int outermostLane(double roadWidth);
// The translation by (lane + 0.5) × laneWidth along the road's right axis,
// in the road's frame `orientation`.
qvMatrix laneMatrix(int lane, double laneWidth, const qvMatrix& orientation);

// The placement of a player's truck at its position: the race lane of its
// slot when it races or the game is networked, else the outermost lane;
// `road` gets the road's record.
qvMatrix playerStartMatrix(PlayerId player, LocalRoadParameters& road, bool networkGame);
// The race lane when the player races, else lane 0.
qvMatrix playerLaneMatrix(PlayerId player);
