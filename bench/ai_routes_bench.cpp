// Route search, nearest places and placing players on generated road
// networks. Goals, on a network of 2,000 nodes and about 3,000 roads: a
// route traced with empty tables in under 5 ms (and within twice a plain
// Dijkstra over the same network, measured beside it at three sizes; the
// reset and that search together within 2.5 times it; both growing with
// the network by an exponent of at most 1.25), one answered from the
// tables in under 10 us, the route tables reset in under 5 ms (under 1 ms
// after one search at 8,000 nodes), a limited
// placement of a game-driven player in under 5 us; and the nearest place
// over a network of 10,000 curves in under 200 us (the visit of every
// curve is measured beside it).
#include <benchmark/benchmark.h>

#include "bench_passes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ai/rules/reported_places.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "platform/fs.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

namespace {

// A world folder holding one generated network, loaded.
class GeneratedWorld {
public:
    GeneratedWorld(int columns, int rows, double spacing, double keep) : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder::randomPlanar(columns, rows, spacing, 17, keep).save("ENV/net.way");
        loadAIWorld("ENV", nullptr);
    }
    ~GeneratedWorld() { shutdownAI(); }
    GeneratedWorld(const GeneratedWorld&) = delete;
    GeneratedWorld& operator=(const GeneratedWorld&) = delete;

    size_t nodes() const { return roadNetwork().nodes.size(); }
    std::vector<std::pair<NodeId, NodeId>> pairs(size_t count, uint32_t seed) const {
        std::mt19937 random(seed);
        std::vector<std::pair<NodeId, NodeId>> out;
        for (size_t i = 0; i < count; ++i)
            out.emplace_back(NodeId(static_cast<int32_t>(random() % nodes())),
                             NodeId(static_cast<int32_t>(random() % nodes())));
        return out;
    }

private:
    testkit::TempDir dir_;
};

// 2,000 nodes, about 3,000 roads.
constexpr int kRouteColumns = 50, kRouteRows = 40;
// The largest network measured (the smoke runs a small one in its place).
constexpr int kLargestColumns = benchSize(100, 30);
constexpr double kRouteSpacing = 100.0, kRouteKeep = 0.55;

// The argument is the column count: 25, 50 and 100 columns of four fifths
// as many rows give 500, 2,000 and 8,000 nodes, so that the growth of a
// cost with the network's size can be read off.
int rowsFor(int64_t columns) {
    return static_cast<int>(columns * 4 / 5);
}

void BM_TraceRouteCold(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    GeneratedWorld world(columns, rowsFor(columns), kRouteSpacing, kRouteKeep);
    const auto pairs = world.pairs(256, 1);
    size_t i = 0;
    Route route;
    for (auto _ : state) {
        state.PauseTiming();
        initRouteTracers();
        state.ResumeTiming();
        double cost = 0.0;
        traceRoute(route, 0, pairs[i].first, pairs[i].second, cost);
        benchmark::DoNotOptimize(cost);
        i = (i + 1) % pairs.size();
    }
    state.counters["nodes"] = static_cast<double>(world.nodes());
    state.counters["roads"] = static_cast<double>(roadNetwork().roads.size());
}
BENCHMARK(BM_TraceRouteCold)
    ->Arg(25)
    ->Arg(kRouteColumns)
    ->Arg(kLargestColumns)
    ->Unit(benchmark::kMicrosecond);

// What a road closing or an obstacle costs in play: the reset of the
// tables and the search after it, timed together (goal: within 2.5 times
// the plain Dijkstra below, at each size).
void BM_ResetAndTraceRouteCold(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    GeneratedWorld world(columns, rowsFor(columns), kRouteSpacing, kRouteKeep);
    const auto pairs = world.pairs(256, 1);
    size_t i = 0;
    Route route;
    for (auto _ : state) {
        initRouteTracers();
        double cost = 0.0;
        traceRoute(route, 0, pairs[i].first, pairs[i].second, cost);
        benchmark::DoNotOptimize(cost);
        i = (i + 1) % pairs.size();
    }
}
BENCHMARK(BM_ResetAndTraceRouteCold)
    ->Arg(25)
    ->Arg(kRouteColumns)
    ->Arg(kLargestColumns)
    ->Unit(benchmark::kMicrosecond);

