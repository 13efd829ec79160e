// The collision of a moving box in one try of its move step.
#include "moving/box_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "moving/body_contact.h"
#include "moving/box_sweep.h"
#include "moving/col_node_arr.h"
#include "moving/move_step.h"
#include "moving/moving_box.h"
#include "moving/moving_trace.h"
#include "moving/sphere_collision.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"

namespace {

// Widens the x and y bounds on each side in boundsStraddle, so a segment that just grazes the box
// is not ruled out early.
constexpr float kBoundsMargin = 0.01f;
// Taken off the way to the contact, so the free share of a motion ends this far short of the
// surface rather than on it.
constexpr float kBackOff = 0.01f;
constexpr float kContactTolerance = 0.01f;
// A squared length. For a shorter path try_box_node_arr does not divide by it and leaves both
// fractions at 0.
constexpr float kTinyPath2 = 1e-7f;
// A cosine: normals less than about 0.8 degrees apart count as one plane.
constexpr float kCoplanar = 0.9999f;
// Slightly above 1, so a contact at fraction 1 still weighs 0.01 and one at fraction 0 weighs
// 1.01.
constexpr float kWeightBase = 1.01f;
// Adding stops here. try_box_node_arr writes into the entry at cnt before it knows whether the
// point hits, so cnt must be a valid index whenever a point is tested.
constexpr int kLastEntry = ColNodeArr::ARRCNT - 1;

// The points the mover sweeps: a box's active set, a sphere's centre.
int nextMoverPoint(_MovingItem* mover, qvVector& p) {
    // The result is the point's index plus one, so that 0 can mean the end of the walk.
    if (_MovingBox* box = asMovingBox(mover)) return box->nextPoint(p);
    return 0;
}

// The format must take one string and then 27 floats in exactly this order: five vectors, then the
// four matrix rows. The text is cut at the buffer's size.
std::string bodyReport(const _MovingItem* body, const char* format) {
    const qvMatrix& m = body->getM();
    char text[1024];
    std::snprintf(text, sizeof text, format, itemName(*body), body->V.x, body->V.y, body->V.z, body->iW.x,
                  body->iW.y, body->iW.z, body->out.refPoint.x, body->out.refPoint.y, body->out.refPoint.z,
                  body->out.V.x, body->out.V.y, body->out.V.z, body->out.iW.x, body->out.iW.y, body->out.iW.z,
                  m.row[0].x, m.row[0].y, m.row[0].z, m.row[1].x, m.row[1].y, m.row[1].z, m.row[2].x,
                  m.row[2].y, m.row[2].z, m.row[3].x, m.row[3].y, m.row[3].z);
    return text;
}

// It does not return, so try_box_node_arr goes on with a contact position only when that lies
// within the limit.
[[noreturn]] void reportFarContact(const _MovingItem* mover, const _MovingItem* other, const qvVector& p,
                                   const qvVector& n, const qvMatrix& Nw) {
    char head[256];
    std::snprintf(head, sizeof head, "  col.p=%f %f %f col.n=%f %f %f \n  m1=%f m2=%f", p.x, p.y, p.z, n.x,
                  n.y, n.z, mover->out.mass, other->out.mass);
    const std::string first = bodyReport(mover,
                                         "\n%s \n  V1=%f %f %f iW1=%f %f %f \n  I1=%f %f %f\n  out.V1=%f %f "
                                         "%f out.iW1=%f %f %f \n  M1=%f %f %f "
                                         "\n  %f %f %f \n  %f %f %f \n  %f %f %f ");
    std::string second = bodyReport(other,
                                    "\n%s \n  V2=%f %f %f iW2=%f %f %f \n  I2=%f %f %f\n  out.V2 %f %f %f "
                                    "out.iW2=%f %f %f \n  M2=%f %f %f "
                                    "\n  %f %f %f \n  %f %f %f \n  %f %f %f ");
    char node[512];
    std::snprintf(node, sizeof node, " \n  minodeMb3d=%f %f %f \n  %f %f %f \n  %f %f %f \n  %f %f %f ",
                  Nw.row[0].x, Nw.row[0].y, Nw.row[0].z, Nw.row[1].x, Nw.row[1].y, Nw.row[1].z, Nw.row[2].x,
                  Nw.row[2].y, Nw.row[2].z, Nw.row[3].x, Nw.row[3].y, Nw.row[3].z);
    // The other body's block ends in "M2 … " and goes on with the node rows.
    if (!second.empty() && second.back() == ' ') second.pop_back();
    second += node;
    const std::string text = "try_box_node_arr \n" + std::string(head) + first + second;
    fatalDynamicError(text.c_str());
}

}  // namespace

