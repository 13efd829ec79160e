// The route search: the fast search against a plain transcription of the
// algorithm on random graphs, the route tables, costs under both metrics,
// and routes and distances between places.
#include "ai/world/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <random>
#include <vector>

#include "ai/world/road_moves.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/memory_network.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// The search as first written down: every node's route copied whole, an
// open list in node order scanned for the smallest distance, and every
// settled route's pairs written into the tables. Its own tables start as
// the real ones do, so both can be compared byte for byte.
class LiteralTracer {
public:
    // A node that is not isolated gets one byte for each destination, all unknown; an isolated
    // node keeps an empty table, which entry() allows for. Sizes and flags come from the network
    // in place, so this is called once the graph is built, and again beside each
    // initRouteTracers(), or the two sides would be compared in different states.
    void reset() {
        const auto& nodes = roadNetwork().nodes;
        for (auto& tables : tables_) {
            tables.assign(nodes.size(), {});
            for (size_t n = 0; n < nodes.size(); ++n)
                if (!(nodes[n]->flags & kNodeIsolated)) tables[n].assign(nodes.size(), kRouteUnknown);
        }
    }

    // The bytes of one source node, indexed by destination, and empty when that node is isolated.
    const std::vector<uint8_t>& table(int metric, NodeId n) const {
        return tables_[static_cast<size_t>(routeMetricSlot(metric))][static_cast<size_t>(n.value)];
    }

    // Answers from the tables when the pair is known and otherwise searches outwards from a,
    // settling the nearest open node each time. The indexes of a and b are used unchecked, so both
    // must be nodes of the network.
    void trace(Route& route, int metric, NodeId a, NodeId b, double& cost) {
        route.clear();
        cost = 0.0;
        if (a == b) {
            route.emplace_back(a, RoadId(), 0, kHopNoCode);
            return;
        }
        // A known pair is walked and not searched again, so it writes no entries. A second search
        // could overwrite entries with those of other routes, and the byte comparison with the
        // real tables would notice.
        if (entry(metric, a.value, b.value) != kRouteUnknown) {
            fromTables(&route, metric, a, b, cost);
            return;
        }
        const auto& nodes = roadNetwork().nodes;
        const size_t n = nodes.size();
        std::vector<double> dist(n, DBL_MAX);
        std::vector<Route> routes(n);
        std::vector<int> open;
        std::vector<bool> visited(n, false);
        // The list starts in index order and erasing keeps that order, which the choice between
        // equal distances below depends on.
        for (size_t i = 0; i < n; ++i) open.push_back(static_cast<int>(i));
        dist[static_cast<size_t>(a.value)] = 0.0;
        for (;;) {
            size_t best = 0;
            // The strict comparison leaves the first of several equal distances in place, so the
            // node of lowest index is settled first.
            for (size_t k = 1; k < open.size(); ++k)
                if (dist[static_cast<size_t>(open[k])] < dist[static_cast<size_t>(open[best])]) best = k;
            const int c = open[best];
            const auto cc = static_cast<size_t>(c);
            // When even the smallest distance is unset, nothing still open can be reached, and b
            // is still open. Only the pair asked for is marked as having no route, though other
            // nodes may be just as unreachable.
            if (dist[cc] == DBL_MAX) {
                // An isolated source has no table to write the answer into.
                if (!tables_[static_cast<size_t>(routeMetricSlot(metric))][static_cast<size_t>(a.value)]
                         .empty())
                    entry(metric, a.value, b.value) = kRouteNone;
                cost = DBL_MAX;
                return;
            }
            // The target is tested when it is settled and not when a road first reaches it, as a
            // cheaper way may turn up in between. It stays in the open list until this point, so
            // the list cannot run empty.
            if (c == b.value) {
                routes[cc].emplace_back(b, RoadId(), 0, kHopNoCode);
                cache(metric, routes[cc]);
                route = routes[cc];
                cost = dist[cc];
                return;
            }
            open.erase(open.begin() + static_cast<long>(best));
            visited[cc] = true;
            // The route of a settled node stops at the node before it, so this writes the pairs
            // among its predecessors only. An entry leading to this node appears once a node
            // reached through it is settled, or when it is the target itself.
            cache(metric, routes[cc]);
            // Departing roads are tried before arriving ones, each in list order. With equal
            // parallel roads this decides which one the route names.
            for (int list = 0; list < 2; ++list) {
                const auto& roads = list == 0 ? nodes[cc]->roadsFrom : nodes[cc]->roadsTo;
                for (size_t i = 0; i < roads.size(); ++i) {
                    AI_Road& r = *roads[i];
                    const auto o = static_cast<size_t>((list == 0 ? r.endNode : r.startNode)->index.value);
                    // This also skips a road that loops back to its own node, since the node was
                    // marked visited just above.
                    if (visited[o]) continue;
                    const double through = dist[cc] + weight(metric, r, list);
                    // An equal distance does not replace the route found earlier.
                    if (through < dist[o]) {
                        dist[o] = through;
                        routes[o] = routes[cc];
                        // The hop names the node being left and the road taken from it, so a route
                        // under construction lacks its last node. The target's own hop is added
                        // when it is settled.
                        routes[o].emplace_back(NodeId(c), r.index, 0, routeCode(list, i));
                    }
                }
            }
        }
    }

