// Closing and opening roads.
#include "ai/rules/road_closing.h"

#include "ai/world/road_curve.h"
#include "ai/world/road_network.h"
#include "ai/world/road_records.h"
#include "ai/world/route_search.h"

namespace {

// Changes flag bits on all curves of one road, and rebuilds the route tables when a road is closed
// or opened at a place. Every change goes through this lookup, which answers null for a none or
// out-of-range id. The plain flag functions leave the route tables alone.
AI_Road* roadOrNull(RoadId road) {
    const auto& roads = roadNetwork().roads;
    if (road.isNone() || road.value < 0 || static_cast<size_t>(road.value) >= roads.size()) return nullptr;
    return &roadAt(road);
}

}  // namespace

void setRoadCurveFlags(RoadId road, uint32_t mask) {
    if (AI_Road* r = roadOrNull(road))
        for (auto& curve : r->curves) curve->flags |= mask;
}

void clearRoadCurveFlags(RoadId road, uint32_t mask) {
    if (AI_Road* r = roadOrNull(road))
        for (auto& curve : r->curves) curve->flags &= ~mask;
}

void clearRoadCurveFlagsUnless(RoadId road, uint32_t mask, uint32_t keep) {
    // One shared bit with `keep` is enough to spare a curve: with mask 0x3 and keep 0x8, flags 0xB
    // stay and 0x3 become 0.
    if (AI_Road* r = roadOrNull(road))
        for (auto& curve : r->curves)
            if (!(curve->flags & keep)) curve->flags &= ~mask;
}

void setRoadCurveFlags(const PositionId& place, uint32_t mask) {
    setRoadCurveFlags(place.road, mask);
}

void clearRoadCurveFlags(const PositionId& place, uint32_t mask) {
    clearRoadCurveFlags(place.road, mask);
}

void closeRoadAt(const PositionId& place) {
    setRoadCurveFlags(place, kCurveClosedBothWays);
    // The tables are rebuilt after the flags are set, so that they are built from the closed road.
    initRouteTracers();
}

void openRoadAt(const PositionId& place) {
    // Closings are not counted: one opening undoes any number of them, and the curves' other flags
    // stay.
    clearRoadCurveFlags(place, kCurveClosedBothWays);
    initRouteTracers();
}
