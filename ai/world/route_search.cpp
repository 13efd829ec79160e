// Route tables, the node-to-node search and the search between places.
#include "ai/world/route_search.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <utility>
#include <vector>

#include "ai/world/ai_report.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"

namespace {

constexpr int kWarningSeverity = 512;

// The search's working arrays, sized by the node table and kept between
// searches so that a search allocates nothing once they have grown.
struct SearchSpace {
    std::vector<double> dist;
    std::vector<uint8_t> visited;
    // The tree of best routes: the node each node is reached from, and the
    // code of the road taken there.
    std::vector<int32_t> parent;
    std::vector<uint8_t> parentCode;
    // Each settled node's slot in the pending writes, and whether it was
    // made a target there (it has a settled child).
    std::vector<int32_t> slot;
    std::vector<uint8_t> target;
    // (distance, node): the smallest pair first, so nodes of equal distance
    // leave in index order. Entries made stale by a cheaper route stay
    // until popped and are skipped then.
    std::vector<std::pair<double, int32_t>> heap;
    std::vector<int32_t> path;
    // The nodes whose entries the last search changed: only those are
    // reset before the next, so that a short search costs no pass over
    // every node.
    std::vector<int32_t> touched;

    void prepare(size_t n) {
        if (dist.size() != n) {
            dist.assign(n, DBL_MAX);
            visited.assign(n, 0);
            parent.assign(n, -1);
            parentCode.assign(n, kRouteUnknown);
            slot.assign(n, -1);
            target.assign(n, 0);
        } else {
            for (const int32_t t : touched) {
                const auto i = static_cast<size_t>(t);
                dist[i] = DBL_MAX;
                visited[i] = 0;
                parent[i] = -1;
                parentCode[i] = kRouteUnknown;
                slot[i] = -1;
                target[i] = 0;
            }
        }
        touched.clear();
        heap.clear();
    }
    // Every entry a search changes belongs to a node whose distance it
    // lowered first (the start included).
    void setDistance(size_t i, double d) {
        if (dist[i] == DBL_MAX) touched.push_back(static_cast<int32_t>(i));
        dist[i] = d;
    }
};

SearchSpace& searchSpace() {
    static SearchSpace space;
    return space;
}

// The graph of the network as it stands; made now when the network changed
// since the tables were last reset (the entries the searches taught are
// first written into the tables as they stood).
RouteGraph& currentRouteGraph() {
    RoadNetwork& network = roadNetwork();
    RouteGraph& graph = network.routeGraph;
    if (!graph.builtFor(network.nodes.size(), network.roads.size())) {
        for (RouteGraph::Metric& g : graph.metrics) g.writes.writeAll(g.tables.data());
        graph.build(network, false);
    }
    return graph;
}

RouteGraph::Metric& graphOf(int metric) {
    return currentRouteGraph().metrics[static_cast<size_t>(routeMetricSlot(metric))];
}

// Writes into the tables what the searches taught the column of `to`, so
// that its entries read as the searches left them.
void writePending(int metric, NodeId to) {
    RouteGraph::Metric& graph = graphOf(metric);
    graph.writes.writeColumn(to.value, graph.tables.data());
}

std::vector<uint8_t>& tableOf(AI_Node& node, int metric) {
    return node.routeTables[static_cast<size_t>(routeMetricSlot(metric))];
}

// An isolated node has no table: every entry reads unknown. The caller has
// written what the searches taught the column (`writePending`).
uint8_t tableEntry(AI_Node& node, int metric, NodeId to) {
    const std::vector<uint8_t>& table = tableOf(node, metric);
    const auto entry = static_cast<size_t>(to.value);
    return entry < table.size() ? table[entry] : kRouteUnknown;
}

// The entry as the searches so far have made it.
uint8_t knownEntry(int metric, NodeId from, NodeId to) {
    writePending(metric, to);
    return tableEntry(nodeAt(from), metric, to);
}

// The road a code names at the node; null for an index outside its list.
AI_Road* roadOfCode(const AI_Node& node, uint8_t code) {
    const std::vector<AI_Road*>& list = code & kRouteArrivingList ? node.roadsTo : node.roadsFrom;
    const size_t index = code & kRouteIndexMask;
    return index < list.size() ? list[index] : nullptr;
}

int directionOfCode(uint8_t code) {
    return code & kRouteArrivingList ? 1 : 0;
}

// Walks the tables from `from` towards `to` (whose entry at `from` is
// known), appending the hops when a route is given. A code of "unknown" on
// the way, a code naming no road, or a walk longer than the node table
// (tables that lead in a circle) is the internal error `number`.
void routeFromTables(Route* route, int metric, NodeId from, NodeId to, double& cost, const char* number) {
    cost = 0.0;
    if (route) route->clear();
    writePending(metric, to);
    const size_t nodeCount = roadNetwork().nodes.size();
    AI_Node* n = &nodeAt(from);
    for (size_t steps = 0; n->index != to; ++steps) {
        const uint8_t code = tableEntry(*n, metric, to);
        if (code == kRouteNone) {
            if (route) route->clear();
            cost = DBL_MAX;
            return;
        }
        AI_Road* road = code == kRouteUnknown || steps >= nodeCount ? nullptr : roadOfCode(*n, code);
        if (!road) {
            reportInternalError(number, kAiSeverityFatalError);
            if (route) route->clear();
            cost = DBL_MAX;
            return;
        }
        if (route) route->emplace_back(n->index, road->index, 0, code);
        cost += weightedRoadLength(metric, *road, directionOfCode(code));
        n = directionOfCode(code) ? road->startNode : road->endNode;
    }
    if (route) route->emplace_back(to, RoadId(), 0, kHopNoCode);
}

// The cost of the tables' route without its hops.
void routeCostFromTable(int metric, NodeId from, NodeId to, double& cost) {
    routeFromTables(nullptr, metric, from, to, cost, "7893");
}

void buildRouteTo(SearchSpace& space, int32_t from, int32_t to, Route& route) {
    space.path.clear();
    for (int32_t n = to; n != from; n = space.parent[static_cast<size_t>(n)]) space.path.push_back(n);
    route.clear();
    route.reserve(space.path.size() + 1);
    int32_t at = from;
    for (auto it = space.path.rbegin(); it != space.path.rend(); ++it) {
        const uint8_t code = space.parentCode[static_cast<size_t>(*it)];
        const AI_Road* road = roadOfCode(nodeAt(NodeId(at)), code);
        route.emplace_back(NodeId(at), road->index, 0, code);
        at = *it;
    }
    route.emplace_back(NodeId(to), RoadId(), 0, kHopNoCode);
}

void relax(SearchSpace& space, const RouteGraph::Metric& graph, int32_t c) {
    using Entry = std::pair<double, int32_t>;
    const auto at = static_cast<size_t>(c);
    const double here = space.dist[at];
    const RouteGraph::Link* link = graph.links.data() + graph.begin[at];
    const RouteGraph::Link* const end = graph.links.data() + graph.begin[at + 1];
    for (; link != end; ++link) {
        const auto o = static_cast<size_t>(link->other);
        if (space.visited[o]) continue;
        const double through = here + link->weight;
        if (through < space.dist[o]) {
            space.setDistance(o, through);
            space.parent[o] = c;
            space.parentCode[o] = link->code;
            space.heap.emplace_back(through, link->other);
            std::push_heap(space.heap.begin(), space.heap.end(), std::greater<Entry>());
        }
    }
}

// Dijkstra's search from a towards b. The tree of settled routes goes to
// the pending writes: each settled node with a settled child, and the
// destination, teach the entries of their column along their route.
void searchRoute(Route& route, int metric, NodeId a, NodeId b, double& cost) {
    using Entry = std::pair<double, int32_t>;
    RouteGraph::Metric& graph = graphOf(metric);
    RouteTableWrites& writes = graph.writes;
    writes.keepBounded(graph.tables.data());
    SearchSpace& space = searchSpace();
    space.prepare(roadNetwork().nodes.size());
    const int32_t from = a.value, to = b.value;
    space.setDistance(static_cast<size_t>(from), 0.0);
    space.heap.emplace_back(0.0, from);
    space.slot[static_cast<size_t>(from)] = writes.addNode(from, -1, kRouteUnknown);
    while (!space.heap.empty()) {
        std::pop_heap(space.heap.begin(), space.heap.end(), std::greater<Entry>());
        const auto [d, c] = space.heap.back();
        space.heap.pop_back();
        const auto at = static_cast<size_t>(c);
        if (space.visited[at] || d != space.dist[at]) continue;
        if (c != from) {
            const int32_t up = space.parent[at];
            const auto u = static_cast<size_t>(up);
            space.slot[at] = writes.addNode(c, space.slot[u], space.parentCode[at]);
            if (up != from && !space.target[u]) {
                space.target[u] = 1;
                writes.addTarget(space.slot[u]);
            }
        }
        if (c == to) {
            writes.addTarget(space.slot[at]);
            buildRouteTo(space, from, to, route);
            cost = d;
            return;
        }
        space.visited[at] = 1;
        relax(space, graph, c);
    }
    writes.writeColumn(to, graph.tables.data());
    writes.writeEntry(graph.tables.data(), from, to, kRouteNone);
    route.clear();
    cost = DBL_MAX;
}

bool requireNode(NodeId id, const char* numberForNone) {
    if (id.isNone()) {
        reportInternalError(numberForNone, kAiSeverityFatalError);
        return false;
    }
    return requireValidId(id);
}

// One end at which a route between places may leave or reach a road.
struct RouteEnd {
    NodeId node;
    double cost = 0.0;
    bool hasHop = false;
    Hop hop;
};

bool isEmptyPlace(const PositionId& p) {
    return p.road.isNone() && p.node.isNone();
}

bool isZeroPlace(const PositionId& p) {
    return isEmptyPlace(p) && p.offset == 0.0 && p.segment == 0 && p.curve == 0 && p.flags == 0;
}

bool samePosition(const PositionId& a, const PositionId& b) {
    return a.road == b.road && a.node == b.node && a.offset == b.offset && a.segment == b.segment &&
           a.curve == b.curve;
}

// The two ends of the road of a place (start node first) as the ends of a
// route from it (`source`) or to it, with the weighted way between the
// place and each; a hop at the far end enters the road from there (a
// source) or leaves it there (a destination). An end nearer than the snap
// distance is returned instead, the start node tested first.
NodeId endsOfRoad(int metric, const PositionId& place, bool source, RouteEnd (&ends)[2]) {
    const AI_Road& road = roadAt(place.road);
    const NodeId nodes[2] = {road.startNode->index, road.endNode->index};
    for (int i = 0; i < 2; ++i) {
        const PositionId end(nodes[i]);
        const double way = source ? weightedRoadDistance(metric, road, place, end)
                                  : weightedRoadDistance(metric, road, end, place);
        if (way < kRouteNodeSnap) return nodes[i];
        ends[i] = RouteEnd{nodes[i], way, true, Hop(nodes[1 - i], source ? place.road : RoadId())};
    }
    return NodeId();
}

// The search between places, shared by the traced form (`route` given)
// and the distance form (`route` null).
void searchBetween(Route* route, int metric, const PositionId& s, const PositionId& t, double& cost) {
    if (route) route->clear();
    if (!s.node.isNone() && !t.node.isNone()) {
        if (route)
            traceRoute(*route, metric, s.node, t.node, cost);
        else
            nodeDistance(metric, s.node, t.node, cost);
        return;
    }
    if (isEmptyPlace(s)) {
        if (isZeroPlace(s)) reportInternalError("435", kWarningSeverity);
        cost = 0.0;
        return;
    }
    // A destination that is no place cannot be reached.
    if (isEmptyPlace(t)) {
        cost = DBL_MAX;
        return;
    }
    cost = 0.0;
    if (samePosition(s, t)) return;

    RouteEnd sources[2];
    int sourceCount = 1;
    if (!s.node.isNone()) {
        sources[0].node = s.node;
    } else {
        const NodeId snap = endsOfRoad(metric, s, true, sources);
        if (!snap.isNone()) return searchBetween(route, metric, PositionId(snap), t, cost);
        sourceCount = 2;
    }
    RouteEnd destinations[2];
    int destinationCount = 1;
    if (!t.node.isNone()) {
        destinations[0].node = t.node;
    } else {
        const NodeId snap = endsOfRoad(metric, t, false, destinations);
        if (!snap.isNone()) return searchBetween(route, metric, s, PositionId(snap), cost);
        destinationCount = 2;
    }

    cost = DBL_MAX;
    if (!s.road.isNone() && s.road == t.road) {
        const AI_Road& road = roadAt(s.road);
        const NodeId a = road.startNode->index, b = road.endNode->index;
        cost = weightedRoadDistance(metric, road, s, t);
        if (route) {
            const double fromS = roadDistance(road, s, PositionId(b));
            const double fromT = roadDistance(road, t, PositionId(b));
            if (fromT >= fromS)
                *route = {Hop(b, s.road), Hop(a, RoadId())};
            else
                *route = {Hop(a, s.road), Hop(b, RoadId())};
        }
    }

    Route nodeRoute;
    for (int i = 0; i < sourceCount; ++i) {
        const RouteEnd& from = sources[i];
        for (int j = 0; j < destinationCount; ++j) {
            const RouteEnd& to = destinations[j];
            double between = 0.0;
            if (route)
                traceRoute(nodeRoute, metric, from.node, to.node, between);
            else
                nodeDistance(metric, from.node, to.node, between);
            const double total = between + from.cost + to.cost;
            if (!(total < cost)) continue;
            cost = total;
            if (!route) continue;
            route->clear();
            if (from.hasHop) route->push_back(from.hop);
            if (nodeRoute.empty())
                route->emplace_back(from.node, RoadId(), 0, kHopNoCode);
            else
                route->insert(route->end(), nodeRoute.begin(), nodeRoute.end());
            if (to.hasHop) {
                route->back().road = t.road;
                route->push_back(to.hop);
            }
        }
    }
}

}  // namespace

