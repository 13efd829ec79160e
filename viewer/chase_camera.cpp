// The chase camera: wanted position, smoothing, distance and angle keys,
// and the search for a free camera position.
#include "viewer/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/pos_angles.h"
#include "physics/collision_query.h"
#include "render/node.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/input_config.h"

ChaseCamera chaseCamera;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kCameraRadius = 0.3f;
// Slightly more than the radius, so a pushed sphere does not still touch the surface it was moved
// from.
constexpr float kPushOut = 1.01f * kCameraRadius;  // along the hit normal
constexpr int kPushTries = 9;
constexpr int kCandidates = 10;
constexpr float kSteepNormal = 0.75f;
// A blocked candidate turns by 9 degrees or tilts by 4.5 degrees.
constexpr double kTurnStep = kPi / 20;
constexpr double kTiltStep = kPi / 40;
// About 1.8 degrees around each axis of the vehicle, where the side is not chosen anew.
constexpr double kSideTolerance = 0.0314;
constexpr double kDistanceRate = 15;  // per second
constexpr double kAngleRate = kPi / 3;
constexpr double kMinSmoothing = 0.00001;
// Caps the time used for smoothing only; the keys use the full frame time.
constexpr double kLongestFrame = 0.3;
constexpr double kRiseFactor = 0.001;

// The table of blocked candidates of the current search and the side flag,
// kept for the whole process.
struct FreeSearchState {
    qvVector blocked[kCandidates];
    qvVector lastBlocked;
    int side = 0;
    int previousSide = 0;
} search;

double wrapPi(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Object geometry is tried before road geometry and the first hit wins, even if the other lies
// nearer. A cluster with no name or one under four characters counts as empty.
int geometryHit(qvNode* cluster, CameraQuery& q) {
    if (!cluster || !cluster->getName() || std::strlen(cluster->getName()) < 4) return 0;
    qvVector point, normal;
    for (qvNode* geometry : {get_obj_collision(cluster), get_road_collision(cluster)}) {
        if (!geometry) continue;
        if (sweepNodePoint(geometry, nullptr, q.radius, q.start, q.end, point, normal)) {
            q.hitPoint = point;
            q.hitNormal = normal;
            return kCameraQueryHit;
        }
    }
    return 0;
}

// Moves `end` out of the geometry between `from` and it: at most nine
// pushes along the hit normal; false when it still hits after them.
bool pushOut(qvNode* room, _MovingItem* body, _MovingItem* semi, const qvVector& from, qvVector& end) {
    CameraQuery q;
    q.start = from;
    q.end = end;
    for (int i = 0; i < kPushTries; ++i) {
        if (!(cameraSegmentQuery(room, q, body, semi) & kCameraQueryHit)) {
            end = q.end;
            return true;
        }
        // The next sweep again starts at `from` but ends just off the surface: a hit on flat
        // ground at height 0 puts the end at 0.303.
        q.end = q.hitPoint + kPushOut * q.hitNormal;
    }
    // The ninth push has not been tested yet. If it still hits, `end` keeps the caller's value.
    if (!(cameraSegmentQuery(room, q, body, semi) & kCameraQueryHit)) {
        end = q.end;
        return true;
    }
    return false;
}

}  // namespace

// Neighbouring bodies are tested first, then the room, then the next cluster along the segment.
// The hit point and normal belong to this query only when kCameraQueryHit is set.
int cameraSegmentQuery(qvNode* room, CameraQuery& q, _MovingItem* body, _MovingItem* semitrailer) {
    if (body) {
        // The bodies near the followed one answer the swept sphere with
        // their own geometry.
        for (_MovingItem* other : body->neighbours) {
            // The followed vehicle and its semitrailer must not block their own camera.
            if (!other || other == semitrailer || other == body) continue;
            qvVector point, normal;
            if (sweepNodePoint(other->sceneNode(), nullptr, q.radius, q.start, q.end, point, normal)) {
                q.hitPoint = point;
                q.hitNormal = normal;
                return kCameraQueryHit;
            }
        }
    }
    int flags = geometryHit(room, q);
    if (flags) return flags;
    if (!room) return 0;
    qvNode* next = nextClusterAlong(room, q.radius, q.start, q.end);
    // The crossing is reported even without a hit, so callers have to mask the result with
    // kCameraQueryHit.
    if (next && next != room) flags |= kCameraQueryCrossed | geometryHit(next, q);
    return flags;
}

