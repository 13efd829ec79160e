// Defining 50,000 names and resolving 10,000 links to them, as
// loading a large world does (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/name_table.h"

namespace {

constexpr int kNames = 50000;

void BM_NameTableDefineAndResolve(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "node_%05d", i);
        names.emplace_back(name);
    }
    std::vector<int> values(kNames);
    std::vector<int*> links(kNames);
    for (auto _ : state) {
        NameTable::clear();
        // Links first, as a scene file refers forward to nodes defined later.
        for (int i = 0; i < kNames; i += 5) NameTable::addLink(names[i].c_str(), &links[i]);
        for (int i = 0; i < kNames; ++i) NameTable::define(names[i].c_str(), &values[i]);
        benchmark::DoNotOptimize(NameTable::resolveLinks());
    }
    NameTable::clear();
}
BENCHMARK(BM_NameTableDefineAndResolve)->Unit(benchmark::kMillisecond);

}  // namespace
