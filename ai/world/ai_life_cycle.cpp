// Loading, starting and leaving the simulation.
#include "ai/world/ai_life_cycle.h"

#include <filesystem>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/trace_buffer.h"

namespace {

std::string dataFolder;

}  // namespace

AiStartState& aiStartState() {
    static AiStartState state;
    return state;
}

const std::string& aiDataFolder() {
    return dataFolder;
}

std::string makeDataFolder(const std::string& folder) {
    std::string native = folder;
    for (char& c : native)
        if (c == '\\') c = '/';
    std::string absolute =
        std::filesystem::absolute(native.empty() ? "." : native).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (absolute.empty() || absolute.back() != '\\') absolute += '\\';
    return absolute;
}

int loadAIWorld(const char* folder, GameLink* link) {
    TraceScope trace("loadAIWorld(char const * folder, GameLink * link)");
    installGameLink(link);
    dataFolder = makeDataFolder(folder ? folder : "");
    cycleTimes().previous = aiTime();
    return 0;
}

void startAI(void* storage, int flags, const AiStartSettings* settings) {
    TraceScope trace("startAI(void * storage, int flags, AiStartSettings * settings)");
    (void)storage;
    resetAI();
    AiStartState& state = aiStartState();
    state = AiStartState{};
    clockRandom().initialize(static_cast<uint32_t>(static_cast<int64_t>(aiTime())) ^ kWorldSeed);
    state.networkGame = flags & kStartNetworkGame;
    if (state.networkGame) state.mayLoadSavedState = flags & kStartServer;
    if (settings) {
        state.ghostFactor = settings->ghostFactor;
        state.jeep = settings->jeep;
    }
    refreshAiTime();
    cycleTimes().previous = aiTime();
    cycleTimes().gameStart = aiTime();
    refreshAiTime();
    cycleTimes().previous = aiTime();
    if (settings) {
        state.vehicleModelName = settings->vehicleModelName ? settings->vehicleModelName : "";
        state.playerName = settings->playerName ? settings->playerName : "";
    }
    aiTaskList().clear();
    state.started = true;
}

int shutdownAI() {
    TraceScope trace("shutdownAI()");
    clearTasks();
    aiStartState().started = false;
    return 0;
}
