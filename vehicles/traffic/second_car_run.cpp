// The step of a simulation player's car: where it stands on its road, the
// lane it takes in the traffic, its speed and steering, and the modes in
// which it backs out of a stuck place or turns round to face its road.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_spacing.h"
#include "ai/world/position_search.h"
#include "ai/world/road_moves.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "moving/moving_item.h"
#include "moving/moving_world.h"
#include "physics/collision_query.h"
#include "physics/physics_clock.h"
#include "render/node.h"
#include "render/node_query.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/road_probe.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/traffic_scan.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

// Drives one car for one step. run() first sorts out the cars that do not drive themselves; for
// the rest it finds the place on the road, lets updateLane choose a half lane from the traffic,
// and measures the error to that lane's line and to the road's heading. From these it settles the
// drive mode, whose case fills in the steering, throttle, brake and gear commands, and the base
// model then runs on them. The order matters, since later stages read the lane flags, errors and
// stop distance left by earlier ones.
double roadEdgeDistance = 0;

namespace {

constexpr uint32_t kPlayerWaits = 0x4;
constexpr uint32_t kRacing = 0x4000;
constexpr uint32_t kParksAtSide = 0x8000000;
constexpr int kDriveParked = 0x4;
constexpr int kSteeringTechSystem = 5;
constexpr double kSpeedCap = 30.0;
constexpr double kBlockedStop = 9.0;
constexpr double kCurvatureReach = 15.0;
constexpr double kTouching = 2.0;

BlockedHorn blockedHorn = nullptr;

void trace(const char* text) {
    taskTrace().append(text);
}

// What bendAt needs to look along the route, handed through the speed law as an untyped context
// pointer.
struct Bend {
    PositionId pos;
    PlayerId player;
    int against;
};

BendAhead bendAt(const void* context, double lookAhead) {
    const Bend& b = *static_cast<const Bend*>(context);
    BendAhead a;
    a.flags = roadBendFlags(b.pos, b.player, a.curvature, a.covered, lookAhead, b.against);
    return a;
}

// Look-ahead of the probes at speed v.
float reachAt(float v) {
    // Grows with the square of the speed: 3 when standing, 13 at a speed of 10.
    return v * v * 0.1f + 3.0f;
}

}  // namespace

void setBlockedHorn(BlockedHorn horn) {
    blockedHorn = horn;
}

