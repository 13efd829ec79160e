// The moving box: construction, points and planes, the collision detail
// and its requests, the sphere overlap and the damage table.
#include "moving/moving_box.h"

#include <algorithm>
#include <cmath>

#include "moving/box_sweep.h"
#include "moving/moving_world.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "render/node.h"

namespace {

// Start value of the minimum that updateCollisionPlanes takes over the plane distances.
constexpr float kNoPlane = 10000;
constexpr float kNoBound = 1e6f;
// setPointSet pushes a penetrating point this much beyond the surface.
constexpr float kPushMargin = 0.01f;
constexpr int kMaxPushes = 3;
// Pieces an impact throws: their size, larger when something broke off.
constexpr float kPieceSize = 0.15f;
constexpr float kBrokenPieceSize = 0.225f;
// The viewer-driven detail: squared distances from the viewer.
constexpr float kNearFromLow2 = 225, kFarFromLow2 = 10000;
constexpr float kNearFromBall2 = 49, kFarFromBall2 = 900;

}  // namespace

// The plane is n·p + d = 0, so with a unit normal the foot of the perpendicular from the origin is
// n * -d: normal (0, 0, 1) with d = -2 gives (0, 0, 2).
void ColPlane::set(float a, float b, float c, float dist) {
    n = qvVector(a, b, c);
    d = dist;
    foot = n * -dist;
}

_MovingBox::_MovingBox(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
                       const qvMatrix& bodyMatrix, float radius_, int mode, float restitution, float friction)
    : _MovingItem(world, room, node, nodeMatrix, bodyMatrix, radius_, mode) {
    constructBox(restitution, friction);
}

_MovingBox::_MovingBox(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
                       const qvMatrix& bodyMatrix, float radius_, int netId_, int mode, float restitution,
                       float friction)
    : _MovingItem(world, room, node, nodeMatrix, bodyMatrix, radius_, netId_, mode) {
    constructBox(restitution, friction);
}

void _MovingBox::constructBox(float restitution, float friction) {
    modeWord |= kModeViewerDetail | kModeResting;
    activeFlag = 0;
    shape = kShapeBox;
    collisionFlags = oldCollisionFlags = 0;
    lastNormal = qvVector();
    contactRecord.hitPoint = contactRecord.hitNormal = qvVector();
    contactRecord.hitOwner = contactRecord.selfOwner = nullptr;
    wallRestitution = restitution;
    wallFriction = friction;
    // Until a point gets a contact, its record describes a level surface far below, with no
    // surface tag.
    for (int i = 0; i < kMaxBoxPoints; ++i) {
        pointContacts[i].hitPoint = qvVector(0, 0, -1000);
        pointContacts[i].hitNormal = qvVector(0, 0, 1);
        pointContacts[i].hitTag = nullptr;
    }
    // The move step keeps the reference point clearance3 off the last contact plane, and
    // findSphereOverlap uses innerRadius; a radius of 2 gives 1 for each.
    out.clearance1 = out.innerRadius = out.clearance3 = radius * 0.5f;
}

_MovingBox::~_MovingBox() {
    // The box owns its table, which therefore has to come from new[].
    if (damageTable && nDamageEntries) delete[] damageTable;
    // A body coupled to this one must not keep leaving out a freed one.
    for (_MovingItem* i = firstMovingItem(); i; i = nextMovingItem(i->listItem)) {
        _MovingBox* box = asMovingBox(i);
        if (box && box->coupledBody == this) box->coupledBody = nullptr;
    }
}

// The cast rests on the shape alone, so kShapeBox may be set only on a real _MovingBox. Null gives
// null.
_MovingBox* asMovingBox(_MovingItem* item) {
    return item && item->shape == _MovingItem::kShapeBox ? static_cast<_MovingBox*>(item) : nullptr;
}

const _MovingBox* asMovingBox(const _MovingItem* item) {
    return item && item->shape == _MovingItem::kShapeBox ? static_cast<const _MovingBox*>(item) : nullptr;
}

