// The data files read when a world is loaded or a game starts, from disk:
// the first byte of the input picks the file ("game.cnf", the goods, the
// messages and names, the vehicle models, the roadside entity kinds), the
// rest is its content. The load step hands a fault in the file back
// instead of ending the program, so every input either loads or is refused
// with a report; none crashes or reads outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/game_config.h"
#include "ai/world/goods_tables.h"
#include "ai/world/message_tables.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

struct Reader {
    const char* file;
    void (*load)();
};

// The models take their texts from an intact "vd.sch".
void loadModels() {
    loadMessagesAndNames();
    loadEVehicles();
    resolveVehicleCombinations();
}

const Reader kReaders[] = {
    {"ENV/game.cnf", loadGameConfig},         {kMerchandiseFile, loadMerchandise},
    {kResourceFile, loadResourceTable},       {kMessageFile, loadMessagesAndNames},
    {kVehicleTextFile, loadMessagesAndNames}, {kNamesFile, loadMessagesAndNames},
    {kVehicleModelFile, loadModels},          {kEntityKindFile, loadETrashboxes},
};
constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

// The small world's roads and program files, and the tech records its
// models and roadside objects name.
bool loadWorld() {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    if (!testkit::writeSimWorld(".", "ENV")) return false;
    testkit::nameSimWorldTechRecords();
    loadAIWorld("ENV", nullptr);
    return !tryDataStep([] {
        loadMessagesAndNames();
        loadMerchandise();
        loadResourceTable();
    });
}

// The files as the small world has them, to put back after each input.
std::string original[kReaderCount];

void writeFile(const char* name, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(name, "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

std::string readFile(const char* name) {
    std::string text;
    if (FILE* f = std::fopen(name, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = [] {
        if (!loadWorld()) return false;
        for (size_t i = 0; i < kReaderCount; ++i) original[i] = readFile(kReaders[i].file);
        return true;
    }();
    if (!loaded) std::abort();
    if (size == 0) return 0;
    const size_t pick = data[0] % kReaderCount;
    const Reader& reader = kReaders[pick];
    writeFile(reader.file, data + 1, size - 1);
    std::remove("aimsg.log");
    std::remove("warn.log");

    resetAI();
    tryDataStep(reader.load);
    // The next input finds the other files intact.
    const std::string& text = original[pick];
    writeFile(reader.file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return 0;
}
