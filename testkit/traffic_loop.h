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

// Where a loop lies: the centre lines of its straights (x = centreX ±
// halfX, y from bottom to top, bends of `radius` included), its stop line
// across the first straight, where the local player's vehicle stands, and
// where the cars start: car i at (i + carPhase) spacings round the loop.
struct TrafficLoopLayout {
    float centreX;
    float halfX;
    float bottom;
    float top;
    float radius;
    float stopLineY;
    qvVector standing;
    float carPhase;
    // The roads: one per side (from the start of each straight) or, with
    // `halvedStraights`, from the start and the middle of each long straight,
    // so that no road is shorter than the window in which the simulation
    // places a car along its route (a road of tight bends alone is).
    bool halvedStraights;
};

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

    // The loop of the constants above, its player's vehicle off the road's
    // right edge level with the stop line.
    static TrafficLoopLayout standard();
    // A narrow loop of about `length` metres on the fixture road's 10 km
    // track, its straights 26 m apart, for traffic that grows with the loop
    // (at least 160 m, at most 19 km); its player's vehicle stands between
    // the straights level with the stop line, 100 m up the first straight.
    // Its roads start at the starts and the middles of the straights, and
    // its cars a quarter spacing on, none on a node.
    static TrafficLoopLayout onTrack(double length);

    // The loop as the simulation's road network: nodes "l0".."l3" at the
    // starts of the straights (or of the long straights and their middles),
    // roads 0..3 from each to the next.
    static RoadNetworkBuilder network();
    static RoadNetworkBuilder network(const TrafficLoopLayout& layout);
    // The length of the centre line and its point at `s` metres from the
    // start of road 0 (taken round the loop), with the direction of travel
    // there. `straight` tells whether the point lies on a straight at least
    // `margin` from either bend.
    static double length();
    static qvVector centreAt(double s, qvVector* direction = nullptr, bool* straight = nullptr,
                             float margin = 0);
    // The point of lane `lane` (0 inner, 1 outer on the right half) at `s`.
    static qvVector laneAt(double s, int lane);
    // The same of a loop laid out otherwise.
    static double length(const TrafficLoopLayout& layout);
    static qvVector centreAt(const TrafficLoopLayout& layout, double s, qvVector* direction = nullptr,
                             bool* straight = nullptr, float margin = 0);
    static qvVector laneAt(const TrafficLoopLayout& layout, double s, int lane);

    // A light zone hung under `room` (a sphere around the approach, not
    // solid to queries); the room owns it.
    static ShapeNode* addLightZone(qvNode* room);
    static ShapeNode* addLightZone(const TrafficLoopLayout& layout, qvNode* room);
};

}  // namespace testkit