// Ball points that are switched off are left out and the rest packed together, so an index in the
// output need not be the index in ballPoints. The caller's array must hold the larger of the two
// sets.
int _MovingBox::activeCollisionPoints(qvVector* outPoints) const {
    int n = 0;
    if (pointSet == 0) {
        for (int i = 0; i < nBoxPoints; ++i) outPoints[n++] = boxPoints[i];
    } else {
        for (int i = 0; i < nBallPoints; ++i)
            if (ballPointOn[i]) outPoints[n++] = ballPoints[i];
    }
    return n;
}

// ---- points and planes

int _MovingBox::add_col_point(int which, const qvVector& point, int kind) {
    // Answers the new count, which is the point's index plus one, so 0 can mean that the set is
    // full.
    if (which == 0) {
        if (nBoxPoints >= kMaxBoxPoints) return 0;
        boxPoints[nBoxPoints] = point;
        boxPointKind[nBoxPoints] = kind;
        return ++nBoxPoints;
    }
    if (nBallPoints >= kMaxBallPoints) return 0;
    ballPoints[nBallPoints] = point;
    ballPointOn[nBallPoints] = 1;
    return ++nBallPoints;
}

int _MovingBox::enableAllBallPoints() {
    for (int i = 0; i < nBallPoints; ++i) ballPointOn[i] = 1;
    return nBallPoints;
}

// One step of a walk: answers the index plus one, then 0 at the end, where the cursor rewinds. A
// walk left early makes the next one start in the middle.
int _MovingBox::nextBoxPoint(qvVector& point) {
    if (boxPointCursor >= nBoxPoints) {
        boxPointCursor = 0;
        return 0;
    }
    point = boxPoints[boxPointCursor];
    return ++boxPointCursor;
}

// Points that are off are skipped but still counted in the answer: with points 0 and 2 on out of
// three, a walk answers 1, 3 and then 0.
int _MovingBox::nextBallPoint(qvVector& point) {
    while (ballPointCursor < nBallPoints && !ballPointOn[ballPointCursor]) ++ballPointCursor;
    if (ballPointCursor >= nBallPoints) {
        ballPointCursor = 0;
        return 0;
    }
    point = ballPoints[ballPointCursor];
    return ++ballPointCursor;
}

int _MovingBox::nextPoint(qvVector& point) {
    return pointSet == 0 ? nextBoxPoint(point) : nextBallPoint(point);
}

int _MovingBox::nextColPlane(ColPlane& plane) {
    if (colPlaneCursor >= nColPlanes) {
        colPlaneCursor = 0;
        return 0;
    }
    plane = colPlanes[colPlaneCursor];
    return ++colPlaneCursor;
}

// Leaves the walk cursor alone, so it can be called during a nextColPlane walk.
int _MovingBox::get_col_plane(ColPlane& plane, int index) const {
    if (index < 0 || index >= nColPlanes) return 0;
    plane = colPlanes[index];
    return 1;
}

// Derives the body-frame planes and the point bounds from the node's planes and the point sets. It
// has to run again after any of these or nodeFromBody changes, since nothing here notices a
// change.
void _MovingBox::updateCollisionPlanes() {
    nColPlanes = std::clamp(nColPlanes, 0, kMaxColPlanes);
    planeRadius = nColPlanes ? kNoPlane : 0;
    for (int i = 0; i < nColPlanes; ++i) {
        const ColPlane& node = nodeColPlanes[i];
        // A point on the plane takes the full transform while the normal only turns; the distance
        // is then measured anew. Normal (0, 0, 1) with d = -2 and a shift of -0.5 along z gives
        // p.z = 1.5 and d = -1.5.
        const qvVector p = nodeFromBody.transformPoint(node.n * -node.d);
        const qvVector n = rotate(node.n, nodeFromBody);
        ColPlane& body = colPlanes[i];
        body.n = n;
        body.d = -dot(n, p);
        body.foot = n * -body.d;
        planeRadius = std::min(planeRadius, dot(n, p));
    }
    // The bounds start inside out so that the first point sets both ends; with no points they stay
    // that way.
    float least[3] = {kNoBound, kNoBound, kNoBound}, greatest[3] = {-kNoBound, -kNoBound, -kNoBound};
    auto take = [&](const qvVector& p) {
        for (int a = 0; a < 3; ++a) {
            least[a] = std::min(least[a], p[a]);
            greatest[a] = std::max(greatest[a], p[a]);
        }
    };
    for (int i = 0; i < nBoxPoints; ++i) take(boxPoints[i]);
    for (int i = 0; i < nBallPoints; ++i) take(ballPoints[i]);
    // The order is not uniform: x is stored least first, y and z greatest first.
    pointBounds[0] = least[0];
    pointBounds[1] = greatest[0];
    pointBounds[2] = greatest[1];
    pointBounds[3] = least[1];
    pointBounds[4] = greatest[2];
    pointBounds[5] = least[2];
}

