// One frame of motion of a moving item. The body tries the whole motion of
// the frame; when the tried pose collides it moves to the time of impact,
// answers the contact with an impulse and tries the rest of the step again,
// within a budget of tries. At the end it commits the new matrix and room,
// or falls back to where it began. The owner's commit also decides when a
// resting body may stop.
#include "moving/move_step.h"

#include <cmath>

#include "engine/pos_angles.h"
#include "moving/item_collision.h"
#include "moving/moving_item.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/hit_records.h"
#include "physics/physics_clock.h"

namespace {

// The reference sphere of a try clears the last contact plane by this much.
constexpr float kClearance = 0.01f;
// A contact normal steeper than this is a floor for the rest of the step.
constexpr float kFloorNormal = 0.7f;
// The sticking wall answer only for a floor this level and a body that has
// not hit another body for a second.
constexpr float kRoughNormal = 0.6f;
constexpr float kRoughAfterHit = 1.0f;
// A resting body: squared speeds below this stop it.
constexpr float kBodyRestSpeed2 = 0.03f;
// Lying on a level surface, slow bodies are damped.
constexpr float kLevelNormal = 0.98f;
constexpr float kLevelDamping = 0.97f;
constexpr float kDampSpeed2 = 1.0f;
constexpr float kDampSpin2 = 0.25f;
// Sliding along a plane lifts by this share of the displacement.
constexpr float kSlideLift = 0.05f;
constexpr float kWeakImpulse = 0.1f;
// The ground cache: the first probe reaches this many radii down, the
// second this far up and down.
constexpr float kGroundProbeRadii = 10;
constexpr float kGroundProbeFar = 100;
constexpr float kGroundCacheRadii = 1.5f;
constexpr float kTiny2 = 1e-6f;
constexpr float kLiftDepth = 0.01f;
constexpr float kLiftDepthLeft = 0.001f;

// R(axis, angle) · base · T(displacement): the body turned about its centre
// in its own frame, then moved in the world.
qvMatrix turnAndMove(const qvMatrix& base, const qvVector& axis, float angle, const qvVector& displacement) {
    return multiplyMatrix(multiplyMatrix(rotationAboutLine(zeroVector, axis, angle), base),
                          translationMatrix(displacement));
}

}  // namespace

// ---- the frame's forces

void _MovingItem::make_new_Pos() {
    const float dt = physicsDt();
    V += gravity * dt;
    stepDisplacement = V * dt;
    stepRotation = iW * dt;
    Check_V(V, "_MovingItem::make_new_Pos", kMaxSpeed);
}

// ---- the step

int _MovingItem::Move(float dt, int flags) {
    // A frame without time moves nothing; a body already inside its own
    // step (a contact of its step reached it again) is not moved twice.
    if (physicsDt() <= 0 || MI.moving) {
        ts_dV = ts_diW = qvVector();
        return 0;
    }
    int result = 0;
    if (Move_1(dt, &flags)) result = Move_2(flags);
    if (isReplica)
        set_Pos(room, M);
    else
        Move_3(0);
    ts_dV = ts_diW = qvVector();
    return result;
}

int _MovingItem::Move_1(float, int*) {
    oldCollisionFlags = collisionFlags;
    collisionFlags &= ~(kContact | kSharpContact);
    out.stepContacts = 0;
    return 1;
}

int _MovingItem::Move_2(int flags) {
    int result = 0;
    if (MoveItem_1(flags, &result)) {
        int again;
        do {
            MoveItem_2_1(&result);
            MoveItem_2_1_set_newM(1.0f);
            MoveItem_2_1_3(flags);
            if (MI.restry) {
                MoveItem_2_3(flags, MI.ts);
                MoveItem_2_4(flags);
                again = MoveItem_2_check();
            } else {
                again = MoveItem_2_2(&result);
            }
        } while (again);
        MoveItem_2_end(&result);
    }
    MI.moving = 0;
    noteMoved();
    return result;
}

