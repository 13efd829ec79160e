// The game code's questions to the scene graph. Nothing outside this layer
// walks collision geometry itself; it asks:
//   - passage: in which room does a point end that moves from A to B;
//   - what a segment A→B, or a sphere swept from A to B, hits on one node;
//   - what it hits on the roads or the objects of a cluster (a room of the
//     world), continued into the next cluster along the way when the first
//     has no hit.
// Hits come back in the frame in which A and B were given (the world for
// clusters). Every query starts from the identity frame, so `queryToWorld`
// maps the hit out of the frame of the node that was hit.
//
// A cluster's geometry is found by the world's naming rule: cluster
// "room0412" holds its road geometry "road0412" and its object geometry
// "obj0412" (the name from its fifth character on, after "road" or "obj").
// A road geometry node may hold a child "dynamical", asked before the rest.
// The three look-ups keep one-entry caches that answer only when both the
// asked node's address and its name match, so a node freed with its world
// and an address reused by another node are never confused.
//
// Query kinds are the collide flags of the scene graph: 0 passage of a
// point, 2 passage of a sphere, 4 segment hit, 6 swept-sphere hit. Results
// are its bits: 1 hit, 2 passed into another room or cluster, 4 crossed a
// portal that leads nowhere.
#pragma once

#include <cstddef>

#include "engine/math.h"
#include "render/node_query.h"

class qvNode;

constexpr int kPassageQuery = 0;
constexpr int kSpherePassageQuery = kQuerySphere;
constexpr int kSegmentQuery = kQuerySolid;
constexpr int kSphereQuery = kQuerySolid | kQuerySphere;

// ---- look-ups

// The cluster's road (object) geometry, or null when it has none. A
// cluster that is null or named with fewer than four characters is a fatal
// error of the game code.
qvNode* get_road_collision(qvNode* cluster);
qvNode* get_obj_collision(qvNode* cluster);
// The "dynamical" child of a road geometry node, or null.
qvNode* getDynamicalNode(qvNode* road);
// Empties the three caches (a world was entered or left).
void resetCollisionNodeCache();
// The cluster reached through a portal on the way from A to B (a sphere of
// the radius when it is not 0), or null.
qvNode* nextClusterAlong(qvNode* cluster, float radius, const qvVector& a, const qvVector& b);

// Replaces the query's hit point and normal by their images in the query's
// root frame.
void queryToWorld(NodeQuery& query);

// ---- passage

// A passage of a point from A to B into the caller's query; the raw result,
// 0 for a null node.
int nodePassageQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
// The room a point moving from A to B ends in: the room reached through a
// portal, else the given one.
qvNode* roomAfterMove(qvNode* room, const qvVector& a, const qvVector& b);
// As roomAfterMove, remembering a portal that leads nowhere: a non-empty
// name answers the given room without a query; otherwise the name takes the
// query's "module::node" text of such a portal, or is cleared.
qvNode* roomAfterMoveNamed(qvNode* room, const qvVector& a, const qvVector& b, char* name, size_t nameSize);

// ---- one node
// Each fills the caller's query (identity frame, A, B, radius, owner; hit
// fields and reached node cleared). A null node answers 0. "Hit" variants
// take the hit out into the root frame. The owner is a moving body whose
// own geometry the query ignores.

int nodeSegmentQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
int nodeSegmentQueryOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
int nodeSphereQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query, float radius);
int nodeSphereQueryOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query,
                         float radius);
// The raw result on a hit, else 0.
int nodeSegmentHit(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
// 1 on a hit, else 0.
int nodeSegmentHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
// The hit nearest to `a` among all the node's children (the others answer
// with the first child hit); 1 on a hit, else 0.
int nodeSegmentNearestHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b,
                               NodeQuery& query);
int segment_node_collision(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query);
// The raw result.
int nodeSphereHit(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query, float radius);
int nodeSphereHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& query,
                       float radius);
// The raw result; the hit fields are taken out whenever it is not 0.
int nodeSphereQueryWorld(qvNode* node, float radius, const qvVector& a, const qvVector& b, NodeQuery& query);
// A sphere sweep when the radius is above 0, else a segment; the raw result.
int sweep_node_collision(qvNode* node, void* owner, float radius, const qvVector& a, const qvVector& b,
                         NodeQuery& query);
// The same with a query of its own; on a hit the world point and normal.
int sweepNodePoint(qvNode* node, void* owner, float radius, const qvVector& a, const qvVector& b,
                   qvVector& point, qvVector& normal);

// ---- clusters
// The cluster must be a named cluster (see get_road_collision).

// The road geometry ("dynamical" first), then the next cluster along the
// segment: its answers carry bit 2 and `reachedNode` = that cluster (also
// without a hit). The caller prepares the query.
int roadQuery(qvNode* cluster, int kind, NodeQuery& query);
// The same for the object geometry (no "dynamical" child).
int objQuery(qvNode* cluster, int kind, NodeQuery& query);

// 1 on a road hit, else 0.
int roadSegmentQuery(void* owner, qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& query);
int segment_road_collision(qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& query);
int segment_road_point(qvNode* cluster, const qvVector& a, const qvVector& b, qvVector& point,
                       qvVector& normal);
// The result when it has a hit, else 0.
int roadSphereQuery(void* owner, qvNode* cluster, float radius, const qvVector& a, const qvVector& b,
                    NodeQuery& query);
int objSegmentQuery(void* owner, qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& query);
int segment_obj_collision(qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& query);
int segmentObjPoint(qvNode* cluster, const qvVector& a, const qvVector& b, qvVector& point, qvVector& normal);
int objSphereQuery(void* owner, qvNode* cluster, float radius, const qvVector& a, const qvVector& b,
                   NodeQuery& query);
// Roads first, then objects: a road hit wins even when an object lies
// nearer along the way. Spheres when the radius is above 0, else segments.
int worldQuery(qvNode* cluster, void* owner, float radius, const qvVector& a, const qvVector& b,
               NodeQuery& query);
int sweep_collision_point(qvNode* cluster, void* owner, float radius, const qvVector& a, const qvVector& b,
                          qvVector& point, qvVector& normal);