// Sweeps from L to up to ten camera positions, starting with the wanted one and turning or tilting
// after each hit. C is input and result; the return value is the room that was passed in.
qvNode* findFreeCameraPosition(_MovingItem* body, qvNode* room, const qvMatrix& M, qvVector L, qvVector& C,
                               _MovingItem* semi) {
    // The look-at point made free.
    const qvVector p = M.row[3];
    // If the look-at point cannot be freed, the vehicle's origin replaces it as the start of the
    // sweeps.
    if (!pushOut(room, body, semi, p, L)) L = p;

    // The camera relative to L in the vehicle's frame.
    const qvMatrix inv = inverse(M);
    qvVector rel = rotate(C - L, inv);
    const float r = std::sqrt(rel.x * rel.x + rel.y * rel.y);
    const float h = rel.z;
    double theta = 0;
    // A camera straight above or below L has no direction on the plane; theta stays 0 and the
    // division is avoided.
    if (r > kTinyLength) {
        const float fy = -rel.y / r;  // forward component of the direction from C to L
        // Straight behind gives 0. A camera directly to the side has fy = 0 and so a quarter turn,
        // with the sign of rel.x telling which side.
        theta = std::acos(std::clamp(fy, -1.0f, 1.0f));
        if (rel.x < 0) theta = -theta;
    }
    const double a = theta;
    const auto near = [a](double v) { return std::fabs(a - v) < kSideTolerance; };
    // Near the axes a tiny change of angle would flip the side from frame to frame, so the last
    // choice is kept there.
    if (near(0) || near(kPi / 2) || near(-kPi / 2) || near(kPi) || near(-kPi))
        search.side = search.previousSide;
    else
        search.side = ((a > -kPi / 2 && a < 0) || (a > kPi / 2 && a < kPi)) ? 1 : 0;
    search.previousSide = search.side;

    double phi = 0;
    for (int n = 0; n < kCandidates; ++n) {
        const qvMatrix turn =
            multiplyMatrix(rotationX(static_cast<float>(phi)), rotationZ(static_cast<float>(theta)));
        // Radius and height stay the same for each candidate. With phi 0 and the original theta,
        // the first one is the wanted position itself.
        const qvVector candidate = L + rotate(rotate(qvVector(0, -r, h), turn), M);
        CameraQuery q;
        q.start = L;
        q.end = candidate;
        if (!(cameraSegmentQuery(room, q, body, semi) & kCameraQueryHit)) {
            if (n == 0) {
                C = candidate;
                return room;
            }
            // A later free candidate may lie far from the wanted position. Sweeping from it back
            // to the last blocked point brings the camera as close to that as the pushes allow;
            // the candidate itself is the fallback.
            qvVector end = search.lastBlocked;
            C = pushOut(room, body, semi, candidate, end) ? end : candidate;
            return room;
        }
        search.blocked[n] = q.hitPoint;
        search.lastBlocked = q.hitPoint;
        // Floor-like and ceiling-like hits, with a normal within about 41 degrees of vertical,
        // tilt the camera in opposite directions; steeper surfaces turn it.
        if (q.hitNormal.z > kSteepNormal) {
            phi -= kTiltStep;
        } else if (q.hitNormal.z < -kSteepNormal) {
            phi += kTiltStep;
        } else {
            theta = wrapPi(theta + (search.side == 1 ? kTurnStep : -kTurnStep));
        }
    }
    // All ten were blocked, so the table is full: the hit farthest from L leaves the most
    // distance, and L itself is the last resort.
    int far = 0;
    for (int n = 1; n < kCandidates; ++n)
        if (lengthSquared(search.blocked[n] - L) > lengthSquared(search.blocked[far] - L)) far = n;
    qvVector end = search.blocked[far];
    C = pushOut(room, body, semi, L, end) ? end : L;
    return room;
}

qvVector vehicleCameraPoint(const _Vehicle* vehicle, const qvMatrix& M) {
    return rotate(vehicle->tech().OV, M) + M.row[3];
}

void ChaseCamera::distanceLimits(const _Vehicle* v, double& low, double& high) {
    const auto* tractor = dynamic_cast<const _VEH_Tractor*>(v);
    // A coupled semitrailer moves the range from 8-15 to 18-25.
    const bool semi = tractor && tractor->coupledSemiTrailer();
    low = semi ? 18 : 8;
    high = semi ? 25 : 15;
}