    // Gives the cost alone. An unknown pair goes through the full search, so that asking for a
    // distance teaches the tables as much as asking for a route.
    void distance(int metric, NodeId a, NodeId b, double& d) {
        d = 0.0;
        if (a == b) return;
        if (entry(metric, a.value, b.value) != kRouteUnknown) {
            fromTables(nullptr, metric, a, b, d);
            return;
        }
        Route route;
        trace(route, metric, a, b, d);
    }

private:
    // The road's weight summed afresh, as the curves' flags stand now.
    static double weight(int metric, const AI_Road& road, int direction) {
        double sum = 0.0;
        // Each curve carries its own closure flags, so the weight is taken curve by curve.
        // Direction 0 runs along the road and 1 against it, matching the departing and arriving
        // lists.
        for (const auto& curve : road.curves)
            sum += curveCostWeight(metric, direction, *curve) * curve->length();
        return sum;
    }

    // Returns a reference, so the same call serves for reading and writing.
    uint8_t& entry(int metric, int n, int d) {
        static uint8_t none = kRouteUnknown;
        auto& table = tables_[static_cast<size_t>(routeMetricSlot(metric))][static_cast<size_t>(n)];
        // An isolated node has no table, so the caller gets a shared scratch byte instead. It is
        // set back to unknown on each such call, so a value written there is not read back later.
        if (table.empty()) {
            none = kRouteUnknown;
            return none;
        }
        return table[static_cast<size_t>(d)];
    }

    // Follows the codes from node to node until b, adding the weights in the order of travel as
    // the search does. It relies on each node on the way having an entry for b, which holds
    // because cache() writes the pairs of a whole route together. Without a route pointer only the
    // cost is gathered.
    void fromTables(Route* route, int metric, NodeId a, NodeId b, double& cost) {
        NodeId n = a;
        while (n != b) {
            const uint8_t c = entry(metric, n.value, b.value);
            // This test comes before the code is taken apart, because the mark for no route would
            // otherwise be read as a list and an index.
            if (c == kRouteNone) {
                if (route) route->clear();
                cost = DBL_MAX;
                return;
            }
            AI_Node& node = nodeAt(n);
            AI_Road& road = *(c & kRouteArrivingList ? node.roadsTo : node.roadsFrom)[c & kRouteIndexMask];
            if (route) route->emplace_back(n, road.index, 0, c);
            cost += weight(metric, road, c & kRouteArrivingList ? 1 : 0);
            // A road from the arriving list is travelled backwards, so the next node is its start.
            n = (c & kRouteArrivingList ? road.startNode : road.endNode)->index;
        }
        if (route) route->emplace_back(b, RoadId(), 0, kHopNoCode);
    }

