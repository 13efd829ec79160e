// The session's real steps.
#include "game/wiring/session_wiring.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/ai_rules.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/x_cycle_task.h"
#include "effects/weather.h"
#include "engine/anm_registry.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/graphics_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/records_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/info_task.h"
#include "game/hud/message_banner.h"
#include "game/hud/road_map.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/links/game_copter_link.h"
#include "game/links/game_event_services.h"
#include "game/links/game_message_link.h"
#include "game/links/game_terrain_host.h"
#include "game/links/game_vehicle_link.h"
#include "game/links/game_viewer_link.h"
#include "game/links/room_weather_view.h"
#include "game/links/session_game_link.h"
#include "game/links/viewer_wiring.h"
#include "game/links/world_event_answers.h"
#include "game/network/mtb_start.h"
#include "game/network/score_counters.h"
#include "game/network/session_stations.h"
#include "game/network/simulation_gate.h"
#include "game/network_pages/front_end_network.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/network_truck_ids.h"
#include "game/session/player_session.h"
#include "game/session/saved_game_start.h"
#include "game/session/session_links.h"
#include "game/session/session_loading.h"
#include "game/session/session_module.h"
#include "game/session/session_replay.h"
#include "game/session/session_sky.h"
#include "game/session/world_objects.h"
#include "game/session/world_start.h"
#include "game/wiring/front_end_answers.h"
#include "game/wiring/hud_wiring.h"
#include "game/wiring/player_session_wiring.h"
#include "game/wiring/save_wiring.h"
#include "game/wiring/session_display.h"
#include "game/wiring/session_sea.h"
#include "game/wiring/wiring_check.h"
#include "game/world/game_world.h"
#include "game/world/vehicle_wiring.h"
#include "moving/moving_item.h"
#include "moving/roadside_registry.h"
#include "net/net_station.h"
#include "platform/profile.h"
#include "platform/system_memory.h"
#include "render/render_flags.h"
#include "sound/sound_layer.h"
#include "terrain/terrain_world.h"
#include "terrain/trees.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/helicopters/copter_hooks.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/placement/anm_obj_store.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "vehicles/visuals/vehicle_lamps.h"
#include "viewer/player_viewer.h"
#include "viewer/rear_mirror.h"
#include "viewer/secondary_view.h"
#include "viewer/viewer.h"
#include "viewer/viewer_dumps.h"
#include "viewer/viewer_settings.h"

