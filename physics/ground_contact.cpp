// How a physical vehicle finds the ground under its wheels. A segment
// through each wheel along the body's Z axis asks the roads of the room the
// wheel is in (found by a passage from the step's start), then its objects
// (walls); three ever longer tries, and a wheel that loses the road keeps
// its last plane while it is still within reach. The contacts give each
// wheel its ground point, suspension extension and static load, and the
// vehicle its mean ground normal, its off-ground summaries and the water
// state. A sphere sweep carries a stopped body on without entering walls.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "physics/surface.h"
#include "physics/wheel_figures.h"

namespace {

constexpr float kRoomProbeLift = 1.0f;     // the room is asked for the probe point raised this much
constexpr float kNoGroundDepth = 1000.0f;  // a wheel without ground hangs this far down
constexpr int kProbeTries = 3;
constexpr float kFirstLoadShare = 0.25f;  // a landing wheel's first static load, share of the weight
constexpr float kCoplanarNormals = 0.999f;
constexpr float kCoplanarSlack = 0.04468043f;  // share of a side's length two contacts may stand apart
constexpr float kWaterFullDepth = 2.0f;        // at this depth the water carries 80 % of the weight
constexpr float kWaterLift = 0.8f;
constexpr float kDrowningDepth = 3.0f;  // deeper than this the player's vehicle is stuck
constexpr int kSweepTries = 3;

// A wheel slot beyond the wheels in use counts as off the ground.
bool off(const _Car_V& car, int i) {
    return i >= car.wheelsInUse() || car.wheelOff[i] != 0;
}

void clearHitRecord(NodeQuery& q) {
    q.hitTag = nullptr;
    q.hitShape = nullptr;
    q.hitCode = 0;
    q.hitOwner = nullptr;
}

// Adds a probe's tries and duration to the ground-search statistics.
struct ProbeTally {
    int tries = 0;
    double start = queryClockNow();
    ~ProbeTally() {
        CarV_get_ground_num += tries;
        CarV_get_ground_time += queryClockNow() - start;
    }
};

void traceHit(int wheel, bool wall, const NodeQuery& q) {
    const SurfaceRecord rec = surfaceRecordOf(q.hitTag);
    char text[160];
    std::snprintf(text, sizeof text, "\n %d %s %d-%d %f %f %f", wheel, wall ? "wall" : "road", rec.type,
                  rec.kind, static_cast<double>(q.hitPoint.x), static_cast<double>(q.hitPoint.y),
                  static_cast<double>(q.hitPoint.z));
    errlog(text);
}

// The group summaries shared by both ground searches.
void groupSummaries(_Car_V& car, bool sixWheelGroups) {
    if (sixWheelGroups) {
        car.frontWheelsOff = off(car, 0) && off(car, 1);
        car.rearWheelsOff = off(car, 2) && off(car, 3) && off(car, 4) && off(car, 5);
        car.leftWheelsOff = off(car, 0) && off(car, 2) && off(car, 4);
        car.rightWheelsOff = off(car, 1) && off(car, 3) && off(car, 5);
    } else {
        car.frontWheelsOff = off(car, 0) && off(car, 1);
        car.rearWheelsOff = off(car, 2) && off(car, 3);
        car.leftWheelsOff = off(car, 0) && off(car, 2);
        car.rightWheelsOff = off(car, 1) && off(car, 3);
    }
}

void wheelSummaries(_Car_V& car) {
    car.anyGroupOff = car.frontWheelsOff || car.rearWheelsOff || car.leftWheelsOff || car.rightWheelsOff;
    const int n = car.wheelsInUse();
    bool all = n > 0, any = false;
    for (int i = 0; i < n; ++i) {
        all = all && car.wheelOff[i] != 0;
        any = any || car.wheelOff[i] != 0;
    }
    car.allWheelsOff = all;
    car.anyWheelOff = any;
}

// Wheel i on the ground at `point` (taken into the body through `toBody`):
// its rest point and extension, or hanging free when the ground lies
// beyond its travel. A wheel on the ground takes `load` as its static load;
// with a load below 0, only a wheel that stood on the ground without one
// takes a quarter of the weight.
void standWheel(_Car_V& car, int i, const qvVector& point, const qvMatrix& toBody, float load) {
    car.wheelPoint[i] = point;
    car.restPoint[i] = toBody.transformPoint(point);
    car.contactExt[i] = (car.T.attach[i].z - car.T.rw[i]) - car.restPoint[i].z;
    if (car.contactExt[i] > car.susp[i]) {
        car.suspExt[i] = car.susp[i];
        car.wheelOff[i] = 1;
        return;
    }
    car.suspExt[i] = std::fmax(car.contactExt[i], 0.0f);
    if (load >= 0.0f)
        car.staticLoad[i] = load;
    else if (car.wheelOff[i] == 0 && car.staticLoad[i] < 0.001f)
        car.staticLoad[i] = std::fabs(car.wheel[i].normal.z) * car.mass * kGravity * kFirstLoadShare;
    car.wheelOff[i] = 0;
}

// Wheel i without ground: off, fully extended, with no load, its ground
// point a kilometre below the probe.
void hangWheel(_Car_V& car, int i, const qvVector& probe, const qvVector& axis) {
    car.wheelPoint[i] = probe - axis * kNoGroundDepth;
    car.restPoint[i] = car.T.attach[i] - unitZ * kNoGroundDepth;
    car.contactExt[i] = kNoGroundDepth;
    car.suspExt[i] = car.susp[i];
    car.wheelOff[i] = 1;
    car.staticLoad[i] = 0.0f;
}

float largestContactExt(const _Car_V& car) {
    const int n = std::min(car.wheelsInUse(), 4);
    float m = n > 0 ? car.contactExt[0] : 0.0f;
    for (int i = 1; i < n; ++i) m = std::fmax(m, car.contactExt[i]);
    return m;
}

// The means over the wheels in contact: the unit normal (world Z without
// any) and the grip; and the largest hanging extension.
void averageContacts(_Car_V& car, int touching) {
    car.maxContactExt = largestContactExt(car);
    if (touching > 0) {
        car.normalSum = normalize(car.normalSum);
        car.meanGrip /= static_cast<float>(touching);
    } else {
        car.normalSum = unitZ;
    }
}

}  // namespace