    // Stores, for each pair of nodes on the route, the code of the road that leaves the earlier
    // one. For A, B, C this gives A to B and A to C the code of A's hop, and B to C that of B's.
    // Entries of earlier searches are overwritten, and a route of fewer than two hops writes
    // nothing.
    void cache(int metric, const Route& route) {
        for (size_t q = 1; q < route.size(); ++q)
            for (size_t p = 0; p < q; ++p)
                entry(metric, route[p].node.value, route[q].node.value) = route[p].code;
    }

    // Indexed by metric slot, then source node, then destination.
    std::array<std::vector<std::vector<uint8_t>>, kRouteMetrics> tables_;
};

// Adds nothing to the fixture but a suite name of its own.
class RouteSearchTest : public RoadWorldTest {};

// Reads one entry of every destination's column under both metrics, so
// that the tables hold what every search so far has taught: then they can
// be compared byte for byte where they stand.
void readEveryColumn() {
    const auto& nodes = roadNetwork().nodes;
    // The loop below takes the first node as its source, so an empty network has to leave here.
    if (nodes.empty()) return;
    // The values returned are dropped; the reads are made for their effect on the tables.
    for (int m = 0; m < kRouteMetrics; ++m)
        for (const auto& node : nodes) routeTableEntry(nodes.front()->index, m, node->index);
}

// A random graph: parallel roads, loops, unreachable parts and isolated
// nodes, small integer lengths with the class weights and closures, so
// that routes of equal cost are everywhere.
void buildRandomGraph(MemoryNetwork& net, std::mt19937& random, std::vector<NodeId>& usable) {
    // Between 2 and 30 nodes, and further down between none and three roads for each node.
    const int nodes = 2 + static_cast<int>(random() % 29);
    std::vector<NodeId> ids;
    for (int i = 0; i < nodes; ++i) {
        const bool isolated = random() % 12 == 0;
        ids.push_back(net.node("n" + std::to_string(i), dvector3(), isolated ? kNodeIsolated : 0));
        if (!isolated) usable.push_back(ids.back());
    }
    // Roads and queries draw an index modulo the size of this list, so it must hold at least one
    // node even if all came out isolated.
    if (usable.empty()) usable.push_back(net.node("spare"));
    const int roads = static_cast<int>(random() % static_cast<unsigned>(3 * nodes + 1));
    for (int i = 0; i < roads; ++i) {
        // Both ends are drawn independently, which is how loops and parallel roads arise. Isolated
        // nodes are not in the list and so get no roads.
        const NodeId a = usable[random() % usable.size()];
        const NodeId b = usable[random() % usable.size()];
        const uint32_t closures[] = {
            0, 0, 0, 0, 0, kCurveClosedAlong, kCurveClosedAgainst, kCurveClosedBothWays};
        net.road(a, b, 1.0 + random() % 4, static_cast<int>(random() % 4), closures[random() % 8]);
    }
    net.finish();
}

