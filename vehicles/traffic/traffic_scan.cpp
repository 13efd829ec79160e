// The traffic around a computer player's car.
#include "vehicles/traffic/traffic_scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "engine/anm_registry.h"
#include "moving/neighbour_grid.h"
#include "vehicles/traffic/driving_laws.h"
#include "vehicles/traffic/road_probe.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr float kFarthest = 150.0f;
// Room for the vehicles one scan weighs (those within kFarthest), made at
// the first scan so that a busy road does not grow the list frame by frame.
constexpr size_t kCandidateRoom = 64;
constexpr float kSteepest = 0.2f;
constexpr double kNoFollow = 1000.0;
constexpr double kFollowAbove = 9.0;
constexpr double kAdvisedCap = 30.0;
constexpr double kScanBlockedStop = 9.0;
constexpr uint32_t kScanParksAtSide = 0x8000000;

qvVector referencePoint(const _Vehicle& v) {
    return v.getM().transformPoint(v.out.refPoint);
}

float lengthOf(const _Vehicle& v) {
    return v.tech().cornerExtent.y;
}

float widthOf(const _Vehicle& v) {
    return v.tech().cornerExtent.x;
}

qvVector unitOf(const qvVector& v) {
    const float l = length(v);
    return l > 0 ? v * (1.0f / l) : qvVector(0, 1, 0);
}

struct BendContext {
    PositionId pos;
    PlayerId player;
};

BendAhead scanBendAt(const void* context, double lookAhead) {
    const BendContext& c = *static_cast<const BendContext*>(context);
    BendAhead b;
    b.flags = roadBendFlags(c.pos, c.player, b.curvature, b.covered, lookAhead, 0);
    return b;
}

}  // namespace

double paceWithLocalPlayer(PlayerId player, uint32_t flags) {
    constexpr uint32_t kKeepsPace = 0x80;
    GameLink* link = gameLink();
    if (!(flags & kKeepsPace) || !link) return 1;
    const AI_Player* local = findPlayerRecord(link->currentPlayerId());
    const AI_Player* own = findPlayerRecord(player);
    return local && own ? paceFactor(own->advancement, local->advancement) : 1;
}

namespace {

// A vehicle the scan must place on the car's route: whether it may cover
// the car's strips (within the safety distance) and whether it may be the
// one to follow (its place across the road still to be judged).
struct Candidate {
    const _Vehicle* vehicle;
    int order;  // in the vehicle list
    qvVector point;
    float d;
    double speed;
    bool covers;
    bool mayLead;
};

bool nearerFirst(const Candidate& a, const Candidate& b) {
    return a.d < b.d || (a.d == b.d && a.order < b.order);
}

// The bodies that may be vehicles within kFarthest of the point and no
// farther than `behind` behind it along the car's way `t`, from the
// neighbour grid: every vehicle is a moving body filed by its collision
// centre, which lies within the largest reference reach of its reference
// point (a metre more for the rounding), so the centre may lie that much
// farther out or farther behind. Without the grid knowing the car (the
// bodies' list was reset under it) every vehicle is looked at.
void gatherNear(const _Vehicle& car, const qvVector& p0, const qvVector& t, double behind,
                std::vector<_MovingItem*>& out) {
    out.clear();
    NeighbourGrid& grid = neighbourGrid();
    if (!grid.filed(car)) {
        for (_Vehicle* f = firstVehicle(); f; f = nextVehicle(f)) out.push_back(f);
        return;
    }
    const float margin = largestReferenceReach() + 1.0f;
    grid.withinAhead(p0, kFarthest + margin, t, static_cast<float>(behind) + margin, out);
}

// The candidates' places in the vehicle list, which orders those at an
// equal distance: found by one walk over the list, only when two are that
// close.
void orderTies(std::vector<Candidate>& candidates) {
    bool tie = false;
    for (size_t i = 1; i < candidates.size(); ++i) tie |= candidates[i].d == candidates[i - 1].d;
    if (!tie) return;
    int order = 0;
    for (const _Vehicle* f = firstVehicle(); f; f = nextVehicle(f), ++order)
        for (Candidate& c : candidates)
            if (c.vehicle == f) c.order = order;
    std::sort(candidates.begin(), candidates.end(), nearerFirst);
}

}  // namespace