// Going to the ball points is immediate. Going to the box points needs a pose free of penetration,
// so the body may be moved; callers read pointSet afterwards to learn whether it worked.
void _MovingBox::setPointSet(int set) {
    if (set == pointSet) return;
    if (set != 0) {
        pointSet = 1;
        return;
    }
    const qvMatrix keptM = getM();
    qvNode* keptRoom = getRoom();
    // Each pass tests first and pushes after, so the box points are granted only when one of the
    // three tests finds the body free.
    for (int push = 0; push < kMaxPushes; ++push) {
        NodeQuery query;
        float depth = 0;
        if (!findDeepestPenetration(this, query, &depth)) {
            pointSet = 0;
            return;
        }
        qvMatrix moved = getM();
        const qvVector from = moved.row[3];
        moved.row[3] = from + query.hitNormal * (depth + kPushMargin);
        qvNode* roomNow = getRoom();
        qvNode* reached = roomNow ? roomAfterMove(roomNow, from, moved.row[3]) : nullptr;
        // Pushed out of every room: the body is marked for release but keeps its old room until
        // then.
        if (!reached) {
            releaseLater(1);
            reached = roomNow;
        }
        // The pose is committed on each pass because the next test works on the body itself.
        set_Pos(reached, moved);
    }
    // Still inside after every push: back to where it was, on its ball points.
    set_Pos(keptRoom, keptM);
}

// ---- modes and detail

void _MovingBox::setModeBit(int bit) {
    // The argument is compared whole, so a combination of bits is ignored.
    if (bit == kModeViewerDetail || bit == kModeMayStop || bit == kModeResting) modeWord |= bit;
}

void _MovingBox::clearModeBit(int bit) {
    if (bit == kModeViewerDetail || bit == kModeMayStop || bit == kModeGuestCollides || bit == kModeResting)
        modeWord &= ~bit;
}

void _MovingBox::set_Box_Collision_Detail(int flag) {
    if (flag < 0 || flag > MOVE_BOX_AS_BOX)
        fatalDynamicError("_MovingBox::set_Box_Collision_Detail() : flag<0||flag>3");
    // The low details take effect at once; the higher ones need free space, so they are only
    // requested here and check_box_modes decides.
    if (flag <= kDetailSegment) {
        boxCollisionDetail = flag;
    } else {
        try_set_box = flag;
    }
}

// Sets the detail without any test of space. An out-of-range flag keeps the detail but still drops
// a pending request.
void _MovingBox::reset_Box_Collision_Detail(int flag) {
    if (flag >= 0 && flag <= MOVE_BOX_AS_BOX) boxCollisionDetail = flag;
    try_set_box = 0;
}

