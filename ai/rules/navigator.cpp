// The navigator hint.
#include "ai/rules/navigator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ai/world/ai_player.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_search.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Turns the road ahead into a left, right, straight or back hint by probing points along a route
// and measuring their angle from the truck's heading. updateNavigator has computeHint get a route
// from buildRoute, walk it from navigatorPosition, smooth the angle and pass it to classify. The
// player's record carries navigatorAngle, the filter and shownNavigatorAngle from call to call,
// and an early kHintNone leaves those three as they were.
constexpr double kPiRadians = std::numbers::pi;
constexpr double kTurnAngle = kPiRadians / 8.0;
constexpr double kBackAngle = 3.0 * kPiRadians / 4.0;
constexpr double kSlew = kPiRadians / 128.0;

dvector3 flat(dvector3 v) {
    v.z = 0.0;
    const double n = length(v);
    return n > 0.0 ? v * (1.0 / n) : v;
}

// Copies the player's own route if there is one, otherwise traces from navigatorPosition to the
// load's town. True means at least one hop, which computeHint needs before it reads front().
bool buildRoute(AI_Player& p) {
    p.navigatorRoute.clear();
    if (!p.route.empty()) {
        p.navigatorRoute = p.route;
        return true;
    }
    const AI_Order* cargo = loadedCargo(p);
    if (!cargo || cargo->destinationTown.isNone()) return false;
    const NodeId target = townAt(cargo->destinationTown).nameNode();
    if (target.isNone()) return false;
    double cost = 0.0;
    traceHopsBetween(p.navigatorRoute, 1, p.navigatorPosition, PositionId(target), cost);
    orientHops(p.navigatorRoute);
    return !p.navigatorRoute.empty();
}

int classify(double shown) {
    // The shown angle may have run past a half turn, so it is wrapped first: 190 degrees becomes
    // -170 and reads as turn back, 350 becomes -10 and reads as straight.
    double a = std::remainder(shown, 2.0 * kPiRadians);
    if (std::fabs(a) > kBackAngle) return kHintTurnBack;
    if (std::fabs(a) > kTurnAngle) return a < 0.0 ? kHintNegativeSide : kHintPositiveSide;
    return kHintStraight;
}

int computeHint(AI_Player& p) {
    if ((!loadedCargo(p) && p.route.empty()) || !(p.flags & kPlayerNavigable) || p.state == kStateRacing)
        return kHintNone;
    const dvector3 origin{p.orientation[9], p.orientation[10], p.orientation[11]};
    if (length(positionCoordinates(p.navigatorPosition) - origin) > kNavigatorReach) return kHintNone;
    if (!buildRoute(p)) return kHintNone;

    PositionId probe = p.navigatorPosition;
    probe.flags = (probe.flags & ~kPositionAgainstRoad) |
                  ((p.navigatorRoute.front().flags & kHopAgainstRoad) ? kPositionAgainstRoad : 0);
    const dvector3 h = flat(dvector3{p.orientation[3], p.orientation[4], p.orientation[5]});
    double angle = 0.0;
    // Probes lie 20, 30 and so on to 150 m along the route; the first one more than 22.5 degrees
    // off the heading decides, otherwise the last.
    for (int i = 0; i < kProbes; ++i) {
        double step = i == 0 ? kFirstProbe : kProbeStep;
        probe = advancePosition(p.navigatorRoute, probe, step);
        const dvector3 w = flat(positionCoordinates(probe) - origin);
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
        const double c = std::clamp(dot(w, h), -1.0, 1.0);
        angle = std::acos(c);
        if (cross(w, h).z < 0.0) angle = -angle;
        if (std::fabs(angle) > kTurnAngle) break;
    }
    // Whole turns are added to stay within half a turn of the last angle: after 170, a new -170
    // becomes 190, so the filter sees no jump.
    const double a0 = p.navigatorAngle;
    while (angle - kPiRadians > a0) angle -= 2.0 * kPiRadians;
    while (angle + kPiRadians < a0) angle += 2.0 * kPiRadians;
    p.navigatorAngle = angle;
    const double g = p.navigatorFilter.step(angle);
    // The shown angle moves only when the filtered one is over 1.4 degrees away: from 10, a
    // filtered 15 gives about 13.6, while 10.5 leaves 10.
    p.shownNavigatorAngle = std::clamp(p.shownNavigatorAngle, g - kSlew, g + kSlew);
    return classify(p.shownNavigatorAngle);
}

}  // namespace

int updateNavigator(PlayerId player) {
    TraceScope trace("updateNavigator(PlayerId player)");
    AI_Player& p = playerRecord(player);
    p.navigatorHint = computeHint(p);
    return p.navigatorHint;
}
