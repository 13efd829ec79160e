// The animated-object registry at the scale of a large world: 100,000
// objects in 200 classes and 200 modules created, bound and loaded (goal:
// under 30 ms), and their saved stream written and read back (goal: under
// 40 ms).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/byte_stream.h"
#include "engine/warning_log.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kClasses = kObjects / AnmRegistry::kClassSize;

int loadObject(AnmObject*, int) {
    return 1;
}

int idOf(int i) {
    return (i / AnmRegistry::kClassSize) * 1000 + i % AnmRegistry::kClassSize;
}

std::vector<std::string> moduleNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back({static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)});
    return names;
}

void fill(AnmRegistry& registry, const std::vector<std::string>& names) {
    for (int c = 0; c < kClasses; ++c) registry.addClass(c);
    const uint8_t data[16] = {};
    for (int i = 0; i < kObjects; ++i) {
        const char* module = names[i % names.size()].c_str();
        registry.createObject(idOf(i), module);
        registry.setObjectData(idOf(i), module, sizeof data, data);
    }
}

// A game that has run a while has its heap mapped already; without this
// every round would measure the system handing the freed pages back in.
void keepHeapWarm() {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
}

void BM_AnmCreateBindLoad(benchmark::State& state) {
    keepHeapWarm();
    setWarningLogName(nullptr);
    const std::vector<std::string> names = moduleNames();
    for (auto _ : state) {
        AnmRegistry registry;
        registry.setLoadCallback(loadObject);
        registry.setBudget(0xffffffffu);
        fill(registry, names);
        for (const std::string& n : names) registry.createStateMod(n.c_str());
        for (size_t m = 0; m < names.size(); m += 2) registry.loadModule(names[m].c_str());
        // Every object is bound again: half of them land in wanted modules
        // and are loaded there.
        for (int i = 0; i < kObjects; ++i) {
            AnmObject* o = registry.getObject(idOf(i));
            o->size = 1;
            registry.bindObject(names[(i + 1) % names.size()].c_str(), o, 1);
        }
        benchmark::DoNotOptimize(registry.budget());
        state.PauseTiming();
        registry.reset();
        state.ResumeTiming();
    }
    anmLoadedCount = 0;
    setWarningLogName("warn.log");
}
BENCHMARK(BM_AnmCreateBindLoad)->Unit(benchmark::kMillisecond);

void BM_AnmWriteAndRead(benchmark::State& state) {
    const std::vector<std::string> names = moduleNames();
    AnmRegistry registry;
    fill(registry, names);
    MemoryByteStream stream;
    for (auto _ : state) {
        stream.clear();
        registry.writeState(stream);
        state.PauseTiming();
        AnmRegistry back;
        for (int c = 0; c < kClasses; ++c) back.addClass(c);
        state.ResumeTiming();
        benchmark::DoNotOptimize(back.readState(stream));
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnmWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