int _MovingItem::MoveItem_1(int flags, int* result) {
    *result = 0;
    if (MI.locked) return 0;
    if (flags & kMoveLocked) MI.locked = 1;
    MI.moving = 1;
    MI.flags = flags;
    MI.rotAngle = length(stepRotation);
    MI.dt = MI.dtLeft = physicsDt();
    MI.ts = 1;
    MI.colValue = 0;
    MI.restry = 0;
    MI.budget = kMoveBudget;
    MI.budgetExtra = 0;
    MI.withinBudget = 0;
    MI.useDtLeft = 0;
    if (MI.locked) {
        // A locked move answers one contact on the host and none on a copy.
        MI.budget = isReplica ? -1 : 0;
        MI.budgetExtra = 1;
    }
    MI.newM = MI.goodM = MI.tryM = prevM;
    MI.newInvM = MI.goodInvM = MI.tryInvM = prevInvM;
    MI.goodRoom = MI.tryRoom = prevRoom;
    MI.impulse = MI.startV = qvVector();
    MI.count = 0;
    noteMoved();
    *result = 1;
    return 1;
}

void _MovingItem::MoveItem_2_1(int* result) {
    *result = 0;
    MI.withinBudget = MI.count <= MI.budget;
    MI.useDtLeft = 0;
    MI.tryM = MI.goodM;
    MI.tryInvM = MI.goodInvM;
    MI.tryRoom = MI.goodRoom;
    MI.startRefPoint = MI.newM.transformPoint(out.refPoint);
    MI.startPos = MI.newM.row[3];
}

void _MovingItem::MoveItem_2_1_set_newM(float ts) {
    MI.ts = ts;
    const qvMatrix& base = MI.useDtLeft ? MI.goodM : prevM;
    MI.newM = turnAndMove(base, stepRotation, ts * MI.rotAngle, stepDisplacement * ts);
    MI.newInvM = inverse(MI.newM);
    Check_V(MI.newM.row[3], "MoveItem_2_1_set_newM#1", kMaxPosition);
}

int _MovingItem::MoveItem_2_1_3(int flags) {
    if (MI.count > 0) {
        const float d = dot(MI.startRefPoint - MI.col.hitPoint, MI.col.hitNormal);
        const float r = out.clearance3;
        if (d < r + kClearance) {
            MI.newM.row[3] = MI.startPos + MI.col.hitNormal * (r - d + kClearance);
            MI.newInvM = inverse(MI.newM);
        }
    }
    clearEvent();
    MI.ts = 1;
    Check_V(MI.newM.row[3], "MoveItem_2_1_3#1", kMaxPosition);
    MI.restry = pointCollision(MI.newM, &MI.ts, &MI.colValue, &MI.col, flags);
    return MI.restry;
}

int _MovingItem::MoveItem_2_2(int* result) {
    if (MI.restry) fatalDynamicError("_MovingItem::MoveItem_2_2() :MI.restry!=0 ");
    *result = MI.count != 0;
    return 0;
}

