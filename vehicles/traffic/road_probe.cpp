// The computer drivers' view of the road.
#include "vehicles/traffic/road_probe.h"

#include <algorithm>
#include <cmath>

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"

namespace {

// Answers where a point lies beside a road, which way the road runs and how it bends, using the
// simulation's position and tangent queries. The bend functions move a position along the player's
// route and compare the horizontal tangents at both ends. Reading a road against its direction
// flips the tangent and makes the distance moved negative, so both must use the same flag.
constexpr double kShortestStretch = 0.1;
constexpr double kBendCurvature = 0.015707963;

qvVector tangentOf(PositionId pos, int against) {
    qvVector t = getTangent(pos);
    return against ? t * -1.0f : t;
}

qvVector horizontalUnit(const qvVector& t) {
    const qvVector h(t.x, t.y, 0);
    // A vertical or zero tangent has no horizontal part; a fixed direction then avoids a division
    // by zero.
    const float l = length(h);
    return l > 0 ? h * (1.0f / l) : qvVector(0, 1, 0);
}

// The signed angle from a to b about the up axis.
double signedAngle(double cosine, const qvVector& a, const qvVector& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
    return cross(a, b).z < 0 ? -angle : angle;
}

// Along the player's route; a player that is gone has none, so the place
// stays and the whole distance is left over.
PositionId advanced(PlayerId player, PositionId pos, double distance, double& leftOver) {
    leftOver = distance;
    return advancePosition(player, findPlayerRecord(player), pos, leftOver, false);
}

}  // namespace

double roadOffsetAt(PositionId pos, const qvMatrix& m, int against, RoadSides& sides) {
    const qvVector c = getCoordinates(pos);
    const qvVector d(m.row[3].x - c.x, m.row[3].y - c.y, 0);
    const qvVector t = horizontalUnit(tangentOf(pos, against));
    // Taking away the part of d along the road leaves only the distance across it.
    const qvVector across = d - t * dot(d, t);
    const double offset = length(across);
    LocalRoadParameters road;
    getRoadParameters(pos, road);
    sides.halfWidth = road.width / 2;
    sides.margin = kMarginScale * road.value;
    sides.flags = road.laneFlags;
    return cross(t, d).z < 0 ? -offset : offset;
}

qvVector roadHeading(PositionId pos, int against, double* incline) {
    const qvVector t = tangentOf(pos, against);
    if (incline) {
        const float l = length(t);
        *incline = l > 0 ? std::asin(std::clamp(static_cast<double>(t.z / l), -1.0, 1.0)) : 0.0;
    }
    return horizontalUnit(t);
}

double roadCurvatureAhead(PositionId pos, PlayerId player, double distance, int against) {
    const double wanted = against ? -distance : distance;
    double leftOver = 0;
    const PositionId ahead = advanced(player, pos, wanted, leftOver);
    // Where the route ends early, the angle is divided by the distance really covered.
    const double covered = std::fabs(wanted) - std::fabs(leftOver);
    const qvVector t0 = roadHeading(pos, against), t1 = roadHeading(ahead, against);
    return signedAngle(dot(t0, t1), t0, t1) / std::max(covered, kShortestStretch);
}

int roadBendFlags(PositionId pos, PlayerId player, double& curvature, double& covered, double lookAhead,
                  int against) {
    const double L = lookAhead;
    const double far = against ? -L : L, near = far / 4;
    const qvVector t0 = tangentOf(pos, against);
    const qvVector h0 = horizontalUnit(t0);
    double unused = 0, r = 0;
    const PositionId p1 = advanced(player, pos, near, unused);
    const qvVector t1 = tangentOf(p1, against);
    const qvVector h1 = horizontalUnit(t1);
    double c = dot(h0, h1);
    const PositionId p2 = advanced(player, pos, far, r);
    r = std::fabs(r);
    const qvVector h2 = horizontalUnit(tangentOf(p2, against));
    const double farCosine = dot(h1, h2);
    // Keeps the near cosine at no less than a quarter of the far one: c = 0.1 with farCosine = 0.8
    // becomes 0.2. The sign still comes from t0 and t1.
    if (4 * std::fabs(c) < std::fabs(farCosine)) c = farCosine / 4;
    const double angle = signedAngle(c, t0, t1);
    // The angle was turned over L / 4, hence the 4: 0.2 radians at L = 40 gives 0.02, enough for
    // kBendAhead.
    curvature = L > 0 ? angle * 4 / L : 0;
    covered = L - r;
    int flags = 0;
    if (std::fabs(curvature) > kBendCurvature) flags |= kBendAhead;
    if (r > L / 2) flags |= kRouteEndsAhead;
    return flags;
}
