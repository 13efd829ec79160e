// The game session's start: the registration of a world module's 5,000
// nodes (1,000 of them props), and a new single game from the front end to
// the first frame of the world on the sample world.
#include <benchmark/benchmark.h>

#include "bench_passes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "engine/anm_registry.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/session/game_session.h"
#include "game/session/world_objects.h"
#include "game/wiring/game_app.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace {

// ---- a module's nodes

void BM_CreateAnmObject5000Nodes(benchmark::State& state) {
    // A module's state holds at most 1,000 objects: 250 of each prop kind.
    constexpr int kProps = 1000, kNodes = 5000;
    qvGroupNode room("room_bb");
    std::vector<qvNode*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        qvNode* node = nullptr;
        if (i < kProps) {
            // The thousands give the kind and the rest the place within it: i = 0 gives 1000, i =
            // 249 gives 1249, i = 250 starts the next kind at 2000 and i = 999 ends at 4249. No id
            // occurs twice.
            const int id = (1 + i / 250) * 1000 + i % 250;
            char name[32];
            std::snprintf(name, sizeof name, "anmobj%07d", id);
            node = new qvObjectRef(name);
        } else {
            // The other 4,000 nodes are plain groups with one shared name that lacks the anmobj
            // form, so the time includes passing over nodes that are not props.
            node = new qvGroupNode("lamp_post");
        }
        room.pushChild(0, node);
        // The flat list lets the timed loop visit the nodes without walking the tree.
        nodes.push_back(node);
    }
    AnmRegistry registry;
    ModuleRegistration registration;
    registration.registry = &registry;
    registration.module = "bb";
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must register into an empty registry, or it would meet the objects of the pass
        // before. The classes and the state of module "bb" are put back before the first node is
        // registered, all with the clock stopped.
        registry.reset();
        for (int cls = kClassMine; cls <= kClassPetrol; ++cls) registry.addClass(cls);
        registry.createStateMod("bb");
        state.ResumeTiming();
        int registered = 0;
        for (qvNode* node : nodes) registered += createAnmObject(node, registration);
        benchmark::DoNotOptimize(registered);
    }
}
BENCHMARK(BM_CreateAnmObject5000Nodes)->Unit(benchmark::kMillisecond);

// ---- the start of a game

struct SampleWorldFolder {
    // The folder member is declared before path and ok, so it exists when this body runs. ok ends
    // true only if the world was written and the stream accepted the changed settings.
    SampleWorldFolder() {
        path = dir.path();
        ok = testkit::writeSampleWorld(path);
        // No 3-D device under the dummy video driver.
        std::ifstream in(path + "/truck.ini", std::ios::binary);
        std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Only the first match is changed; without one the file is written back as it was.
        const size_t at = settings.find("d3d=on");
        if (at != std::string::npos) settings.replace(at, 6, "d3d=off");
        std::ofstream out(path + "/truck.ini", std::ios::binary | std::ios::trunc);
        out << settings;
        ok = ok && static_cast<bool>(out);
    }
    // A folder of its own: benchmarks of several builds may run at once.
    const testkit::TempDir dir;
    std::string path;
    bool ok = false;
};

// Clears the process-wide names, game state and cached settings first, so that a start does not
// depend on the one before. Returns null unless InitInstance answers 1, so callers must check
// before using the application.
std::unique_ptr<GameApp> startApplication() {
    NameTable::clear();
    resetGameState();
    platform::noteFileSystemChange();
    platform::profileFlushCache();
    auto app = std::make_unique<GameApp>();
    if (app->InitInstance() != 1) return nullptr;
    platform::pumpMessages();
    return app;
}

// The application goes first, while the wiring, the AI and the tables it may use still stand. An
// empty pointer is accepted, which covers a start that returned null.
void endApplication(std::unique_ptr<GameApp>& app) {
    app.reset();
    uninstallSessionWiring();
    shutdownAI();
    installGameLink(nullptr);
    NameTable::clear();
    resetSession();
    resetGameState();
}

void BM_StartGameToFirstWorldFrame(benchmark::State& state) {
    // SDL reads these variables when its subsystems start, so they are set before any application
    // is made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    installRenderInEngine();
    SampleWorldFolder folder;
    if (!folder.ok) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    // Relative names such as warn.log resolve inside the sample folder from here on. The old
    // directory is restored at the end, before the folder object is destroyed.
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    setWarningLogName("warn.log");
    {
        // The first start of an installation writes the tech cache.
        std::unique_ptr<GameApp> first = startApplication();
        endApplication(first);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameApp> app = startApplication();
        if (!app) {
            // The break, unlike a return, still reaches the line that restores the working
            // directory.
            state.SkipWithError("the application did not start");
            break;
        }
        SessionSteps& steps = sessionSteps();
        // Fixed answers of 64 MB twice for video memory and 256 MB for physical memory keep the
        // start independent of the machine it runs on.
        steps.videoMemory = [] { return VideoMemory{64u << 20, 64u << 20, true}; };
        steps.physicalMemory = [] { return uint64_t{256} << 20; };
        // No film is played. For the new-game mode the replacement begins the game at once, so the
        // start goes on within the timed part; other modes do nothing.
        steps.playMovie = [](const char*, int mode) {
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        state.ResumeTiming();
        // The timed part is the start request, one pump of the messages and the first idle call.
        frontEndHooks().startGame(nullptr, 1);
        platform::pumpMessages();
        app->OnIdle(0);
        state.PauseTiming();
        // The world is reached through the application, so it is closed before the game is left
        // and the application destroyed. The clock is stopped for all of it.
        app->world()->close();
        leaveGame();
        endApplication(app);
        state.ResumeTiming();
    }
    std::filesystem::current_path(home);
}
// The number of passes is fixed here and not chosen by the library from the timed part, since each
// pass also carries a long untimed start and shutdown.
BENCHMARK(BM_StartGameToFirstWorldFrame)->Unit(benchmark::kMillisecond)->Iterations(benchPasses(3));

}  // namespace
