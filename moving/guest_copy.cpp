// Guest copies: a moving item hosted by another station. Replication writes
// the host's node matrix, velocities and flags into the copy; the copy notes
// each new pose once per frame (run_after_ZephEvents, after the frame's
// network events) and moves every frame (slave_run): straight onto the
// received pose when no active body is near, smoothly toward it and with
// collisions when one is, so that a body hosted here meets the copy where
// the eye expects it.
#include <cmath>
#include <cstdio>

#include "engine/pos_angles.h"
#include "moving/moving_item.h"
#include "moving/moving_trace.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "render/node.h"

namespace {

// A pose that moved no more than this (squared) is no new update.
constexpr float kUpdateThreshold2 = 0.0001f;
// Smoothing happens only near an active body (squared distance).
constexpr float kNeighbourRadius2 = 10000;
constexpr float kSmoothingGain = 5.0f;
constexpr float kCorrectionRate = 10;  // per second
constexpr float kSmoothingThreshold = 0.01f;
// What is left of the angle difference after 0.1 s.
constexpr float kAngleBlendBase = 0.6f;
constexpr float kContactMargin = 1.5f;
// A larger jump is placed directly even next to an active body.
constexpr float kLargestSmoothedJump2 = 100;
// Without an update for this long the copy slows down by itself.
constexpr float kStaleAfter = 1.0f;
constexpr float kLinearDecay = 3.0f;   // per second
constexpr float kAngularDecay = 1.0f;  // per second
constexpr float kPi = 3.14159265f;

// |v| shrunk by `by`, not below 0, direction kept.
qvVector shrink(const qvVector& v, float by) {
    const float n = length(v);
    if (n <= 0) return v;
    const float left = n - by;
    return left > 0 ? v * (left / n) : qvVector();
}

// The rotation vector (axis times angle, in the frame the matrix turns) of
// a rotation matrix, as rotationAboutLine builds it.
qvVector rotationVector(const qvMatrix& r) {
    const qvVector w(0.5f * (r.at(1, 2) - r.at(2, 1)), 0.5f * (r.at(2, 0) - r.at(0, 2)),
                     0.5f * (r.at(0, 1) - r.at(1, 0)));
    const float s = length(w);
    const float c = 0.5f * (r.at(0, 0) + r.at(1, 1) + r.at(2, 2) - 1);
    const float angle = std::atan2(s, c);
    if (s > 1e-6f) return w * (angle / s);
    if (c > 0) return qvVector();
    // Half a turn: the axis from the largest diagonal entry.
    int i = 0;
    for (int k = 1; k < 3; ++k)
        if (r.at(k, k) > r.at(i, i)) i = k;
    qvVector axis;
    const float d = std::sqrt(std::fmax(0.0f, 0.5f * (r.at(i, i) + 1)));
    for (int k = 0; k < 3; ++k) axis[k] = k == i ? d : r.at(i, k) / (2 * d);
    return normalize(axis) * kPi;
}

// The received angle brought within half a turn of the previous one.
float nearestTurn(float previous, float received) {
    if (std::fabs(received - previous) > kPi) {
        if (received - previous > kPi) received -= 2 * kPi;
        if (received - previous < -kPi) received += 2 * kPi;
    }
    return received;
}

void traceLine(const char* format, const char* name, double a) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, a);
    errlog(text);
}

void tracePoint(const char* format, const char* name, const qvVector& p) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    errlog(text);
}

}  // namespace

void runGuestCopyUpdates() {
    const MovingItemArray items = movingItemArray();
    for (int i = 0; i < items.count; ++i)
        if (items.items[i]->isReplica) items.items[i]->run_after_ZephEvents();
}

qvNode* _MovingItem::holdingRoom() const {
    for (qvNode* n = refNode.parent; n; n = n->parent)
        if (n->getType() == ntRoom) return n;
    return room;
}

void _MovingItem::run_after_ZephEvents() {
    if (!isReplica) return;
    MovingWorld& world = movingWorld();
    const bool trace = world.prnDynamics();
    const double now = world.worldClock();
    const qvMatrix N = getNodeMatrix();
    const qvMatrix W = multiplyMatrix(bodyFromNode, N);
    const char* name = itemName(*this);
    if (trace) {
        errlog("\nrun_after_ZephEvents");
        traceLine("\n  %s_time %6.3f", name, now);
        tracePoint("\n  %s_M0 %6.3f %6.3f %6.3f ", name, N.row[3]);
    }
    if (lengthSquared(W.row[3] - M.row[3]) > kUpdateThreshold2) {
        receivedNodeMatrix = N;
        lastUpdateTime = static_cast<float>(now);
    }
    set_V(V, "_MovingItem::run_after_ZephEvents #1");
    set_iW(iW, "_MovingItem::run_after_ZephEvents #2");
    // Near an active body the copy is smoothed toward the pose it got, not
    // put there: until its own run it stays where it is (the pose waits in
    // receivedNodeMatrix). Left at a pose its host sent before it heard of
    // a push here, the copy stood inside the pushing body for the rest of
    // the frame, and that body, meeting it from inside, passed through it.
    // A replay shows the recorded poses as they come.
    const bool smoothed = world.recordMode() <= MovingWorld::kRecording &&
                          (modeWord & kModeGuestCollides) && activeNeighbourNear();
    if (collisionFlags || oldCollisionFlags || smoothed) {
        updateRoom();
        collisionFlags = 0;
    }
    if (trace) {
        traceLine("\n  %s_UpdTime %6.3f", name, lastUpdateTime);
        tracePoint("\n  %s_slaveM %6.3f %6.3f %6.3f", name, receivedNodeMatrix.row[3]);
        tracePoint("\n  %s_M %6.3f %6.3f %6.3f", name, M.row[3]);
    }
}

