// The bench smoke (the test build's one short pass of every benchmark, under
// the sanitizers) needs each benchmark to run, not its figure: a benchmark
// with a fixed count of passes or a large size takes the smoke's instead.
#pragma once

#ifdef ROVAN_BENCH_SMOKE
constexpr bool kBenchSmoke = true;
#else
constexpr bool kBenchSmoke = false;
#endif

// `passes` in the benchmark programs, one in the smoke.
constexpr int benchPasses(int passes) {
    return kBenchSmoke ? 1 : passes;
}

// `size` in the benchmark programs, `smokeSize` in the smoke.
constexpr int benchSize(int size, int smokeSize) {
    return kBenchSmoke ? smokeSize : size;
}