void _SecondCar::run() {
    trace("_SecondCar::run\n");
    const ComputerDriverSettings& settings = computerDriverSettings();
    const PlayerId player = vehicle ? vehicle->player : noPlayer();
    // A truck of no simulation player (the ball world's) has no road place.
    // Every station drives its own share of the computer players on their
    // roads, a guest's as the host's.
    const bool noRoads = player == noPlayer();
    const PositionId place = noRoads || !vehicle ? PositionId() : getPositionId(player);
    RoadSides sides;

    // With a driver at the controls the commands are left alone and only the distance to the
    // road's edge is measured, unless the computer is set to drive the player's truck.
    if (!vehicle || (driverControls && !settings.liveAbsent)) {
        if (noRoads)
            roadEdgeDistance = 10;
        else if (vehicle)
            roadEdgeDistance =
                std::fabs(roadOffsetAt(place, pos, againstRoad, sides)) - (sides.halfWidth + sides.margin);
        trace("_Car_V::run\n");
        _Car_V::run();
        trace("_Car_V::run end\n");
        return;
    }

    const uint32_t flags = checkPlayerId(player);
    // A player with no road place (one that came over the network so) has
    // no road to follow: its truck stands rather than ending the game.
    const bool placeless = place.road.isNone() && place.node.isNone();
    // Shared by all cars; it keeps a standing car from logging the same warning at every step.
    static int lastPlaceless = -1;
    if (placeless && anmId != lastPlaceless) {
        lastPlaceless = anmId;
        warning("Truck of a player without a road place stands", static_cast<long>(anmId));
    }
    if ((flags & kPlayerWaits) || placeless) {
        cmd.analogBrake = 1;
        cmd.analogThrottle = 0;
        cmd.analogSteer = 0;
        trace("_Car_V::run(1)\n");
        _Car_V::run();
        trace("_Car_V::run end\n");
        return;
    }
    const AI_Player* record = findPlayerRecord(player);
    const int32_t playerObject = record ? record->qvId : -1;
    if (anmId != playerObject) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "qv index not eqvivalent %d,%d", anmId, playerObject);
        fatalError(detail);
    }

    double cap = kSpeedCap;
    // The probe point: a length ahead, half a length behind against the road.
    const float length = vehicle->tech().cornerExtent.y;
    const float o = againstRoad ? -0.5f * length : length;
    const qvVector probe = vehicle->out.refPoint + qvVector(0, o, 0);
    const qvMatrix M = multiplyMatrix(translationMatrix(probe.x, probe.y, probe.z), pos);
    double leftOver = o;
    const PositionId ahead = advancePosition(player, findPlayerRecord(player), place, leftOver, false);

    lateralError = roadOffsetAt(ahead, M, againstRoad, sides);
    double incline = 0;
    const qvVector heading = roadHeading(ahead, againstRoad, &incline);
    // pickLane may change laneWidth and runs before updateLane's body, which therefore works with
    // the new width. The factor 2 turns lanes into half lanes.
    const double follow = updateLane(2 * pickLane(sides.halfWidth), sides.halfWidth, sides.margin,
                                     sides.flags, static_cast<float>(lateralError));
    // updateLane starts the follow speed at -1, so only a positive value below the cap, with
    // traffic switched on, slows the car.
    if (follow > 0 && follow < kSpeedCap && trafficSwitch) cap = follow;
    // The cast cuts half lanes down to whole lanes towards zero: 3 gives lane 1, -1 gives lane 0.
    setPlayerCollisionGroup(player, static_cast<int>(targetHalfLane * 0.5));
    const double curvature = roadCurvatureAhead(ahead, player, kCurvatureReach, againstRoad);

    const double offset = lateralError;
    // Offsets are positive to the left, while the target line lies (targetHalfLane + 1) half
    // widths to the right. For half lane 0 and width 3.5, a car 1.75 right of the centre line has
    // -1.75 + 1.75 = 0, and one on the centre line has 1.75. The raw offset is kept for the
    // off-road test below.
    lateralError = (targetHalfLane + 1) * laneWidth * 0.5 + offset;

    const qvVector y = pos.row[1];
    const float yl = std::hypot(y.x, y.y);
    forwardVector = yl > 0 ? qvVector(y.x / yl, y.y / yl, 0) : qvVector(0, 1, 0);
    // The cosine between car and road: zero or less means the car points at least 90 degrees away
    // from its direction of travel.
    const float c = dot(forwardVector, heading);
    if (c > 0 && driveMode == kDriveTurnAround) {
        driveMode = kDriveOn;
        cmd.gearRequest = kGearForward;
    } else if (c <= 0 && driveMode == kDriveOn) {
        // The side is frozen when the turn begins, so crossing the target line halfway does not
        // swap the steering.
        savedLateralError = lateralError;
        driveMode = kDriveTurnAround;
    }
    // Positive when the car points left of the road. The sine cannot tell 10 degrees from 170,
    // which is why the turn-round decision uses c instead.
    const double alpha = std::asin(std::clamp<double>(cross(heading, forwardVector).z, -0.9999, 0.9999));

    const double dt = physicsDt();
    StuckWatch watch{stuckFlag, timer};
    // A car that waits for a stop or a blocked lane is not stuck, and one with something touching
    // behind could not back out. The probes come last so that they are cast only when all the
    // cheaper tests hold.
    const bool standing = speed < 2 && driveMode != kDriveReverse && !(laneFlags & kLaneBlocked) &&
                          stopDistance < 0 && !(probeObstacles(1) & kProbeTouching);
    if (stuckStep(watch, standing, dt)) {
        cmd.gearRequest = kGearReverse;
        driveMode = kDriveReverse;
    }
    stuckFlag = watch.counting;
    // Written back before the switch, because the reverse case counts this timer down in the same
    // step.
    timer = watch.timer;

    // Once set, the flag holds even if the car drifts beyond 0.5; it goes only when the player's
    // own flag does.
    if ((flags & kParksAtSide) && std::fabs(lateralError) < 0.5) driveFlags |= kDriveParked;
    if (!(flags & kParksAtSide)) driveFlags &= ~kDriveParked;
    // A hold overrides reversing and turning round as well. After it ends the car restarts in
    // kDriveOn, and the heading test sends it back to turning in the next step if needed.
    if (driveFlags)
        driveMode = kDriveStop;
    else if (driveMode == kDriveStop)
        driveMode = kDriveOn;

    switch (driveMode) {
        case kDriveStop:
            setSteering(0);
            cmd.analogBrake = minWheelRatio();
            cmd.analogThrottle = 0;
            break;
        case kDriveOn: {
            // Makes controlSpeed below stop for the blocked lane. updateLane has already run, so
            // its horn test saw the earlier stop distance.
            if ((laneFlags & kLaneChangeWanted) && (laneFlags & kLaneBlocked) && !(flags & kRacing))
                stopDistance = kBlockedStop;
            // Off the road: edge back on, away from what the probes find.
            const int p = std::fabs(offset) > sides.halfWidth + laneWidth / 2 ? probeObstacles(0) : 0;
            if (p & kProbeTouching) {
                setSteering(0);
                cmd.analogBrake = 1;
                cmd.analogThrottle = 0;
            } else if (p) {
                cmd.analogBrake = 0;
                // When both sides are hit, the left bit decides.
                setSteering(p & kProbeLeft ? -0.3 : 0.3);
                cmd.analogThrottle = speed > 5 ? 0.3f : 0.0f;
            } else {
                if (laneFlags & kLaneBlocked)
                    steer(0, 0, 0);
                else
                    steer(curvature, lateralError, alpha);
                // Must follow steer, since controlSpeed reads the new steering input to limit the
                // throttle on slipping wheels.
                controlSpeed(cap, alpha, incline);
            }
            break;
        }
        case kDriveReverse: {
            setSteering(0);
            // The allowed speeds shrink over the last second, so the car slows before it changes
            // gear: at timer 0.5 it brakes above 4 and accelerates below 2. Between the limits the
            // previous commands stand.
            const double h = std::min(timer, 1.0);
            if (speed > 8 * h) {
                cmd.analogBrake = minWheelRatio();
                cmd.analogThrottle = 0;
            } else if (speed < 4 * h) {
                cmd.analogThrottle = engineLoadFactor();
                cmd.analogBrake = 0;
            }
            timer -= dt;
            if (timer < 0 || (probeObstacles(1) & kProbeTouching)) {
                cmd.gearRequest = kGearForward;
                driveMode = kDriveOn;
            }
            break;
        }
        case kDriveTurnAround: {
            const double lim = sides.halfWidth + sides.margin * 0.5;
            double s = savedLateralError > 0 ? 1 : -1;
            // Rolling backwards, the same wheel angle swings the nose the other way, so the
            // steering is flipped to go on turning in one direction.
            if (T.gear < 1) s = -s;
            setSteering(s);
            // Outside the limit the gear that leads back to the road is chosen: too far right but
            // pointing left goes forward, pointing right goes backward. With a half width of 7 and
            // a margin of 2 the limit is 8; inside it the gear stays, which gives a turn in
            // several moves.
            if (lateralError < -lim) cmd.gearRequest = alpha > 0 ? kGearForward : kGearReverse;
            if (lateralError > lim) cmd.gearRequest = alpha < 0 ? kGearForward : kGearReverse;
            // Holds a crawl between 5 and 7, coasting inside that band.
            if (speed < 5) {
                cmd.analogThrottle = engineLoadFactor();
                cmd.analogBrake = 0;
            } else if (speed > 7) {
                cmd.analogBrake = minWheelRatio();
                cmd.analogThrottle = 0;
            } else {
                cmd.analogThrottle = 0;
                cmd.analogBrake = 0;
            }
            break;
        }
        default:
            break;
    }
    trace("_Car_V::run(2)\n");
    _Car_V::run();
    trace("_Car_V::run end\n");
}

