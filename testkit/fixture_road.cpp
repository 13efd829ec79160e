// The road of the vehicle tests.
#include "testkit/fixture_road.h"

#include <cmath>

namespace testkit {

namespace {

// Lays out the test surfaces side by side along x in one cluster, each from one or two large flat
// polygons. Positions come from the struct's constants, and the ramp point functions supply both
// the polygons' upper edges and the points tests ask for, so the two agree.
constexpr float kDegrees = 0.017453292f;
// Measured horizontally, not up the slope: 80 m at 10 degrees rises about 14.1 m.
constexpr float kRampLength = 80.0f;

}  // namespace

FixtureRoad::FixtureRoad() : room(scene.cluster("room0001")) {
    qvGroupNode* road = scene.road(room);
    scene.addPolygon(road, {{-100, -100, 0}, {100, -100, 0}, {100, edgeY, 0}, {-100, edgeY, 0}}, {1, {}});
    // The apron starts at the same y as the asphalt ends but 2 m lower, with no polygon closing
    // the step, so a body driven over the edge falls.
    const float low = -kEdgeDrop;
    scene.addPolygon(
        road, {{-100, edgeY, low}, {100, edgeY, low}, {100, edgeY + 200, low}, {-100, edgeY + 200, low}},
        {1, {}});
    scene.addPolygon(road, {{150, -100, 0}, {200, -100, 0}, {200, 400, 0}, {150, 400, 0}},
                     {1, {kIceFriction, 0.01f}});
    const qvVector top = rampPoint(kRampLength);
    scene.addPolygon(road, {{250, 0, 0}, {290, 0, 0}, {290, top.y, top.z}, {250, top.y, top.z}}, {1, {}});
    // The apron and the slope share the edge at `f.y` and height 0, so there is no gap at the
    // foot. The top lies 10 m on and about 4.66 m up.
    const qvVector f = steepRampFoot, steepTop = steepRampPoint(kSteepRampLength);
    scene.addPolygon(
        road, {{f.x - 20, f.y - 40, 0}, {f.x + 20, f.y - 40, 0}, {f.x + 20, f.y, 0}, {f.x - 20, f.y, 0}},
        {1, {}});
    scene.addPolygon(road,
                     {{f.x - 20, f.y, 0},
                      {f.x + 20, f.y, 0},
                      {f.x + 20, steepTop.y, steepTop.z},
                      {f.x - 20, steepTop.y, steepTop.z}},
                     {1, {}});
    const float floor = -kPoolDepth;
    scene.addPolygon(road, {{350, 0, floor}, {400, 0, floor}, {400, 100, floor}, {350, 100, floor}}, {7, {}});
    scene.addPolygon(road,
                     {{track.x - 20, -100, 0},
                      {track.x + 20, -100, 0},
                      {track.x + 20, trackLength, 0},
                      {track.x - 20, trackLength, 0}},
                     {1, {}});
    // Facing the asphalt (toward -x).
    scene.addPolygon(scene.objects(room),
                     {{wallX, -100, 0}, {wallX, -100, 5}, {wallX, 400, 5}, {wallX, 400, 0}}, {12, {}});
}

// Not limited to the polygon: 10 m along gives a height of about 1.76 m, but beyond kRampLength or
// before the foot the point has no ramp under it.
qvVector FixtureRoad::rampPoint(float along) {
    return {rampFoot.x, rampFoot.y + along, along * std::tan(kRampDegrees * kDegrees)};
}

qvVector FixtureRoad::steepRampPoint(float along) {
    return {steepRampFoot.x, steepRampFoot.y + along, along * std::tan(kSteepRampDegrees * kDegrees)};
}

}  // namespace testkit
