// Registering a large module's world objects: 5,000 object references, a
// fifth of them props and the rest roadside objects, the whole module
// registered into a fresh registry (goal: under 5 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/world_objects.h"
#include "physics/trash_tech.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"

namespace {

constexpr int kNodes = 5000;

// Rooms of 100 references each: props of the four kinds and roadside
// objects of ten kinds, every id distinct.
std::unique_ptr<qvModule> bigModule() {
    auto module = std::make_unique<qvModule>("aa");
    qvGroupNode* room = nullptr;
    for (int i = 0; i < kNodes; ++i) {
        if (i % 100 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "room_aa_%03d", i / 100);
            room = new qvGroupNode(name);
            module->addTopLevelNode(room);
        }
        const int id =
            i % 5 == 0 ? (1 + i % 4) * 1000 + (i / 20) % 500 : 200000 + (1 + i % 10) * 1000 + (i / 10) % 500;
        char name[32];
        std::snprintf(name, sizeof name, "anmobj%07d", id);
        room->pushChild(0, new qvObjectRef(name));
    }
    return module;
}

void BM_RegisterModuleObjects(benchmark::State& state) {
    setWarningLogName(nullptr);
    trashCount = kMaxTrashTech;
    for (auto _ : state) {
        state.PauseTiming();
        auto module = bigModule();
        auto registry = std::make_unique<AnmRegistry>();
        for (int cls : {1, 2, 3, 4}) registry->addClass(cls);
        for (int k = 1; k <= 10; ++k) registry->addClass(200 + k);
        registry->createStateMod("aa");
        registry->loadModule("aa");
        installWorldObjectHooks(registry.get(), false);
        ModuleRegistration registration{registry.get(), "aa", false, 1, 0};
        state.ResumeTiming();
        benchmark::DoNotOptimize(registerModuleObjects(*module, registration));
        state.PauseTiming();
        registry->unloadModule("aa");
        uninstallWorldObjectHooks();
        registry.reset();
        module.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_RegisterModuleObjects)->Unit(benchmark::kMillisecond);

}  // namespace