TEST_F(RouteSearchTest, MatchesThePlainSearchOnRandomGraphs) {
    // The fixed seed makes the same numbers come again, so the graph and call named in a failure
    // can be found once more.
    std::mt19937 random(20240611);
    for (int graph = 0; graph < 200; ++graph) {
        MemoryNetwork net;
        std::vector<NodeId> usable;
        buildRandomGraph(net, random, usable);
        LiteralTracer literal;
        // The tables take their size from the network, so this follows the building of the graph.
        literal.reset();
        for (int call = 0; call < 40; ++call) {
            const int metric = static_cast<int>(random() % 2);
            const NodeId a = usable[random() % usable.size()];
            const NodeId b = usable[random() % usable.size()];
            // Of ten values, 0 resets both sides, 1 to 3 ask for a distance and 4 to 9 for a
            // route. Mixing them lets later calls meet tables filled by either kind.
            const unsigned what = random() % 10;
            if (what == 0) {
                initRouteTracers();
                literal.reset();
                continue;
            }
            Route fast, plain;
            // The two start values differ, so a cost that neither side writes fails the
            // comparison.
            double fastCost = -1.0, plainCost = -2.0;
            if (what < 4) {
                nodeDistance(metric, a, b, fastCost);
                literal.distance(metric, a, b, plainCost);
            } else {
                traceRoute(fast, metric, a, b, fastCost);
                literal.trace(plain, metric, a, b, plainCost);
                ASSERT_EQ(fast, plain) << "graph " << graph << " call " << call;
            }
            // The costs are compared exactly, without a tolerance.
            ASSERT_EQ(fastCost, plainCost) << "graph " << graph << " call " << call;
            // Needed before the comparison below, which looks at the stored bytes directly and not
            // through routeTableEntry().
            readEveryColumn();
            for (const auto& node : roadNetwork().nodes)
                for (int m = 0; m < kRouteMetrics; ++m)
                    ASSERT_EQ(node->routeTables[static_cast<size_t>(m)], literal.table(m, node->index))
                        << "graph " << graph << " call " << call << " node " << node->index.value;
        }
    }
}

// A long life on a larger network: hundreds of searches between resets, so
// that the trees the searches keep outgrow their bound and the written
// entries their list, and roads closed and opened between resets; every
// route, cost and table reads as the plain search's throughout.
TEST_F(RouteSearchTest, ALongRunOnALargerNetworkMatchesThePlainSearch) {
    std::mt19937 random(1711);
    MemoryNetwork net;
    constexpr int kSide = 14;
    // 196 nodes in row order, so the node at column x and row y has the position y * 14 + x in
    // this list.
    std::vector<NodeId> nodes;
    for (int i = 0; i < kSide * kSide; ++i) nodes.push_back(net.node("g" + std::to_string(i)));
    std::vector<RoadId> roads;
    const auto join = [&](NodeId p, NodeId q) {
        // About one road in seven is left out, which breaks the regular pattern of the grid.
        if (random() % 7 == 0) return;
        const uint32_t closures[] = {0, 0, 0, 0, 0, 0, 0, kCurveClosedAlong, kCurveClosedAgainst};
        // Half of the roads are built the other way round, so that routes use both the departing
        // and the arriving lists.
        if (random() % 2) std::swap(p, q);
        roads.push_back(
            net.road(p, q, 1.0 + random() % 4, static_cast<int>(random() % 4), closures[random() % 9]));
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const NodeId here = nodes[static_cast<size_t>(y * kSide + x)];
            // Joining only to the right and downwards considers each pair of neighbours once.
            if (x + 1 < kSide) join(here, nodes[static_cast<size_t>(y * kSide + x + 1)]);
            if (y + 1 < kSide) join(here, nodes[static_cast<size_t>((y + 1) * kSide + x)]);
        }
    net.finish();
    LiteralTracer literal;
    literal.reset();
    // A failed assertion in here leaves only the lambda, so the test itself runs on after it.
    const auto tablesAgree = [&](const char* when) {
        readEveryColumn();
        for (const NodeId n : nodes)
            for (int m = 0; m < kRouteMetrics; ++m)
                ASSERT_EQ(nodeAt(n).routeTables[static_cast<size_t>(m)], literal.table(m, n))
                    << when << " node " << n.value;
    };
    // The highest count of kept nodes seen for each metric since the last reset.
    std::array<size_t, kRouteMetrics> mostKept{};
    bool treesDropped = false;
    for (int round = 0; round < 3; ++round) {
        // The first round is the long one, to give the kept trees time to outgrow their bound.
        const int calls = round == 0 ? 500 : 150;
        for (int call = 0; call < calls; ++call) {
            const int metric = static_cast<int>(random() % 2);
            const NodeId a = nodes[random() % nodes.size()];
            const NodeId b = nodes[random() % nodes.size()];
            Route fast, plain;
            double fastCost = -1.0, plainCost = -2.0;
            if (random() % 3 == 0) {
                nodeDistance(metric, a, b, fastCost);
                literal.distance(metric, a, b, plainCost);
            } else {
                traceRoute(fast, metric, a, b, fastCost);
                literal.trace(plain, metric, a, b, plainCost);
                ASSERT_EQ(fast, plain) << "round " << round << " call " << call;
            }
            ASSERT_EQ(fastCost, plainCost) << "round " << round << " call " << call;
            const auto m = static_cast<size_t>(metric);
            const size_t kept = roadNetwork().routeGraph.metrics[m].writes.keptNodes();
            // Searches add to the count, so a value below the earlier peak shows that trees were
            // let go.
            treesDropped |= kept < mostKept[m];
            mostKept[m] = std::max(mostKept[m], kept);
            // Checks after calls 124, 249, 374 and 499 of the first round and after call 124 of
            // the shorter ones. Reading all columns more often would leave fewer written entries
            // waiting between the checks.
            if (call % 125 == 124) tablesAgree("before a reset");
        }
        tablesAgree("before a reset");
        // A road drawn twice gets its flag flipped back, so up to twelve roads change.
        for (int k = 0; k < 12; ++k)
            roadAt(roads[random() % roads.size()]).curves[0]->flags ^= kCurveClosedAlong;
        // Both sides are reset straight after the flags change and before the next search, because
        // the plain search weighs roads by their flags as they stand.
        initRouteTracers();
        literal.reset();
        // Without this the small counts after a reset would pass for dropped trees.
        mostKept = {};
        tablesAgree("after a reset");
    }
    // Makes sure the run was long enough to reach the bound at all; otherwise the agreement above
    // would say nothing about it.
    EXPECT_TRUE(treesDropped);
}

