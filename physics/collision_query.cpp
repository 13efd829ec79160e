// Collision and passage queries over the scene graph, and the caches of the
// clusters' road and object geometry.
#include "physics/collision_query.h"

#include <cstring>
#include <string>

#include "physics/fatal_report.h"
#include "render/node.h"

namespace {

// Cached names are compared on their first 39 characters, on both sides.
constexpr size_t kCachedNameLength = 39;
// The naming rule: the geometry's name is a prefix and the cluster's name
// from its fifth character on.
constexpr size_t kClusterPrefixLength = 4;

const char* nameOf(const qvNode* node) {
    const char* n = node ? node->getName() : nullptr;
    return n ? n : "";
}

// A cache of look-ups: the asked nodes by address and name, with their
// answers. It keeps several, because a vehicle's road query asks its own
// cluster and then the next one along the segment, and several vehicles
// stand in different clusters: with one entry each question would undo the
// last and every question would search a cluster's tree.
struct NodeCache {
    static constexpr int kHits = 8;
    struct Hit {
        const qvNode* key = nullptr;
        char name[kCachedNameLength + 1] = {};
        qvNode* answer = nullptr;
    } hits[kHits];
    int nextHit = 0;

    // The entry of `node` (pointer and name both the same), or null.
    const Hit* find(const qvNode* node) const {
        if (!node) return nullptr;
        for (const Hit& h : hits)
            if (h.key == node && std::strncmp(h.name, nameOf(node), kCachedNameLength) == 0) return &h;
        return nullptr;
    }
    void store(const qvNode* node, qvNode* value) {
        Hit& h = hits[nextHit];
        nextHit = (nextHit + 1) % kHits;
        h.key = node;
        std::strncpy(h.name, nameOf(node), kCachedNameLength);
        h.name[kCachedNameLength] = 0;
        h.answer = value;
    }
    void clear() { *this = NodeCache(); }

    // Clusters lately found to hold no such geometry, each with its subtree
    // stamp then: a search below a node finds nothing new while its stamp
    // stays, since only a node joining a list below it moves the stamp on
    // (and names never change).
    static constexpr int kMisses = 8;
    struct Miss {
        const qvNode* node = nullptr;
        uint64_t stamp = 0;
    } misses[kMisses];
    int nextMiss = 0;

    bool knownMiss(const qvNode* node) const {
        for (const Miss& m : misses)
            if (m.node && m.node == node && m.stamp == node->subtreeStamp) return true;
        return false;
    }
    void storeMiss(const qvNode* node) {
        misses[nextMiss] = {node, node->subtreeStamp};
        nextMiss = (nextMiss + 1) % kMisses;
    }
};

NodeCache roadCache;
NodeCache objCache;
NodeCache dynamicalCache;

// The node named prefix + the cluster's name from its fifth character,
// found below the cluster; fatal (with `report` and the name) for a cluster
// whose name is too short to follow the rule.
qvNode* clusterGeometry(qvNode* cluster, const char* prefix, const char* report, NodeCache& cache) {
    if (const NodeCache::Hit* hit = cache.find(cluster)) return hit->answer;
    if (cluster && cache.knownMiss(cluster)) return nullptr;
    const char* name = nameOf(cluster);
    size_t length = std::strlen(name);
    if (!cluster || length < kClusterPrefixLength) {
        std::string text = std::string(report) + name + "\")";
        fatalDynamicError(text.c_str());
    }
    // Scene names are short: the wanted name fits on the stack.
    char stackName[64];
    std::string longName;
    const char* wanted;
    size_t prefixLength = std::strlen(prefix);
    size_t restLength = length - kClusterPrefixLength;
    if (prefixLength + restLength < sizeof stackName) {
        std::memcpy(stackName, prefix, prefixLength);
        std::memcpy(stackName + prefixLength, name + kClusterPrefixLength, restLength + 1);
        wanted = stackName;
    } else {
        longName = std::string(prefix) + (name + kClusterPrefixLength);
        wanted = longName.c_str();
    }
    qvNode* found = findNodeIn(cluster, wanted);
    if (found)
        cache.store(cluster, found);
    else
        cache.storeMiss(cluster);
    return found;
}

// Fills the query for a query from A to B: identity frame, radius, owner;
// the hit fields and the reached node cleared.
void prepare(NodeQuery& q, const qvVector& a, const qvVector& b, float radius, void* owner) {
    q.matrix = qvMatrix();
    q.start = a;
    q.end = b;
    q.radius = radius;
    q.selfOwner = owner;
    q.reachedNode = nullptr;
    q.hitTag = nullptr;
    q.hitShape = nullptr;
    q.hitCode = 0;
    q.hitOwner = nullptr;
}

int ask(qvNode* node, int kind, NodeQuery& q) {
    return node ? node->collide(kind, q) : 0;
}

bool isHit(int result) {
    return (result & kCollideHit) != 0;
}

// Asks the geometry and, on a hit, takes it out into the root frame.
int askGeometry(qvNode* geometry, int kind, NodeQuery& q) {
    int r = geometry->collide(kind, q);
    if (isHit(r)) queryToWorld(q);
    return r;
}

}  // namespace