void _MovingItem::MoveItem_2_3(int flags, float ts) {
    Check_V(MI.col.hitPoint, "MoveItem_2_3 #1 MI.col.p \n", kMaxContactPosition);
    if (MI.restry) emptyHandler(&MI.col);

    // What the previous contact tells: a floor lets the rest of the step go
    // on from the time of impact, and a road under the body is its ground.
    if (!contactPartner(contactRecord) && !(collisionFlags & kSharpContact)) {
        if (contactRecord.hitNormal.z > kFloorNormal) MI.useDtLeft = 1;
        if (contactRecord.hitTag && surfaceRecordOf(contactRecord.hitTag).type == 1) {
            groundPoint = contactRecord.hitPoint;
            groundNormal = contactRecord.hitNormal;
        }
    }

    MI.ts = ts;
    lastNormal = contactRecord.hitNormal;
    contactRecord = MI.col;
    MI.dtLeft = (1 - ts) * MI.dtLeft;
    setCollisionFlag(kContact);
    out.stepContacts |= kStepAny;

    // To the time of impact.
    if (MI.useDtLeft) {
        MI.goodM = turnAndMove(MI.tryM, stepRotation, ts * length(stepRotation), stepDisplacement * ts);
    } else {
        qvVector d, angles;
        relativeMotion(MI.newM, prevM, prevInvM, &d, &angles);
        MI.goodM = turnAndMove(prevM, angles, ts * length(angles), d * ts);
    }

    _MovingItem* partner = contactPartner(contactRecord);
    if (shape == kShapeBox) {
        float minDist = 1, dists[kMaxCollisionPoints];
        const int n = countBoxPointsBelowContact(this, MI.goodM, &minDist, dists);
        Check_V(MI.goodM.row[3], "MoveItem_2_3 #2 MI.goodM.v[3] \n", kMaxContactPosition);
        if (n > 0) {
            const float depth = (MI.useDtLeft ? kLiftDepthLeft : kLiftDepth) - minDist;
            const qvVector& normal = contactRecord.hitNormal;
            const qvVector g = findGroundPoint();
            const qvVector direction = dot(g, normal) < 0 ? normalize(g - normal * dot(g, normal)) : normal;
            MI.goodM.row[3] += direction * depth;
            Check_V(MI.goodM.row[3], "MoveItem_2_3 #3 MI.goodM.v[3] \n", kMaxContactPosition);
        }
    }
    MI.goodInvM = inverse(MI.goodM);
    MI.goodRoom = roomAfterMove(MI.tryRoom, MI.tryM.row[3], MI.goodM.row[3]);
    noteMoved();
    if (!MI.goodRoom) {
        MI.goodRoom = MI.tryRoom;
        releaseLater(1);
    }

    // The contact forces of the step after the impact are taken back.
    const qvVector v = V - ts_dV * (1 - ts);
    const qvVector w = iW - ts_diW * (1 - ts);
    ts_dV *= ts;
    ts_diW *= ts;
    set_V(v, "V-ts_dV*(1-enableIterMove)");
    set_iW(w, "iW-ts_diW*(1-enableIterMove)");

    if (MI.count > MI.budget) return;

    if (MI.restry > 0) {
        outM = MI.goodM;
        contactFrame = MI.goodInvM;
    } else {
        outM = prevM;
        contactFrame = prevInvM;
    }
    MI.startV = V;

    const qvVector& point = contactRecord.hitPoint;
    const qvVector& normal = contactRecord.hitNormal;
    if (flags & kMoveWallOnly) {
        perform_wall_collision(this, contactRecord, M);
    } else if (!partner && (collisionFlags & kSharpContact)) {
        // A sharp object: its event first (a ball too knocks a post over);
        // what the event does not absorb is answered as the body's wall.
        out.stepContacts |= kStepSharp;
        if (!processContactEvent()) {
            if (shape == kShapeSphere)
                perform_bwc(this, contactRecord, M);
            else
                perform_mi_wall_smooth_collision(this, point, normal);
        }
        collisionFlags &= ~kSharpContact;
    } else if (shape == kShapeSphere && !partner) {
        perform_bwc(this, contactRecord, M);
    } else if (!partner) {
        out.stepContacts |= kStepWall;
        const qvVector r = normalize(point - outM.row[3]);
        const float s = dot(V + cross(rotate(iW, outM), r), r);
        const bool rough = !(flags & kMoveNoRough) && !(MI.restry & kRestryNoRough) &&
                           physicsTime() - lastHitTime >= kRoughAfterHit && normal.z >= kRoughNormal &&
                           !MI.locked && s <= 0;
        if (rough)
            perform_mi_wall_rough_collision(this, point, normal);
        else
            perform_mi_wall_smooth_collision(this, point, normal);
    } else {
        if (MI.withinBudget) itemContact(this, contactRecord, MI.restry, MI.ts);
        out.stepContacts |= kStepItem;
    }
}

void _MovingItem::MoveItem_2_4(int flags) {
    if (MI.count <= MI.budget && !(flags & kMoveWallOnly)) {
        MI.impulse = (V - MI.startV) * mass;
        const qvVector point = M.transformPoint(contactFrame.transformPoint(MI.col.hitPoint));
        if (MI.restry & kRestryWeakImpulse) MI.impulse *= kWeakImpulse;
        hitNotice(point, MI.impulse);
    }
    MoveItem_2_set_ts();
}

