// The motion of a moving box: gravity with resting contacts, the move by
// collision detail, the tried matrix fitted to its contact planes, the
// commit with settling and resting, and the placement on the ground.
#include "moving/box_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/pos_angles.h"
#include "moving/move_step.h"
#include "moving/moving_box.h"
#include "physics/collision_query.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"

namespace {

// A cross product shorter than this gives no usable axis and is not normalized.
constexpr float kTinyAxis = 0.00001f;
// A squared distance: records farther than about 2.24 from their point are passed over.
constexpr float kNearContact2 = 5;
// The start value of the searches for a least height. It is also the answer when no point
// qualifies, and being far above kLift it then causes no lift.
constexpr float kNoDepth = 100;
constexpr float kPivotDepth = 0.3f;
constexpr float kMaxDeltaV = 15;  // m/s per second of step
constexpr float kMaxBoxSpeed = 100;
// The gap left between the body and a plane it is fitted to.
constexpr float kLift = 0.01f;
constexpr float kSettled = 0.001f;
constexpr int kMaxSettleTurns = 3;
// A cosine: a face within about 16 degrees of lying flat on the plane is turned flat, others are
// only lifted clear.
constexpr float kFlatFace = -0.96f;
// Both are squared: a speed of about 0.14 and a spin of 0.1.
constexpr float kRestSpeed2 = 0.02f, kRestSpin2 = 0.01f;
constexpr float kRestFace = -0.99f;
// The least upward part of a normal that counts as ground, a slope of up to about 53 degrees.
constexpr float kLevel = 0.6f;
constexpr float kDamping = 0.97f;
constexpr float kDampDistance = 0.05f;
constexpr float kSameNormal = 0.997f;
constexpr float kSteep = 0.8f;
constexpr float kCheckSpeed = 150;
const qvVector kBoxUp(0, 0, 1);

using Mat3 = float[3][3];

// Row vector times matrix.
qvVector times(const qvVector& v, const Mat3& m) {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// The output must be a different matrix from both inputs, as it is written while they are still
// being read.
void multiply(const Mat3& a, const Mat3& b, Mat3& out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

// Cofactors over the determinant. When that is not finite or nearly zero the result is false and
// the output is left unwritten.
bool invert(const Mat3& m, Mat3& out) {
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const float k = 1 / det;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    return true;
}

qvMatrix movedBy(qvMatrix m, const qvVector& d) {
    m.row[3] += d;
    return m;
}

// The least height above the plane of the active points not left out.
float lowestPoint(_MovingBox* box, const qvMatrix& m, const qvVector& n, const qvVector& P,
                  const int* leaveOut, qvVector* world = nullptr, qvVector* body = nullptr) {
    float least = kNoDepth;
    qvVector p;
    // The loop has no early way out, so the box's point walk always ends and the next caller
    // starts at the first point. The index from nextPoint is one-based, the leave-out list
    // zero-based.
    while (int k = box->nextPoint(p)) {
        if (leaveOut && leaveOut[k - 1]) continue;
        const qvVector w = m.transformPoint(p);
        const float h = dot(w - P, n);
        if (h < least) {
            least = h;
            if (world) *world = w;
            if (body) *body = p;
        }
    }
    return least;
}

}  // namespace

// Treats the body as tipping over the point P on a plane with normal n. It returns 0 with both
// accelerations zero when there is nothing to tip about; otherwise linear is in world axes and
// angular in the body's axes.
int pivotAcceleration(const qvMatrix& M, const qvMatrix&, const qvVector& V, const qvVector& iW,
                      const qvVector& inertia, const qvVector& P, const qvVector& n, float mass, float,
                      qvVector* linear, qvVector* angular) {
    *linear = *angular = qvVector();
    const qvVector r = P - M.row[3];
    if (lengthSquared(r) <= 0) return 0;
    qvVector rh = r;
    rh.normalize();
    // The tipping axis lies in the plane, square to the arm. With P straight below the body's
    // origin the product vanishes: the weight rests on the point and nothing turns.
    qvVector t = cross(n, rh);
    if (length(t) < kTinyAxis) return 0;
    t.normalize();
    const qvVector omega = rotate(iW, M);
    // The velocity of the pivot point itself, with this step's gravity already added. The spin is
    // kept in body axes and has to be turned into the world first.
    const qvVector v = V + cross(omega, r) + defaultGravity * static_cast<float>(physicsDt());
    // The body must press towards the pivot and the point must not be leaving the plane; otherwise
    // it is no support.
    if (dot(v, r) < 0 || dot(n, v) > 0) return 0;
    const qvVector b = cross(rh, t);
    // The rows are the tipping axis, the second cross direction and the arm, all square to each
    // other and of unit length, so the transposed matrix serves as the inverse.
    const Mat3 C = {{t.x, t.y, t.z}, {b.x, b.y, b.z}, {rh.x, rh.y, rh.z}};
    const Mat3 Ct = {{t.x, b.x, rh.x}, {t.y, b.y, rh.y}, {t.z, b.z, rh.z}};
    const Mat3 R = {{M.row[0].x, M.row[0].y, M.row[0].z},
                    {M.row[1].x, M.row[1].y, M.row[1].z},
                    {M.row[2].x, M.row[2].y, M.row[2].z}};
    const Mat3 Rt = {{R[0][0], R[1][0], R[2][0]}, {R[0][1], R[1][1], R[2][1]}, {R[0][2], R[1][2], R[2][2]}};
    const Mat3 I = {{inertia.x, 0, 0}, {0, inertia.y, 0}, {0, 0, inertia.z}};
    // The body's inertia seen in the contact frame, then about the pivot.
    Mat3 a, c, d, Ip;
    multiply(C, Rt, a);
    multiply(a, I, c);
    multiply(c, R, d);
    multiply(d, Ct, Ip);
    // Moving the axis from the centre to the pivot adds mass times the squared arm, but only for
    // the two axes square to the arm. With mass 1000 and an arm of 2 that is 4000; turning about
    // the arm itself gains nothing.
    const float arm = mass * lengthSquared(r);
    Ip[0][0] += arm;
    Ip[1][1] += arm;
    Mat3 IpInv;
    if (!invert(Ip, IpInv)) return 0;
    // The weight acts at the body's origin, which lies at -r from the pivot, hence the minus sign.
    // Only the part about the tipping axis is kept.
    const qvVector tau(-mass * dot(cross(r, defaultGravity), t), 0, 0);
    const qvVector alphaC = times(tau, IpInv);
    // Back to world axes. The origin circles the pivot, so its acceleration follows from the same
    // turning; the angular part is then taken on into body axes, in which iW is kept.
    const qvVector alphaW = times(alphaC, C);
    *linear = cross(r, alphaW);
    *angular = times(alphaW, Rt);
    return 1;
}

// Sets the velocity and displacement of the step. A body still rising after gravity gets the whole
// of it; a falling one either tips over its nearest contact, slides along the contact plane, or
// falls for only as long as the gap below allows.
void _MovingBox::make_new_Pos(float blend) {
    const float dt = static_cast<float>(physicsDt());
    const qvVector V0 = V;
    const char* text = "_MovingBox::make_new_Pos #3";
    if (V.z + dt * gravity.z >= 0) {
        ts_dV = gravity * dt;
        V += ts_dV;
    } else {
        // The nearest of the points' last contacts.
        float O = kNoDepth;
        qvVector contact, normal;
        qvVector p;
        // Looks for the contact whose point stands lowest over its own plane; a negative depth
        // means the point is already behind it.
        while (int k = nextPoint(p)) {
            const qvVector w = M.transformPoint(p);
            const NodeQuery& rec = pointContacts[k - 1];
            if (lengthSquared(rec.hitPoint - w) >= kNearContact2) continue;
            const float depth = dot(w - rec.hitPoint, rec.hitNormal);
            if (depth < O) {
                O = depth;
                contact = rec.hitPoint;
                normal = rec.hitNormal;
            }
        }
        qvVector a, alpha;
        // Without a near contact O is still 100, so the pivot is not tried with an unset contact.
        if (O < kPivotDepth &&
            pivotAcceleration(M, invM, V, iW, inertia, contact, normal, mass, 1.0f, &a, &alpha)) {
            ts_diW = alpha * dt;
            ts_dV = a * dt;
            V += ts_dV;
            iW += ts_diW;
            // The momentum is kept in world axes and must follow the new spin; Move_1 derives the
            // spin from it again.
            wMP = rotate(mulComponents(inertia, iW), M);
            stepDisplacement = V * dt;
            stepRotation = iW * dt;
            return;
        }
        // The least height of the collision planes' foot points over the plane of the last
        // recorded contact.
        float S = kNoDepth;
        for (int i = 0; i < nColPlanes; ++i)
            S = std::min(S, dot(M.transformPoint(colPlanes[i].foot) - contactRecord.hitPoint,
                                contactRecord.hitNormal));
        // The gap mixes the point height O with a share of the face height S. With gravity -10 and
        // a step of 0.02 the threshold is 4 * 0.002 = 0.008. For O = S = 0.4, above it, the gap is
        // 0.4 + (0.2 - 0.4) * 0.25 = 0.35.
        const float gap = 4 * std::fabs(0.5f * gravity.z * dt * dt) >= S ? O + (S * 0.33333334f - O) * 0.125f
                                                                         : O + (S * 0.5f - O) * 0.25f;
        const qvVector& n = contactRecord.hitNormal;
        if (gap < 0 && dot(V, n) < 0) {
            // For a unit normal this removes the part of the velocity that goes into the plane:
            // straight up, (3, 0, -2) becomes (3, 0, 0). No gravity is added, or it would push the
            // body in again.
            V = cross(cross(n, V), n);
            Check_V(V, "_MovingBox::make_new_Pos #0", kCheckSpeed);
            stepDisplacement = V * dt;
            return;
        }
        float r1 = 0, r2 = 0;
        // The time in which the body falls through the gap. From rest with gravity -10, a gap of
        // 0.05 takes 0.1 s; the later root is used and cut to the length of the step.
        if (solveQuadratic(-0.5f * gravity.z, -V.z, -gap, &r1, &r2) > 0) {
            float r = r1;
            const char* rootText = "_MovingBox::make_new_Pos #1";
            if (r1 < r2) {
                r = r2;
                rootText = "_MovingBox::make_new_Pos #2";
            }
            if (std::fabs(r) > dt) r = r > 0 ? dt : -dt;
            // A blend of 0 uses the fall time, 1 the whole step: a fall time of 0.01 in a step of
            // 0.02 gives 0.015 at a blend of 0.5.
            const float t = (1 - blend) * r + blend * dt;
            ts_dV = gravity * t;
            V += ts_dV;
            Check_V(V, rootText, kCheckSpeed);
        } else {
            ts_dV = gravity * dt;
            V += ts_dV;
        }
    }
    // Catches a sudden jump or too high a speed. Halving twice leaves a quarter of the velocity
    // and of the angular momentum: 120 becomes 30. The displacement is set afterwards, so it uses
    // the reduced velocity.
    if (length(V - V0) > kMaxDeltaV * dt || length(V) > kMaxBoxSpeed) {
        for (int i = 0; i < 2; ++i) {
            set_V(V * 0.5f, text);
            set_wMP(wMP * 0.5f, text);
        }
    }
    Check_V(V, text, kCheckSpeed);
    stepDisplacement = V * dt;
}

// Turns the collision detail into the flags that MoveItem_2_1_3 and pointCollision go by. It
// returns 1 when the motion is still to be tried, and 0 when a body without collision has been
// moved already.
int _MovingBox::Move_1(float dt, int* flags) {
    fitCount = 0;
    _MovingItem::Move_1(dt, flags);
    if (boxCollisionDetail == kDetailSegment) *flags |= kMoveWallOnly;
    if (boxCollisionDetail == MOVE_BOX_AS_BALL) *flags |= 2;
    if (boxCollisionDetail != kDetailNone) return 1;
    // No collision: the step's motion at once.
    const float angle = length(stepRotation);
    // The rotation vector's length is the angle, so an angle of 0 must not be divided by. The turn
    // comes before the old matrix and is thus about the body's own axes and origin; the shift
    // comes last, in the world.
    const qvMatrix R =
        angle > 0 ? rotationAboutLine(qvVector(), stepRotation / angle, angle) : identityMatrix;
    M = multiplyMatrix(multiplyMatrix(R, prevM), translationMatrix(stepDisplacement));
    invM = inverse(M);
    noteMoved();
    // The angular momentum stays and the spin follows the new orientation, so the new inverse must
    // be ready first.
    iW = divComponents(rotate(wMP, invM), inertia);
    qvNode* found = roomAfterMoveNamed(prevRoom, prevM.row[3], M.row[3], roomName, sizeof roomName);
    if (found) {
        room = found;
    } else {
        // No room was found at the new place: the body keeps its old one and is marked for
        // release.
        room = prevRoom;
        releaseLater(1);
    }
    make_out();
    return 0;
}

qvMatrix _MovingBox::liftOffPlane(const qvMatrix& tried, const qvMatrix&, const qvVector& n,
                                  const qvVector& P, const int* leaveOut) {
    // Counts the corrections since Move_1 set it to zero; Move_3 reports a nonzero count in the
    // collision flags.
    ++fitCount;
    const float A = lowestPoint(this, tried, n, P, leaveOut);
    // Keeps the orientation. A lowest point at -0.05 moves the body by 0.06, so that it ends 0.01
    // above the plane.
    return A <= kLift ? movedBy(tried, n * (kLift - A)) : tried;
}

// First finds the face turned most squarely against the plane and raises the body until that face
// would clear it. After that it either lifts the lowest point or, for a nearly flat face, turns
// the body.
qvMatrix _MovingBox::fitToPlane(const qvMatrix& tried, const qvMatrix& triedInverse, const qvVector& n,
                                const qvVector& P) {
    ++fitCount;
    qvMatrix tM = tried;
    float h = dot(tM.row[3] - P, n);
    float least = 1;
    // Stands in for the distance to a face when the box has no collision planes.
    float D = planeRadius;
    for (int i = 0; i < nColPlanes; ++i) {
        const float k = dot(rotate(colPlanes[i].n, tM), n);
        if (k < least) {
            least = k;
            D = -colPlanes[i].d;
        }
    }
    // With the face 0.5 from the origin and the origin 0.3 above the plane, the body rises by 0.21
    // and h becomes 0.51.
    if (D + kLift > h) {
        tM = movedBy(tM, n * (D + kLift - h));
        h = D + kLift;
    }
    if (least > kFlatFace) {
        const float A = lowestPoint(this, tM, n, P, nullptr);
        return A <= kLift ? movedBy(tM, n * (kLift - A)) : tM;
    }
    // A face lies nearly flat: turn it flat, a few small turns at most.
    for (int turn = 0;; ++turn) {
        qvVector w, q;
        const float A = lowestPoint(this, tM, n, P, nullptr, &w, &q);
        if (A > kSettled) return tM;
        // The turns are spent: what is still too low is made good by lifting.
        if (turn == kMaxSettleTurns) return movedBy(tM, n * (kLift - A));
        // How far from the foot of the origin the point will lie once it is on the plane: with a
        // squared distance of 1.69 and h = 0.5 it is 1.2.
        const float q2 = lengthSquared(q);
        const float e = h * h > q2 ? 1 : std::sqrt(q2 - h * h);
        const qvVector r = w - tM.row[3];
        qvVector axis = cross(r, n);
        // The lowest point is straight below the origin, or at it, so no turn can bring it up.
        if (length(axis) < kTinyAxis || q2 <= 0) return movedBy(tM, n * (kLift - A));
        axis.normalize();
        const qvVector C = tM.row[3] - n * h + cross(n, axis) * e;
        // The sine of the angle between the point's present direction and its place C on the
        // plane. Rounding may carry it past 1, where asin has no result.
        const float s = std::clamp(dot(axis, cross(r, C - tM.row[3])) / q2, -1.0f, 1.0f);
        const float theta = std::asin(s);
        const qvVector bodyAxis = rotate(axis, triedInverse);
        // The turn is about the body's origin, so its height h over the plane holds for the next
        // round.
        tM = multiplyMatrix(rotationAboutLine(qvVector(), bodyAxis, theta), tM);
    }
}

// One try of the step. From the second try on, the new matrix is first corrected by the contact
// the last try left in MI; then the flags are cleared and the collision is tested again.
int _MovingBox::MoveItem_2_1_3(int flags) {
    if (MI.count > 0) {
        enableAllBallPoints();
        if (flags & (2 | kMoveWallOnly)) {
            const qvVector& normal = MI.col.hitNormal;
            // How far the reference point stood from the contact plane at the start of the step.
            // The cases place the body from that start, not from the failed try.
            const float d = dot(MI.startRefPoint - MI.col.hitPoint, normal);
            qvVector& p = MI.newM.row[3];
            // The result of the last try tells which clearance has to be kept. In case 1, with a
            // clearance of 0.5 and a distance of 0.4, the body is put 0.11 along the normal from
            // its start.
            switch (MI.restry) {
                case 1:
                    if (d < out.clearance1 + kLift) p = MI.startPos + normal * (out.clearance1 - d + kLift);
                    MI.newInvM = inverse(MI.newM);
                    MI.newM = fitToPlane(MI.newM, MI.newInvM, normal, MI.col.hitPoint);
                    break;
                case 2:
                case 4:
                    if (d < out.clearance3 + kLift) p = MI.startPos + normal * (out.clearance3 - d + kLift);
                    break;
                case 3:
                    if (std::fabs(normal.z) > kSteep) {
                        if (d < out.innerRadius + kLift)
                            p = MI.startPos + normal * (out.innerRadius - d + kLift);
                    } else {
                        // On a wall the body is pushed out level, so the radius is stretched to
                        // keep the same distance square to it: a normal.z of 0.6 and a radius of
                        // 0.4 give about 0.5.
                        const float rr = out.innerRadius / std::sqrt(1 - normal.z * normal.z * 0.9999f);
                        qvVector hz(normal.x, normal.y, 0);
                        hz.normalize();
                        p = MI.startPos + hz * (rr - d + kLift);
                    }
                    break;
                default:
                    break;
            }
            MI.newInvM = inverse(MI.newM);
        } else if (!MI.useDtLeft) {
            // Over its budget of tries the body is fitted to the last contact plane alone, without
            // going through the points.
            if (MI.count > MI.budget) {
                MI.newInvM = inverse(MI.newM);
                MI.newM = fitToPlane(MI.newM, MI.newInvM, MI.col.hitNormal, MI.col.hitPoint);
                MI.newInvM = inverse(MI.newM);
            } else if (!validMovingItem(contactRecord.hitOwner)) {
                const int n = pointSet == 1 ? nBallPoints : nBoxPoints;
                qvMatrix tM = MI.newM, tIM = MI.newInvM;
                for (int k = 0; k < n; ++k) {
                    // Only points in touch that no neighbour contact has marked; try_box_node_arr
                    // sets the second flag.
                    if (!(pointContactFlags[k] & kPointTouching) || (pointContactFlags[k] & kPointTouched))
                        continue;
                    const NodeQuery& ck = pointContacts[k];
                    int below[kMaxCollisionPoints];
                    float dists[kMaxCollisionPoints];
                    float minDist = 0;
                    countPointsBelow(this, tM, ck.hitPoint, ck.hitNormal, &minDist, below, dists);
                    int lift[kMaxCollisionPoints] = {};
                    bool anyLift = false, touched = false;
                    for (int i = 0; i < kMaxCollisionPoints; ++i) {
                        if (!below[i]) continue;
                        // A point below this plane with no contact of its own, or with one on a
                        // plane more than about 4 degrees off, is marked. liftOffPlane leaves the
                        // marked points out when it measures how far to raise the body.
                        if (pointContactFlags[i] == 0 ||
                            dot(pointContacts[i].hitNormal, ck.hitNormal) < kSameNormal) {
                            lift[i] = 1;
                            anyLift = true;
                        }
                        if (pointContactFlags[i]) touched = true;
                    }
                    // With a marked point the body is only raised, as a turn onto this plane would
                    // take those points along; otherwise it may be turned flat. Each correction
                    // builds on the one before it.
                    if (anyLift) {
                        tM = liftOffPlane(tM, tIM, ck.hitNormal, ck.hitPoint, lift);
                        tIM = inverse(tM);
                    } else if (touched) {
                        tM = fitToPlane(tM, tIM, ck.hitNormal, ck.hitPoint);
                        tIM = inverse(tM);
                    }
                }
                MI.newM = tM;
                MI.newInvM = inverse(tM);
            }
        }
    }
    // Only now, as the loop above still reads the flags of the last try; the collision test below
    // sets them anew.
    for (int& f : pointContactFlags) f = 0;
    // boxPointCollision multiplies this by the free share, so it has to start from the whole.
    MI.ts = 1;
    eventSubtype = 0;
    std::fill(std::begin(eventData), std::end(eventData), 0);
    testAM(MI.newM, "MoveItem_2_1_3 #2", MI.count);
    MI.restry = pointCollision(MI.newM, &MI.ts, &MI.colValue, &MI.col, flags);
    return MI.restry;
}

void _MovingBox::Move_3(int) {
    const float v2 = lengthSquared(V), w2 = lengthSquared(iW);
    const qvVector& cn = contactRecord.hitNormal;
    // Near -1 when a face lies flat on the ground. It stays -1, which passes the resting test,
    // when there is no level contact or no collision plane to compare.
    float m = -1;
    if (collisionFlags && cn.z > kLevel && nColPlanes) {
        m = 1;
        for (int i = 0; i < nColPlanes; ++i) m = std::min(m, dot(rotate(colPlanes[i].n, M), cn));
    }
    if (!(modeWord & kModeHelicopter) && boxCollisionDetail == MOVE_BOX_AS_BALL && collisionFlags) {
        // Stood upright, keeping its heading, then onto the ground.
        float x, y, z, a, b, c;
        matrixToPosAnglesFloat(M, &x, &y, &z, &a, &b, &c);
        M = matrixFromPosAngles(x, y, z, a, 0, 0);
        noteMoved();
        dropToGround();
    } else if (!(modeWord & kModeResting)) {
        set_Pos(room, M);
    } else if (collisionFlags && v2 <= kRestSpeed2 && w2 <= kRestSpin2 && m <= kRestFace) {
        // The step is undone, so a body at rest does not creep on by the small motion of each
        // step.
        set_Pos(prevRoom, prevM);
        if (modeWord & kModeMayStop) {
            if (nColPlanes) {
                if (collisionFlags && cn.z > kLevel && !contactRecord.hitOwner) {
                    dropToGround();
                } else {
                    // The reach of the search for ground: from twice this above the body to once
                    // below it. A moving body or a steep surface found there is not stood on.
                    const float R =
                        std::sqrt(std::max(lengthSquared(colPlanes[0].foot),
                                           nColPlanes > 1 ? lengthSquared(colPlanes[1].foot) : 0.0f));
                    NodeQuery q;
                    const qvVector pos = M.row[3];
                    if (room &&
                        nodeSegmentHitOwner(queryOwner(), room, pos + kBoxUp * (2 * R), pos - kBoxUp * R, q) &&
                        !validMovingItem(q.hitOwner) && q.hitNormal.z > kLevel)
                        placeOnPlane(q.hitPoint, q.hitNormal);
                }
            }
            // A body leaning on another moving body is not put to rest, since that one may move
            // away.
            if (!collisionFlags || !validMovingItem(contactRecord.hitOwner)) restFlag = 1;
        }
    } else {
        // Holds the three least distances of points to their contact planes, so d[2] is small only
        // when three points lie close. With a radius of 1 and distances 0.04, 0.02 and 0.03 it is
        // 0.04, under the limit of 0.05.
        float d[3] = {radius, radius, radius};
        qvVector p;
        while (int k = nextPoint(p)) {
            const NodeQuery& c = pointContacts[k - 1];
            if (validMovingItem(c.hitOwner)) continue;
            const qvVector w = M.transformPoint(p);
            const float along = std::fabs(dot(w - c.hitPoint, c.hitNormal));
            if (lengthSquared(w - c.hitPoint) < radius && along < 0.5f * radius) {
                if (along < d[2]) d[2] = along;
                std::sort(d, d + 3);
            }
        }
        if (d[2] < kDampDistance * radius && v2 < 1) {
            // The exponent makes the loss depend on time, not on the number of steps: 0.97
            // squared, about 0.94, over a second, and about 0.9988 for a step of 0.02.
            const float k = std::pow(kDamping, 2 * static_cast<float>(physicsDt()));
            set_V(V * k, "Move_3 #1");
        }
        set_Pos(room, M);
    }
    // Read at the end, because placing the body on the ground above also counts as a fit.
    if (fitCount) collisionFlags |= 0x20;
    oldCollisionFlags = (oldCollisionFlags || collisionFlags) ? 1 : 0;
    replicatedFlags = collisionFlags;
}

// Puts the body's origin on the plane first, so that fitToPlane raises it by the distance to its
// lowest face plus the small gap, whether it stood above or below.
void _MovingBox::placeOnPlane(const qvVector& P0, const qvVector& n) {
    if (!nColPlanes) return;
    qvVector P = P0;
    // An upright vehicle is fitted to a plane 0.4 above the real one.
    if (boxKind == kVehicle && M.row[2].z > 0.7f) P = P0 + n * 0.4f;
    const float h = dot(M.row[3] - P, n);
    qvMatrix tM = movedBy(M, n * -h);
    const qvMatrix tIM = inverse(tM);
    tM = fitToPlane(tM, tIM, n, P);
    qvNode* found = room ? roomAfterMoveNamed(room, M.row[3], tM.row[3], roomName, sizeof roomName) : nullptr;
    qvNode* target = room;
    if (found) {
        target = found;
    } else {
        // With no room found the body is still placed, in its old room, but marked for release.
        releaseLater(1);
    }
    set_Pos(target, tM);
}

int _MovingBox::dropToGround() {
    if (!nColPlanes || !room) return 0;
    NodeQuery q;
    const qvVector pos = M.row[3];
    // The search starts 5 above the origin, so ground the body has sunk into is found as well, and
    // it ends 95 below. With nothing there the body stays where it is and the result is 0.
    if (!worldQuery(room, queryOwner(), 0, pos + kBoxUp * 5.0f, pos - kBoxUp * 95.0f, q)) return 0;
    placeOnPlane(q.hitPoint, q.hitNormal);
    return 1;
}
