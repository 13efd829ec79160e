// Race tracks for tests and demos, on the road network builder.
//
// The race track: the three check points A "check_point1" (0, 0),
// B "check_point2" (1000, 0) and C "check_point3" (500, 800) joined in a
// triangle; for race numbers 1 and 2 a row of four starts
// "start<race>_<slot>" 40 m apart on a spur that leaves A (race 1 west,
// race 2 north-west), and a spur through the finish line "finish<race>_all"
// to four finishes "finish<race>_<slot>" 50 m apart (race 1 south, race 2
// south-east). Optionally an approach road of a given length leading west
// from the last start of race 1 to the node "approach", and the two roads
// of the regular game's start gate, each 60 m long, through the gate points
// (-2878, -2722, 0) and (-2878, -2776, 0).
//
// The trial course: four starts "start1_<slot>", then "check1_1",
// "fline1_1" (the finish line) and the finishes "finish1_<slot>", all in a
// row along x.
#pragma once

#include "testkit/road_network_builder.h"

namespace testkit {

struct RaceTrackOptions {
    double approach = 0.0;  // metres; 0: no approach road
    bool gateRoads = false;
};

RoadNetworkBuilder raceTrack(const RaceTrackOptions& options = {});
RoadNetworkBuilder trialCourse();

// Where the track puts its check points, starts and finishes.
constexpr RoadPoint kCheckPointA{0, 0, 0};
constexpr RoadPoint kCheckPointB{1000, 0, 0};
constexpr RoadPoint kCheckPointC{500, 800, 0};
constexpr double kStartSpacing = 40.0;
constexpr double kFinishSpacing = 50.0;
// From A to the finish line, then to the first finish.
constexpr double kFinishLineDistance = 100.0;

}  // namespace testkit