TEST_F(RouteSearchTest, ARouteFillsTheTablesOfEveryPairOfItsNodes) {
    MemoryNetwork net;
    const NodeId a = net.node("A"), b = net.node("B"), c = net.node("C"), d = net.node("D");
    const RoadId ab = net.road(a, b, 10), bc = net.road(b, c, 20);
    // The direct road costs 40 against 10 + 20 by B, so the route must take the detour.
    net.road(a, c, 40);
    net.finish();

    Route route;
    double cost = 0.0;
    traceRoute(route, 0, a, c, cost);
    EXPECT_EQ(route, (Route{Hop(a, ab, 0, 0), Hop(b, bc, 0, 0), Hop(c, RoadId(), 0, kHopNoCode)}));
    EXPECT_EQ(cost, 30.0);
    const auto entry = [](NodeId from, NodeId to) { return routeTableEntry(from, 0, to); };
    EXPECT_EQ(entry(a, b), 0);
    // Code 0 is the road to B, the first that leaves A; the direct road to C would read 1.
    EXPECT_EQ(entry(a, c), 0);
    EXPECT_EQ(entry(b, c), 0);
    // Metric 1 has its own tables.
    EXPECT_EQ(routeTableEntry(a, 1, c), kRouteUnknown);
    double distance = 0.0;
    // This pair was never asked for; its entry came with the route from A.
    nodeDistance(0, b, c, distance);
    EXPECT_EQ(distance, 20.0);

    // A node to itself.
    traceRoute(route, 0, b, b, cost);
    EXPECT_EQ(route, (Route{Hop(b, RoadId(), 0, kHopNoCode)}));
    EXPECT_EQ(cost, 0.0);

    // No route: remembered, and the second answer comes from the table.
    traceRoute(route, 0, a, d, cost);
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(cost, DBL_MAX);
    // D has no roads, so the search runs out of reachable nodes and marks the pair.
    EXPECT_EQ(entry(a, d), kRouteNone);
    nodeDistance(0, a, d, distance);
    EXPECT_EQ(distance, DBL_MAX);
    traceRoute(route, 0, a, d, cost);
    EXPECT_TRUE(route.empty());

    // A road travelled backwards is named from the node's arriving list.
    traceRoute(route, 1, c, a, cost);
    // The index part is 0 in both codes, as each road is the first in the arriving list of the
    // node it is left from.
    EXPECT_EQ(route, (Route{Hop(c, bc, 0, kRouteArrivingList), Hop(b, ab, 0, kRouteArrivingList),
                            Hop(a, RoadId(), 0, kHopNoCode)}));
    EXPECT_EQ(cost, 30.0);
}

