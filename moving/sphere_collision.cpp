// Sphere collision of a moving item: roads, neighbouring bodies, scene
// objects and sharp objects, and the contact array of one try.
#include "moving/sphere_collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "moving/col_node_arr.h"
#include "moving/contact_event.h"
#include "moving/move_step.h"
#include "moving/moving_item.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "render/collision_shape.h"
#include "render/node.h"

namespace {

// Both limits are squared lengths: 1e-6 stands for a motion of 0.001. Below them a share of the
// path would be a division by almost nothing.
constexpr float kSphereTiny2 = 1e-6f;
constexpr float kSharpTiny2 = 1e-5f;
// Sharp objects are looked for this much beyond the body's reach.
constexpr float kSharpMargin = 2;
// Values of collisionDetail for a box: with 2 collideNeighbours treats it as a ball, with 3 sharp
// paths are tested against its own node.
constexpr int kBallDetail = 2;
constexpr int kBoxDetail = 3;

// A box that moves as a box, or a ball, is tested by its own node.
bool testsOwnNode(const _MovingItem* item) {
    return item->shape == _MovingItem::kShapeSphere || item->collisionDetail() == kBoxDetail;
}

// Adds one entry for a tested path, hit or miss, and returns 1 for a hit. The fraction is the
// share of the path covered before contact: a path of length 4 touching after 1 gives sqrt(1 / 16)
// = 0.25. A miss keeps 1.
int appendSharpEntry(ColNodeArr& arr, const char* full, bool hit, const qvVector& start, const qvVector& end,
                     const qvVector& contact, const qvVector& normal, float radius, bool sphere) {
    // Checked before the write. At most ARRCNT - 1 entries are ever stored, and one more stops the
    // program with the caller's text.
    if (arr.cnt > ColNodeArr::ARRCNT - 2) fatalDynamicError(full);
    const int i = arr.cnt++;
    arr.hit[i] = hit ? 1 : 0;
    arr.fraction[i] = 1;
    if (!hit) return 0;
    arr.fraction[i] = 0;
    arr.point[i] = contact;
    // The test gives the normal of the body's surface; the entry keeps the opposite one, pointing
    // from the sharp object into the body, as sphereCollision needs it.
    arr.normal[i] = -normal;
    arr.word0[i] = nullptr;
    const qvVector c = sphere ? contact + normal * radius : contact;
    // Positive when the path's end lies behind the contact plane, that is, inside the body.
    arr.depth[i] = dot(c - end, normal);
    const float travelled = lengthSquared(c - start), path = lengthSquared(end - start);
    // If the contact lies farther off than the path is long, or the path is too short to divide
    // by, the fraction stays 0.
    if (travelled <= path && path >= kSharpTiny2) {
        arr.fraction[i] = std::min(1.0f, std::sqrt(travelled / path));
        // The minus sign marks a sphere whose end position is in front of the contact plane; the
        // size is still the share of the path.
        if (sphere && arr.depth[i] < 0) arr.fraction[i] = -arr.fraction[i];
    }
    return 1;
}

// The sharp path against the body; the contact and normal in the world.
bool sharpHit(_MovingItem* item, const qvVector& start, const qvVector& end, float radius, bool sphere,
              qvVector& contact, qvVector& normal) {
    if (testsOwnNode(item)) {
        NodeQuery q;
        const int r = sphere ? nodeSphereQueryWorld(&item->refNode, radius, start, end, q)
                             : nodeSegmentHit(&item->refNode, start, end, q);
        if (!(r & kCollideHit)) return false;
        contact = q.hitPoint;
        normal = q.hitNormal;
        return true;
    }
    // The body is taken at its current pose, not the tried one, because its motion is already
    // contained in the path.
    const CollisionShape body =
        CollisionShape::sphere(item->getM().transformPoint(item->out.collisionCentre), item->out.clearance3);
    // sweepCollision works in place: the path's ends go in, the contact and the normal come out.
    // Hence the copies.
    qvVector a = start, b = end;
    if (!sweepCollision(body, sphere ? kSweepSphere : 0, a, b, sphere ? radius : 0)) return false;
    contact = a;
    normal = b;
    return true;
}

}  // namespace

ColNodeArr::ColNodeArr() {
    // Points and normals are not cleared here, and appendSharpEntry writes them only for hits, so
    // look at hit[i] before reading them.
    std::memset(word0, 0, sizeof word0);
    std::memset(word1, 0, sizeof word1);
    std::memset(fraction, 0, sizeof fraction);
    std::memset(fullFraction, 0, sizeof fullFraction);
    std::memset(depth, 0, sizeof depth);
    std::memset(hit, 0, sizeof hit);
    std::memset(word5, 0, sizeof word5);
}