void _MovingBox::check_box_modes() {
    if ((modeWord & kModeViewerDetail) && movingWorld().hasViewer()) {
        const qvVector q = movingWorld().viewerWorldToView().transformPoint(M.row[3]);
        const float d2 = lengthSquared(q);
        // The view looks along y. Being within 45 degrees of it in either x or z is enough: (3,
        // 10, 50) counts as ahead because 3 < 10.
        const bool ahead = std::fabs(q.x) < q.y || std::fabs(q.z) < q.y;
        if (boxCollisionDetail <= kDetailSegment) {
            // The limits are squared: nearer than 15 in any direction, or nearer than 100 when
            // ahead.
            if (d2 < kNearFromLow2 || (d2 < kFarFromLow2 && ahead)) try_set_box = MOVE_BOX_AS_BOX;
        } else if (boxCollisionDetail == MOVE_BOX_AS_BALL) {
            if (d2 < kNearFromBall2 || (d2 < kFarFromBall2 && ahead)) boxCollisionDetail = MOVE_BOX_AS_BOX;
        }
    }
    if (try_set_box == 0 || try_set_box == 1 || try_set_box == boxCollisionDetail) return;
    bool granted = false;
    if (try_set_box == MOVE_BOX_AS_BOX) {
        // setPointSet returns at once when the set is already the wanted one, so the ball points
        // are selected first to force the penetration test.
        pointSet = 1;
        setPointSet(0);
        granted = pointSet == 0;
    } else if (try_set_box == MOVE_BOX_AS_BALL) {
        granted = findSphereOverlap() == nullptr;
    } else {
        fatalDynamicError("_MovingBox::check_box_modes():try_set_box!=MOVE_BOX_AS_BALL||MOVE_BOX_AS_BOX");
    }
    // A refused request stays in try_set_box and is tried again on the next call.
    if (granted) {
        boxCollisionDetail = try_set_box;
        try_set_box = 0;
    }
}

_MovingItem* _MovingBox::findSphereOverlap() const {
    const qvVector here = M.row[3];
    for (_MovingItem* other : neighbours) {
        // The list of neighbours ends at its first null.
        if (!other) break;
        const float d2 = lengthSquared(other->getM().transformPoint(other->out.collisionCentre) - here);
        // Each test pairs one body's outer sphere with the other's inner one, so the outer spheres
        // may overlap a little. With outer 2 and inner 1 on both, a distance of 3.5 is free and 3
        // is not.
        const float a = other->out.collisionRadius + out.innerRadius;
        const float b = other->out.innerRadius + out.collisionRadius;
        if (d2 <= a * a || d2 < b * b) return other;
    }
    return nullptr;
}

// ---- damage

void _MovingBox::clearDamageTable() {
    damageTable = nullptr;
    nDamageEntries = 0;
}

int _MovingBox::applyDamageTable() {
    movingWorld().showDamageTable(damageTable, nDamageEntries);
    return nDamageEntries;
}

int _MovingBox::setDamageState(int i, float amount, int* changed, int* finished) {
    if (!damageTable || nDamageEntries == 0 || i < 0 || i >= nDamageEntries) return 0;
    DamageEntry& e = damageTable[i];
    // Read before addImpact, which can move the index; the comparison tells whether the entry
    // changed state.
    const int before = e.index;
    if (e.addImpact(amount) == before) return 0;
    // The counters are added to, not set, so the caller zeroes them once before going over several
    // entries.
    ++*changed;
    if (e.index == e.maxIndex) ++*finished;
    return 1;
}

void _MovingBox::throwCarParts(const qvVector& point, const qvVector& local, int changed, int finished,
                               int flag) {
    if (changed <= 0) return;
    // The body's velocity at the point.
    qvVector v = V + rotate(cross(iW, local), M);
    // Taken before v is halved below, so the pieces get the full speed as their spread value.
    float s = length(v);
    int pieces = changed == 1 ? 4 : changed == 2 ? 7 : 10;
    float size = kPieceSize;
    if (finished > 0) {
        // With two entries changed and one finished, 7 pieces become 14 and s doubles, as sqrt(1)
        // + 1 = 2.
        pieces *= 2;
        size = kBrokenPieceSize;
        s *= std::sqrt(static_cast<float>(finished)) + 1;
    }
    v *= 0.5f;
    // Pieces fly upward even from a level or falling body: s = 10 gives at least 1 along z.
    v.z = std::max(v.z, 0.1f * s);
    movingWorld().spawnCarParts(point, contactRecord.hitNormal, v, s, pieces, size, flag);
}
