// Loading, starting and leaving the simulation.
#include "ai/world/ai_life_cycle.h"

#include <filesystem>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/ai_task.h"
#include "ai/world/periodic_tasks.h"
#include "ai/world/road_loader.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/scheme_error_hook.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {


std::string dataFolder;
LifeCycleHooks hooks;

template <typename Hook, typename... Args>
void call(Hook hook, Args&&... args) {
    // Lets the load and start sequences name their steps in order without testing each hook; a
    // null one is passed over.
    if (hook) hook(std::forward<Args>(args)...);
}

void refreshCycleClock() {
    refreshAiTime();
    // Moves `previous` along with the clock, so the time spent loading or starting does not show
    // up as one long step in the first cycle.
    cycleTimes().previous = aiTime();
}

}  // namespace

AiStartState& aiStartState() {
    static AiStartState state;
    return state;
}

void installLifeCycleHooks(const LifeCycleHooks& installed) {
    hooks = installed;
}

const LifeCycleHooks& lifeCycleHooks() {
    return hooks;
}

const std::string& aiDataFolder() {
    return dataFolder;
}

std::string makeDataFolder(const std::string& folder) {
    std::string native = folder;
    for (char& c : native)
        if (c == '\\') c = '/';
    // An empty folder means the current directory. Trailing slashes are stripped before the one
    // backslash is added, so both "/game/data" and "/game/data/" end as "/game/data\"; a lone "/"
    // is kept.
    std::string absolute =
        std::filesystem::absolute(native.empty() ? "." : native).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (absolute.empty() || absolute.back() != '\\') absolute += '\\';
    return absolute;
}

int loadAIWorld(const char* folder, GameLink* link) {
    TraceScope trace("loadAIWorld(char const * folder, GameLink * link)");
    installSchemeErrorHook();
    installGameLink(link);
    // Stored before any loading, because the data table hook at the end can ask for it through
    // aiDataFolder.
    dataFolder = makeDataFolder(folder ? folder : "");
    cycleTimes().previous = aiTime();
    clearAIWorld();
    loadRoads(dataFolder);
    renumberRecords();
    rebuildNameIndexes();
    nameRoads();
    if (roadNetwork().nodes.empty()) AI_REPORT(0, kAiSeverityFatal, "No nodes were defined", "", "");
    if (roadNetwork().roads.empty()) AI_REPORT(0, kAiSeverityFatal, "No roads were defined", "", "");
    initRouteTracers();
    linkRoomRoads();
    roadNetwork().curveIndex.build(roadNetwork());
    // Runs last, so the data table readers find the network numbered, named and indexed.
    call(hooks.loadDataTables);
    return 0;
}

void startAI(const platform::Storage* storage, int flags, const AiStartSettings* settings) {
    TraceScope trace("startAI(void * storage, int flags, AiStartSettings * settings)");
    // Has to come before the settings and the game setup are applied, because it puts the game
    // mode, ghost factor and other start values back to their defaults.
    resetAI();
    AiStartState& state = aiStartState();
    clockRandom().initialize(static_cast<uint32_t>(static_cast<int64_t>(aiTime())) ^ kWorldSeed);
    state.networkGame = flags & kStartNetworkGame;
    // In a network game only the station started as server may read a saved state; the others go
    // through the new game branch even when a storage is given. Outside a network game the default
    // of true stands.
    if (state.networkGame) state.mayLoadSavedState = flags & kStartServer;
    if (settings) {
        state.ghostFactor = settings->ghostFactor;
        state.jeep = settings->jeep;
    }

    call(hooks.readGameSetup);
    if (state.gameMode == 0 || state.gameMode == 1) {
        // Races take the gate from the settings, or 1 without settings; the regular game always
        // uses 1, and trials skip the step.
        const int gate = state.gameMode == 1 && settings ? settings->startGateArgument : 1;
        call(hooks.setRaceStartGate, gate);
    }
    call(hooks.shuffleEntityModels);

    refreshCycleClock();
    const bool loaded = storage && state.mayLoadSavedState;
    // Only a new game sets its start time here; for a loaded one that is left to the hook reading
    // the saved state.
    if (loaded && hooks.loadSavedState)
        hooks.loadSavedState(*storage);
    else if (loaded)
        AI_REPORT(0, kAiSeverityFatalError, "No reader of the saved state is installed", "", "");
    else
        cycleTimes().gameStart = aiTime();
    if (state.networkGame) call(hooks.buildStationList);
    refreshCycleClock();

    if (settings) {
        // Applied after the saved state was read, so the caller's names win over loaded ones, and
        // before populateWorld, which can then see whether other players are wanted.
        state.vehicleModelName = settings->vehicleModelName ? settings->vehicleModelName : "";
        state.playerName = settings->playerName ? settings->playerName : "";
        state.createOtherPlayers = settings->createOtherPlayers;
    }
    if (loaded)
        call(hooks.resumeLoadedPlayers);
    else {
        call(hooks.populateWorld);
        call(hooks.placeStartPresents);
    }
    if (state.gameMode == 1 || state.gameMode == 2) call(hooks.markRaceAssembled);

    // Drawn from the clock generator, which leaves the sequence of the world generator
    // undisturbed.
    const int draw = static_cast<int>(clockRandom()(600)) + 600;
    call(hooks.setStartTimers, draw, storage != nullptr);
    call(hooks.updatePlayerRooms);
    call(hooks.settlePlayers, storage != nullptr);

    AiTaskList& tasks = aiTaskList();
    tasks.clear();
    // Periodic tasks exist in the regular game only; races and trials start with an empty list.
    if (state.gameMode == 0) buildPeriodicTasks(tasks, aiTime(), state.ghostFactor);
    state.started = true;
    call(hooks.gameStarted);
}

int shutdownAI() {
    TraceScope trace("shutdownAI()");
    // The tasks are deleted while the world tables still exist; the tables are emptied afterwards,
    // and gameEnded is told last.
    clearTasks();
    clearAIWorld();
    call(hooks.gameEnded);
    return 0;
}