qvMatrix ChaseCamera::chaseMatrix(const qvMatrix& M) const {
    // Only the heading on the ground plane counts, so a pitching or rolling vehicle does not swing
    // the camera.
    qvVector f = M.row[1];
    f.z = 0;
    f = normalize(f);
    // The arc cosine loses the sign, which f.x restores: facing along +x gives minus a quarter
    // turn.
    double head = std::acos(std::clamp(f.y, -1.0f, 1.0f));
    if (f.x > 0) head = -head;
    const qvVector L = vehicle ? vehicleCameraPoint(vehicle, M) : M.row[3];
    qvMatrix W = M;
    // The height grows with the square of the distance: 0.1 at 10, 0.4 at 20.
    const qvVector back(0, static_cast<float>(-distance),
                        static_cast<float>(distance * distance * kRiseFactor));
    W.row[3] = L + rotate(back, rotationZ(static_cast<float>(head + angleOffset)));
    return W;
}

void ChaseCamera::attach(_Vehicle* v) {
    vehicle = v;
    room = v ? v->getRoom() : nullptr;
    matrix = v ? v->getM() : qvMatrix();
    distance = kAttachDistance;
    angleOffset = 0;
    snap = 1;
    // The update writes into the member matrix itself and uses up `snap`, so the flag is set again
    // below for the next frame's call.
    if (v) room = update(matrix, 0);
    heading = pitch = 0;
    snap = 1;
}

qvNode* ChaseCamera::update(qvMatrix& out, double k) {
    if (snap) {
        snap = 0;
        k = 0;
    }
    const double dt = std::min(kLongestFrame, frameTime);
    // e is the share of the old pose that remains. With k = 0.5, a frame of 0.1 s keeps 0.5 and
    // two frames of 0.05 s keep the same in total, so smoothing does not depend on the frame rate.
    const double e = std::pow(std::max(k, kMinSmoothing), 10 * dt);
    // The pointer is looked up before it is used, as the vehicle may be gone; the camera then
    // stays at its last pose.
    if (!vehicle || !findVehicle(vehicle)) {
        vehicle = nullptr;
        out = matrix;
        return room;
    }
    double low = 0, high = 0;
    distanceLimits(vehicle, low, high);
    const InputDeviceConfig& c = currentInputConfig;
    const double step = kDistanceRate * frameTime;
    if (outsideView) {
        // The limits act only on key presses. Nearing stops before a step would reach the low
        // limit, and a distance already under it stays until the far key raises it.
        if (getActionState(c, VVK_CAM_NEAR) && distance - step > low) distance -= step;
        if (getActionState(c, VVK_CAM_FAR) && distance < high) distance = std::min(distance + step, high);
    }
    if (getActionState(c, VVK_CAM_LEFT)) angleOffset -= kAngleRate * frameTime;
    if (getActionState(c, VVK_CAM_RIGHT)) angleOffset += kAngleRate * frameTime;
    angleOffset = wrapPi(angleOffset);

    const qvMatrix& M = vehicle->getM();
    const qvMatrix W = chaseMatrix(M);
    // The old position must be read before the next line overwrites the matrix.
    qvVector C = matrix.row[3] * static_cast<float>(e) + W.row[3] * static_cast<float>(1 - e);
    matrix = W;
    const qvVector L = vehicleCameraPoint(vehicle, M);
    // The smoothing lets the camera trail a vehicle that drives away, but a
    // vehicle reversing toward it would run the camera into its own body:
    // on the ground plane the camera keeps at least its distance.
    qvVector away = C - L;
    away.z = 0;
    const float across = length(away);
    // With 6 across and a distance of 10 the offset is stretched by 10 / 6. The height is
    // unchanged, and 0 across has no direction to stretch.
    if (across > 0.0f && across < distance) {
        const qvVector kept = away * static_cast<float>(distance / across);
        C.x = L.x + kept.x;
        C.y = L.y + kept.y;
    }
    qvNode* r = vehicle->getRoom();
    _MovingItem* semi = vehicle->coupledBody;
    // The search runs after the distance is restored, so obstacles can still bring the camera
    // closer.
    r = findFreeCameraPosition(vehicle, r, M, L, C, semi);
    matrix.row[3] = C;
    // With the camera on the look-at point there is no direction, so heading and pitch keep their
    // values.
    if (!nearlyEqual(C, L)) {
        float az = 0, polar = 0;
        directionToAngles(L - C, az, polar);
        // The new heading is brought within half a turn of the old one, so blending takes the
        // short way: from 0.1 toward 6.2 it aims at about -0.08.
        double nh = az - kPi / 2, np = polar - kPi / 2;
        while (nh - heading > kPi) nh -= 2 * kPi;
        while (heading - nh > kPi) nh += 2 * kPi;
        heading = (1 - e) * nh + e * heading;
        heading = std::fmod(heading, 2 * kPi);
        if (heading < 0) heading += 2 * kPi;
        pitch = (1 - e) * np + e * pitch;
    }
    out = matrixFromPosAngles(C, heading, pitch, 0);
    room = r;
    return r;
}