// Both ends are taken into the box's frame. The bounds are stored as least x, greatest x, greatest
// y, least y. Only a segment with both ends beyond the same side is ruled out: with a greatest x
// of 1, ends at x = 1.5 and 2 give 0, while ends at -3 and 3 give 1 even if the segment passes by.
// Height is not looked at, so 1 means only that the full test is needed.
int boundsStraddle(const _MovingBox* box, const qvVector& A, const qvVector& B) {
    const qvMatrix& inv = box->getInvM();
    const qvVector a = inv.transformPoint(A), b = inv.transformPoint(B);
    const float* pb = box->pointBounds;
    if (a.y > pb[2] + kBoundsMargin && b.y > pb[2] + kBoundsMargin) return 0;
    if (a.y < pb[3] - kBoundsMargin && b.y < pb[3] - kBoundsMargin) return 0;
    if (a.x < pb[0] - kBoundsMargin && b.x < pb[0] - kBoundsMargin) return 0;
    if (a.x > pb[1] + kBoundsMargin && b.x > pb[1] + kBoundsMargin) return 0;
    return 1;
}

// Each point's path is tested first against the other body's node, then, if that misses and the
// body is a box, against its collision planes. A hit fills the entry at arr.cnt and advances it.
int try_box_node_arr(_MovingItem* mover, const qvMatrix& moverTry, ColNodeArr& arr, _MovingItem* other,
                     int side) {
    _MovingBox* moverBox = asMovingBox(mover);
    _MovingBox* otherBox = asMovingBox(other);
    const qvMatrix& Mc = mover->getM();
    // Needed for the report of a far contact only; the hit test works with the other body's node
    // itself.
    const qvMatrix Nw = multiplyMatrix(other->nodeFromBody, other->getM());
    int hits = 0;
    qvVector p;
    for (;;) {
        const int index = nextMoverPoint(mover, p);
        if (index == 0) break;
        // The box keeps the place of its point walk between calls, so the walk is run to its end
        // here. Left halfway, the next caller would start in the middle of the points.
        if (arr.cnt >= kLastEntry) {
            while (nextMoverPoint(mover, p)) {
            }
            break;
        }
        const qvVector A = Mc.transformPoint(p), B = moverTry.transformPoint(p);
        const int i = arr.cnt;
        // Reset for each point, as a miss leaves cnt alone and the next point uses the same entry
        // again.
        arr.hit[i] = 0;
        arr.fraction[i] = 1;
        arr.fullFraction[i] = 1;
        if (otherBox && !boundsStraddle(otherBox, A, B)) continue;
        NodeQuery query;
        bool hit = (nodeSegmentHit(&other->refNode, A, B, query) & kCollideHit) != 0;
        qvVector P;
        if (hit) {
            P = query.hitPoint;
            if (vecOutOfCube(P, _MovingItem::kMaxContactPosition))
                reportFarContact(mover, other, P, query.hitNormal, Nw);
            // On both sides the owner is the neighbour: it is the other body when the box moves,
            // and the mover when the neighbour is swept against the box.
            query.hitOwner = side > 0 ? other->queryOwner() : mover->queryOwner();
        } else if (otherBox && segmentBoxContact(A, B, otherBox, query, kContactTolerance)) {
            hit = true;
            P = query.hitPoint;
        }
        if (!hit) continue;
        ++hits;
        arr.hit[i] = side;
        arr.fraction[i] = 0;
        arr.fullFraction[i] = 0;
        arr.point[i] = P;
        // On side -1 the surface struck is the box's own, so its normal is turned round. For both
        // sides the stored normal then points from the neighbour towards the box.
        arr.normal[i] = query.hitNormal * static_cast<float>(side);
        arr.word0[i] = side > 0 ? static_cast<void*>(other) : static_cast<void*>(mover);
        if (side > 0 && moverBox) {
            // Only the box's own points keep a record. MoveItem_2_1_3 later passes over points
            // with this flag when it fits the box to planes, and make_new_Pos looks for support
            // among the records.
            moverBox->pointContactFlags[index - 1] |= _MovingBox::kPointTouched;
            moverBox->pointContacts[index - 1] = query;
        }
        arr.word5[i] = index - 1;
        // How far the tried end lies behind the contact plane: with the normal straight up, the
        // contact at height 0 and the end at -0.2, the depth is 0.2.
        arr.depth[i] = dot(P - B, arr.normal[i]);
        const float path2 = lengthSquared(B - A);
        // On a path of length 2 with the contact 0.5 along it, fullFraction is 0.25 and fraction
        // is (0.5 - 0.01) / 2 = 0.245. A contact nearer than the back-off gives fraction 0: no
        // free motion at all.
        if (path2 >= kTinyPath2) {
            const float along2 = lengthSquared(P - A);
            arr.fullFraction[i] = std::sqrt(std::min(1.0f, along2 / path2));
            const float backed = std::sqrt(along2) - kBackOff;
            arr.fraction[i] = backed > 0 ? backed / std::sqrt(path2) : 0;
        }
        ++arr.cnt;
    }
    return hits;
}

