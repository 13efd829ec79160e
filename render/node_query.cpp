// The query record and the list query of groups: first hit or nearest hit,
// with the statistics of the outermost query.
#include "render/node_query.h"

#include "engine/game_clock.h"
#include "render/node.h"

namespace {

QueryStatistics statistics;
QueryClock clockFunction = &gameTime;
// The last mark handed to a query; 0 is never handed out, so a new node
// carries no query's mark.
uint32_t lastVisitMark = 0;

}  // namespace

NodeQuery::NodeQuery() : text{} {}

QueryStep::QueryStep(NodeQuery& query) : query_(query) {
    if (query.visitDepth++ == 0) {
        if (++lastVisitMark == 0) ++lastVisitMark;
        query.visitMark = lastVisitMark;
    }
}

bool QueryStep::firstVisit(qvNode& node) {
    if (node.queryMark == query_.visitMark) return false;
    node.queryMark = query_.visitMark;
    return true;
}

QueryStatistics& queryStatistics() {
    return statistics;
}

void setQueryClock(QueryClock clock) {
    clockFunction = clock ? clock : &gameTime;
}

double queryClockNow() {
    return clockFunction();
}

namespace {

// The outermost query of a nest keeps the time it took and the polygons it
// tested; inner list walks only count their depth.
class QueryTiming {
public:
    explicit QueryTiming(NodeQuery& query) : query_(query) {
        if (query_.depth == 0) {
            query_.startTime = queryClockNow();
            query_.testedCount = 0;
        }
        ++query_.depth;
    }
    ~QueryTiming() {
        if (--query_.depth == 0) {
            query_.startTime = queryClockNow() - query_.startTime;
            statistics.testedPolygons += query_.testedCount;
            statistics.milliseconds += query_.startTime;
        }
    }
    QueryTiming(const QueryTiming&) = delete;
    QueryTiming& operator=(const QueryTiming&) = delete;

private:
    NodeQuery& query_;
};

}  // namespace

int qvGroup::collideNodes(qvNode* const* nodes, int count, int flags, NodeQuery& query) {
    QueryStep step(query);
    QueryTiming timing(query);
    int answer = 0;
    for (int i = 0; i < count && !answer; ++i) answer = nodes[i]->collide(flags, query);
    return answer;
}

int qvGroup::collideList(int list, int flags, NodeQuery& query) {
    if (list < 0 || list >= listCount()) return 0;
    QueryStep step(query);
    QueryTiming timing(query);
    int answer = 0;
    qvNode* head = childList(list);
    if (!(flags & kQueryNearest)) {
        for (qvNode* n = head; n; n = n->nextSibling()) {
            answer = n->collide(flags, query);
            if (answer) break;
        }
    } else {
        // Each child sees the query as received; the best answer's state is
        // put back at the end. The statistics run on across children.
        const NodeQuery input = query;
        NodeQuery best = query;
        float bestDistance = 1000000.0f;
        bool kept = false;
        for (qvNode* n = head; n; n = n->nextSibling()) {
            int r = n->collide(flags, query);
            if (r & kCollideHit) {
                qvVector p = inverse(query.matrix).transformPoint(query.hitPoint);
                float distance = length(p - query.start);
                if (!kept || distance < bestDistance) {
                    best = query;
                    answer = r;
                    bestDistance = distance;
                    kept = true;
                }
            }
            if (r & kCollidePortal) {
                best = query;
                answer = r;
            }
            int32_t tested = query.testedCount;
            query = input;
            query.testedCount = tested;
        }
        int32_t tested = query.testedCount;
        query = best;
        query.testedCount = tested;
        query.depth = input.depth;
    }
    return answer;
}
