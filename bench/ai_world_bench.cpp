// The simulation's road files, curves and cycle. Goals: 20 MB of road files
// read in under 0.5 s; a nearest-point query over 10,000 curves in under
// 200 us; one cycle of an idle world in under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/road_curve.h"
#include "ai/world/rv_world.h"
#include "testkit/road_file_writer.h"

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

void BM_IdleCycle(benchmark::State& state) {
    clearTasks();
    for (auto _ : state) doXCycle();
}
BENCHMARK(BM_IdleCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