// Each neighbour within reach is tested both ways, since a corner of either body may meet a face
// of the other while its own corners stay clear.
int collideBoxNeighbours(_MovingBox* box, const qvMatrix& tried, ColNodeArr& arr) {
    const float dt = static_cast<float>(physicsDt());
    bool haveMotion = false;
    qvMatrix Dinv;
    int contacts = 0;
    for (int k = 0; k < _MovingItem::kNeighbourCount; ++k) {
        _MovingItem* other = box->neighbours[k];
        if (!other) break;
        const qvVector dv = box->out.V - other->out.V;
        // The sum of the components is never less than the length of the relative velocity, so the
        // reach errs on the large side: a difference of (3, 4, 0) over 0.1 s counts as 0.7, not
        // 0.5.
        const float reach = (std::fabs(dv.x) + std::fabs(dv.y) + std::fabs(dv.z)) * dt +
                            box->out.collisionRadius + other->out.collisionRadius;
        // The list is sorted by the distance of the centres, but each
        // neighbour's reach has its own radius and speed: a nearer body out
        // of reach does not put a farther, larger one out of reach too.
        if (box->neighbourDist2[k] > reach * reach) continue;
        if (other->shape == _MovingItem::kShapeBox || other->shape == _MovingItem::kShapeSphere) {
            // Worked out once, for the first neighbour that needs it, as it depends only on the
            // box. If the box moves by +1 in x, a neighbour at x = 5 is swept from 5 to 4.
            if (!haveMotion) {
                // The box's motion over the try, and back: a neighbour moved
                // by the inverse sees the box standing still.
                Dinv = inverse(multiplyMatrix(box->getInvM(), tried));
                haveMotion = true;
            }
            const qvMatrix Mv = multiplyMatrix(other->getM(), Dinv);
            const int first = arr.cnt;
            if (other->shape == _MovingItem::kShapeBox) {
                contacts += try_box_node_arr(other, Mv, arr, box, -1);
            } else if (arr.cnt < kLastEntry) {
                const int hit = try_SharpSphere_col_Node_arr(other->getM().row[3], Mv.row[3],
                                                             other->out.collisionRadius, arr, box);
                if (hit) {
                    // After a hit the sphere's entry is the last one. It is marked like the
                    // entries of side -1, so boxPointCollision finds the neighbour and the matrix
                    // in the same way.
                    const int i = arr.cnt - 1;
                    arr.hit[i] = -1;
                    arr.word0[i] = other;
                    ++contacts;
                } else {
                    arr.cnt = first;  // a miss leaves the entry to be written again
                }
            }
            // Done before the box's own points are added, so only entries of side -1 get the
            // matrix; boxPointCollision reads it for those alone.
            for (int i = first; i < arr.cnt; ++i) arr.matrix[i] = Dinv;
        }
        contacts += try_box_node_arr(box, tried, arr, other, +1);
    }
    return contacts;
}

