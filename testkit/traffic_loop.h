// TrafficLoop: a closed road for the computer drivers, laid over the
// fixture road's flat asphalt (FixtureRoad, height 0): a rectangle with
// rounded corners driven anticlockwise, one road of the simulation's network
// per side (each a straight and the bend after it), 14 m wide so that two
// lanes of 3.5 lie right of the centre line, with a margin of 1 m. On the first straight a light
// zone covers the approach to a stop line, tagged as the scene files tag
// them: zone kind 29, code 0 (it follows the light cycle's go flag), and the
// stop line's plane as four float words.
#pragma once

#include <vector>

#include "engine/math.h"
#include "testkit/road_network_builder.h"

class qvNode;
class ShapeNode;

namespace testkit {

struct TrafficLoop {
    static constexpr double kRoadWidth = 14.0;
    static constexpr double kLaneWidth = 3.5;
    // The roads' value: a margin of 1 m beside them.
    static constexpr double kRoadValue = 0.1;
    // The straights: x = ±kHalfX and y = kBottom, kTop; bends of kRadius.
    static constexpr float kHalfX = 60.0f;
    static constexpr float kBottom = -60.0f;
    static constexpr float kTop = 240.0f;
    static constexpr float kRadius = 25.0f;
    // The stop line crosses the first straight (x = kHalfX, driven towards
    // +y) at y = kStopLineY; the zone reaches kZoneReach back from it.
    static constexpr float kStopLineY = 150.0f;
    static constexpr float kZoneReach = 60.0f;
    static constexpr const char* kModule = "tl";
    static constexpr const char* kRoom = "room0001";

    // The loop as the simulation's road network: nodes "l0".."l3" at the
    // starts of the straights, roads 0..3 from each to the next.
    static RoadNetworkBuilder network();
    // The length of the centre line and its point at `s` metres from the
    // start of road 0 (taken round the loop), with the direction of travel
    // there. `straight` tells whether the point lies on a straight at least
    // `margin` from either bend.
    static double length();
    static qvVector centreAt(double s, qvVector* direction = nullptr, bool* straight = nullptr,
                             float margin = 0);
    // The point of lane `lane` (0 inner, 1 outer on the right half) at `s`.
    static qvVector laneAt(double s, int lane);

    // A light zone hung under `room` (a sphere around the approach, not
    // solid to queries); the room owns it.
    static ShapeNode* addLightZone(qvNode* room);
};

}  // namespace testkit
