// The running session's side of saved games and recordings.
#include "game/wiring/save_wiring.h"

#include <numbers>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_loader.h"
#include "ai/world/road_network.h"
#include "ai/world/saved_state.h"
#include "ai/world/simulation_state.h"
#include "effects/weather.h"
#include "engine/ini.h"
#include "engine/sys_appl.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/records_screen.h"
#include "game/in_game/replay_control_screen.h"
#include "game/saves/driver_profile.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/session/session_sky.h"
#include "game/session/session_tables.h"
#include "game/session/world_start.h"
#include "game/wiring/front_end.h"
#include "game/wiring/session_wiring.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/player_viewer.h"
#include "viewer/viewer.h"
#include "game/session/driver_look.h"

namespace {

ReplayControlScreen* thePanel = nullptr;

bool saveReplaying() {
    const int mode = gameOptions().recordingMode;
    return replayMode(mode);
}

_Vehicle* viewerVehicle() {
    return theViewer ? theViewer->liveVehicle() : nullptr;
}

// ---- the replay panel's reach

bool viewerInCockpit() {
    return theViewer && theViewer->outside_mode == 0;
}

bool functionKeysToRoom() {
    return truckSettings().f5f6f7 != 0;
}

void roomKey(const InputEvent& event) {
    if (GameWorld* room = gameWorld()) room->qvSystem::onKey(event);
}

void restartReplay() {
    if (GameWorld* room = gameWorld()) room->restartRequest = 1;
}

// A loaded game's race progress ("stat" values 4 and 5).
void restoreRaceProgress(int lastCheckPoint, int lapsDone) {
    WorldEventState& events = worldEventState();
    events.lastCheckPoint = lastCheckPoint;
    events.lapsDone = lapsDone;
}

// The end of a replay returns to the main menu after the frame: the panel
// asking for it goes on after this call and is dropped with the session.
void endReplay() {
    if (GameWorld* room = gameWorld()) room->quitToMainMenuRequest = 1;
}

}  // namespace

SavedEnvironment sessionEnvironment() {
    SavedEnvironment env;
    const weatherandtime* weather = currentWeather();
    if (!weather) return env;
    env.hour = weather->hour;
    env.weatherPhase = weather->weatherAngle * (0.5 * std::numbers::inv_pi);
    env.weatherValue = weather->fineShare;
    return env;
}

std::array<int, kStatWritten> sessionPlayerValues() {
    const WorldEventState& events = worldEventState();
    std::array<int, kStatWritten> values{0, 0, 0, events.lastCheckPoint, events.lapsDone};
    if (_Vehicle* vehicle = viewerVehicle()) {
        if (const _Car_V* model = vehicle->physicalModel()) values[0] = model->T.autoGear ? 1 : 0;
        values[1] = vehicle->headlampMode;
    }
    if (const SessionWipers* wipers = sessionWipers()) values[2] = wipers->control.state;
    return values;
}

bool simulationStreamSound(std::span<const uint8_t> bytes) {
    // Saved games are single games: their simulation loads over the single
    // game's road files, read here for their checksum as they stand.
    const char* folder = simulationWorldFolder(kRoleSingle, 0);
    GameWorld* room = gameWorld();
    const uint32_t roadFiles =
        roadFolderFingerprint(makeDataFolder(room ? room->homePath(folder) : folder)).crc;
    SavedStateFault fault;
    // With those road files loaded the whole stream is read against them;
    // before (a load from the main menu) only what needs no world, the
    // rest when the world loads.
    if (!roadNetwork().nodes.empty() && roadFilesFingerprint().crc == roadFiles) {
        SavedGame game;
        return parseSavedState(bytes.data(), bytes.size(), game, fault);
    }
    return savedStateFitsRoadFiles(roadFiles, bytes.data(), bytes.size(), fault);
}

ReplayControlScreen* openReplayPanel(GameWorld& room) {
    closeReplayPanel();
    qvSysAppl* app = application();
    if (!saveReplaying() || !app || !app->baseView) return nullptr;
    thePanel =
        new ReplayControlScreen(app->baseView, frontEndRectangle(app->width, app->height), room.history);
    app->addView(thePanel);
    thePanel->open();
    return thePanel;
}

ReplayControlScreen* replayPanel() {
    if (thePanel && !isLiveScreen(thePanel)) thePanel = nullptr;
    return thePanel;
}

void closeReplayPanel() {
    if (ReplayControlScreen* panel = replayPanel()) dropScreen(panel);
    thePanel = nullptr;
}

void startSimulationWithDriver(const platform::Storage* storage, int flags, const AiStartSettings& settings) {
    startAI(storage, flags, &settings);
    // A loaded game keeps the pictures it was saved with.
    if (!storage) applyDriverLook(currentDriverLook());
}

void installSaveWiring() {
    SavedGameLink& k = savedGameLink();
    if (!k.environment) k.environment = sessionEnvironment;
    if (!k.playerValues) k.playerValues = sessionPlayerValues;
    if (!k.checkSimulation) k.checkSimulation = simulationStreamSound;

    ReplayPanelSteps panel;
    panel.inCockpit = viewerInCockpit;
    // Outside the cockpit the viewer has one camera, the chase camera, which
    // is the TV camera's mode 0: the LED stands at its first place.
    panel.cameraMode = [] { return 0; };
    panel.functionKeysToRoom = functionKeysToRoom;
    panel.roomKey = roomKey;
    panel.viewerInput = playerViewerInput;
    panel.restart = restartReplay;
    panel.endReplay = endReplay;
    installReplayPanelSteps(panel);

    PlayerSessionSteps& player = playerSessionSteps();
    if (!player.restoreEventState) player.restoreEventState = restoreRaceProgress;

    WorldStartSteps& start = worldStartSteps();
    if (!start.startSimulation) start.startSimulation = startSimulationWithDriver;
}
