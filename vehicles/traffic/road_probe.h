// The road as a computer driver sees it, from the simulation's road data:
// how far a point stands beside the road's centre line, which way the road
// runs (and how steeply), and how it bends over the stretch ahead on the
// player's route. "Against" reads the road in the direction opposite to
// its own.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "engine/math.h"

// What the road record says beside the offset.
// A road record's margin value times this is the room beyond its edge.
constexpr double kMarginScale = 10.0;

struct RoadSides {
    double halfWidth = 0;
    double margin = 0;  // 10 × the record's margin value
    int flags = 0;
};

// Signed distance of m's translation from the road's centre line at pos,
// positive to the left of the direction of travel.
double roadOffsetAt(PositionId pos, const qvMatrix& m, int against, RoadSides& sides);
// The road's horizontal unit direction at pos; its inclination (radians,
// positive uphill) into `incline` when given.
qvVector roadHeading(PositionId pos, int against, double* incline = nullptr);
// The turning angle per metre between pos and the place `distance`
// further along the player's route (at least 0.1 m is counted).
double roadCurvatureAhead(PositionId pos, PlayerId player, double distance, int against);

constexpr int kBendAhead = 0x1;
constexpr int kRouteEndsAhead = 0x4;
// The bend over the look-ahead L: the curvature (angle × 4 / L) and the
// distance the route covers; kBendAhead for a curvature above 0.0157,
// kRouteEndsAhead when the route ends before L / 2.
int roadBendFlags(PositionId pos, PlayerId player, double& curvature, double& covered, double lookAhead,
                  int against);