// The reference for the cold search: a plain Dijkstra with a binary heap
// over an adjacency list of the same network, its road weights computed
// beforehand, stopping at the destination and writing no tables.
void BM_PlainDijkstraReference(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    GeneratedWorld world(columns, rowsFor(columns), kRouteSpacing, kRouteKeep);
    const auto pairs = world.pairs(256, 1);
    const size_t n = world.nodes();
    std::vector<std::vector<std::pair<int32_t, double>>> edges(n);
    for (const auto& node : roadNetwork().nodes) {
        auto& out = edges[static_cast<size_t>(node->index.value)];
        for (AI_Road* road : node->roadsFrom)
            out.emplace_back(road->endNode->index.value, weightedRoadLength(0, *road, 0));
        for (AI_Road* road : node->roadsTo)
            out.emplace_back(road->startNode->index.value, weightedRoadLength(0, *road, 1));
    }
    std::vector<double> dist;
    std::vector<int32_t> parent;
    using Entry = std::pair<double, int32_t>;
    std::vector<Entry> heap;
    size_t i = 0;
    for (auto _ : state) {
        const int32_t from = pairs[i].first.value, to = pairs[i].second.value;
        dist.assign(n, DBL_MAX);
        parent.assign(n, -1);
        heap.clear();
        dist[static_cast<size_t>(from)] = 0.0;
        heap.emplace_back(0.0, from);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
            const auto [d, c] = heap.back();
            heap.pop_back();
            if (d != dist[static_cast<size_t>(c)]) continue;
            if (c == to) break;
            for (const auto& [o, w] : edges[static_cast<size_t>(c)]) {
                if (d + w < dist[static_cast<size_t>(o)]) {
                    dist[static_cast<size_t>(o)] = d + w;
                    parent[static_cast<size_t>(o)] = c;
                    heap.emplace_back(d + w, o);
                    std::push_heap(heap.begin(), heap.end(), std::greater<Entry>());
                }
            }
        }
        benchmark::DoNotOptimize(dist[static_cast<size_t>(to)]);
        i = (i + 1) % pairs.size();
    }
}
BENCHMARK(BM_PlainDijkstraReference)
    ->Arg(25)
    ->Arg(kRouteColumns)
    ->Arg(kLargestColumns)
    ->Unit(benchmark::kMicrosecond);

void BM_TraceRouteFromTables(benchmark::State& state) {
    GeneratedWorld world(kRouteColumns, kRouteRows, kRouteSpacing, kRouteKeep);
    initRouteTracers();
    const auto pairs = world.pairs(256, 2);
    Route route;
    double cost = 0.0;
    size_t hops = 0;
    for (const auto& [a, b] : pairs) {
        traceRoute(route, 0, a, b, cost);
        hops += route.size();
    }
    size_t i = 0;
    for (auto _ : state) {
        traceRoute(route, 0, pairs[i].first, pairs[i].second, cost);
        benchmark::DoNotOptimize(cost);
        i = (i + 1) % pairs.size();
    }
    state.counters["hops"] = static_cast<double>(hops) / static_cast<double>(pairs.size());
}
BENCHMARK(BM_TraceRouteFromTables)->Unit(benchmark::kMicrosecond);

// The reset keeps one byte per pair of nodes and metric: its cost grows
// with the square of the node count by the tables' own layout.
void BM_InitRouteTracers(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    GeneratedWorld world(columns, rowsFor(columns), kRouteSpacing, kRouteKeep);
    for (auto _ : state) initRouteTracers();
}
BENCHMARK(BM_InitRouteTracers)
    ->Arg(25)
    ->Arg(kRouteColumns)
    ->Arg(kLargestColumns)
    ->Unit(benchmark::kMillisecond);