double _SecondCar::updateLane(int halfLane, double halfWidth, double margin, int roadFlags, float ownOffset) {
    // How many half lanes fit from the centre line to the end of the margin: (7 + 2) / 1.75 = 5.14
    // gives 5.
    sideHalfLanes = static_cast<int>((halfWidth + margin) / (laneWidth / 2));
    TrafficScan scan;
    scan.speed = speed;
    scan.against = againstRoad;
    scan.traffic = trafficSwitch != 0;
    scan.halfWidth = halfWidth;
    scan.laneWidth = laneWidth;
    scan.ownOffset = ownOffset;
    double follow = -1;
    occupancy = scanTraffic(*vehicle, scan, follow);

    LaneChooser c;
    c.target = halfLane;
    // The chooser gets both the wanted half lane and the one held since the last step; its answer
    // replaces the latter.
    c.current = targetHalfLane;
    c.laneFlags = laneFlags;
    c.follow = follow;
    c.traffic = scan.traffic;
    c.halfWidth = halfWidth;
    c.margin = margin;
    c.laneWidth = laneWidth;
    c.roadFlags = roadFlags;
    c.stop = stopDistance;
    chooseLane(occupancy, c);
    laneFlags = c.laneFlags;
    targetHalfLane = c.target;

    if ((laneFlags & kLaneBlocked) && stopDistance < 0 && blockedHorn) {
        const _Vehicle* local = vehicleGameLink().followedVehicle();
        const qvVector here = vehicle->getM().row[3];
        // The sound position is relative to the followed vehicle, or in world coordinates when
        // there is none.
        blockedHorn(vehicle->hornSound(), local ? inverse(local->getM()).transformPoint(here) : here,
                    kBlockedHornReference, kBlockedHornGain, kBlockedHornPriority);
    }
    return follow;
}