void initRouteTracers() {
    RoadNetwork& network = roadNetwork();
    const size_t count = network.nodes.size();
    RouteGraph& graph = network.routeGraph;
    searchSpace().prepare(count);
    if (graph.builtFor(count, network.roads.size()) && graph.tracksEveryWrite()) {
        // The same network: the entries written since the last reset are
        // refilled (all of a metric's tables when there were too many to
        // list), the pending ones dropped, and only the roads whose
        // closures changed weighed again. Closures weigh under metric 0
        // alone, and the curves' classes and lengths stay what they are as
        // long as the network does.
        for (RouteGraph::Metric& g : graph.metrics) {
            if (!g.writes.refillWritten(g.tables.data(), kRouteUnknown)) {
                for (uint8_t* table : g.tables)
                    if (table) std::fill(table, table + count, kRouteUnknown);
            }
            g.writes.clear(count);
        }
        graph.refreshClosures(network);
        return;
    }
    for (const auto& node : network.nodes) {
        if (node->roadsFrom.size() > kRouteListCapacity || node->roadsTo.size() > kRouteListCapacity) {
            const char* name = node->nameOrNull();
            AI_REPORT(0, kAiSeverityFatal, "Too many roads at node", name ? name : "", "");
        }
    }
    for (int metric = 0; metric < kRouteMetrics; ++metric) {
        for (const auto& node : network.nodes) {
            // A table of the right size is refilled where it stands: the
            // memory is not given back and asked for again at every reset.
            std::vector<uint8_t>& table = tableOf(*node, metric);
            if (node->flags & kNodeIsolated) {
                table.clear();
                table.shrink_to_fit();
            } else {
                table.assign(count, kRouteUnknown);
            }
        }
        forgetWeightedLengths(metric);
    }
    graph.build(network, true);
}

