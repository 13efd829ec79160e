// The start of the session's world.
#include "game/session/world_start.h"

#include <algorithm>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/app/still_picture.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/session/game_session.h"
#include "platform/profile.h"

namespace {

WorldStartSteps theWorldStartSteps;

// [EFFECTS] switches are read as texts of this many characters.
constexpr int kStartSwitchTextLength = 32;

bool effectsSwitch(const char* key) {
    return platform::profileGetString(kTruckIni, "EFFECTS", key, "off", kStartSwitchTextLength) == "on";
}

// The traffic slider (0 to 100) of the single game page or the host page.
int trafficSlider(bool networkGame) {
    int traffic = 0, weather = 0, timeOfDay = 0;
    if (networkGame) {
        if (const FrontEndHooks& h = frontEndHooks(); h.hostChoices) {
            SessionSetup setup;
            h.hostChoices(setup);
            return setup.traffic;
        }
        return 0;
    }
    if (sessionSteps().singleGameSliders) sessionSteps().singleGameSliders(traffic, weather, timeOfDay);
    return traffic;
}

}  // namespace

void installWorldStartSteps(const WorldStartSteps& steps) {
    theWorldStartSteps = steps;
}

WorldStartSteps& worldStartSteps() {
    return theWorldStartSteps;
}

int simulationStartFlags(int networkRole) {
    if (networkRole == kRoleHost) return kStartNetworkGame | kStartServer;
    if (networkRole == kRoleGuest) return kStartNetworkGame;
    return 0;
}

TruckSwitches& truckSwitches() {
    static TruckSwitches switches;
    return switches;
}

void startGameWorld(AnmRegistry& registry) {
    SessionState& s = session();
    const GameOptions& o = gameOptions();
    const WorldStartSteps& k = theWorldStartSteps;
    const bool replaying = replayMode(o.recordingMode);
    const bool network = o.networkRole != kRoleSingle;

    if (k.forgetSessionObjects) k.forgetSessionObjects();
    // Every start of a world (a new game, a loaded one, a restart) shows
    // what the first new game shows: the road map and the panels the
    // driver left open are closed, or the loading point's offer the truck
    // stands at would give way to them and not be seen.
    gameOptions().mapMode = 0;
    panelSwitches() = PanelSwitches{};
    startSessionWorld(registry);
    // The world's modules load while the simulation starts or the truck is
    // placed, and register their roadside objects (the ball game's balls
    // among them), which are made at once: their hooks come first.
    if (k.installRoadsideHooks) k.installRoadsideHooks();

    if (!replaying) {
        if (network && networkWorldKind() == kWorldMtb) {
            if (k.networkPlayerIndex) s.playerIndex = k.networkPlayerIndex();
            if (k.placeMtbTruck) k.placeMtbTruck(mtbPlace(s.playerIndex));
        } else {
            TruckSwitches& t = truckSwitches();
            t.selfDriving = effectsSwitch("live_absent");
            t.roadView = effectsSwitch("roadview");
            if (k.setFirstFrame) k.setFirstFrame();
            clearTasks();
            AiStartSettings settings;
            settings.ghostFactor = std::clamp(trafficSlider(network), 0, 100) / 100.0;
            settings.playerName = k.driverName ? k.driverName() : "";
            if (network && k.networkTruckName) settings.vehicleModelName = k.networkTruckName();
            // The car-or-truck option: a driver without a chosen model
            // starts in the jeep.
            settings.jeep = o.carTruckOption != 0;
            // One station makes the world's population, the host, and hands
            // each computer player to the station with the fewest; a guest
            // makes only its driver and takes the others from the host.
            settings.createOtherPlayers = o.networkRole != kRoleGuest;
            const platform::Storage* storage = nullptr;
            if (!s.loadName.empty() && k.openSavedGame) storage = k.openSavedGame(s.loadName.c_str());
            const int flags = simulationStartFlags(o.networkRole);
            if (k.startSimulation)
                k.startSimulation(storage, flags, settings);
            else
                startAI(storage, flags, &settings);
            if (storage && k.closeSavedGame) k.closeSavedGame();
            if (k.buildRoadMap) k.buildRoadMap();
        }
    }
    if (k.installCopterHooks) k.installCopterHooks(!network && !replaying);
    if (k.startLandscape) k.startLandscape(network);
    if (k.startNetworkWorld) k.startNetworkWorld();
    if (replaying && k.startReplay) k.startReplay();
    s.createdPlayerVehicles = 0;
}