int _Car_V::findRoom(qvVector& point, qvNode*& node) {
    node = room0;
    if (!room0) return 1;
    NodeQuery q;
    const int r = nodePassageQuery(room0, pos0.row[3], point + unitZ * kRoomProbeLift, q);
    if (r & kCollidePortal) {
        if (q.reachedNode)
            node = q.reachedNode;
        else
            roomNotFound = 1;  // the way left the world
    }
    if (r & kCollideHit) {
        queryToWorld(q);
        point = q.hitPoint;
        return 0;
    }
    return 1;
}

int _Car_V::touchingAverage(NodeQuery& query) {
    qvVector sumPoint, sumNormal;
    int count = 0, first = -1;
    for (int j = 0; j < wheelsInUse(); ++j) {
        if (!T.touching[j] || !wheel[j].onGround) continue;
        sumPoint += wheel[j].point;
        sumNormal += wheel[j].normal;
        if (first < 0) first = j;
        ++count;
    }
    if (count == 0) return 0;
    const qvVector a = query.start, b = query.end;
    SurfaceRecord rec;
    if (surfaceOfQuery(wheel[first].query, rec)) {
        query = wheel[first].query;
        query.start = a;
        query.end = b;
    } else {
        clearHitRecord(query);
        query.reachedNode = nullptr;
    }
    const qvVector meanPoint = sumPoint / static_cast<float>(count);
    const qvVector meanNormal = normalize(sumNormal / static_cast<float>(count));
    query.hitPoint = linePlaneIntersection(meanPoint, meanNormal, a, b);
    query.hitNormal = meanNormal;
    return 1;
}

void _Car_V::readSurface(NodeQuery& q, int i) {
    // The surface is read under the tyre's outer half.
    const float half = i < 6 ? 0.5f * wheelWidth[i] : 0.0f;
    q.hitPoint += pos.row[0] * (i % 2 == 0 ? half : -half);
    const int effective = surfaceResponse(q, i);
    rollingResistance(q, i, effective, staticLoad[i]);
}