namespace {

// The race news' two figures go with the race result banner.
void setRaceDisplay(int first, int second) {
    if (MessageBanner* banner = currentBanner()) banner->setResultAmounts(first, second);
}

constexpr const char* kPlayerSettings = ".\\truck.ini";
// [EFFECTS] switches are read as texts of this many characters.
constexpr int kWiringSwitchTextLength = 32;

// What one session keeps beside the room: the weather's and the viewer's
// views of it, the network gate of a network game, and the sky it made
// (owned by the room's tasks).
struct SessionWiring {
    std::unique_ptr<RoomWeatherView> weatherView;
    std::unique_ptr<GameViewerLink> viewerLink;
    std::unique_ptr<GameVehicleLink> vehicleLink;
    GameCopterLink copterLink;
    // The state modules the session registered objects in.
    std::vector<std::string> objectModules;
    std::unique_ptr<SimulationGate> gate;
    SessionSky sky;
};

SessionWiring& sessionWiring() {
    static SessionWiring w;
    return w;
}

// A save's view of the session's world objects.
AnmRegistry* sessionRegistry() {
    return gameWorldRegistry();
}

void storeSessionObjectPositions() {
    if (AnmRegistry* registry = gameWorldRegistry()) storeAnmObjPositions(*registry);
}

// ---- the start's display steps

void clearBaseScreen() {
    qvSysAppl* app = application();
    if (!app || !app->baseView) return;
    if (ViewSurface* screen = app->baseView->surface()) screen->restoreLost();
    app->baseView->clearSurface(0);
    app->baseView->present2D();
}

void setSessionDisplayMode(int width, int height, int depthCode) {
    switchDisplay(width, height, depthCode, -1);
}

void loadCommonResourceSet(const char* folder, const char* name) {
    if (GameWorld* room = gameWorld()) loadResourceSet(*room, folder, name, displayPixelMode());
}

// ---- the world room's session entries

void forgetViewer() {
    forgetPlayerViewer();
}

void createViewer() {
    GameWorld* room = gameWorld();
    SessionWiring& w = sessionWiring();
    if (!room) return;
    if (!w.viewerLink) w.viewerLink = std::make_unique<GameViewerLink>(*room);
    const TruckSettings& settings = truckSettings();
    const ViewerSettings viewer = viewerSettingsFrom(settings);
    if (_Viewer* made = installPlayerViewer(*w.viewerLink, room->tasks(), viewer)) {
        if (readIniInt("EFFECTS", "mhor", 0, kPlayerSettings) != 0) made->options |= kViewerFollowCab;
    }
}

void startWorld() {
    if (AnmRegistry* registry = gameWorldRegistry()) startGameWorld(*registry);
}

// The kind of the session starting, as the wiring check names it.
const char* sessionKind() {
    const GameOptions& o = gameOptions();
    if (replayMode(o.recordingMode)) return "replay";
    if (o.networkRole == kRoleHost) return "host";
    if (o.networkRole == kRoleGuest) return "guest";
    return "single";
}

void startPlayerSession() {
    initPlayerSession(kPlayerSettings);
    checkSessionWiring(sessionKind());
}

void moduleLoaded(qvModule* module) {
    GameWorld* room = gameWorld();
    if (!room || !module) return;
    const GameOptions& o = gameOptions();
    ModuleLoadContext context;
    context.registration.registry = room->anmRegistry();
    context.registration.module = module->name();
    context.registration.replaying = replayMode(o.recordingMode);
    // A network game splits the roadside objects among its stations.
    const StationShare share = sessionStationShare();
    context.registration.players = share.stations;
    context.registration.player = share.index;
    if (const weatherandtime* weather = currentWeather()) context.daylight = weather->sceneLight;
    context.reflections = sessionWiring().weatherView && sessionWiring().weatherView->blendAlphaOperations();
    sessionModuleLoaded(*module, context);
    std::vector<std::string>& names = sessionWiring().objectModules;
    if (std::find(names.begin(), names.end(), module->name()) == names.end()) names.push_back(module->name());
}

void releaseWorldObjects() {
    GameWorld* room = gameWorld();
    std::vector<std::string>& names = sessionWiring().objectModules;
    if (AnmRegistry* registry = room ? room->anmRegistry() : nullptr)
        for (const std::string& name : names) registry->unloadModule(name.c_str());
    names.clear();
}

void installRoomHooks() {
    GameHooks& h = gameHooks();
    h.viewerExists = playerViewerExists;
    h.viewerInput = playerViewerInput;
    h.createViewer = createViewer;
    h.forgetViewer = forgetViewer;
    h.applyDrivingControls = playerViewerControls;
    h.dumpViolations = dumpViolations;
    h.startGameWorld = startWorld;
    h.startPlayerSession = startPlayerSession;
    h.moduleLoaded = moduleLoaded;
    h.releaseWorldObjects = releaseWorldObjects;
    h.releaseSessionObjects = releaseSessionObjects;
}

void uninstallRoomHooks() {
    GameHooks& h = gameHooks();
    const GameHooks none;
    h.viewerExists = none.viewerExists;
    h.viewerInput = none.viewerInput;
    h.createViewer = none.createViewer;
    h.forgetViewer = none.forgetViewer;
    h.applyDrivingControls = none.applyDrivingControls;
    h.dumpViolations = none.dumpViolations;
    h.startGameWorld = none.startGameWorld;
    h.startPlayerSession = none.startPlayerSession;
    h.moduleLoaded = none.moduleLoaded;
    h.releaseWorldObjects = none.releaseWorldObjects;
    h.releaseSessionObjects = none.releaseSessionObjects;
}

// ---- the start of the world

void forgetSky() {
    sessionWiring().sky = SessionSky{};
}

void installSessionCopters(bool createCopters) {
    GameWorld* room = gameWorld();
    if (!room) return;
    installCopterHooks(room->anmRegistry(), room, buildFlownCopter);
    if (createCopters) initHelicopters(*room->anmRegistry());
}

// The roadside objects' hooks, and with them the falling trees' maker as
// the moving bodies' tree-hit callback: the router's set-up hands it over,
// and it ran when the room began, before the hooks were there.
void setRoadsideHooks(AnmRegistry* registry, qvNetWorld* world) {
    installRoadsideHooks(registry, world);
    setNetMessageRouter(movingItemChannelId);
}

void installSessionRoadside() {
    GameWorld* room = gameWorld();
    if (!room) return;
    setRoadsideHooks(room->anmRegistry(), room);
    // The world's first modules registered their roadside objects before
    // these hooks were there.
    if (AnmRegistry* registry = room->anmRegistry()) loadWaitingRoadsideObjects(*registry);
}

void startLandscape(bool networkGame) {
    startSessionSea();
    installGameTerrainHost();
    startTerrainWorld(networkGame);
    // The simulation's start loaded the player's modules before the terrain
    // was made: it takes its materials and first camera from them now.
    for (const std::string& name : sessionWiring().objectModules) onTerrainModuleLoaded(name.c_str());
}

// The local station's place in the sorted list of the game's stations.
int sessionNetworkPlayerIndex() {
    return sessionStationIndex();
}

void placeSessionMtbTruck(const MtbPlace& place) {
    GameWorld* room = gameWorld();
    auto model = worldStartSteps().multiplayerTruckModel;
    if (!room) return;
    if (!model) {
        warning("No truck was chosen for the network game", 0);
        return;
    }
    registerMtbTruck(*room->anmRegistry(), place, model());
    // No simulation names the station's truck: its id is the player's.
    setLocalPlayerTruckId(place.truckId);
    // The world enters the module of the station's own truck, as it does
    // for the truck the simulation makes in the other worlds: the truck
    // loads with the module's objects.
    if (!room->findModule(kMtbModule)) {
        room->setFromMatrix(mtbTruckRecord(place, 0).matrix);
        room->switchRoom(kMtbModule, kMtbRoom);
    }
}

void startRoomReplay() {
    if (GameWorld* room = gameWorld()) startSessionReplay(*room);
}

const char* sessionDriverName() {
    const FrontEndHooks& h = frontEndHooks();
    const char* name = h.driverName ? h.driverName() : nullptr;
    return name ? name : "";
}

// ---- the player's side

void createTrafficLights() {
    if (GameWorld* room = gameWorld()) startTrafficLights(room);
}

// The cameras at the sky's start: the world view's pyramid from [EFFECTS]
// `xpyramid` (the outside view's when the viewer is outside).
void prepareSessionCameras() {
    if (GameWorld* room = gameWorld()) readXPyramid(room);
}

// The far distances of the mirror's camera and of the world's (the world's
// then follows the weather's view every frame).
void setSessionFarDistances(double mirror, double world) {
    if (SecondaryView* view = rearMirror().view) view->viewParams().farPlane = mirror;
    if (GameWorld* room = gameWorld()) room->viewParams().farPlane = world;
    if (RoomWeatherView* view = sessionWiring().weatherView.get()) view->keepFarPlane(world);
}

void loadSessionSky() {
    GameWorld* room = gameWorld();
    if (!room) return;
    SessionWiring& w = sessionWiring();
    if (!w.weatherView) w.weatherView = std::make_unique<RoomWeatherView>(*room);
    const SessionState& s = session();
    const GameOptions& o = gameOptions();
    SkySettings sky = sessionSkySteps();
    sky.world = room;
    sky.view = w.weatherView.get();
    qvCamera* camera = room->camera();
    sky.cameraModule = camera ? room->moduleNameOf(camera->root) : nullptr;
    sky.networkGame = o.networkRole != kRoleSingle;
    sky.accelerator = s.texture.acceleratorLevel > 0;
    sky.soundOn = soundIsOn() != 0;
    sky.textureState = s.texture.textureState;
    sky.detail1 = readIniInt("EFFECTS", "dtl", 100, kTruckIni);
    sky.detail2 = readIniInt("EFFECTS", "grf", 100, kTruckIni);
    sky.musicOn = o.musicOn != 0;
    // The sound page's volumes hold for the session: the effects volume is
    // the master volume, the music is heard at music × effects.
    if (const SoundScreen* sound = soundScreen()) {
        sky.musicVolume = sound->volumes.music;
        sky.masterVolume = sound->volumes.effects;
        soundSetMasterVolume(static_cast<float>(sound->volumes.effects * 0.01));
    }
    sky.wiperState = s.stat[2];
    const qvSysAppl* app = application();
    sky.english = app && app->language == 0;
    sky.startHour = s.startHour;
    sky.weatherPhase = s.weatherPhase;
    sky.weatherValue = s.weatherValue;
    sky.timeTempo = s.timeTempo;
    sky.weatherTempo = s.weatherTempo;
    w.sky = loadSkySettings(sky);
}

// A restart of a recorded or replayed game opens its recording again.
void reopenSessionRecording() {
    if (GameWorld* room = gameWorld())
        findTrackFile(room->history, gameOptions().recordingMode, typedRecordingName().c_str(),
                      selectedRecordingName().c_str());
}

// Leaving the room closes the recording the session opened.
void closeSessionRecording() {
    GameWorld* room = gameWorld();
    if (!room || !room->history.file) return;
    room->closeHistory();
    room->history.recording = 0;
}

// The green start light of a network game: the weather's clock, held
// since the session's start so that every station begins the day together,
// runs from now on. The head-up display keeps no start state of its own:
// its race read-outs follow the simulation's racing flags every frame.
void clearNetworkStartState() {
    if (weatherandtime* weather = currentWeather()) weather->weatherFlags &= ~kSharedWeather;
}

// The networked world's own start: the range of ids this station hands out
// follows its station index now (a guest learns its index on joining).
void startNetworkedWorld() {
    if (GameWorld* room = gameWorld()) room->updateNetIdBase();
}

void enableVehicleMotion() {
    vehicleSwitchWord |= kSwitchVehiclesMove;
}

void forgetSessionObjects() {
    forgetSky();
    forgetHelicopters();
    endHud();
    endSessionSea();
}

void deleteTerrain() {
    endGameWorld();
    uninstallGameTerrainHost();
    // The trees' records name the closed world's nodes, and the felled
    // trees' copies went with the moving bodies that carried them.
    releaseTreeRecords();
}

// ---- the end of the session

void endSession() {
    SessionWiring& w = sessionWiring();
    closeReplayPanel();
    // What the session kept back of the settings (the view width) goes to
    // the disk.
    platform::profileFlushWrites();
    setRoadsideHooks(nullptr, nullptr);
    uninstallCopterHooks();
    uninstallWorldObjectHooks();
    uninstallVehicleWiring();
    installSessionLinks(nullptr);
    installGameLink(nullptr);
    SessionGameLink& link = sessionGameLink();
    link.world = nullptr;
    link.gate = nullptr;
    setSessionSimulationGate(nullptr);
    uninstallRoomHooks();
    setCopterGameLink(nullptr);
    installVehicleGameLink(nullptr);
    installPlayerLogoQuery(nullptr);
    installWorldEventGame(WorldEventGame{});
    SavedGameLink& saves = savedGameLink();
    if (saves.registry == sessionRegistry) saves.registry = nullptr;
    if (saves.storeObjectPositions == storeSessionObjectPositions) saves.storeObjectPositions = nullptr;
    w.vehicleLink.reset();
    w.gate.reset();
    w.viewerLink.reset();
    w.weatherView.reset();
    w.sky = SessionSky{};
    w.objectModules.clear();
}

// What the vehicles, the computer drivers and the world's handling of
// the players' messages need of the session, before the simulation starts.
void installVehicleLinks(GameWorld& room) {
    SessionWiring& w = sessionWiring();
    const GameOptions& o = gameOptions();
    w.vehicleLink = std::make_unique<GameVehicleLink>(room);
    installVehicleGameLink(w.vehicleLink.get());
    const bool liveAbsent =
        platform::profileGetString(kTruckIni, "EFFECTS", "live_absent", "off", kWiringSwitchTextLength) == "on";
    ComputerDriverSettings& drivers = computerDriverSettings();
    drivers.arcade = o.arcadeOption != 0;
    drivers.liveAbsent = liveAbsent;
    drivers.networkGame = o.networkRole != kRoleSingle;
    WorldEventGame events;
    events.registry = room.anmRegistry();
    events.networkGame = o.networkRole != kRoleSingle;
    events.liveAbsent = liveAbsent;
    events.findFreeAnmIndex = stationTruckAnmIndex;
    events.placeView = placeSessionView;
    answerWorldEvents(events);
    installWorldEventGame(events);
    resetWorldEvents();
    // A save stores the world objects' places from their vehicles first.
    SavedGameLink& saves = savedGameLink();
    if (!saves.registry) saves.registry = sessionRegistry;
    if (!saves.storeObjectPositions) saves.storeObjectPositions = storeSessionObjectPositions;
}

}  // namespace