TEST_F(RouteSearchTest, OfEqualRoutesTheFirstFoundStays) {
    // Y has the lower index though its road was built second: nodes of
    // equal distance are settled in index order, so the route runs by Y.
    MemoryNetwork net;
    // The order of creation gives Y a lower index than X.
    const NodeId s = net.node("S"), y = net.node("Y"), x = net.node("X"), t = net.node("T");
    net.road(s, x, 1);
    const RoadId sy = net.road(s, y, 1);
    net.road(x, t, 1);
    const RoadId yt = net.road(y, t, 1);
    net.finish();
    Route route;
    double cost = 0.0;
    traceRoute(route, 0, s, t, cost);
    // S to Y has code 1 because the road to X was built first. Y and X both lie at distance 1; Y
    // is settled first and gives T the distance 2, which X then equals but does not beat.
    EXPECT_EQ(route, (Route{Hop(s, sy, 0, 1), Hop(y, yt, 0, 0), Hop(t, RoadId(), 0, kHopNoCode)}));
    EXPECT_EQ(cost, 2.0);
}

TEST_F(RouteSearchTest, ClosedRoadsWeighOnlyUnderMetricZero) {
    MemoryNetwork net;
    const NodeId a = net.node("A"), b = net.node("B"), c = net.node("C");
    const RoadId closed = net.road(a, b, 5, 0, kCurveClosedAlong);
    // The class of this road weighs 1.5 under metric 0, so its 50 m count as 75.
    const RoadId detour = net.road(a, c, 50, 2);
    net.road(c, b, 25);
    net.finish();
    Route route;
    double cost = 0.0;
    traceRoute(route, 1, a, b, cost);
    EXPECT_EQ(route.front().road, closed);
    EXPECT_EQ(cost, 5.0);
    // The closed road now counts 50000, so the detour at 75 + 25 = 100 wins.
    traceRoute(route, 0, a, b, cost);
    EXPECT_EQ(route.front().road, detour);
    EXPECT_EQ(cost, 50 * 1.5 + 25);
    // Against its closed direction the road is open.
    traceRoute(route, 0, b, a, cost);
    EXPECT_EQ(route.front().road, closed);
    EXPECT_EQ(cost, 5.0);
    // Direction 0 is the closed one: the 5 m are weighed ten thousand times.
    EXPECT_EQ(weightedRoadLength(0, roadAt(closed), 0), 50000.0);

    // The shortest form takes metric 1 when it is ten times shorter.
    double d = 0.0;
    nodeDistanceShortest(0, a, b, d);
    // Metric 0 gives 100 and metric 1 gives 5, which is less than a tenth of it.
    EXPECT_EQ(d, 5.0);
    nodeDistanceShortest(0, b, a, d);
    EXPECT_EQ(d, 5.0);
}

