// Closing and opening roads: flags set on or cleared from every curve of a
// road (obstacles and the race start gate), and the closing of the road at
// a place with the route tables rebuilt, so routes go round it.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

// Every curve of the road gets (loses) the flags of the mask; a road out
// of range changes nothing.
void setRoadCurveFlags(RoadId road, uint32_t mask);
void clearRoadCurveFlags(RoadId road, uint32_t mask);
// The same on the curves that do not carry `keep`.
void clearRoadCurveFlagsUnless(RoadId road, uint32_t mask, uint32_t keep);
// The same on the place's road (nothing for a place at a node only).
void setRoadCurveFlags(const PositionId& place, uint32_t mask);
void clearRoadCurveFlags(const PositionId& place, uint32_t mask);
// The place's road closed both ways (opened), then the route tables built
// afresh.
void closeRoadAt(const PositionId& place);
void openRoadAt(const PositionId& place);