ViewerSettings viewerSettingsFrom(const TruckSettings& t) {
    ViewerSettings v;
    for (int i = 0; i < kLookSteps && i < kViewModes; ++i) {
        v.maskXview0[i] = t.maskXview0[i];
        v.maskYview0[i] = t.maskYview0[i];
        v.maskYview1[i] = t.maskYview1[i];
    }
    v.kmph = t.kmph;
    v.showGuilty = t.showGuilty;
    v.traceVeh = t.traceVeh;
    v.roadTraceLevel = t.traceRoad;
    v.bolvanShow = t.bolvanShow;
    v.prnDynamics = t.prnDynamics;
    v.prnTimeStatistics = t.prnTimeStatistics;
    v.prnSlave = t.prnSlave;
    v.prnJoy = t.prnJoy;
    return v;
}

RoomWeatherView* sessionWeatherView() {
    return sessionWiring().weatherView.get();
}

SessionWipers* sessionWipers() {
    return sessionWiring().sky.wipers;
}

void buildSessionWorld() {
    GameWorld* room = gameWorld();
    if (!room) return;
    SessionWiring& w = sessionWiring();
    const GameOptions& o = gameOptions();
    room->activate();

    SessionGameLink& link = sessionGameLink();
    link.world = room;
    link.gate = nullptr;
    setSessionSimulationGate(nullptr);
    w.gate.reset();
    if (o.networkRole != kRoleSingle && room->station()) {
        w.gate = std::make_unique<SimulationGate>(room->station()->gate(), room->framePacket);
        link.gate = w.gate.get();
        setSessionSimulationGate(w.gate.get());
    }
    installVehicleLinks(*room);
    installVehicleWiring(*room);
    // The world's events show their banners on the head-up display.
    WorldEventGame& events = worldEventGame();
    events.showScreenMessage = showScreenMessage;
    events.setRaceDisplay = setRaceDisplay;
    // The simulation's rules: its data files, the population of a new game
    // with the player's truck, and the players' work in every cycle.
    installAiRules();
    loadWorld(*room, &link, readIniInt("EFFECTS", "dtl", 100, kTruckIni),
              readIniInt("EFFECTS", "grf", 100, kTruckIni));
    prepareWorldAfterLoad(*room);
    // The simulation's players are there now: their company logos show on
    // the vehicles.
    installPlayerLogoQuery(sessionPlayerLogo);
    findTrackFile(room->history, o.recordingMode, typedRecordingName().c_str(),
                  selectedRecordingName().c_str());
    openReplayPanel(*room);
    // The in-game screens the game has registered, over the whole screen.
    if (qvSysAppl* app = application(); app && app->baseView)
        createGameScreens(app->baseView, SurfaceRect{0, 0, app->width, app->height});
    installSessionLinks(room);
    setCopterGameLink(&w.copterLink);
    installRoomHooks();
    room->networkRole = static_cast<NetworkRole>(o.networkRole);
    room->begin();
    finishWorldEntry(*room);
    if (auto build = gameHooks().buildEscMenu) build();
}