// A road closed (or opened) between two resets: the reset forgets the
// routes and weights that went through it under metric 0, while metric 1,
// which ignores closures, answers as before.
TEST_F(RouteSearchTest, AResetAfterAClosureWeighsItUnderMetricZeroOnly) {
    MemoryNetwork net;
    const NodeId a = net.node("A"), b = net.node("B"), c = net.node("C");
    const RoadId direct = net.road(a, b, 5);
    const RoadId detour = net.road(a, c, 50);
    net.road(c, b, 25);
    net.finish();
    Route route;
    double cost = 0.0;
    // Fills the tables of both metrics first, so that the reset has something to forget.
    for (int metric = 0; metric < kRouteMetrics; ++metric) {
        traceRoute(route, metric, a, b, cost);
        EXPECT_EQ(route.front().road, direct);
    }

    for (auto& curve : roadAt(direct).curves) curve->flags |= kCurveClosedBothWays;
    initRouteTracers();
    EXPECT_EQ(routeTableEntry(a, 0, b), kRouteUnknown);
    // The tables of metric 1 are emptied as well, though its answers do not change.
    EXPECT_EQ(routeTableEntry(a, 1, b), kRouteUnknown);
    traceRoute(route, 0, a, b, cost);
    EXPECT_EQ(route.front().road, detour);
    // 50 + 25 by C, against 5 m weighed as closed.
    EXPECT_EQ(cost, 75.0);
    traceRoute(route, 1, a, b, cost);
    EXPECT_EQ(route.front().road, direct);
    EXPECT_EQ(cost, 5.0);

    for (auto& curve : roadAt(direct).curves) curve->flags &= ~kCurveClosedBothWays;
    initRouteTracers();
    traceRoute(route, 0, a, b, cost);
    EXPECT_EQ(route.front().road, direct);
    EXPECT_EQ(cost, 5.0);
    EXPECT_EQ(weightedRoadLength(1, roadAt(direct), 0), 5.0);
}

