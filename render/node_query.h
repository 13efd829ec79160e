// NodeQuery: the one record by which anything asks the scene what lies in
// the way: a segment from a start to an end point, optionally a sphere swept
// along it, handed to a node's collide operation and read afterwards.
#pragma once

#include <cstdint>

#include "engine/math.h"

class qvNode;
struct TagRecord;
struct CollisionShape;

// Flags of collide.
constexpr int kQueryOwnGeometry = 1;
constexpr int kQuerySphere = 2;
constexpr int kQuerySolid = 4;
constexpr int kQueryNearest = 8;

// Bits of collide's answer.
constexpr int kCollideHit = 1;
constexpr int kCollidePortal = 2;
constexpr int kCollideExternal = 4;

constexpr int kQueryTextSize = 68;

struct NodeQuery {
    float radius = 0;
    // From the query's frame into the frame of the node being asked; after a
    // hit, into the hit node's frame.
    qvMatrix matrix;
    qvVector hitPoint;
    qvVector hitNormal;
    qvVector start;
    qvVector end;
    TagRecord* hitTag = nullptr;
    qvNode* reachedNode = nullptr;
    const CollisionShape* hitShape = nullptr;
    int32_t hitCode = 0;
    void* hitOwner = nullptr;
    void* selfOwner = nullptr;
    // Module name, "::" and node name of an external portal passed.
    char text[kQueryTextSize];
    // Game-clock time of the outermost list query, then its duration.
    double startTime = 0;
    int32_t testedCount = 0;
    int32_t depth = 0;
    // The query's mark, which the nodes it is led to by a link (the targets
    // of portals, object references) take on, and how deeply its steps are
    // nested; see QueryStep.
    uint32_t visitMark = 0;
    int32_t visitDepth = 0;

    NodeQuery();

    // The start and end points taken into the frame of the node being asked.
    qvVector localStart() const { return matrix.transformPoint(start); }
    qvVector localEnd() const { return matrix.transformPoint(end); }
};

// One step of a query that may lead on to other nodes (a list, a portal, an
// object reference). The outermost step of a query gives it a fresh mark.
// Links make the scene a graph rather than a tree: rooms reached through
// several portals, references reached through several rooms. A node led to
// by a link answers only the first time a query reaches it, so any scene
// answers in time linear in its size however its links are woven.
class QueryStep {
public:
    explicit QueryStep(NodeQuery& query);
    ~QueryStep() { --query_.visitDepth; }
    QueryStep(const QueryStep&) = delete;
    QueryStep& operator=(const QueryStep&) = delete;

    // True the first time the query reaches `node`, which then carries the
    // query's mark; false when it has been there already.
    bool firstVisit(qvNode& node);

private:
    NodeQuery& query_;
};

// Totals over all outermost list queries, for the statistics display.
struct QueryStatistics {
    int64_t testedPolygons = 0;
    double milliseconds = 0;
    double roomMilliseconds = 0;
};
QueryStatistics& queryStatistics();

// The clock the query statistics read (the game clock unless replaced).
using QueryClock = double (*)();
void setQueryClock(QueryClock clock);
double queryClockNow();