// ---- look-ups

qvNode* get_road_collision(qvNode* cluster) {
    return clusterGeometry(cluster, "road",
                           "get_road_collision():\n EITHER node is invalid OR strlen(node's_name)<4 (\"",
                           roadCache);
}

qvNode* get_obj_collision(qvNode* cluster) {
    return clusterGeometry(cluster, "obj", "get_obj_collision(): (len<4)tree_name=\"", objCache);
}

qvNode* getDynamicalNode(qvNode* road) {
    if (!road) return nullptr;
    if (const NodeCache::Hit* hit = dynamicalCache.find(road)) return hit->answer;
    qvNode* dynamical = findNodeIn(road, "dynamical");
    dynamicalCache.store(road, dynamical);
    return dynamical;
}

void resetCollisionNodeCache() {
    roadCache.clear();
    objCache.clear();
    dynamicalCache.clear();
}

qvNode* nextClusterAlong(qvNode* cluster, float radius, const qvVector& a, const qvVector& b) {
    NodeQuery q;
    prepare(q, a, b, radius, nullptr);
    int r = ask(cluster, radius == 0.0f ? kPassageQuery : kSpherePassageQuery, q);
    return (r & kCollidePortal) ? q.reachedNode : nullptr;
}

void queryToWorld(NodeQuery& q) {
    const qvMatrix inv = inverse(q.matrix);
    q.hitPoint = inv.transformPoint(q.hitPoint);
    q.hitNormal = rotate(q.hitNormal, inv);
}

// ---- passage

int nodePassageQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    if (!node) return 0;
    prepare(q, a, b, 0.0f, nullptr);
    return node->collide(kPassageQuery, q);
}

qvNode* roomAfterMove(qvNode* room, const qvVector& a, const qvVector& b) {
    NodeQuery q;
    int r = nodePassageQuery(room, a, b, q);
    // A passage that left the world names no room: the vehicle keeps its own.
    return (r & kCollidePortal) && q.reachedNode ? q.reachedNode : room;
}

qvNode* roomAfterMoveNamed(qvNode* room, const qvVector& a, const qvVector& b, char* name, size_t nameSize) {
    if (name && nameSize > 0 && name[0]) return room;
    NodeQuery q;
    int r = nodePassageQuery(room, a, b, q);
    if ((r & kCollidePortal) && q.reachedNode) return q.reachedNode;
    if (name && nameSize > 0) {
        if (r & kCollideExternal) {
            std::strncpy(name, q.text, nameSize - 1);
            name[nameSize - 1] = 0;
        } else {
            name[0] = 0;
        }
    }
    return room;
}