// The reset that follows one search with empty tables: the entries that
// search wrote are refilled, not every table.
void BM_InitRouteTracersAfterColdSearch(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    GeneratedWorld world(columns, rowsFor(columns), kRouteSpacing, kRouteKeep);
    const auto pairs = world.pairs(256, 1);
    size_t i = 0;
    Route route;
    initRouteTracers();
    for (auto _ : state) {
        state.PauseTiming();
        double cost = 0.0;
        traceRoute(route, 0, pairs[i].first, pairs[i].second, cost);
        benchmark::DoNotOptimize(cost);
        i = (i + 1) % pairs.size();
        state.ResumeTiming();
        initRouteTracers();
    }
}
BENCHMARK(BM_InitRouteTracersAfterColdSearch)
    ->Arg(25)
    ->Arg(kRouteColumns)
    ->Arg(kLargestColumns)
    ->Unit(benchmark::kMillisecond);

// A game-driven player reporting its vehicle every 2 m along a long route.
void BM_LimitedPlacement(benchmark::State& state) {
    GeneratedWorld world(kRouteColumns, kRouteRows, kRouteSpacing, kRouteKeep);
    initRouteTracers();
    clearPlayers();
    AI_Player& player = addPlayer("driven");
    player.kind = kKindAI;
    player.flags = kPlayerDrivenByGame;
    const PositionId start(NodeId(0));
    player.setPosition(start);
    addRouteRequest(player.selfId, PositionId(NodeId(static_cast<int32_t>(world.nodes() - 1))), 1);
    std::vector<qvMatrix> reports;
    PositionId p = player.position;
    for (;;) {
        double d = 2.0;
        p = advancePosition(player.route, p, d);
        if (d != 0.0) break;
        const dmatrix frame = orientationAt(p);
        qvMatrix m = toQvMatrix(frame);
        m.row[3].x += 0.5f;
        reports.push_back(m);
    }
    size_t i = 0;
    for (auto _ : state) {
        setPlayerPosition(player.selfId, reports[i]);
        if (++i == reports.size()) {
            state.PauseTiming();
            i = 0;
            player.setPosition(start);
            state.ResumeTiming();
        }
    }
    state.counters["reports"] = static_cast<double>(reports.size());
    clearPlayers();
}
BENCHMARK(BM_LimitedPlacement)->Unit(benchmark::kMicrosecond);

// About 10,000 roads of one curve each.
constexpr int kCurveColumns = 80, kCurveRows = 80;
constexpr double kCurveSpacing = 50.0, kCurveKeep = 0.6;

std::vector<dvector3> queriesOver(size_t count, double width) {
    std::mt19937 random(3);
    auto uniform = [&random](double lo, double hi) { return lo + (hi - lo) * (random() / 4294967296.0); };
    std::vector<dvector3> out;
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(uniform(0, width), uniform(0, width), uniform(-5, 10));
    return out;
}

void BM_GetPositionIdOver10000Curves(benchmark::State& state) {
    GeneratedWorld world(kCurveColumns, kCurveRows, kCurveSpacing, kCurveKeep);
    const auto queries = queriesOver(1024, kCurveColumns * kCurveSpacing);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getPositionId(queries[i]));
        i = (i + 1) % queries.size();
    }
    state.counters["curves"] = static_cast<double>(roadNetwork().roads.size());
}
BENCHMARK(BM_GetPositionIdOver10000Curves)->Unit(benchmark::kMicrosecond);

void BM_FullVisitOver10000Curves(benchmark::State& state) {
    GeneratedWorld world(kCurveColumns, kCurveRows, kCurveSpacing, kCurveKeep);
    const auto queries = queriesOver(1024, kCurveColumns * kCurveSpacing);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoadCurveIndex::nearestByFullScan(roadNetwork(), queries[i]));
        i = (i + 1) % queries.size();
    }
}
BENCHMARK(BM_FullVisitOver10000Curves)->Unit(benchmark::kMicrosecond);

}  // namespace
