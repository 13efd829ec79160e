// Module descriptions read from disk: a file of any content is read as the
// only "mod_*.sch" of the small world, with the steps that follow the
// reading (unload nodes, ambush links, the sort, the town distances). The
// load step hands a fault in the file back instead of ending the program,
// so every input either loads or is refused with a report; none crashes or
// reads outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/goods_tables.h"
#include "ai/world/module_descriptions.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

// The small world's roads, goods and resources, loaded once.
bool loadWorld() {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("ENV/game.cnf", "()");
    if (!testkit::simWorldRoads().save("ENV/" + std::string(testkit::kSimWorldRoadFile))) return false;
    for (const testkit::SimWorldFile& f : testkit::simProgramFiles())
        if (f.name == kMerchandiseFile || f.name == kResourceFile) dir.write(f.name, f.text);
    loadAIWorld("ENV", nullptr);
    return !tryDataStep([] {
        loadMerchandise();
        loadResourceTable();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = loadWorld();
    if (!loaded) std::abort();
    FILE* f = std::fopen("ENV/mod_fuzz.sch", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Warnings about unknown names go to the logs: keep them from growing.
    std::remove("aimsg.log");
    std::remove("warn.log");

    resetWorldState();
    tryDataStep([] {
        loadModuleDescriptions();
        resolveUnloadNodesAndAmbushLinks();
        sortModuleTables();
        buildTownDistances();
    });
    // Whatever was read is consistent with the world it names.
    const WorldTables& t = worldTables();
    for (const auto& town : t.towns)
        if (!town->distances.empty() && town->distances.size() != t.towns.size()) std::abort();
    return 0;
}