int scanTraffic(const _Vehicle& car, const TrafficScan& s, double& follow) {
    const qvVector p0 = referencePoint(car);
    const qvVector u0 = car.V;
    const float l0 = lengthOf(car);
    qvVector t = unitOf(getTangent(getPositionId(car.player)));
    if (s.against) t = t * -1.0f;

    // The cheap tests first; the place on the route (a search along it) is
    // found only for vehicles whose answer can still change the result.
    // Kept between scans so that a frame allocates nothing.
    static thread_local std::vector<_MovingItem*> near;
    static thread_local std::vector<Candidate> candidates;
    if (candidates.capacity() < kCandidateRoom) {
        candidates.reserve(kCandidateRoom);
        near.reserve(kCandidateRoom);
    }
    noteVehicleExtent(0, l0);
    // No vehicle of any type behind this far along the road can be nearer
    // than half of its safety length behind the car: judged on the body,
    // before it is asked whether it is a vehicle.
    const double farthestBehind = (longestVehicle() + l0) / 4.0;
    const double longestI = (longestVehicle() + l0) / 2.0;
    gatherNear(car, p0, t, farthestBehind, near);
    candidates.clear();
    for (_MovingItem* body : near) {
        if (body == &car) continue;
        const qvVector pf = body->getM().transformPoint(body->out.refPoint);
        const qvVector P = pf - p0;
        const float d = length(P);
        if (!(d > 0) || d > kFarthest || std::fabs(P.z) / d > kSteepest) continue;
        const double along = dot(P, t);
        if (along < -farthestBehind) continue;
        const qvVector du = body->V - u0;
        const double rel = dot(du, t) < 0 ? -length(du) : length(du);
        if (rel > 1 && s.speed > 3) continue;
        // The safety distance grows with the vehicle's length: a body
        // beyond the one the longest vehicle type would have, that cannot
        // lead either, is no candidate whatever vehicle it is (decided
        // without reading the vehicle's type, the costly part on a busy
        // road).
        const double fSpeed = length(body->V);
        const bool wider = s.ownOffset > 0 || (s.speed < 3 && fSpeed > 3);
        double longestD = rel * rel * 0.1 + longestI + 10;
        if (wider) longestD += 50;
        if (d > longestD && !(s.traffic && fSpeed > kFollowAbove && along > 0)) continue;
        const _Vehicle* f = vehicleFromMovingItem(body);
        if (!f) continue;
        const float lf = lengthOf(*f);
        const double I = (lf + l0) / 2.0;
        if (along < -I / 2) continue;

        double D = rel * rel * 0.1 + I + 10;
        if (wider) D += 50;
        const bool covers = d <= D;
        const bool mayLead = s.traffic && fSpeed > kFollowAbove && d > I && along > 0;
        if (covers || mayLead) candidates.push_back({f, 0, pf, d, fSpeed, covers, mayLead});
    }

    // Nearest first (ties in list order): the first vehicle that proves to
    // lead in the car's half is the one to follow, and the farther ones need
    // no place unless they may cover the car's strips.
    std::sort(candidates.begin(), candidates.end(), nearerFirst);
    orderTies(candidates);
    double nearestFollow = kNoFollow;
    int occupancy = 0;
    for (const Candidate& c : candidates) {
        const bool mayLead = c.mayLead && c.d < nearestFollow;
        if (!c.covers && !mayLead) continue;
        const PositionId q = findPositionOnATrajectory(car.player, c.point);
        qvVector tf = unitOf(getTangent(q));
        if (dot(tf, t) < 0) tf = tf * -1.0f;
        const qvVector o = c.point - getCoordinates(q);
        const float k = o.x * tf.x + o.y * tf.y;
        const qvVector across(o.x - k * tf.x, o.y - k * tf.y, -k * tf.z);
        double lateral = length(across);
        if (cross(tf, qvVector(o.x, o.y, 0)).z > 0) lateral = -lateral;

        if (mayLead && lateral > 0 && lateral < s.halfWidth) {
            nearestFollow = c.d;
            follow = followSpeedFor(c.d, c.speed, follow);
        }
        if (c.covers) {
            const _Vehicle& f = *c.vehicle;
            const qvVector y = f.getM().row[1];
            const double a = std::fabs(dot(y, tf));
            const double extent =
                (std::sqrt(std::max(0.0, 1 - a * a)) * lengthOf(f) + a * widthOf(f)) / (s.laneWidth / 2);
            occupancy |= occupiedStrips(lateral, extent, s.laneWidth);
        }
    }
    return occupancy;
}

double getVehicleAdvisedSpeed(const AnmRegistry& registry, int32_t anmId) {
    const AnmObject* object = registry.getObject(anmId);
    if (!object || object->state != AnmObject::kLoaded) return -1;
    _Vehicle* vehicle = findVehicle(object->loaded);
    return vehicle ? advisedSpeedOf(*vehicle) : -1;
}

double advisedSpeedOf(_Vehicle& v) {
    _Vehicle* vehicle = &v;
    _SecondCar* car = secondCarOf(v);
    if (!car || vehicle->player == noPlayer() || !findPlayerRecord(vehicle->player)) return -1;
    const PlayerId player = vehicle->player;
    const uint32_t flags = checkPlayerId(player);

    const double speed = length(vehicle->V);
    const PositionId pos = getPositionId(player);
    RoadSides sides;
    const double offset = roadOffsetAt(pos, vehicle->getM(), 0, sides);
    if (flags & kScanParksAtSide) return 0;

    // The lane the car would choose now, without touching its own fields
    // beyond the lane width.
    LaneChooser c;
    c.target = 2 * car->pickLane(sides.halfWidth);
    c.current = car->targetHalfLane;
    c.halfWidth = sides.halfWidth;
    c.margin = sides.margin;
    c.laneWidth = car->laneWidth;
    c.roadFlags = sides.flags;
    c.stop = car->stopDistance;
    c.traffic = car->trafficSwitch != 0;
    TrafficScan scan;
    scan.speed = speed;
    scan.against = car->againstRoad;
    scan.traffic = c.traffic;
    scan.halfWidth = sides.halfWidth;
    scan.laneWidth = car->laneWidth;
    scan.ownOffset = offset;
    double follow = -1;
    const int occupancy = scanTraffic(*vehicle, scan, follow);
    c.follow = follow;
    chooseLane(occupancy, c);

    double cap = kAdvisedCap, stop = car->stopDistance;
    if (!(flags & kPlayerRacing)) {
        if (follow > 0 && follow < kAdvisedCap && c.traffic) cap = follow;
        if (c.laneFlags & kLaneBlocked) stop = kScanBlockedStop;
    }
    SpeedQuery q;
    q.playerFlags = flags;
    q.traffic = c.traffic;
    q.cap = cap;
    q.headingError = 0;
    q.upright = 1;
    q.lateralError = (c.target + 1) * car->laneWidth / 2 + offset;
    q.cruise = kAdvisedCap;
    q.stop = stop;
    q.pace = paceWithLocalPlayer(player, flags);
    const BendContext context{pos, player};
    return advisedSpeedLaw(q, scanBendAt, &context);
}