void _MovingItem::MoveItem_2_set_ts() {
    const float t = MI.useDtLeft ? MI.dtLeft : MI.dt;
    stepRotation = iW * t;
    MI.rotAngle = length(stepRotation);
    if ((MI.flags & kMoveSlide) && collisionFlags) {
        const qvVector d = stepDisplacement;
        const qvVector& n = contactRecord.hitNormal;
        const float along = dot(d, n), lift = kSlideLift * length(d);
        if (lift > along) stepDisplacement = (d - n * along) + n * lift;
        return;
    }
    stepDisplacement = V * t;
}

int _MovingItem::MoveItem_2_check() {
    MI.count += 1;
    return MI.count <= MI.budget + MI.budgetExtra;
}

void _MovingItem::MoveItem_2_end(int* result) {
    if (MI.count <= MI.budget + MI.budgetExtra) {
        qvNode* found = roomAfterMoveNamed(prevRoom, prevM.row[3], MI.newM.row[3], roomName, sizeof roomName);
        if (found) {
            room = found;
        } else {
            room = prevRoom;
            releaseLater(1);
        }
        speed = length(V);
        M = MI.newM;
    } else {
        // Every try collided: the body stays where the step began.
        *result = 1;
        room = prevRoom;
        M = prevM;
    }
    invM = inverse(M);
    iW = divComponents(rotate(wMP, invM), inertia);
    const qvVector limited = softLimitSpeed(iW);
    if (!nearlyEqual(limited, iW)) {
        iW = limited;
        wMP = rotate(mulComponents(inertia, iW), M);
    }
    set_wMP(wMP, nullptr);
    ts_dV = ts_diW = qvVector();
    MI.locked = 0;
    make_out();
}

void _MovingItem::Move_3(int) {
    const float v2 = lengthSquared(V), w2 = lengthSquared(iW);
    if (!(modeWord & kModeResting)) {
        setM(room, M);
    } else if (collisionFlags && v2 <= kBodyRestSpeed2 && w2 <= kBodyRestSpeed2) {
        // At rest: the body does not creep.
        setM(prevRoom, prevM);
        if ((modeWord & kModeMayStop) && !contactPartner(contactRecord)) restFlag = 1;
    } else {
        if (collisionFlags && contactRecord.hitNormal.z > kLevelNormal) {
            const float k = std::pow(kLevelDamping, 2 * physicsDt());
            if (v2 < kDampSpeed2) set_V(V * k, "MItem::Move_3 #1");
            if (w2 < kDampSpin2) set_iW(iW * k, "MItem::Move_3 #2");
        }
        setM(room, M);
    }
    oldCollisionFlags = (oldCollisionFlags || collisionFlags) ? 1 : 0;
    replicatedFlags = collisionFlags;
    // The scene node follows the body: it is what is drawn, and what the
    // other bodies and the sharp objects meet.
    updateRoom();
}

// ---- the ground below the body

qvVector _MovingItem::findGroundPoint() {
    const qvVector p = M.row[3];
    if (lengthSquared(p - groundPoint) < kGroundCacheRadii * radius) return groundNormal;
    if (!room) return groundNormal;
    qvVector point, normal;
    if (sweep_collision_point(room, queryOwner(), 0, p, p - unitZ * (kGroundProbeRadii * radius), point,
                              normal) &
        kCollideHit) {
        groundPoint = point;
        groundNormal = normal;
    } else if (sweep_collision_point(room, queryOwner(), 0, p + unitZ * kGroundProbeFar,
                                     p - unitZ * kGroundProbeFar, point, normal) &
               kCollideHit) {
        groundPoint = point;
        groundNormal = normal;
    }
    return groundNormal;
}

// ---- helpers