int boxPointCollision(_MovingBox* box, const qvMatrix& tried, float* ts, float* depth, NodeQuery& query,
                      int flags) {
    ColNodeArr arr;
    // All three sources append to one array, the world first. When it fills up, later sources lose
    // their contacts, not the world.
    const int w = sweepBoxPointsToNewPose(box, tried, arr, flags);
    const int n = collideBoxNeighbours(box, tried, arr);
    const int s = (flags & _MovingItem::kMoveNoSharp) ? 0 : collideSharpObjects(box, tried, arr);
    if (!w && !n && !s) return 0;
    int b = -1;
    float least = 100;
    for (int i = 0; i < arr.cnt; ++i) {
        // Strictly less, so among equal fractions the entry added first wins.
        if (arr.hit[i] && arr.fraction[i] < least) {
            least = arr.fraction[i];
            b = i;
        }
    }
    if (b < 0) return 0;
    *ts *= arr.fraction[b];
    // A single neighbour contact in the try switches the averaging off, even when the earliest
    // contact is with the world.
    if (n) {
        query.hitPoint = arr.point[b];
        query.hitNormal = arr.normal[b];
    } else {
        // Nearly coplanar contacts: their weighted mean, the earlier heavier.
        qvVector sum;
        float weights = 0;
        for (int i = 0; i < arr.cnt; ++i) {
            if (!arr.hit[i] || dot(arr.normal[i], arr.normal[b]) <= kCoplanar) continue;
            // With contacts at fractions 0 and 0.5 the weights are 1.01 and 0.51. If the second
            // lies 1 away from the first, the mean lies 0.51 / 1.52, about 0.34, towards it.
            const float wi = kWeightBase - arr.fraction[i];
            sum += (arr.point[i] - arr.point[b]) * wi;
            weights += wi;
        }
        query.hitPoint = weights > 0 ? arr.point[b] + sum / weights : arr.point[b];
        qvVector normal = arr.normal[b];
        normal.normalize();
        query.hitNormal = normal;
    }
    query.hitTag = nullptr;
    _MovingItem* partner = validMovingItem(arr.word0[b]);
    // The entry may name something other than a moving body; that pointer is then handed on as it
    // is.
    query.hitOwner = partner ? partner->queryOwner() : arr.word0[b];
    if (arr.hit[b] < 0) query.matrix = arr.matrix[b];
    *depth = arr.depth[b];
    int result = 0;
    if (box->pointSet == 0) {
        const int kind = box->boxPointKind[arr.word5[b]];
        if (kind & 1) result |= kBoxPointKind1;
        if (kind & 2) result |= kBoxPointKind2;
    }
    // This bit describes the earliest contact, while the three below tell which sources had any
    // contact in the try: world and neighbour together give 3 | 8 = 11.
    if (arr.hit[b] < 0) result |= kBoxHitByNeighbour;
    if (w) result |= kBoxHitWorld;
    if (n) result |= kBoxHitNeighbour;
    if (s) result |= kBoxHitSharp;
    return result;
}

// The order of the tests matters: a detail of none wins over every flag, and the wall-only flag
// wins over the ball flag. Only the last way, by box points, enables the ball points again, and
// only after a hit.
int _MovingBox::pointCollision(const qvMatrix& tried, float* ts, float* depth, NodeQuery* query, int flags) {
    if (boxCollisionDetail == kDetailNone) return 0;
    if ((flags & kMoveWallOnly) || boxCollisionDetail == kDetailSegment)
        return segmentStepQuery(this, tried, ts, depth, *query);
    if ((flags & 2) || boxCollisionDetail == MOVE_BOX_AS_BALL)
        return sphereCollision(this, tried, ts, depth, *query, flags);
    const int result = boxPointCollision(this, tried, ts, depth, *query, flags);
    if (result) enableAllBallPoints();
    return result;
}
