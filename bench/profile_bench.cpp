// Driver profiles and saved games: a save into a profile whose registry
// holds 5,000 world objects (300-byte placement records), the profile
// rewritten whole, then the same game checked and read back; and one frame
// of the single game page with a saved game selected (its preview read once
// and drawn every frame).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/anm_registry.h"
#include "engine/list_box.h"
#include "engine/sys_appl.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "platform/profile.h"
#include "platform/storage.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/texture.h"
#include "screen_bench_support.h"
#include "testkit/profile_writer.h"
#include "testkit/temp_dir.h"

namespace {

// The registry lambda of the link captures nothing, so it reaches the benchmark's local registry
// through this pointer.
AnmRegistry* benchRegistry = nullptr;

void fillRegistry(AnmRegistry& registry) {
    const std::vector<uint8_t> record(300, 0x42);
    // A module holds fewer than 1000 objects: one module per class.
    for (int cls = 0; cls < 10; ++cls) {
        registry.addClass(cls);
        // Class 3 gives the module name "m3". One character holds the digit, so this works for
        // classes 0 to 9 only.
        const char module[3] = {'m', static_cast<char>('0' + cls), 0};
        for (int i = 0; i < 500; ++i) {
            // Ids run from cls * 1000 to cls * 1000 + 499, so classes do not overlap and the last
            // id of all is 9499.
            const int id = cls * 1000 + i;
            registry.createObject(id, module);
            registry.setObjectData(id, module, static_cast<int32_t>(record.size()), record.data());
        }
    }
}

void BM_SaveAndLoadProfileWith5000Objects(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    AnmRegistry registry;
    fillRegistry(registry);
    benchRegistry = &registry;
    SavedGameLink link;
    // Stands in for the simulation's part of a save: 64 KB of one repeated byte, with the write's
    // success passed back to the save.
    link.saveSimulation = [](platform::Storage& s) {
        const std::vector<uint8_t> xai(64 * 1024, 7);
        return s.writeStream(kSimulationStream, xai) == platform::kStorageOk;
    };
    link.registry = [] { return benchRegistry; };
    installSavedGameLink(link);
    currentDriverName() = "Bench";
    // The driver's profile has to exist before the loop, since each round saves into it.
    testkit::profile::writeProfile("Bench", {});
    for (auto _ : state) {
        // Each round saves under the same name, and the registry reaches the save through the
        // link, not as an argument.
        if (!saveGame("Long haul", 0)) state.SkipWithError("save failed");
        auto file = openDriverFile("Bench", kProfileRead);
        // A plain pointer reached through file, so file is kept until the game has been checked
        // and read.
        const platform::Storage* game = file->root().openStorage(kGamesStorage)->openStorage("Long haul");
        if (!checkSavedGame(*game).empty()) state.SkipWithError("refused");
        AnmRegistry loaded;
        // A fresh registry gets the same ten classes as fillRegistry adds before any object is
        // read into it.
        for (int cls = 0; cls < 10; ++cls) loaded.addClass(cls);
        LoadedGame values;
        readSavedGame(*game, loaded, values);
        // The last object created, 9 * 1000 + 499, so the lookup reaches the end of what was
        // saved.
        benchmark::DoNotOptimize(loaded.getObject(9499));
    }
    // The link and the driver name are shared state; they are emptied so that the next benchmark
    // starts without them.
    installSavedGameLink({});
    currentDriverName().clear();
}
BENCHMARK(BM_SaveAndLoadProfileWith5000Objects)->Unit(benchmark::kMillisecond);

// Serves the palette lambda as benchRegistry serves the registry one.
Palette* benchPalette = nullptr;

void BM_SingleGamePageFrameWithSelectedSave(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini", "[EFFECTS]\nlastp=Bench\n");
    // Makes the next read of truck.ini see the file just written and not values cached earlier.
    platform::profileFlushCache();
    testkit::profile::Profile p;
    for (const char* name : {"Dawn", "Noon", "Dusk"})
        p.games.push_back(testkit::profile::soundGame(name, 6, 0.2));
    testkit::profile::writeProfile("Bench", p);
    currentDriverName() = "Bench";
    ScreenBenchPictures pictures("s\\backSing.txr");
    Palette palette;
    // A different colour for each index: entry 100 becomes (100, 50, 155).
    for (int i = 0; i < 256; ++i) palette.setEntry(i, i, i / 2, 255 - i);
    benchPalette = &palette;
    SavedGameLink link;
    link.palette = [] { return static_cast<const Palette*>(benchPalette); };
    installSavedGameLink(link);
    // Registered before the menu is asked for the page, which is made by this function; the cast
    // to SingleGameScreen below relies on that.
    registerFrontEndPage(kPageSingleGame, makeSingleGameScreen);
    {
        // The inner block destroys the application before the page's maker, the link and the
        // palette it may use are taken away.
        auto app = std::make_unique<ScreenBenchApp>();
        auto* menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();
        menu->onScreenCommand(kMenuSingle);
        auto* page = static_cast<SingleGameScreen*>(menu->page(kPageSingleGame));
        // Done once, outside the timed loop, so the frames measured are those of a page with its
        // selection already made.
        page->games()->select(1);
        for (auto _ : state) {
            page->prepare();
            page->execute();
            benchmark::ClobberMemory();
        }
    }
    registerFrontEndPage(kPageSingleGame, nullptr);
    installSavedGameLink({});
    currentDriverName().clear();
}
BENCHMARK(BM_SingleGamePageFrameWithSelectedSave)->Unit(benchmark::kMicrosecond);

}  // namespace