uint8_t routeTableEntry(NodeId from, int metric, NodeId to) {
    if (from.isNone() || to.isNone()) return kRouteUnknown;
    return knownEntry(metric, from, to);
}

void traceRoute(Route& route, int metric, NodeId from, NodeId to, double& cost) {
    cost = 0.0;
    route.clear();
    if (!requireNode(from, "435") || !requireNode(to, "436")) return;
    if (from == to) {
        route.emplace_back(from, RoadId(), 0, kHopNoCode);
        return;
    }
    if (knownEntry(metric, from, to) != kRouteUnknown) {
        routeFromTables(&route, metric, from, to, cost, "7892");
        return;
    }
    searchRoute(route, metric, from, to, cost);
}

void nodeDistance(int metric, NodeId from, NodeId to, double& distance) {
    distance = 0.0;
    if (!requireNode(from, "437") || !requireNode(to, "438")) return;
    if (from == to) return;
    if (knownEntry(metric, from, to) != kRouteUnknown) {
        routeCostFromTable(metric, from, to, distance);
        return;
    }
    Route route;
    traceRoute(route, metric, from, to, distance);
}

void nodeDistanceShortest(int metric, NodeId from, NodeId to, double& distance) {
    nodeDistance(metric, from, to, distance);
    double unweighted = 0.0;
    nodeDistance(1, from, to, unweighted);
    if (unweighted * 10.0 < distance) distance = unweighted;
}

void traceHopsBetween(Route& route, int metric, const PositionId& source, const PositionId& destination,
                      double& cost) {
    searchBetween(&route, metric, source, destination, cost);
}

void routeDistance(int metric, const PositionId& source, const PositionId& destination, double& distance) {
    searchBetween(nullptr, metric, source, destination, distance);
}

void routeDistanceShortest(int metric, const PositionId& source, const PositionId& destination,
                           double& distance) {
    routeDistance(metric, source, destination, distance);
    double unweighted = 0.0;
    routeDistance(1, source, destination, unweighted);
    if (unweighted * 10.0 < distance) distance = unweighted;
}
