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

constexpr const char kUnitVersion[] = "$Id: route_search.cpp 1.0 rovan $";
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
    // The tree of settled routes (the destination included once reached),
    // as lists of children: the first child of each node and the next of
    // each child. -1 ends a list; every list is emptied as the tree is
    // walked (see `writeTables`).
    std::vector<int32_t> firstChild;
    std::vector<int32_t> nextSibling;
    // The walk's path from the start, one frame per node on it.
    struct Frame {
        int32_t node;
        // The next child to visit.
        int32_t child;
        uint8_t* table;
        // The code of the road towards the child being visited.
        uint8_t code;
        // Whether the entries towards this node were written.
        bool target;
        // The span of the entries the walk wrote into this node's table.
        int32_t first;
        int32_t last;
    };
    std::vector<Frame> frames;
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
            firstChild.assign(n, -1);
            nextSibling.assign(n, -1);
        } else {
            for (const int32_t t : touched) {
                const auto i = static_cast<size_t>(t);
                dist[i] = DBL_MAX;
                visited[i] = 0;
                parent[i] = -1;
                parentCode[i] = kRouteUnknown;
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
    // Hangs a node under the node its best route comes from.
    void addToTree(int32_t c) {
        const auto i = static_cast<size_t>(c);
        const auto up = static_cast<size_t>(parent[i]);
        nextSibling[i] = firstChild[up];
        firstChild[up] = c;
    }
};

SearchSpace& searchSpace() {
    static SearchSpace space;
    return space;
}

std::vector<uint8_t>& tableOf(AI_Node& node, int metric) {
    return node.routeTables[static_cast<size_t>(routeMetricSlot(metric))];
}

// An isolated node has no table: every entry reads unknown.
uint8_t tableEntry(AI_Node& node, int metric, NodeId to) {
    const std::vector<uint8_t>& table = tableOf(node, metric);
    const auto entry = static_cast<size_t>(to.value);
    return entry < table.size() ? table[entry] : kRouteUnknown;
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

// Writes what the settled routes teach the tables: for every node x with
// a child in the tree of settled routes, and for the destination, the entry
// x of the table of every node on the best route to x becomes the code of
// the road that node takes towards x. Each entry gets one value in a
// search, so the writes can wait until the search ends. They are made in
// one walk down the tree that keeps the route to the node it stands on, so
// that the entries of a node are written without climbing back to the
// start; the spans written are gathered on the way back up.
void writeTables(SearchSpace& space, RouteGraph::Metric& graph, int32_t from, int32_t destination) {
    std::vector<SearchSpace::Frame>& frames = space.frames;
    frames.clear();
    const auto enter = [&](int32_t n, bool target) {
        const auto i = static_cast<size_t>(n);
        frames.push_back({n, space.firstChild[i], graph.tables[i], kRouteUnknown, target, INT32_MAX, -1});
        space.firstChild[i] = -1;
    };
    enter(from, false);
    for (;;) {
        SearchSpace::Frame& top = frames.back();
        if (top.child >= 0) {
            const int32_t c = top.child;
            const auto i = static_cast<size_t>(c);
            top.child = space.nextSibling[i];
            top.code = space.parentCode[i];
            const bool target = space.firstChild[i] >= 0 || c == destination;
            if (target) {
                for (const SearchSpace::Frame& f : frames)
                    if (f.table) f.table[i] = f.code;
            }
            enter(c, target);
            continue;
        }
        // Leaving the node: its own table holds the entries of the targets
        // below it; its parent's those and its own when it is a target.
        const SearchSpace::Frame done = top;
        frames.pop_back();
        if (done.table && done.last >= 0) {
            graph.markWritten(done.node, done.first);
            graph.markWritten(done.node, done.last);
        }
        if (frames.empty()) return;
        SearchSpace::Frame& up = frames.back();
        up.first = std::min({up.first, done.first, done.target ? done.node : INT32_MAX});
        up.last = std::max({up.last, done.last, done.target ? done.node : -1});
    }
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

// Lays the network out for the search: the links of every node (its
// leaving roads, then its arriving ones, in list order) with their weighted
// lengths, and the tables. `tablesRefilled` tells that every table was just
// refilled, so that the spans written from now on are all that the next
// reset must refill. `keepMetricOne` keeps the links of metric 1 as they
// are (for the network they were made for).
void buildRouteGraph(RoadNetwork& network, bool tablesRefilled, bool keepMetricOne) {
    RouteGraph& graph = network.routeGraph;
    const size_t count = network.nodes.size();
    for (int slot = 0; slot < RouteGraph::kMetrics; ++slot) {
        RouteGraph::Metric& g = graph.metrics[static_cast<size_t>(slot)];
        const bool keepLinks = keepMetricOne && slot == 1;
        g.begin.resize(count + 1);
        if (!keepLinks) g.links.clear();
        g.tables.assign(count, nullptr);
        g.written.assign(count, RouteGraph::Written{});
        g.writtenRows.clear();
        for (size_t n = 0; n < count; ++n) {
            AI_Node& node = *network.nodes[n];
            std::vector<uint8_t>& table = tableOf(node, slot);
            if (table.size() == count) g.tables[n] = table.data();
            if (keepLinks) continue;
            g.begin[n] = static_cast<uint32_t>(g.links.size());
            for (int list = 0; list < 2; ++list) {
                const std::vector<AI_Road*>& roads = list == 0 ? node.roadsFrom : node.roadsTo;
                for (size_t i = 0; i < roads.size(); ++i) {
                    AI_Road& road = *roads[i];
                    const AI_Node* other = list == 0 ? road.endNode : road.startNode;
                    g.links.push_back(RouteGraph::Link{weightedRoadLength(slot, road, list),
                                                       other->index.value, routeCode(list, i)});
                }
            }
        }
        g.begin[count] = static_cast<uint32_t>(g.links.size());
    }
    graph.markBuilt(count, network.roads.size(), tablesRefilled);
}

// The graph of the network as it stands; made now when the network changed
// since the tables were last reset.
RouteGraph& currentRouteGraph() {
    RoadNetwork& network = roadNetwork();
    if (!network.routeGraph.builtFor(network.nodes.size(), network.roads.size()))
        buildRouteGraph(network, false, false);
    return network.routeGraph;
}

void searchRoute(Route& route, int metric, NodeId a, NodeId b, double& cost) {
    using Entry = std::pair<double, int32_t>;
    RouteGraph::Metric& graph = currentRouteGraph().metrics[static_cast<size_t>(routeMetricSlot(metric))];
    SearchSpace& space = searchSpace();
    space.prepare(roadNetwork().nodes.size());
    const int32_t from = a.value, to = b.value;
    space.setDistance(static_cast<size_t>(from), 0.0);
    space.heap.emplace_back(0.0, from);
    while (!space.heap.empty()) {
        std::pop_heap(space.heap.begin(), space.heap.end(), std::greater<Entry>());
        const auto [d, c] = space.heap.back();
        space.heap.pop_back();
        const auto at = static_cast<size_t>(c);
        if (space.visited[at] || d != space.dist[at]) continue;
        if (c != from) space.addToTree(c);
        if (c == to) {
            writeTables(space, graph, from, to);
            buildRouteTo(space, from, to, route);
            cost = d;
            return;
        }
        space.visited[at] = 1;
        relax(space, graph, c);
    }
    writeTables(space, graph, from, to);
    if (uint8_t* table = graph.tables[static_cast<size_t>(from)]) {
        table[static_cast<size_t>(to)] = kRouteNone;
        graph.markWritten(from, to);
    }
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
    for (const auto& node : network.nodes) {
        if (node->roadsFrom.size() > kRouteListCapacity || node->roadsTo.size() > kRouteListCapacity) {
            const char* name = node->nameOrNull();
            AI_REPORT(0, kAiSeverityFatal, "Too many roads at node", name ? name : "", "");
        }
    }
    searchSpace().prepare(count);
    // When every write since the last reset is known, only the written
    // spans are refilled: a reset then costs what the searches wrote, not
    // a pass over every table.
    RouteGraph& graph = network.routeGraph;
    const bool onlyWritten = graph.builtFor(count, network.roads.size()) && graph.tracksEveryWrite();
    for (int metric = 0; metric < kRouteMetrics; ++metric) {
        if (onlyWritten) {
            RouteGraph::Metric& g = graph.metrics[static_cast<size_t>(metric)];
            for (const int32_t row : g.writtenRows) {
                const RouteGraph::Written& w = g.written[static_cast<size_t>(row)];
                uint8_t* table = g.tables[static_cast<size_t>(row)];
                std::fill(table + w.first, table + w.last + 1, kRouteUnknown);
            }
        }
        for (const auto& node : network.nodes) {
            // A table of the right size is refilled where it stands: the
            // memory is not given back and asked for again at every reset.
            std::vector<uint8_t>& table = tableOf(*node, metric);
            if (node->flags & kNodeIsolated) {
                table.clear();
                table.shrink_to_fit();
            } else if (!onlyWritten || table.size() != count) {
                table.assign(count, kRouteUnknown);
            }
        }
        // Closures weigh under metric 0 alone, and the curves' classes and
        // lengths stay what they are as long as the network does: the
        // lengths of metric 1 outlive a reset of the network the last
        // reset was made for.
        if (metric != 1 || !onlyWritten) forgetWeightedLengths(metric);
    }
    buildRouteGraph(network, true, onlyWritten);
}

void traceRoute(Route& route, int metric, NodeId from, NodeId to, double& cost) {
    cost = 0.0;
    route.clear();
    if (!requireNode(from, "435") || !requireNode(to, "436")) return;
    if (from == to) {
        route.emplace_back(from, RoadId(), 0, kHopNoCode);
        return;
    }
    if (tableEntry(nodeAt(from), metric, to) != kRouteUnknown) {
        routeFromTables(&route, metric, from, to, cost, "7892");
        return;
    }
    searchRoute(route, metric, from, to, cost);
}

void nodeDistance(int metric, NodeId from, NodeId to, double& distance) {
    distance = 0.0;
    if (!requireNode(from, "437") || !requireNode(to, "438")) return;
    if (from == to) return;
    if (tableEntry(nodeAt(from), metric, to) != kRouteUnknown) {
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