int _Car_V::probeWheel(int keep, const qvVector& p, qvNode* node, int i) {
    ProbeTally tally;
    WheelContact& w = wheel[i];
    if (!node) {
        qvVector reached = p;
        if (!findRoom(reached, node)) {
            w.onGround = 0;
            w.extrapolated = 0;
            w.query.hitTag = nullptr;
            w.point = p;
            return 2;
        }
    }
    if (roomNotFound) return 0;

    // Three tries, each four (then nine) times longer, grown with the speed
    // so that a fast wheel still finds the road it moves onto.
    const qvVector axis = pos.row[2];
    const float reach = physicsDt() * std::sqrt(length(V)) + T.rw[i];
    NodeQuery q;
    int hit = 0;
    bool wall = false;
    for (int k = 1; k <= kProbeTries && !hit; ++k) {
        ++tally.tries;
        const float half = static_cast<float>(k * k) * reach + 1.0f;
        const qvVector a = p + axis * half, b = p - axis * half;
        if (!T.touching[i]) {
            // A wheel that does not touch the road itself (a support) stands
            // on the mean ground of those that do.
            q.start = a;
            q.end = b;
            hit = touchingAverage(q);
            if (!hit) break;
            continue;
        }
        if (!node) break;
        if (cmd.roadGround == 0) {
            hit = nodeSegmentHitOwner(cmd.ownerItem, node, a, b, q);
        } else {
            hit = roadSegmentQuery(cmd.ownerItem, node, a, b, q);
            if (!hit && objSegmentQuery(cmd.ownerItem, node, a, b, q)) {
                hit = 1;
                wall = true;
                if (!q.hitTag) q.hitTag = defaultWallRecord();
            }
        }
        if (hit && roadTraceLevel > 1) traceHit(i, wall, q);
    }

    if (hit) {
        // A wheel coming down from the air lands at its next hit.
        if (!w.onGround && !w.extrapolated) {
            w.extrapolated = 1;
            return 0;
        }
        w.query = q;
        w.onGround = 1;
        w.extrapolated = 0;
        w.point = q.hitPoint;
        w.normal = q.hitNormal;
        if (!keep) readSurface(q, i);
        wheelQuery[i] = q;
        return 1;
    }

    // No road: a wheel that stood on a real plane keeps it while the plane
    // lies below the wheel and within its reach.
    if (w.onGround && !w.extrapolated) {
        const qvVector x = linePlaneIntersection(w.point, w.normal, p + axis, p - axis);
        if (dot(p - w.point, w.normal) > 0.0f && length(p - x) < susp[i] + T.rw[i]) {
            w.extrapolated = 1;
            w.point = x;
            return 1;
        }
        w.onGround = 0;
        w.extrapolated = 0;
        w.query.hitTag = nullptr;
        return 0;
    }
    w.point = qvVector();
    w.normal = qvVector();
    w.onGround = 0;
    w.extrapolated = 0;
    w.query.hitTag = nullptr;
    return 0;
}

int _Car_V::getGround() {
    normalSum = qvVector();
    meanGrip = 0.0f;
    if (roadTraceLevel > 1) {
        char text[160];
        std::snprintf(text, sizeof text, "\n%s getGround for Pos=%f %f %f NUM_W=%d", record().typeName,
                      static_cast<double>(pos.row[3].x), static_cast<double>(pos.row[3].y),
                      static_cast<double>(pos.row[3].z), NUM_W);
        errlog(text);
    }
    const int n = wheelsInUse();
    int touching = 0;
    for (int i = 0; i < n; ++i) {
        rollingForce[i] = qvVector();
        const qvVector probe = pos.transformPoint(T.attach[i] - unitZ * T.rw[i]);
        const int r = probeWheel(0, probe, nullptr, i);
        if (roomNotFound) return 0;
        if (r == 1) {
            ++touching;
            const WheelContact& w = wheel[i];
            normalSum += w.normal;
            meanGrip += surfaceGrip[i];
            standWheel(*this, i, w.point + w.normal * bump[i], invPos, -1.0f);
        } else {
            hangWheel(*this, i, probe, pos.row[2]);
        }
    }
    averageContacts(*this, touching);
    waterState();
    updateCoplanarity();
    groupSummaries(*this, NUM_W == 6);
    wheelSummaries(*this);
    groundNormal(1);
    return touching;
}