void _SecondCar::steer(double curvature, double lateral, double alpha) {
    const float base = length(T.attach[0] - T.attach[2]);
    setSteering(steeringAngleFor(base, curvature, lateral, alpha, laneWidth,
                                 (laneFlags & kLaneChangeWanted) != 0, speed));
}

void _SecondCar::setSteering(double x) {
    // A model without a vehicle steers as if at upgrade level 0.
    const int upgrade = vehicle ? vehicle->ownTech[kSteeringTechSystem].level : 0;
    cmd.analogSteer = static_cast<float>(steeringInputFor(x, upgrade, speed, bestGearValueNow(), vel));
}

void _SecondCar::controlSpeed(double cap, double alpha, double incline) {
    // Both inputs start at zero, so each early return below leaves only the brake it sets, and
    // speeds from 0.9 A to A coast.
    cmd.analogThrottle = 0;
    cmd.analogBrake = 0;
    const PlayerId player = vehicle ? vehicle->player : noPlayer();
    const uint32_t flags = checkPlayerId(player);
    SpeedQuery q;
    q.playerFlags = flags;
    q.traffic = trafficSwitch != 0;
    q.cap = cap;
    q.headingError = alpha;
    q.upright = pos.row[2].z;
    q.lateralError = lateralError;
    q.cruise = bestGearValueNow();
    q.stop = stopDistance;
    q.pace = paceWithLocalPlayer(player, flags);
    const Bend bend{getPositionId(player), player, againstRoad};
    const double A = advisedSpeedLaw(q, bendAt, &bend);
    if (A < 0.1) {
        cmd.analogBrake = 1;
        return;
    }
    const double v = speed;
    if (v > A) {
        // The brake grows with the excess: 2 over the advised speed gives 0.4 of minWheelRatio, 5
        // or more the whole of it.
        cmd.analogBrake = static_cast<float>(minWheelRatio() * std::min((v - A) * 0.2, 1.0));
        return;
    }
    if (v < 0.9 * A) {
        // At A = 20 and v = 15 this is 5 * 0.2 = 1 times the engine's load factor.
        double throttle = (A - v) * 0.2 * engineLoadFactor();
        // Slow on a climb steeper than about 9 degrees, the car gets full throttle and the slip
        // limit is skipped, so that it does not stall on the hill.
        if (v < 10 && incline > 0.15707963) {
            throttle = 1;
        } else {
            const bool slipping = wheelSpin[0] || wheelSpin[1] || wheelSpin[2] || wheelSpin[3];
            // Spinning wheels grip less sideways, so a steering car eases off the throttle.
            if (slipping && std::fabs(cmd.analogSteer) > 0.1 && throttle > 0.1) throttle = 0.1;
        }
        // The throttle input runs from 0 to 1; the law asks more when far below.
        cmd.analogThrottle = static_cast<float>(std::min(throttle, 1.0));
    }
}

