// Registering a large module's world objects: 5,000 object references, of
// which 800 are world objects (a fifth of them props, the rest roadside
// objects; a registry module holds at most 1,000) and the rest scenery, the
// whole module registered into a fresh registry (goal: under 5 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/session/world_objects.h"
#include "physics/trash_tech.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/world_module.h"

namespace {

constexpr int kNodes = 5000;

// Rooms of 100 references each: four in every 25 are world objects (props
// of the four kinds and roadside objects of ten kinds, every id distinct),
// the rest scenery.
std::unique_ptr<qvModule> bigModule() {
    auto module = std::make_unique<qvModule>("aa");
    qvGroupNode* room = nullptr;
    int objects = 0;
    for (int i = 0; i < kNodes; ++i) {
        char name[32];
        if (i % 100 == 0) {
            std::snprintf(name, sizeof name, "room_aa_%03d", i / 100);
            room = new qvGroupNode(name);
            module->addTopLevelNode(room);
        }
        if (i % 25 >= 4) {
            std::snprintf(name, sizeof name, "tree%04d", i);
        } else {
            const int j = objects++;
            const int id = j % 5 == 0 ? (1 + (j / 5) % 4) * 1000 + (j / 5) / 4
                                      : 200000 + (1 + (j - j / 5) % 10) * 1000 + (j - j / 5) / 10;
            std::snprintf(name, sizeof name, "anmobj%07d", id);
        }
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
