// A vehicle's place on the road network and the road verdict on a
// collision of the player's vehicle.
#include "vehicles/vehicle/vehicle_road.h"

#include <algorithm>
#include <cmath>

#include "ai/rules/game_commands.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_records.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

constexpr int32_t kOnRoadFlags = 0x4 | 0x8;  // either half of the road closed to moves across
constexpr float kBandMargin = 2.0f;          // beyond the half width, the band a collision counts in
constexpr float kOnRoadBand = 2.0f;          // on the road: this far over the centre line
constexpr float kMoving = 1.0f;              // start speeds above it: the vehicle was moving
constexpr float kAcross = 0.8f;              // cosines at or below it: across the road
constexpr float kAgainst = -0.8f;            // reversing along its own heading
constexpr float kOffCentre = 1.5f;           // |D| beyond it: off the centre line
constexpr float kOvertaking = 0.3f;          // the largest lateral beyond it: over the line
constexpr float kPullOutLane = 3.0f;         // the free width per lane a vehicle may pull out into

float planar(const qvVector& a, const qvVector& b) {
    return a.x * b.x + a.y * b.y;
}

qvVector unit(const qvVector& v) {
    const float len = length(v);
    return len > 0 ? v / len : v;
}

}  // namespace

bool vehicleRoadPlace(qvNode* room, const qvVector& at, PlayerId player, VehicleRoadPlace& out) {
    PositionId pos;
    if (!room || !vehicleGameLink().roadPlaceAt(room, at, pos) || !pos.isValid()) return false;
    out.position = player == noPlayer() ? getRightDirection(pos) : getRightDirection(player, pos);
    LocalRoadParameters rp;
    getRoadParameters(out.position, rp);
    out.halfWidth = static_cast<float>(rp.width * 0.5);
    out.lanes = std::max(1, static_cast<int>(out.halfWidth / kRoadLaneWidth));
    out.flags = rp.laneFlags;
    out.onRoad = (rp.laneFlags & kOnRoadFlags) != 0;
    out.point = getCoordinates(out.position);
    out.tangent = unit(getTangent(out.position));
    out.ends[0] = out.ends[1] = NodeId();
    if (!out.position.road.isNone()) {
        const AI_Road& road = roadAt(out.position.road);
        if (road.startNode) out.ends[0] = road.startNode->index;
        if (road.endNode) out.ends[1] = road.endNode->index;
    } else {
        out.ends[0] = out.ends[1] = out.position.node;
    }
    return true;
}

int roadVerdict(const RoadVerdictCase& c) {
    const VehicleRoadPlace& my = c.mine;
    const qvVector a = c.start.row[1];
    const qvVector P = c.start.row[3];
    const qvVector Z(0, 0, 1);
    const float h = my.halfWidth;
    const bool multiLane = my.lanes > 1;
    const qvVector R = my.point;
    const qvVector T = my.tangent;
    qvVector S = unit(cross(T, Z));
    if (dot(T, a) < 0) S = -S;
    const qvVector D = R - P;
    const qvVector T2 = dot(cross(D, Z), T) < 0 ? -T : T;

    // The band about the centre line the leading corners must reach.
    const float margin = h + kBandMargin;
    float smallest = margin + 1, largest = -(margin + 1);
    bool band = false;
    for (int k = 0; k < c.leadingCount && !band; ++k) {
        const float lat = planar(R - c.start.transformPoint(c.leading[k]), S);
        smallest = std::min(smallest, lat);
        largest = std::max(largest, lat);
        band = my.onRoad ? (-margin < lat && lat < kOnRoadBand) : (-margin < lat && lat < margin);
    }
    const bool sameEnds = (my.ends[0] == c.other.ends[0] && my.ends[1] == c.other.ends[1]) ||
                          (my.ends[0] == c.other.ends[1] && my.ends[1] == c.other.ends[0]);
    const bool sameRoad =
        sameEnds && !(my.flags & kRoadNotSharedFlags) && !(c.other.flags & kRoadNotSharedFlags);
    if (!band || !sameRoad) return 0;

    const float v = length(c.startV);
    const qvVector d = v > 0 ? c.startV / v : a;
    const float c1 = dot(T2, a);
    const float c2 = dot(d, T2);
    const float dLen = length(D);
    if (v > kMoving) {
        if (c1 <= 0 && dLen > kOffCentre && !multiLane) return 1;
        if (dot(d, a) < kAgainst) return 3;
        if (c1 <= kAcross || c2 <= kAcross) return 2;
        if (!multiLane && largest > kOvertaking && smallest < 0) return 5;
        return 0;
    }
    if (c1 <= kAcross) return 4;
    const int n = static_cast<int>(std::trunc((h - dLen) / kPullOutLane));
    if (n <= 0) return 0;
    if (c.oncomingAhead && c.oncomingAhead(c.context)) return 0;
    return 4;
}
