// The coupled tractor and semitrailer's per-pass work: one pass's geometry
// and coupled force law, the settling law, and the articulation check
// (goal for each: under 1 µs).
#include <benchmark/benchmark.h>

#include "engine/pos_angles.h"
#include "vehicles/coupling/coupling_forces.h"
#include "vehicles/coupling/untangle.h"

namespace {

struct Pair {
    CouplingBody t, s;
    Pair() {
        t.H = matrixFromPosAngles(qvVector(100, 200, 1), 0.3, 0.01, 0.02);
        t.G = inverse(t.H);
        t.V = qvVector(3, 12, 0);
        t.w = qvVector(0.01f, 0.02f, 0.2f);
        t.point = qvVector(0, -1.5f, 1);
        t.mass = 7000;
        t.moments = qvVector(20000, 6000, 21000);
        s.H = matrixFromPosAngles(qvVector(101.5f, 194, 1.2f), 0.45, -0.01, 0.03);
        s.G = inverse(s.H);
        s.V = qvVector(3.5f, 11.6f, 0);
        s.w = qvVector(0.0f, 0.05f, 0.15f);
        s.point = qvVector(0, 4, 1.1f);
        s.mass = 6000;
        s.moments = qvVector(30000, 5000, 31000);
    }
};

// One pass: the geometry of the pair, then the law.
template <typename Law>
void runPasses(benchmark::State& state, Law law) {
    Pair p;
    CouplingSlots slots;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&p);
        const CouplingGeometry g = couplingGeometry(p.t, p.s);
        benchmark::DoNotOptimize(law(p, g, slots));
        benchmark::DoNotOptimize(&slots);
    }
}

void BM_CoupledLawPass(benchmark::State& state) {
    runPasses(state, [](Pair& p, const CouplingGeometry& g, CouplingSlots& s) {
        return coupledLaw(p.t, p.s, g, s);
    });
}
BENCHMARK(BM_CoupledLawPass);

void BM_SettlingLawPass(benchmark::State& state) {
    runPasses(state, [](Pair& p, const CouplingGeometry& g, CouplingSlots& s) {
        return settlingLaw(p.t, p.s, g, 20000, s);
    });
}
BENCHMARK(BM_SettlingLawPass);

void BM_UnTangleSemiTrailer(benchmark::State& state) {
    Pair p;
    // A relative roll beyond the gate: both views are checked.
    const qvMatrix rolled = multiplyMatrix(matrixFromPosAngles(qvVector(), 0.2, 0.1, 0.3), p.t.H);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&p);
        benchmark::DoNotOptimize(UnTangleSemiTrailer(p.t.H, rolled));
    }
}
BENCHMARK(BM_UnTangleSemiTrailer);

}  // namespace