int _SecondCar::probeObstacles(int backwards) {
    if (!vehicle) return 0;
    const float v = speed;
    const float L = reachAt(v);
    const qvMatrix& m = vehicle->getM();
    // Scaling by 1.2 starts the probes a little outside the car's own box.
    const qvVector a = vehicle->boxPoints[backwards ? 2 : 0] * 1.2f;
    const qvVector b = vehicle->boxPoints[backwards ? 3 : 1] * 1.2f;
    const qvVector starts[3] = {a, (a + b) * 0.5f, b};
    const int bits[3] = {kProbeLeft, kProbeMiddle, kProbeRight};
    const float sign = backwards ? -1.0f : 1.0f;
    const qvMatrix inv = inverse(m);
    int r = 0;
    qvNode* room = vehicle->getRoom();
    for (int i = 0; i < 3 && room; ++i) {
        // The outer probes run half a unit sideways for each unit along the car; the sign turns
        // all three backwards.
        const qvVector dir = qvVector((i - 1) * 0.5f, 1, 0) * (L * sign);
        const qvVector s = m.transformPoint(starts[i]);
        const qvVector e = m.transformPoint(starts[i] + dir);
        NodeQuery q;
        if (!nodeSegmentHitOwner(vehicle->queryOwner(), room, s, e, q)) continue;
        if (_MovingItem* body = validMovingItem(q.hitOwner)) {
            // The body's velocity relative to this car, along the car's own y axis. A body pulling
            // ahead at 1 or more is no obstacle.
            const float u = rotate(body->V - vehicle->V, inv).y;
            if (u >= 1) continue;
            const float d = length(body->M.row[3] - s);
            if (d < kTouching) r |= kProbeTouching;
            // The reach depends on the relative speed, not the car's own: closing at 10 gives u =
            // -10 and a reach of 13. The distance runs to the body's origin, not to the point hit.
            if (d < reachAt(u)) r |= kProbeNear | bits[i];
        } else if (q.hitNormal.z < 0.5f) {
            const float d = length(q.hitPoint - s);
            if (d < kTouching) r |= kProbeTouching;
            if (d < L) r |= kProbeNear | bits[i];
        }
    }

    // Sharp objects ahead: within 2 across the car's path.
    qvNode* sharp[MovingWorld::kMaxSharpObjects];
    const qvVector centre = m.transformPoint((vehicle->boxPoints[0] + vehicle->boxPoints[1]) * 0.6f);
    const int n =
        room ? movingWorld().collectSharpObjects(room, centre, L, sharp, MovingWorld::kMaxSharpObjects) : 0;
    // The bound keeps the loop inside the array whatever count comes back.
    for (int i = 0; i < std::min(n, static_cast<int>(MovingWorld::kMaxSharpObjects)); ++i) {
        SharpObjectInfo info;
        if (movingWorld().getSharpObjectInfo(sharp[i], info) <= 0) continue;
        qvMatrix place;
        if (info.node) getNodeWorldMatrix(info.node, place);
        // With a node, the point is in that node's frame and goes through the world into the car's
        // frame; without one it is taken as a world point.
        const qvVector p =
            inv.transformPoint(info.node ? place.transformPoint(info.points[0]) : info.points[0]);
        if (std::fabs(p.x) > 2 || p.y < 0 || p.y > L) continue;
        if (p.y < kTouching) r |= kProbeTouching;
        if (p.y < L) r |= kProbeNear | (p.x > 0 ? kProbeRight : kProbeLeft);
    }
    // A lone middle hit is reported as right, so a caller that looks at the sides gets one to
    // steer away from; the middle bit remains only beside a side bit.
    if ((r & kProbeMiddle) && !(r & (kProbeLeft | kProbeRight))) r = (r & ~kProbeMiddle) | kProbeRight;
    return r;
}