// ---- one node

int nodeSegmentQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return nodeSegmentQueryOwner(nullptr, node, a, b, q);
}

int nodeSegmentQueryOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    if (!node) return 0;
    prepare(q, a, b, 0.0f, owner);
    return node->collide(kSegmentQuery, q);
}

int nodeSphereQuery(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q, float radius) {
    return nodeSphereQueryOwner(nullptr, node, a, b, q, radius);
}

int nodeSphereQueryOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q,
                         float radius) {
    if (!node) return 0;
    prepare(q, a, b, radius, owner);
    return node->collide(kSphereQuery, q);
}

int nodeSegmentHit(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    int r = nodeSegmentQuery(node, a, b, q);
    if (!isHit(r)) return 0;
    queryToWorld(q);
    return r;
}

int nodeSegmentHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    if (!isHit(nodeSegmentQueryOwner(owner, node, a, b, q))) return 0;
    queryToWorld(q);
    return 1;
}

int nodeSegmentNearestHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b,
                               NodeQuery& q) {
    if (!node) return 0;
    prepare(q, a, b, 0.0f, owner);
    if (!isHit(node->collide(kSegmentQuery | kQueryNearest, q))) return 0;
    queryToWorld(q);
    return 1;
}

int segment_node_collision(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return nodeSegmentHitOwner(owner, node, a, b, q);
}

int nodeSphereHit(qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q, float radius) {
    return nodeSphereHitOwner(nullptr, node, a, b, q, radius);
}

int nodeSphereHitOwner(void* owner, qvNode* node, const qvVector& a, const qvVector& b, NodeQuery& q,
                       float radius) {
    int r = nodeSphereQueryOwner(owner, node, a, b, q, radius);
    if (isHit(r)) queryToWorld(q);
    return r;
}

int nodeSphereQueryWorld(qvNode* node, float radius, const qvVector& a, const qvVector& b, NodeQuery& q) {
    int r = nodeSphereQuery(node, a, b, q, radius);
    if (r) queryToWorld(q);
    return r;
}

int sweep_node_collision(qvNode* node, void* owner, float radius, const qvVector& a, const qvVector& b,
                         NodeQuery& q) {
    if (!node) return 0;
    prepare(q, a, b, radius, owner);
    return askGeometry(node, radius > 0.0f ? kSphereQuery : kSegmentQuery, q);
}

int sweepNodePoint(qvNode* node, void* owner, float radius, const qvVector& a, const qvVector& b,
                   qvVector& point, qvVector& normal) {
    NodeQuery q;
    int r = sweep_node_collision(node, owner, radius, a, b, q);
    if (isHit(r)) {
        point = q.hitPoint;
        normal = q.hitNormal;
    }
    return r;
}

// ---- clusters

int roadQuery(qvNode* cluster, int kind, NodeQuery& q) {
    const NodeQuery asked = q;
    int result = 0;
    if (qvNode* road = get_road_collision(cluster)) {
        if (qvNode* dynamical = getDynamicalNode(road)) {
            int r = askGeometry(dynamical, kind, q);
            if (isHit(r)) return r;
            q = asked;
        }
        result = askGeometry(road, kind, q);
        if (isHit(result)) return result;
    }
    qvNode* next = nextClusterAlong(cluster, q.radius, q.start, q.end);
    if (!next) return result;
    qvNode* road = get_road_collision(next);
    if (!road) return result;
    if (qvNode* dynamical = getDynamicalNode(road)) {
        int r = askGeometry(dynamical, kind, q);
        q.reachedNode = next;
        if (isHit(r)) return r | kCollidePortal;
        q = asked;
    }
    int r = askGeometry(road, kind, q);
    q.reachedNode = next;
    return r | kCollidePortal;
}