// The engine's share of the second detail setting: below 60 the engine
// draws plain fog without multi-texturing (the world's own flag is set by
// the load); below 30, or without textures, the device is not asked for it
// either, which the same flag keeps.
void setSessionRenderDetail(bool simpleFog, bool noCapability) {
    if (simpleFog || noCapability)
        globalRenderFlags |= kRenderNoMultiTexture;
    else
        globalRenderFlags &= ~kRenderNoMultiTexture;
}

// The game's part of the way to a fatal exit: where the player's truck
// stood, the frames stopped when another thread failed, and the simulation
// shut down (the music follows in the menu's step of the chain).
void beforeGameFatalExit() {
    if (_Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr) {
        const qvVector p = vehicle->getM().row[3];
        const qvNode* room = vehicle->getRoom();
        char text[192];
        std::snprintf(text, sizeof text, "Pos=%f,%f,%f. Room=%s", p.x, p.y, p.z,
                      room && room->getName() ? room->getName() : "");
        warning(text, 0);
    }
    stopForeignThread();
    clearTasks();
    shutdownAI();
}

SkySettings sessionSkySteps() {
    SkySettings sky;
    sky.prepareCameras = prepareSessionCameras;
    sky.setFarDistances = setSessionFarDistances;
    return sky;
}

int32_t sessionPlayerLogo(PlayerId player) {
    return findPlayerRecord(player) ? getPlayerLogo(player) : -1;
}

