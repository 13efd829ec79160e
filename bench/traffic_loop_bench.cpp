// The computer drivers on the testkit's traffic loop: one frame of fifty
// physical computer cars and the player's vehicle, each synchronised with
// its player, driven, stepped by its model, moved and stepped after the
// move (goal: 1 ms in all, one core), and the fifty cars' traffic scans
// alone (goal: 0.15 ms). The heap allocations of a frame are counted
// (goal: none). The frame is also measured from 10 to 200 cars, on the
// loop and on loops that grow with the cars.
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
// library's, which it calls under its other name. The bench smoke runs under
// the address checker, whose allocator must see every allocation: there
// nothing is counted.
#ifndef ROVAN_BENCH_SMOKE
extern "C" void* __libc_malloc(std::size_t n) noexcept;
extern "C" void* malloc(std::size_t n) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
#endif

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

// How a frame grows with the traffic: the same frame with N computer cars
// (goal: growth exponent at most 1.1 from 10 to 200 cars).
void BM_ComputerCarsFrame(benchmark::State& state) {
    vehicletest::TrafficLoopWorld w(static_cast<int>(state.range(0)));
    for (int f = 0; f < kWarmUpFrames; ++f) w.frame();
    for (auto _ : state) w.frame();
    state.SetComplexityN(state.range(0));
}
#ifdef ROVAN_BENCH_SMOKE
BENCHMARK(BM_ComputerCarsFrame)->Arg(10)->Unit(benchmark::kMillisecond);
#else
BENCHMARK(BM_ComputerCarsFrame)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
#endif

// The same frame with the traffic as dense at every N: a narrow loop on the
// fixture road's track, 32 m of it per car (as the loop above holds 25),
// so that a car meets as many others at 200 cars as at 10 and what grows is
// what each car pays for the others it does not meet.
constexpr double kLoopPerCar = 32;

void BM_ComputerCarsFrameEvenDensity(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    vehicletest::TrafficLoopWorld w(cars, testkit::TrafficLoop::onTrack(kLoopPerCar * cars));
    for (int f = 0; f < kWarmUpFrames; ++f) w.frame();
    for (auto _ : state) w.frame();
    state.SetComplexityN(state.range(0));
}
#ifdef ROVAN_BENCH_SMOKE
BENCHMARK(BM_ComputerCarsFrameEvenDensity)->Arg(10)->Unit(benchmark::kMillisecond);
#else
BENCHMARK(BM_ComputerCarsFrameEvenDensity)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
#endif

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
