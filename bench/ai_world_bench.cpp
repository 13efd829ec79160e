// The simulation's road files, road network, curves, places, moves and
// cycle. Goals: 20 MB of road files read in under 0.5 s, and built into the
// road network of a world in under 0.5 s; the road parameters of a place in
// under 1 us; a 10 m move along a 50-hop route in under 1 us; one cycle of
// an idle world in under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/rv_world.h"
#include "platform/fs.h"
#include "testkit/road_file_writer.h"
#include "testkit/road_network_builder.h"
#include "testkit/temp_dir.h"

namespace {

std::vector<uint8_t> roadFileOfSize(size_t bytes) {
    testkit::RoadFileWriter w("bench");
    w.room("r");
    size_t approx = 0;
    for (int i = 0; approx < bytes; ++i) {
        const double x = i * 20.0;
        std::string name = "n";
        name += std::to_string(i);
        w.node(name, {x, 0, 0}, 0);
        std::vector<testkit::RoadPoint> points;
        for (int k = 0; k < 40; ++k) points.push_back({x + k * 0.5, std::sin(k * 0.1), 0});
        w.polyline(points);
        approx += 40 * 24 + 200;
    }
    return w.bytes();
}

void BM_ReadRoadFiles20MB(benchmark::State& state) {
    const std::vector<uint8_t> file = roadFileOfSize(20u << 20);
    for (auto _ : state) {
        RvWorld world;
        world.readWorldChunks(file.data(), file.size());
        benchmark::DoNotOptimize(world.rooms().back()->segments.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadRoadFiles20MB)->Unit(benchmark::kMillisecond);

// The nearest point found by asking each of 10,000 curves in turn: the
// baseline of the network search through its grid (ai_routes_bench.cpp,
// which carries the goal of 200 us per query).
void BM_NearestPointOver10000Curves(benchmark::State& state) {
    std::vector<std::unique_ptr<RoadCurve>> curves;
    for (int i = 0; i < 10000; ++i) {
        const double x = (i % 100) * 50.0, y = (i / 100) * 50.0;
        if (i % 2)
            curves.push_back(SplineCurve::fromControlPoints(
                {{x, y, 0}, {x + 10, y, 0}, {x + 20, y + 5, 0}, {x + 30, y + 5, 0}}));
        else
            curves.push_back(BlineCurve::fromPoints({{x, y, 0}, {x + 15, y + 2, 0}, {x + 30, y, 0}}));
    }
    double q = 0.0;
    for (auto _ : state) {
        const dvector3 query(1234.5 + q, 2345.5, 1.0);
        q = std::fmod(q + 7.0, 1000.0);
        double best = 1e300, t = 0;
        int s = 0;
        const RoadCurve* found = nullptr;
        for (const auto& c : curves)
            if (c->nearestPoint(query, best, t, s)) found = c.get();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NearestPointOver10000Curves)->Unit(benchmark::kMicrosecond);

// A world folder "ENV" holding one road file of about 20 MB: a 100 x 100
// grid of named nodes joined by polylines of 42 pieces.
class BigWorld {
public:
    BigWorld() : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder net;
        const int columns = 100, rows = 100;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                net.node(std::string("n").append(std::to_string(r * columns + c)), {c * 200.0, r * 200.0, 0});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int here = r * columns + c;
                if (c + 1 < columns) net.road(here, here + 1, 42);
                if (r + 1 < rows) net.road(here, here + columns, 42);
            }
        net.save("ENV/big.way");
        bytes_ = platform::fileSize("ENV/big.way").value_or(0);
    }
    uint64_t bytes() const { return bytes_; }

private:
    testkit::TempDir dir_;
    uint64_t bytes_ = 0;
};

void BM_LoadRoadNetwork20MB(benchmark::State& state) {
    BigWorld world;
    for (auto _ : state) {
        loadAIWorld("ENV", nullptr);
        benchmark::DoNotOptimize(roadNetwork().roads.size());
    }
    state.counters["roads"] = static_cast<double>(roadNetwork().roads.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.bytes()));
    shutdownAI();
}
BENCHMARK(BM_LoadRoadNetwork20MB)->Unit(benchmark::kMillisecond);

// A loaded chain of 60 roads of 100 m, each a polyline of 10 pieces.
class ChainWorld {
public:
    ChainWorld() : dir_(testkit::TempDir::Enter::Yes) {
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder net;
        for (int i = 0; i <= 60; ++i)
            net.node(std::string("c").append(std::to_string(i)), {i * 100.0, (i % 2) * 10.0, 0});
        for (int i = 0; i < 60; ++i) net.road(i, i + 1, 10);
        net.save("ENV/chain.way");
        loadAIWorld("ENV", nullptr);
    }
    ~ChainWorld() { shutdownAI(); }
    NodeId node(int i) const { return findNodeByName(std::string("c").append(std::to_string(i))); }

private:
    testkit::TempDir dir_;
};

void BM_GetRoadParameters(benchmark::State& state) {
    ChainWorld world;
    std::vector<PositionId> places;
    for (int i = 0; i < 1000; ++i) {
        PositionId p = roadStartPositionById(RoadId(i % 60));
        p.node = NodeId();
        p.segment = i % 10;
        p.offset = (i % 97) / 97.0;
        places.push_back(p);
    }
    size_t i = 0;
    for (auto _ : state) {
        LocalRoadParameters rp;
        getRoadParameters(places[i], rp);
        benchmark::DoNotOptimize(rp.width);
        i = (i + 1) % places.size();
    }
}
BENCHMARK(BM_GetRoadParameters)->Unit(benchmark::kMicrosecond);

void BM_TenMetresAlongA50HopRoute(benchmark::State& state) {
    ChainWorld world;
    Route route;
    for (int i = 0; i < 50; ++i)
        route.emplace_back(world.node(i), findRoadConnecting(world.node(i), world.node(i + 1)));
    route.emplace_back(world.node(50), RoadId());
    const PositionId start = roadStartPosition(roadAt(route.front().road));
    PositionId p = start;
    for (auto _ : state) {
        double d = 10.0;
        p = advancePosition(route, p, d);
        if (d != 0.0) p = start;
    }
}
BENCHMARK(BM_TenMetresAlongA50HopRoute)->Unit(benchmark::kMicrosecond);

void BM_IdleCycle(benchmark::State& state) {
    clearTasks();
    for (auto _ : state) doXCycle();
}
BENCHMARK(BM_IdleCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