// Shapes and flags that match neither test answer 0 and leave the outputs alone. In the other
// cases query is dereferenced and must not be null.
int _MovingItem::pointCollision(const qvMatrix& tried, float* ts, float* depth, NodeQuery* query, int flags) {
    if (shape == kShapeSphere && (flags & kMoveWallOnly))
        return segmentStepQuery(this, tried, ts, depth, *query);
    if (shape == kShapeSphere || (shape == kShapeBox && (flags & 2)))
        return sphereCollision(this, tried, ts, depth, *query, flags);
    return 0;
}

qvMatrix _MovingItem::fitToPlane(const qvMatrix& tried, const qvMatrix&, const qvVector&, const qvVector&) {
    return tried;
}

// The tests form a chain, so a later one runs only if those before it found nothing. When all
// miss, *ts and *depth keep their values.
int sphereCollision(_MovingItem* item, const qvMatrix& tried, float* ts, float* depth, NodeQuery& query,
                    int flags) {
    if (item->shape != _MovingItem::kShapeSphere && item->shape != _MovingItem::kShapeBox) return kSphereFree;
    const qvVector A = item->getM().transformPoint(item->out.collisionCentre);
    const qvVector B = tried.transformPoint(item->out.collisionCentre);
    qvNode* room = item->getRoom();
    if (room) {
        qvNode* reached = roomAfterMove(room, A, B);
        if (reached) {
            room = reached;
        } else {
            // No room was reached: the item is marked for release, but the tests below still run
            // in the room it came from.
            item->releaseLater(1);
        }
    }

    int result = kSphereFree;
    // Must be the radius that the successful query used, since the body's centre at contact is
    // worked out from it further down.
    float r = 0;
    void* owner = item->queryOwner();
    if (room && roadSphereQuery(owner, room, item->out.clearance1, A, B, query)) {
        result = kSphereRoad;
        r = item->out.clearance1;
    } else if (collideNeighbours(item, A, B, tried, query) & kCollideHit) {
        result = kSphereItem;
        r = item->out.innerRadius;
    } else if (room && objSphereQuery(owner, room, item->out.clearance3, A, B, query)) {
        result = kSphereObject;
        r = item->out.clearance3;
    } else if (!(flags & _MovingItem::kMoveNoSharp)) {
        ColNodeArr arr;
        if (collideSharpObjects(item, tried, arr)) {
            result = kSphereSharp;
            qvVector travelled;
            // Every hit overwrites the one before, so the last hit in the array decides. Misses
            // also have entries and must be passed over.
            for (int i = 0; i < arr.cnt; ++i) {
                if (!arr.hit[i]) continue;
                query.hitPoint = arr.point[i];
                query.hitNormal = arr.normal[i];
                query.hitOwner = nullptr;
                *depth = arr.depth[i];
                // The stored normal points into the body, so one radius along it from the contact
                // gives the centre at the moment of touching.
                travelled = arr.point[i] + arr.normal[i] * item->out.collisionRadius - A;
            }
            const float path = lengthSquared(B - A), along = lengthSquared(travelled);
            *ts = along >= kSphereTiny2 && path >= kSphereTiny2 ? *ts * std::sqrt(std::min(1.0f, along / path)) : 0;
            return result;
        }
    }
    if (result == kSphereFree) return result;
    // Back from the contact point to the centre at contact. Its distance from A against the whole
    // motion gives the free share: 1 out of 2 gives sqrt(1 / 4) = 0.5, so a *ts of 1 becomes 0.5.
    // The share is capped at 1.
    const qvVector c = query.hitPoint + query.hitNormal * r;
    *depth = dot(c - B, query.hitNormal);
    const qvVector travelled = c - A;
    const float path = lengthSquared(B - A), along = lengthSquared(travelled);
    *ts = along >= kSphereTiny2 && path >= kSphereTiny2 ? *ts * std::sqrt(std::min(1.0f, along / path)) : 0;
    return result;
}

// Returns at the first neighbour hit in slot order, without looking for an earlier contact among
// the rest.
int collideNeighbours(_MovingItem* item, const qvVector& start, const qvVector& end, const qvMatrix& tried,
                      NodeQuery& query) {
    const float dt = physicsDt();
    for (int i = 0; i < _MovingItem::kNeighbourCount; ++i) {
        _MovingItem* other = item->neighbours[i];
        if (!other) break;
        const qvVector dv = item->out.V - other->out.V;
        // The sum of the absolute components is never less than the true relative speed, so this
        // cheap bound drops no pair that could meet: (3, 0, 4) counts as 7 instead of 5.
        const float reach = (std::fabs(dv.x) + std::fabs(dv.y) + std::fabs(dv.z)) * dt +
                            item->out.collisionRadius + other->out.collisionRadius;
        if (reach * reach < item->neighbourDist2[i]) continue;
        if (other->shape == _MovingItem::kShapeBox && other->collisionDetail() == kBallDetail) {
            const qvVector from = item->getM().row[3], to = tried.row[3];
            // Without movement there is no path to sweep, so this neighbour is passed over and the
            // next one tried.
            if (nearlyEqual(from, to)) continue;
            const CollisionShape ball =
                CollisionShape::sphere(other->getM().row[3], other->out.collisionRadius);
            qvVector a = from, b = to;
            if (sweepCollision(ball, kSweepSphere, a, b, item->out.innerRadius)) {
                query.hitPoint = a;
                query.hitNormal = b;
                query.hitOwner = other->queryOwner();
                return kCollideHit;
            }
            continue;
        }
        const int r = nodeSphereHit(&other->refNode, start, end, query, item->out.innerRadius);
        if (r & kCollideHit) return r;
    }
    return 0;
}