void itemContact(_MovingItem* item, const NodeQuery& contact, int restry, float ts) {
    _MovingItem* partner = item->contactPartner(contact);
    if (!partner ||
        (partner->shape != _MovingItem::kShapeSphere && partner->shape != _MovingItem::kShapeBox)) {
        perform_mi_wall_smooth_collision(item, contact.hitPoint, contact.hitNormal);
        return;
    }
    if (restry & _MovingItem::kRestryPartnerFrame) {
        // The contact was found in a frame that moves with the partner: the
        // partner is taken to where it was at the time of impact.
        double x, y, z, a, b, c;
        matrixToPosAngles(contact.matrix, x, y, z, a, b, c);
        const qvVector position(static_cast<float>(x) * ts, static_cast<float>(y) * ts,
                                static_cast<float>(z) * ts);
        const qvVector angles(static_cast<float>(-b) * ts, static_cast<float>(c) * ts,
                              static_cast<float>(a) * ts);
        partner->outM = turnAndMove(partner->getM(), angles, length(angles), position);
    }
    item_item_col(item, contact, partner);
    if (partner->shape == _MovingItem::kShapeBox) partner->enableBallPoints();
    item->sendType1(partner, contact, physicsDt());
    if (item->isReplica && !partner->isReplica) {
        // Another station's body, moving here with collisions, ran into a
        // body hosted here: its host learns of the push as of a hit by the
        // body here, or the copy would be pushed only here and the truck
        // that keeps pushing would pass through it.
        NodeQuery reversed = contact;
        reversed.hitNormal = -contact.hitNormal;
        reversed.hitOwner = partner->queryOwner();
        partner->sendType1(item, reversed, physicsDt());
    }
    item->lastHitTime = physicsTime();
}

int segmentStepQuery(_MovingItem* item, const qvMatrix& matrix, float* ts, float* depth, NodeQuery& query) {
    const qvVector start = item->getM().row[3], end = matrix.row[3];
    if (!segment_node_collision(item->queryOwner(), item->getRoom(), start, end, query)) return 0;
    *depth = dot(query.hitPoint - end, query.hitNormal);
    const float a = lengthSquared(query.hitPoint - start), b = lengthSquared(end - start);
    if (a >= kTiny2 && b >= kTiny2) {
        *ts *= std::sqrt(std::min(1.0f, a / b));
        return 1;
    }
    *ts = 0;
    return 2;
}

void relativeMotion(const qvMatrix& newM, const qvMatrix& oldM, const qvMatrix& oldInvM,
                    qvVector* displacement, qvVector* angles) {
    *displacement = newM.row[3] - oldM.row[3];
    double x, y, z, a, b, c;
    matrixToPosAngles(multiplyMatrix(newM, oldInvM), x, y, z, a, b, c);
    // The placement turns by c about Y, −b about X and a about Z.
    *angles = qvVector(static_cast<float>(-b), static_cast<float>(c), static_cast<float>(a));
}

int countPointsBelow(_MovingItem* item, const qvMatrix& matrix, const qvVector& point, const qvVector& normal,
                     float* minDist, int* flags, float* dists) {
    qvVector points[_MovingItem::kMaxCollisionPoints];
    const int n = item->activeCollisionPoints(points);
    *minDist = 1;
    int below = 0;
    for (int i = 0; i < _MovingItem::kMaxCollisionPoints; ++i) {
        flags[i] = 0;
        dists[i] = 1;
        if (i >= n) continue;
        const float t = dot(matrix.transformPoint(points[i]) - point, normal);
        dists[i] = t;
        if (t < *minDist) *minDist = t;
        if (t < kLiftDepthLeft) {
            flags[i] = 1;
            ++below;
        }
    }
    return below;
}

int countBoxPointsBelowContact(_MovingItem* item, const qvMatrix& matrix, float* minDist, float* dists) {
    if (item->shape != _MovingItem::kShapeBox) return 0;
    int flags[_MovingItem::kMaxCollisionPoints];
    return countPointsBelow(item, matrix, item->contactRecord.hitPoint, item->contactRecord.hitNormal,
                            minDist, flags, dists);
}