TEST_F(RouteSearchTest, TablesAreRebuiltAndLimitedToWhatTheCodesCanName) {
    MemoryNetwork net;
    const NodeId hub = net.node("hub"), lone = net.node("lone", dvector3(), kNodeIsolated);
    // These roads take the indexes 0 to 126 at the hub, the highest a code can name.
    for (int i = 0; i < 127; ++i) net.road(hub, net.node("r" + std::to_string(i)), 1);
    net.finish();
    EXPECT_EQ(nodeAt(hub).routeTables[0].size(), roadNetwork().nodes.size());
    // An isolated node gets no table of its own, yet it still has a place in the tables of the
    // others.
    EXPECT_TRUE(nodeAt(lone).routeTables[0].empty());
    Route route;
    double cost = 0.0;
    traceRoute(route, 0, hub, findNodeByName("r126"), cost);
    EXPECT_EQ(route.front().code, 126);
    // Tracing to an isolated node finds no route and remembers it.
    traceRoute(route, 0, hub, lone, cost);
    EXPECT_EQ(cost, DBL_MAX);

    // One more road and index 127 would read "no route".
    net.road(hub, net.node("r127"), 1);
    // The statement runs in a child process, so this one goes on and can read the log the child
    // left.
    EXPECT_EXIT(initRouteTracers(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Too many roads at node hub"), std::string::npos);
}

using RoutesBetweenPlacesTest = ChainWorldTest;

TEST_F(RoutesBetweenPlacesTest, FromRoadToRoad) {
    Route route;
    double cost = 0.0;
    const PositionId s = roadPlace(r[0], 0.5), t = roadPlace(r[2], 0.5);
    traceHopsBetween(route, 0, s, t, cost);
    // The first hop names the end behind the source and the last hop the end beyond the target,
    // though both places lie in the middle of their roads.
    EXPECT_EQ(route, (Route{Hop(c(0), r[0]), Hop(c(1), r[1], 0, 0), Hop(c(2), r[2], 0, kHopNoCode),
                            Hop(c(3), RoadId())}));
    // Only the parts travelled count: 5 m of the first road, 10 m of the second and 5 m of the
    // third.
    EXPECT_NEAR(cost, 20.0, 1e-9);
    double d = 0.0;
    routeDistance(0, s, t, d);
    EXPECT_EQ(d, cost);
    routeDistanceShortest(0, s, t, d);
    EXPECT_EQ(d, cost);

    // Backwards: the route leaves r2 by its start and arrives on r0 from
    // its end.
    traceHopsBetween(route, 0, t, s, cost);
    EXPECT_EQ(route.front(), Hop(c(3), r[2]));
    EXPECT_EQ(route.back(), Hop(c(0), RoadId()));
    // The last hop carries no road, so the final road is in the one before it.
    EXPECT_EQ(route[route.size() - 2].road, r[0]);
    EXPECT_NEAR(cost, 20.0, 1e-9);
}

TEST_F(RoutesBetweenPlacesTest, OnOneRoad) {
    Route route;
    double cost = 0.0;
    traceHopsBetween(route, 0, roadPlace(r[1], 0.2), roadPlace(r[1], 0.7), cost);
    // The direction of travel decides which end comes first: c1 when going along the road, and c2
    // in the reverse case below.
    EXPECT_EQ(route, (Route{Hop(c(1), r[1]), Hop(c(2), RoadId())}));
    EXPECT_NEAR(cost, 5.0, 1e-9);
    traceHopsBetween(route, 0, roadPlace(r[1], 0.7), roadPlace(r[1], 0.2), cost);
    EXPECT_EQ(route, (Route{Hop(c(2), r[1]), Hop(c(1), RoadId())}));
    EXPECT_NEAR(cost, 5.0, 1e-9);
    // One place: no route and no cost.
    traceHopsBetween(route, 0, roadPlace(r[1], 0.7), roadPlace(r[1], 0.7), cost);
    // Being at the target already gives an empty route here, whereas a node traced to itself gives
    // one hop.
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(cost, 0.0);
}

TEST_F(RoutesBetweenPlacesTest, NearANodeTheRouteStartsThere) {
    Route route;
    double cost = 0.0;
    // 0.05 m before c1: traced from c1.
    traceHopsBetween(route, 0, roadPlace(r[0], 0.995), PositionId(c(3)), cost);
    EXPECT_EQ(route.front(), Hop(c(1), r[1], 0, 0));
    EXPECT_EQ(route.size(), 3u);
    // The 0.05 m back to c1 are not counted.
    EXPECT_NEAR(cost, 20.0, 1e-9);
    // 0.05 m past c2 on the destination side: traced to c2.
    traceHopsBetween(route, 0, PositionId(c(0)), roadPlace(r[2], 0.005), cost);
    EXPECT_EQ(route.back(), Hop(c(2), RoadId()));
    EXPECT_NEAR(cost, 20.0, 1e-9);
    // Far enough from both: the road is entered from its far end.
    traceHopsBetween(route, 0, roadPlace(r[0], 0.98), PositionId(c(3)), cost);
    EXPECT_EQ(route.front(), Hop(c(0), r[0]));
    // At 0.2 m from c1 the place no longer counts as the node, and those 0.2 m are added to the
    // 20.
    EXPECT_NEAR(cost, 20.2, 1e-9);
}

TEST_F(RoutesBetweenPlacesTest, ASourceThatIsNoPlaceWarnsAndGivesAnEmptyRoute) {
    // The route and the cost start with leftovers, to show that both are cleared.
    Route route{Hop(c(0), r[0])};
    double cost = 7.0;
    traceHopsBetween(route, 0, PositionId(), PositionId(c(2)), cost);
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(cost, 0.0);
    EXPECT_NE(dir.read("aimsg.log").find("[512 0]"), std::string::npos);
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 435"), std::string::npos);
    double d = 3.0;
    // The distance form also sets its result to zero and returns, where a missing node in the next
    // test ends the process.
    routeDistance(0, PositionId(), PositionId(c(2)), d);
    EXPECT_EQ(d, 0.0);
}

using RouteSearchDeathTest = RoutesBetweenPlacesTest;

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST_F(RouteSearchDeathTest, NoNodeIsAnInternalError) {
    Route route;
    double cost = 0.0;
    EXPECT_EXIT(traceRoute(route, 0, NodeId(), c(1), cost), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 435"), std::string::npos);
    EXPECT_EXIT(nodeDistance(0, c(1), NodeId(), cost), ::testing::ExitedWithCode(1), "");
    // Tracing and measuring report a missing node under different numbers, so the log tells which
    // of them was called.
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 438"), std::string::npos);
}

}  // namespace
