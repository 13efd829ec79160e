// The query record and the list query of groups: first hit or nearest hit,
// with the statistics of the outermost query.
#include "render/node_query.h"

#include <vector>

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

namespace {

// Trees deeper than this are not judged (taken as answering).
constexpr int kDeepestJudged = 64;
// Shorter lists are asked as they stand: keeping them would cost more.
constexpr int kKeptListLength = 8;

bool inertLeaf(int type) {
    switch (type) {
        case ntMesh:
        case ntSpriteSet:
        case ntSprite:
        case ntLodSprite:
        case ntPointSet:
        case ntSound:
        case ntSpace:
            return true;
        default:
            return false;
    }
}

// Groups that hand a query to their proxy or, without one, to their members.
bool plainGroup(int type) {
    return type == ntGroupNode || type == ntVertexPool || type == ntSpaceGroup || type == ntSpaceVertexPool;
}

bool inert(qvNode* node, int depth) {
    const int type = node->getType();
    if (inertLeaf(type)) return true;
    if (!plainGroup(type) || node->collisionProxy() || depth >= kDeepestJudged) return false;
    if (node->queryInertStamp == node->subtreeStamp) return node->queryInert;
    bool none = true;
    for (int i = 0; none && i < node->listCount(); ++i)
        for (qvNode* n = node->childList(i); none && n; n = n->nextSibling()) none = inert(n, depth + 1);
    node->queryInertStamp = node->subtreeStamp;
    node->queryInert = none;
    return none;
}

}  // namespace

bool answersNoQuery(qvNode* node) {
    return node && inert(node, 0);
}

// A room or a group holds many members that only draw (the land's meshes
// and pools): asking each of them, for every query of every body each
// frame, cost more than the queries that find something. What the lists
// hold for queries is kept while the group's own lists stand and nothing
// joins below the group (a member that learns to answer had something join
// it).
const qvGroup::QueryMembers* qvGroup::queryMembers() {
    // Kept members whose stamps hold were kept of lists long enough, and
    // the lists have not changed since.
    if (queryMembers_ && queryMembers_->listsStamp == listsStamp && queryMembers_->stamp == subtreeStamp)
        return queryMembers_.get();
    int length = 0;
    for (int i = 0; i < listCount_ && length < kKeptListLength; ++i)
        for (qvNode* n = lists_[i]; n && length < kKeptListLength; n = n->nextSibling()) ++length;
    if (length < kKeptListLength) return nullptr;
    if (!queryMembers_) queryMembers_ = std::make_unique<QueryMembers>();
    QueryMembers& m = *queryMembers_;
    m.nodes.clear();
    m.listStart.clear();
    for (int i = 0; i < listCount_; ++i) {
        m.listStart.push_back(static_cast<uint32_t>(m.nodes.size()));
        for (qvNode* n = lists_[i]; n; n = n->nextSibling())
            if (!inert(n, 0)) m.nodes.push_back(n);
    }
    m.listStart.push_back(static_cast<uint32_t>(m.nodes.size()));
    m.listsStamp = listsStamp;
    m.stamp = subtreeStamp;
    return &m;
}

namespace {

// Asks the members `next` hands out in turn: the first answer, or with the
// nearest-hit flag the hit nearest the start (a portal pass always
// replaces it).
template <class Next>
int collideInTurn(int flags, NodeQuery& query, Next&& next) {
    QueryStep step(query);
    QueryTiming timing(query);
    int answer = 0;
    if (!(flags & kQueryNearest)) {
        while (qvNode* n = next()) {
            answer = n->collide(flags, query);
            if (answer) break;
        }
        return answer;
    }
    // Each member sees the query as received; the best answer's state is
    // put back at the end. The statistics run on across members.
    const NodeQuery input = query;
    NodeQuery best = query;
    float bestDistance = 1000000.0f;
    bool kept = false;
    while (qvNode* n = next()) {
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
    return answer;
}

// The members being asked by the queries under way, one run per list
// asked, nested queries' runs after their callers': a member's answer may
// change the lists and have the kept members found afresh under the loop.
thread_local std::vector<qvNode*> askedMembers;

}  // namespace

int qvGroup::collideList(int list, int flags, NodeQuery& query) {
    if (list < 0 || list >= listCount()) return 0;
    if (const QueryMembers* members = queryMembers()) {
        const auto first = members->nodes.begin() + members->listStart[static_cast<size_t>(list)];
        const auto end = members->nodes.begin() + members->listStart[static_cast<size_t>(list) + 1];
        const size_t base = askedMembers.size();
        askedMembers.insert(askedMembers.end(), first, end);
        const size_t last = askedMembers.size();
        size_t k = base;
        const int r =
            collideInTurn(flags, query, [&]() -> qvNode* { return k < last ? askedMembers[k++] : nullptr; });
        askedMembers.resize(base);
        return r;
    }
    // The next member is read after the last one answered, as a list walk
    // reads it.
    qvNode* n = nullptr;
    bool started = false;
    return collideInTurn(flags, query, [&]() -> qvNode* {
        n = started ? (n ? n->nextSibling() : nullptr) : childList(list);
        started = true;
        return n;
    });
}