// Tests each nearby sharp point against the body held at its current pose. Every hit object then
// either sends the body one event or sets its sharp contact flag. Zero means no contact; callers
// must test for non-zero, as the sign only tells whether an event was sent.
int collideSharpObjects(_MovingItem* item, const qvMatrix& tried, ColNodeArr& arr) {
    const float reach = physicsDt() * item->out.speed + item->out.collisionRadius + kSharpMargin;
    const qvVector centre = tried.transformPoint(item->out.collisionCentre);
    MovingWorld& world = movingWorld();
    qvNode* found[MovingWorld::kMaxSharpObjects];
    // Clamped so that the loop stays inside found whatever count comes back.
    const int count = std::min(
        world.collectSharpObjects(item->getRoom(), centre, reach, found, MovingWorld::kMaxSharpObjects),
        static_cast<int>(MovingWorld::kMaxSharpObjects));
    if (count <= 0) return 0;
    // The path of a point fixed in the world, seen from the body that stays
    // where it is: the inverse of the body's own motion.
    const qvMatrix back = inverse(multiplyMatrix(item->invM, tried));
    int hits = 0;
    bool handed = false;
    qvVector lastContact;
    SharpObjectInfo info;
    for (int k = 0; k < count; ++k) {
        const int points = std::min(world.getSharpObjectInfo(found[k], info), SharpObjectInfo::kMaxPoints);
        if (points <= 0) continue;
        qvMatrix place;
        // With a node the points are in its frame and must be brought into the world; without one
        // they are used as world points.
        if (info.node) getNodeWorldMatrix(info.node, place);
        const float radius = info.spheres ? info.radius : 0;
        int objectHits = 0;
        for (int p = 0; p < points; ++p) {
            const qvVector P = info.node ? place.transformPoint(info.points[p]) : info.points[p];
            if (lengthSquared(P - centre) + radius * radius > reach * reach) continue;
            const qvVector P2 = back.transformPoint(P);
            if (info.spheres ? try_SharpSphere_col_Node_arr(P, P2, radius, arr, item)
                             : try_SharpPoint_col_Node_arr(P, P2, arr, item)) {
                ++objectHits;
                // The entry just appended is the last one, so this must be read before another
                // path is tried.
                lastContact = arr.point[arr.cnt - 1];
            }
        }
        if (!objectHits) continue;
        hits += objectHits;
        // One event per sharp object however many of its points hit, carrying the contact of the
        // last.
        if (info.hasEvent) {
            Event event;
            // The low half is the type, the high half the subtype: 0x00030007 gives type 7 and
            // subtype 3.
            event.type = static_cast<int>(info.eventWord & 0xFFFF);
            event.subtype = static_cast<int>(info.eventWord >> 16);
            event.flag = 1;
            event.node = info.node;
            event.sharpObject = found[k];
            event.point = lastContact;
            event.data = info.eventData;
            event.dataSize = info.eventDataSize;
            event.treeNode = info.treeNode;
            item->receiveEvent(event);
            handed = true;
        } else {
            item->setCollisionFlag(_MovingItem::kSharpContact);
        }
    }
    return handed ? -hits : hits;
}

int try_SharpPoint_col_Node_arr(const qvVector& start, const qvVector& end, ColNodeArr& arr,
                                _MovingItem* item) {
    qvVector contact, normal;
    // On a miss contact and normal hold nothing useful; appendSharpEntry returns before reading
    // them.
    const bool hit = sharpHit(item, start, end, 0, false, contact, normal);
    return appendSharpEntry(arr, "try_SharpPoint_col_Node_arr(): arr.cnt>=ARRCNT-1", hit, start, end, contact,
                            normal, 0, false);
}

// Differs from the point version in that the sphere's centre at contact lies one radius off the
// surface, and depth and fraction are measured from there.
int try_SharpSphere_col_Node_arr(const qvVector& start, const qvVector& end, float radius, ColNodeArr& arr,
                                 _MovingItem* item) {
    qvVector contact, normal;
    const bool hit = sharpHit(item, start, end, radius, true, contact, normal);
    return appendSharpEntry(arr, "try_SharpSphere_col_Node_arr(): arr.cnt>=ARRCNT-1", hit, start, end,
                            contact, normal, radius, true);
}