int objQuery(qvNode* cluster, int kind, NodeQuery& q) {
    const NodeQuery asked = q;
    int result = 0;
    if (qvNode* obj = get_obj_collision(cluster)) {
        result = askGeometry(obj, kind, q);
        if (isHit(result)) return result;
    }
    qvNode* next = nextClusterAlong(cluster, q.radius, q.start, q.end);
    if (!next) return result;
    qvNode* obj = get_obj_collision(next);
    if (!obj) return result;
    q = asked;
    int r = askGeometry(obj, kind, q);
    q.reachedNode = next;
    return r | kCollidePortal;
}

namespace {

using ClusterQuery = int (*)(qvNode*, int, NodeQuery&);

// A prepared query of a cluster's roads or objects: its result when it
// has a hit, else 0.
int askCluster(ClusterQuery ask, int kind, void* owner, qvNode* cluster, float radius, const qvVector& a,
               const qvVector& b, NodeQuery& q) {
    prepare(q, a, b, radius, owner);
    int r = ask(cluster, kind, q);
    return isHit(r) ? r : 0;
}

// The world point and normal of a hit, with a query of its own.
int clusterPoint(ClusterQuery ask, qvNode* cluster, const qvVector& a, const qvVector& b, qvVector& point,
                 qvVector& normal) {
    NodeQuery q;
    if (!askCluster(ask, kSegmentQuery, nullptr, cluster, 0.0f, a, b, q)) return 0;
    point = q.hitPoint;
    normal = q.hitNormal;
    return 1;
}

}  // namespace

int roadSegmentQuery(void* owner, qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return askCluster(roadQuery, kSegmentQuery, owner, cluster, 0.0f, a, b, q) ? 1 : 0;
}

int segment_road_collision(qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return roadSegmentQuery(nullptr, cluster, a, b, q);
}

int segment_road_point(qvNode* cluster, const qvVector& a, const qvVector& b, qvVector& point,
                       qvVector& normal) {
    return clusterPoint(roadQuery, cluster, a, b, point, normal);
}

int roadSphereQuery(void* owner, qvNode* cluster, float radius, const qvVector& a, const qvVector& b,
                    NodeQuery& q) {
    return askCluster(roadQuery, kSphereQuery, owner, cluster, radius, a, b, q);
}

int objSegmentQuery(void* owner, qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return askCluster(objQuery, kSegmentQuery, owner, cluster, 0.0f, a, b, q);
}

int segment_obj_collision(qvNode* cluster, const qvVector& a, const qvVector& b, NodeQuery& q) {
    return objSegmentQuery(nullptr, cluster, a, b, q);
}

int segmentObjPoint(qvNode* cluster, const qvVector& a, const qvVector& b, qvVector& point,
                    qvVector& normal) {
    return clusterPoint(objQuery, cluster, a, b, point, normal);
}

int objSphereQuery(void* owner, qvNode* cluster, float radius, const qvVector& a, const qvVector& b,
                   NodeQuery& q) {
    return askCluster(objQuery, kSphereQuery, owner, cluster, radius, a, b, q);
}

int worldQuery(qvNode* cluster, void* owner, float radius, const qvVector& a, const qvVector& b,
               NodeQuery& q) {
    const NodeQuery asked = q;
    if (radius > 0.0f) {
        int r = roadSphereQuery(owner, cluster, radius, a, b, q);
        if (r) return r;
        q = asked;
        return objSphereQuery(owner, cluster, radius, a, b, q);
    }
    if (roadSegmentQuery(owner, cluster, a, b, q)) return 1;
    q = asked;
    return objSegmentQuery(owner, cluster, a, b, q);
}

int sweep_collision_point(qvNode* cluster, void* owner, float radius, const qvVector& a, const qvVector& b,
                          qvVector& point, qvVector& normal) {
    NodeQuery q;
    int r = worldQuery(cluster, owner, radius, a, b, q);
    if (isHit(r)) {
        point = q.hitPoint;
        normal = q.hitNormal;
    }
    return r;
}
