// The road the vehicle tests and benchmarks drive on: one cluster
// "room0001" of the testkit's scene builder holding, side by side,
//   - a flat asphalt square (surface kind 1), 200 m wide and 500 m long,
//     that ends at an edge 2 m above a lower apron;
//   - an icy strip (kind 1 with a friction of 0.1 of its own);
//   - a ramp rising at 10 degrees;
//   - a steep ramp rising at 25 degrees from a level apron, for bodies that
//     slide or tumble down;
//   - a pool whose floor (kind 7, water) lies 2.5 m below the water line at
//     world height 0;
//   - a wall standing beside the asphalt (object geometry, kind 12);
//   - a straight asphalt track, 40 m wide and 10 km long, for runs at top
//     speed.
// Each place is given as a point on its surface.
#pragma once

#include "engine/math.h"
#include "testkit/scene_builder.h"

class RoomNode;

namespace testkit {

struct FixtureRoad {
    static constexpr float kRampDegrees = 10.0f;
    static constexpr float kSteepRampDegrees = 25.0f;
    static constexpr float kSteepRampLength = 10.0f;
    static constexpr float kIceFriction = 0.1f;
    static constexpr float kPoolDepth = 2.5f;
    static constexpr float kEdgeDrop = 2.0f;

    // The asphalt around the origin; its edge runs along y = 400.
    static constexpr qvVector asphalt{0, 0, 0};
    static constexpr float edgeY = 400.0f;
    static constexpr qvVector ice{175, 0, 0};
    // The foot of the ramp (it rises toward +y).
    static constexpr qvVector rampFoot{270, 0, 0};
    // The foot of the steep ramp (it rises toward +y; the apron before it,
    // 40 m long, lies at height 0).
    static constexpr qvVector steepRampFoot{320, 0, 0};
    static constexpr qvVector pool{375, 50, -kPoolDepth};
    // The wall: the plane x = wallX, facing the asphalt.
    static constexpr float wallX = 110.0f;
    // A point on the track's centre line near its start (it runs toward
    // +y, from y = -100 to trackLength).
    static constexpr qvVector track{520, 0, 0};
    static constexpr float trackLength = 10000.0f;

    SceneBuilder scene;
    RoomNode* room;

    FixtureRoad();
    // A point of the ramp at distance `along` (m, horizontal) from its foot.
    static qvVector rampPoint(float along);
    // A point of the steep ramp at distance `along` (m, horizontal) from its
    // foot.
    static qvVector steepRampPoint(float along);
};

}  // namespace testkit