void installSessionWiring() {
    SessionSteps& s = sessionSteps();
    fillEmptyHook(&SessionSteps::videoMemory, s, displayVideoMemory);
    fillEmptyHook(&SessionSteps::physicalMemory, s, platform::physicalMemoryBytes);
    fillEmptyHook(&SessionSteps::setDisplayMode, s, setSessionDisplayMode);
    fillEmptyHook(&SessionSteps::restoreFrontEndDisplay, s, returnToMenuDisplay);
    fillEmptyHook(&SessionSteps::loadResourceSet, s, loadCommonResourceSet);
    fillEmptyHook(&SessionSteps::clearBaseScreen, s, clearBaseScreen);
    fillEmptyHook(&SessionSteps::buildWorld, s, buildSessionWorld);
    fillEmptyHook(&SessionSteps::endSession, s, endSession);
    fillEmptyHook(&SessionSteps::clearRecordCheck, s, clearRecordCheck);
    fillEmptyHook(&SessionSteps::singleGameSliders, s, singleGameSliders);
    installSessionDisplaySteps();
    fillEmptyHook(&FrontEndHooks::beforeFatalExit, frontEndHooks(), beforeGameFatalExit);
    installFrontEndAnswers();
    WorldLoadSteps load = installedWorldLoadSteps();
    // The replay panel needs the recording file, which is found after the
    // load: `buildSessionWorld` opens it then.
    if (!load.openReplayPanel) load.openReplayPanel = [] {};
    if (!load.applyStartupPalette) load.applyStartupPalette = applyStartupPalette;
    if (!load.setRenderDetail) load.setRenderDetail = setSessionRenderDetail;
    installWorldLoadSteps(load);
    installGameSession();
    installSaveWiring();
    installEscMenu();
    installInGameScreenAnswers();
    installSoundScreenAnswers();
    installWheelScreenAnswers();
    installGraphicsAnswers();
    installGameEventServices();
    installGameMessageLink();
    installFrontEndNetwork();

    WorldStartSteps& k = worldStartSteps();
    fillEmptyHook(&WorldStartSteps::forgetSessionObjects, k, forgetSky);
    fillEmptyHook(&WorldStartSteps::driverName, k, sessionDriverName);
    fillEmptyHook(&WorldStartSteps::networkTruckName, k, multiplayerTruckModel);
    fillEmptyHook(&WorldStartSteps::installCopterHooks, k, installSessionCopters);
    fillEmptyHook(&WorldStartSteps::installRoadsideHooks, k, installSessionRoadside);
    fillEmptyHook(&WorldStartSteps::startLandscape, k, startLandscape);
    fillEmptyHook(&WorldStartSteps::buildRoadMap, k, static_cast<void (*)()>(buildRoadMap));
    fillEmptyHook(&WorldStartSteps::openSavedGame, k, openSavedGameForStart);
    fillEmptyHook(&WorldStartSteps::closeSavedGame, k, closeSavedGameForStart);
    fillEmptyHook(&WorldStartSteps::startReplay, k, startRoomReplay);
    fillEmptyHook(&WorldStartSteps::placeMtbTruck, k, placeSessionMtbTruck);
    fillEmptyHook(&WorldStartSteps::networkPlayerIndex, k, sessionNetworkPlayerIndex);
    // The room's restart has just begun its first frame: the task manager's
    // frame count, the clock and the replicated entries start from zero.
    fillEmptyHook(
        &WorldStartSteps::setFirstFrame, k, +[] {});
    fillEmptyHook(&WorldStartSteps::startNetworkWorld, k, startNetworkedWorld);
    StartLightSteps light = installedStartLightSteps();
    if (!light.clearStartState) light.clearStartState = clearNetworkStartState;
    installStartLightSteps(light);

    PlayerSessionSteps& p = playerSessionSteps();
    installPlayerSessionWiring();
    fillEmptyHook(&PlayerSessionSteps::createTrafficLight, p, createTrafficLights);
    fillEmptyHook(&PlayerSessionSteps::loadSkySettings, p, loadSessionSky);
    fillEmptyHook(&PlayerSessionSteps::startSimulationCycle, p, startXCycleTask);
    fillEmptyHook(&PlayerSessionSteps::forgetSessionObjects, p, forgetSessionObjects);
    fillEmptyHook(&PlayerSessionSteps::deleteTerrain, p, deleteTerrain);
    fillEmptyHook(&PlayerSessionSteps::createInfoTask, p, startWorldEvents);
    fillEmptyHook(&PlayerSessionSteps::enableVehicleMotion, p, enableVehicleMotion);
    fillEmptyHook(&PlayerSessionSteps::closeOwnRecording, p, closeSessionRecording);
    // A replay is told by the recording mode: the viewer keeps no mark.
    fillEmptyHook(
        &PlayerSessionSteps::setViewerReplayFlag, p, +[] {});
    // The board's pieces read the network role themselves and its switches
    // are the session's panel switches: the state object holds nothing more.
    fillEmptyHook(
        &PlayerSessionSteps::createStateObject, p, +[](bool) {});
    // The icons are drawn from the picture set every frame: none are kept.
    fillEmptyHook(
        &PlayerSessionSteps::clearShownIcons, p, +[] {});
    // The room's leave releases the modules' animated effects (game_world.cpp).
    fillEmptyHook(
        &PlayerSessionSteps::releaseTaskNodeArrays, p, +[] {});
    fillEmptyHook(&GameHooks::reopenRecording, gameHooks(), reopenSessionRecording);
    fillEmptyHook(&GameHooks::addScore, gameHooks(), static_cast<void (*)(double)>(addScore));
    fillEmptyHook(
        &GameHooks::recordMode, gameHooks(), +[] { return gameOptions().recordingMode; });
    fillEmptyHook(
        &GameHooks::networkGame, gameHooks(), +[] { return networkGame(); });
    // The popups wait by the game clock.
    fillEmptyHook(
        &FrontEndHooks::now, frontEndHooks(), +[] { return gameTime(); });
    installHudSessionSteps();
}

void uninstallSessionWiring() {
    endSession();
    installSessionSteps(SessionSteps{});
    installWorldStartSteps(WorldStartSteps{});
    installStartLightSteps(StartLightSteps{});
    installWorldLoadSteps(WorldLoadSteps{});
    installPlayerSessionSteps(PlayerSessionSteps{});
    // The simulation's rules the session installed: a world loaded later
    // in the process reads only its roads unless it installs its own.
    installLifeCycleHooks(LifeCycleHooks{});
    installCycleHooks(CycleHooks{});
}