bool _MovingItem::activeNeighbourNear() const {
    for (int i = 0; i < kNeighbourCount; ++i) {
        const _MovingItem* n = neighbours[i];
        if (n && n->activeFlag && neighbourDist2[i] < kNeighbourRadius2) return true;
    }
    return false;
}

bool _MovingItem::activeNeighbourInReach(const qvMatrix& target, float dt) const {
    if (lengthSquared(target.row[3] - prevM.row[3]) > kLargestSmoothedJump2) return false;
    for (int i = 0; i < kNeighbourCount; ++i) {
        const _MovingItem* n = neighbours[i];
        if (!n || !n->activeFlag) continue;
        const float reach =
            kContactMargin * ((n->out.speed + out.speed) * dt + n->out.collisionRadius + out.collisionRadius);
        if (std::sqrt(neighbourDist2[i]) < reach) return true;
    }
    return false;
}

qvMatrix _MovingItem::smoothedTarget(float dt) const {
    // Everything in the body frame: the previous body pose against the
    // body pose the host sent.
    const qvMatrix received = multiplyMatrix(bodyFromNode, receivedNodeMatrix);
    const qvVector d = V * dt;
    const qvVector delta = received.row[3] - prevM.row[3];
    const float e = length(delta);
    qvVector p;
    if (e > kSmoothingThreshold) {
        const float k = kSmoothingGain * length(d) / e;
        const float n = k / (k + 1);
        // A frame takes at most the whole way: past a tenth of a second (a
        // busy station's frames) the correction overshot the pose, and
        // beyond a fifth it swung the copy farther off each frame.
        const float correction = std::fmin(1.0f, kCorrectionRate * dt);
        p = prevM.row[3] + d * n + delta * ((1 - n) * correction);
    } else {
        p = prevM.row[3] + d;
    }
    float x, y, z, from[3], to[3];
    matrixToPosAnglesFloat(prevM, &x, &y, &z, &from[0], &from[1], &from[2]);
    matrixToPosAnglesFloat(received, &x, &y, &z, &to[0], &to[1], &to[2]);
    const float s = std::pow(kAngleBlendBase, kCorrectionRate * dt);
    float angle[3];
    for (int i = 0; i < 3; ++i) angle[i] = s * from[i] + (1 - s) * nearestTurn(from[i], to[i]);
    return matrixFromPosAngles(p, angle[0], angle[1], angle[2]);
}

void _MovingItem::slave_run() {
    findNeighbours();
    const float dt = physicsDt();
    MovingWorld& world = movingWorld();
    const bool trace = world.prnDynamics();
    const qvMatrix N = getNodeMatrix();
    qvMatrix T = multiplyMatrix(bodyFromNode, N);
    if (trace) tracePositions(*this, "slave_run#1");

    if (world.recordMode() > MovingWorld::kRecording) {
        // A replay shows the recorded poses as they are.
        M = T;
        invM = inverse(T);
        noteMoved();
        iW = divComponents(rotate(wMP, invM), inertia);
        room = roomAfterMove(holdingRoom(), N.row[3], M.row[3]);
    } else {
        const bool collides = (modeWord & kModeGuestCollides) != 0;
        if (collides && activeNeighbourNear()) T = smoothedTarget(dt);
        if (collides && activeNeighbourInReach(T, dt)) {
            // Moved with collisions, so that a body hosted here meets it.
            stepDisplacement = T.row[3] - prevM.row[3];
            qvMatrix R = multiplyMatrix(T, prevInvM);
            R.row[3] = qvVector();
            stepRotation = rotationVector(R);
            Move(physicsDt(), 0);
        } else {
            M = T;
            invM = inverse(T);
            noteMoved();
            iW = divComponents(rotate(wMP, invM), inertia);
            room = roomAfterMove(holdingRoom(), N.row[3], M.row[3]);
            collisionFlags = oldCollisionFlags = out.stepContacts = 0;
            if (collides) updateRoom();
        }
        if (world.worldClock() - lastUpdateTime > kStaleAfter) {
            V = shrink(V, kLinearDecay * dt);
            iW = shrink(iW, kAngularDecay * dt);
            wMP = rotate(mulComponents(iW, inertia), M);
        }
    }
    savePrevState();
    make_out();
    scheduled = 1;
    activate(1);
    if (trace) tracePositions(*this, "slave_run#2");
}