int _Car_V::findWheelGround(const qvMatrix& m) {
    normalSum = qvVector();
    groundPoint = qvVector();
    meanGrip = 0.0f;
    const int n = wheelsInUse();
    for (int i = 0; i < n; ++i) {
        surfaceRoll[i] = 0.01f;
        surfaceGrip[i] = 0.5f;
        rollingForce[i] = qvVector();
    }
    const qvMatrix mInverse = inverse(m);
    const qvVector axis = m.row[2];
    qvVector probe[MAX_W];
    for (int i = 0; i < n; ++i) probe[i] = m.transformPoint(T.attach[i] - unitZ * T.rw[i]);

    // The leading axle: the two wheels furthest ahead in the direction of
    // travel.
    const bool reversing = vel < 0.0f;
    auto ahead = [&](int a, int b) {
        return reversing ? T.attach[a].y < T.attach[b].y : T.attach[a].y > T.attach[b].y;
    };
    int lead[2] = {-1, -1};
    for (int i = 0; i < n; ++i) {
        if (lead[0] < 0 || ahead(i, lead[0])) {
            lead[1] = lead[0];
            lead[0] = i;
        } else if (lead[1] < 0 || ahead(i, lead[1])) {
            lead[1] = i;
        }
    }
    int result[MAX_W] = {};
    bool probed[MAX_W] = {};
    for (int k : lead) {
        if (k < 0) continue;
        result[k] = probeWheel(0, probe[k], nullptr, k);
        probed[k] = true;
    }
    // The other wheels stand on the plane of the nearest leading wheel in
    // contact, unless that puts them outside their travel.
    for (int j = 0; j < n; ++j) {
        if (probed[j]) continue;
        int nearest = -1;
        float best = 0.0f;
        for (int k : lead) {
            if (k < 0 || result[k] != 1) continue;
            const float d = lengthSquared(T.attach[k] - T.attach[j]);
            if (nearest < 0 || d < best) {
                nearest = k;
                best = d;
            }
        }
        if (nearest >= 0) {
            wheel[j] = wheel[nearest];
            wheel[j].point = linePlaneIntersection(wheel[nearest].point, wheel[nearest].normal,
                                                   probe[j] + axis, probe[j] - axis);
            result[j] = result[nearest];
            const float ext = (T.attach[j].z - T.rw[j]) - mInverse.transformPoint(wheel[j].point).z;
            if (!(ext >= 0.0f && ext <= susp[j])) {
                result[j] = probeWheel(0, probe[j], nullptr, j);
            } else {
                // The copied ground is the wheel's own: its surface acts on
                // it as on the wheel it was taken from.
                NodeQuery q = wheel[j].query;
                q.hitPoint = wheel[j].point;
                readSurface(q, j);
                wheelQuery[j] = q;
            }
        } else {
            result[j] = probeWheel(0, probe[j], nullptr, j);
        }
    }

    int touching = 0;
    for (int i = 0; i < n; ++i) {
        if (result[i] == 1) {
            ++touching;
            const WheelContact& w = wheel[i];
            groundPoint += w.point;
            normalSum += w.normal;
            meanGrip += surfaceGrip[i];
            standWheel(*this, i, w.point, mInverse,
                       mass / static_cast<float>(n) * std::fabs(w.normal.z) * kGravity);
        } else {
            hangWheel(*this, i, probe[i], axis);
        }
    }
    averageContacts(*this, touching);
    groundPoint = touching > 0 ? groundPoint / static_cast<float>(touching) : qvVector();
    coplanarPair[1] = pairCoplanar(1);
    coplanarPair[3] = pairCoplanar(3);
    allCoplanar = coplanarPair[0] && coplanarPair[1] && coplanarPair[2] && coplanarPair[3];

    if (NUM_W == 3 && record().vehicleClass == kClassSemiTrailers) {
        // A semitrailer stands on its axle behind and its support in front.
        rearWheelsOff = off(*this, 0) && off(*this, 1);
        frontWheelsOff = off(*this, 2);
        leftWheelsOff = off(*this, 0) && off(*this, 2);
        rightWheelsOff = off(*this, 1) && off(*this, 2);
    } else {
        groupSummaries(*this, false);
    }
    wheelSummaries(*this);
    groundNormal(0);
    return touching;
}

