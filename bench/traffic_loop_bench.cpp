// The computer drivers on the testkit's traffic loop: one frame of fifty
// physical computer cars and the player's vehicle, each synchronised with
// its player, driven, stepped by its model, moved and stepped after the
// move (goal: 1 ms in all, one core), and the fifty cars' traffic scans
// alone (goal: 0.15 ms). The heap allocations of a frame are counted
// (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>

#include "vehicles/tests/traffic_loop_world.h"
#include "vehicles/traffic/traffic_scan.h"

namespace {

std::atomic<long> allocations{0};

constexpr int kCars = 50;
constexpr int kWarmUpFrames = 50;

}  // namespace

// The program's own operator new (engine) ends in malloc, so malloc is
// where the allocations are counted: this one stands in for the C
// library's, which it calls under its other name.
extern "C" void* __libc_malloc(std::size_t n) noexcept;
extern "C" void* malloc(std::size_t n) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

namespace {

void BM_FiftyComputerCarsFrame(benchmark::State& state) {
    vehicletest::TrafficLoopWorld w(kCars);
    for (int f = 0; f < kWarmUpFrames; ++f) w.frame();
    const long before = allocations.load();
    for (auto _ : state) w.frame();
    const long made = allocations.load() - before;
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FiftyComputerCarsFrame)->Unit(benchmark::kMillisecond);

void BM_FiftyTrafficScans(benchmark::State& state) {
    vehicletest::TrafficLoopWorld w(kCars);
    for (int f = 0; f < kWarmUpFrames; ++f) w.frame();
    TrafficScan scan;
    scan.halfWidth = testkit::TrafficLoop::kRoadWidth / 2;
    scan.laneWidth = testkit::TrafficLoop::kLaneWidth;
    scan.traffic = true;
    int occupied = 0;
    for (auto _ : state) {
        for (_Vehicle* v : w.cars) {
            scan.speed = secondCarOf(*v)->speed;
            double follow = -1;
            occupied += scanTraffic(*v, scan, follow);
        }
    }
    benchmark::DoNotOptimize(occupied);
}
BENCHMARK(BM_FiftyTrafficScans)->Unit(benchmark::kMicrosecond);

}  // namespace