void _Car_V::waterState() {
    bool water = false;
    for (int i = 0; i < wheelsInUse() && !water; ++i) {
        SurfaceRecord rec;
        water = surfaceOfQuery(wheel[i].query, rec) && rec.type == 1 && (rec.kind == 7 || rec.kind == 4);
    }
    // The water surface lies at world height 0; the depth is taken under
    // the middle of the front axle at ride height.
    const qvVector reference =
        (T.attach[0] + T.attach[1]) * 0.5f - unitZ * (kRestTravelShare * susp[0] + T.rwheel);
    const float depth = -pos.transformPoint(reference).z;
    if (water && depth > 0.0f) {
        const float f = std::fmin(std::fmax(depth / kWaterFullDepth, 0.0f), 1.0f);
        gravity = unitZ * (-kGravity * (1.0f - kWaterLift * f));
        inWater = 1;
        waterDepth = depth;
        if (cmd.playerDriven == 1 && depth > kDrowningDepth) blockedFlag = 1;
        extraForce = V * -(length(V) * waterDragLinear * f);
        extraTorque = W * -(f * waterDragAngular);
    } else {
        gravity = unitZ * -kGravity;
        inWater = 0;
        waterDepth = 0.0f;
        extraForce = qvVector();
        extraTorque = qvVector();
    }
    shownGravity = gravity;
}

void _Car_V::groundNormal(int flag) {
    if (NUM_W == 4 && !allCoplanar && (!anyGroupOff || (flag && maxContactExt < 1.0f))) {
        // The wheels stand on no one plane: the mean of the planes through
        // every three wheels that touch.
        static constexpr int kTriangles[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
        qvVector sum;
        int count = 0;
        for (const auto& t : kTriangles) {
            if (!wheel[t[0]].onGround || !wheel[t[1]].onGround || !wheel[t[2]].onGround) continue;
            const qvVector& p0 = wheel[t[0]].point;
            qvVector n = normalize(cross(wheel[t[1]].point - p0, wheel[t[2]].point - p0));
            if (dot(n, normalSum) < 0.0f) n = -n;  // the side the ground faces
            sum += n;
            ++count;
        }
        // Without a triangle (diagonal wheels off) the wheels' mean normal.
        upNormal = count > 0 ? normalize(sum) : normalSum;
        return;
    }
    upNormal = normalSum;
}

int _Car_V::pairCoplanar(int k) const {
    if (NUM_W < 4) return 1;
    static constexpr int kPairs[4][2] = {{0, 2}, {0, 1}, {1, 3}, {2, 3}};
    if (k < 0 || k >= 4) return 0;
    const WheelContact& a = wheel[kPairs[k][0]];
    const WheelContact& b = wheel[kPairs[k][1]];
    if (!a.onGround || !b.onGround) return 0;
    if (dot(a.normal, b.normal) <= kCoplanarNormals) return 0;
    return std::fabs(dot(b.point - a.point, a.normal)) < kCoplanarSlack * sideLength[k] ? 1 : 0;
}

void _Car_V::updateCoplanarity() {
    for (int k = 0; k < 4; ++k) coplanarPair[k] = pairCoplanar(k);
    allCoplanar = coplanarPair[0] && coplanarPair[1] && coplanarPair[2] && coplanarPair[3];
}

int _Car_V::sweepBody() {
    const qvVector P = pos.row[3];
    const qvVector D = P - pos0.row[3];
    qvVector d = D;
    for (int k = 0; k < kSweepTries; ++k) {
        NodeQuery q;
        const int r = room0 ? nodeSphereHitOwner(cmd.ownerItem, room0, P, P + d, q, wheelSpan) : 0;
        if ((r & kCollidePortal) && !q.reachedNode) roomNotFound = 1;
        if (!(r & kCollideHit)) {
            pos.row[3] = P + d;
            pos0.row[3] += d - D;
            invPos = inverse(pos);
            invPos0 = inverse(pos0);
            if ((r & kCollidePortal) && q.reachedNode) room = q.reachedNode;
            return 1;
        }
        // Slide along the obstacle, pushed off it the more the later the try.
        const qvVector& n = q.hitNormal;
        d = cross(cross(n, d), n) + n * (0.25f * static_cast<float>(k) * length(d));
    }
    pos.row[3] = pos0.row[3];
    invPos = inverse(pos);
    return 0;
}
