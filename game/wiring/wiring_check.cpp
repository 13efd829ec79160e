// The game's wiring registry: every hook table and link through which the
// libraries and the game's lower rooms ask the game, by name.
#include "game/wiring/wiring_check.h"

#include <cstdio>
#include <string>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/population_hooks.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "effects/effects_link.h"
#include "effects/fireballs.h"
#include "effects/frame_tasks.h"
#include "effects/installed_lamp_hooks.h"
#include "engine/control_measures.h"
#include "engine/installed_hooks.h"
#include "engine/sound_device_hooks.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/graphics_screen.h"
#include "game/hud/hud_link.h"
#include "game/hud/hud_overlays.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/radio_screen.h"
#include "game/in_game/replay_control_screen.h"
#include "game/in_game/result_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/service_screen.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/status_screen.h"
#include "game/in_game/talk_link.h"
#include "game/in_game/vehicle_takeover.h"
#include "game/in_game/wheel_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/session/session_links.h"
#include "game/session/session_loading.h"
#include "game/session/session_sky.h"
#include "game/session/session_tables.h"
#include "game/session/wiper_control.h"
#include "game/session/world_objects.h"
#include "game/session/world_start.h"
#include "game/wiring/session_wiring.h"
#include "game/world/world_event_screens.h"
#include "game/world/world_event_services.h"
#include "physics/fatal_report.h"
#include "terrain/terrain_host.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/visuals/vehicle_visuals.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/vehicle_sounds.h"
#include "viewer/viewer_link.h"

namespace {

// Lists the hook tables by name, each with the scope that decides which check asks about it:
// `checkProgramWiring` asks for the kProgram ones, `checkSessionWiring` and `hookTableGaps` for
// the kSession ones. Nothing is installed here; other code fills the tables, and this list only
// says what has to be filled. A hook that should be asked for needs its line here, under the
// struct that owns it. `gameWiring` runs this once, before `registerLinks`.
void registerTables(WiringRegistry& r) {
    // Session scope means that empty entries are no reason to stop the program at its start; they
    // count only once a session begins.
    r.table("RuleCycleSteps", WiringScope::kSession, ruleCycleSteps,
           {
            WIRED(RuleCycleSteps, killDelayedPlayers),
            WIRED(RuleCycleSteps, checkRaceCheckPoints),
            WIRED(RuleCycleSteps, checkTrialCheckPoints),
            WIRED(RuleCycleSteps, provideNoncontradictoryPositions),
            WIRED(RuleCycleSteps, checkRaceTimeLimit),
            WIRED(RuleCycleSteps, updateAdvancementsRegular),
            WIRED(RuleCycleSteps, reportCompetitionState),
            WIRED(RuleCycleSteps, updatePlayerRooms),
            WIRED(RuleCycleSteps, updatePlayerBoxes),
            WIRED(RuleCycleSteps, synchronizePlayers),
            WIRED(RuleCycleSteps, reUncontradict),
            WIRED(RuleCycleSteps, getNoncontradictoryPositionLong),
           });
    // Put at session scope like the rule steps above, so both are asked for together when a
    // session starts.
    r.table("PopulationHooks", WiringScope::kSession, populationHooks,
           {
            WIRED(PopulationHooks, stockDealers),
            WIRED(PopulationHooks, goHireIt),
            WIRED(PopulationHooks, sendNewPlayer),
           });
    // `resetSimulation` and `afterCompetitionReschedule` are asked for even in a session that may
    // never reach them: the check wants the whole table filled, not just the entries used early.
    r.table("CycleHooks", WiringScope::kSession, cycleHooks,
           {
            WIRED(CycleHooks, livePlayerCoordinates),
            WIRED(CycleHooks, livePlayerReportedPlace),
            WIRED(CycleHooks, checkPlayers),
            WIRED(CycleHooks, afterTask),
            WIRED(CycleHooks, resetSimulation),
            WIRED(CycleHooks, afterCompetitionReschedule),
           });
    // `updatePlayerRooms` is also the name of an entry in RuleCycleSteps. The two are members of
    // different structs, so filling one leaves the other empty, and each is listed under its own
    // table.
    r.table("LifeCycleHooks", WiringScope::kSession, lifeCycleHooks,
           {
            WIRED(LifeCycleHooks, loadDataTables),
            WIRED(LifeCycleHooks, readGameSetup),
            WIRED(LifeCycleHooks, setRaceStartGate),
            WIRED(LifeCycleHooks, shuffleEntityModels),
            WIRED(LifeCycleHooks, buildStationList),
            WIRED(LifeCycleHooks, loadSavedState),
            WIRED(LifeCycleHooks, resumeLoadedPlayers),
            WIRED(LifeCycleHooks, populateWorld),
            WIRED(LifeCycleHooks, placeStartPresents),
            WIRED(LifeCycleHooks, markRaceAssembled),
            WIRED(LifeCycleHooks, setStartTimers),
            WIRED(LifeCycleHooks, updatePlayerRooms),
            WIRED(LifeCycleHooks, settlePlayers),
            WIRED(LifeCycleHooks, gameStarted),
            WIRED(LifeCycleHooks, gameEnded),
           });
    // Program scope: both spawners have to be in place by the time `checkProgramWiring` runs, long
    // before a world exists to burn in.
    r.table("FireballSpawners", WiringScope::kProgram, fireballSpawners,
           {
            WIRED(FireballSpawners, burst),
            WIRED(FireballSpawners, fire),
           });
    // Both glow entries and the reflection are listed singly, so a table filled only in part is
    // still reported.
    r.table("LampDrawHooks", WiringScope::kProgram, installedLampDrawHooks,
           {
            WIRED(LampDrawHooks, reflection),
            WIRED(LampDrawHooks, glowA),
            WIRED(LampDrawHooks, glowB),
           });
    // `textWidth` and `textWidthN` are separate entries; a table that supplies only one of them
    // still counts as having a gap.
    r.table("ControlMeasures", WiringScope::kProgram, installedControlMeasures,
           {
            WIRED(ControlMeasures, textureSize),
            WIRED(ControlMeasures, maskSize),
            WIRED(ControlMeasures, textWidth),
            WIRED(ControlMeasures, textWidthN),
            WIRED(ControlMeasures, charWidth),
            WIRED(ControlMeasures, fontHeight),
            WIRED(ControlMeasures, defaultCharWidth),
           });
    // `setMasterVolume` here is the device's own slot. SessionSteps and SoundScreenSteps each have
    // an entry of that name too, and all three must be filled.
    r.table("SoundDeviceHooks", WiringScope::kProgram, soundDeviceHooks,
           {
            WIRED(SoundDeviceHooks, open),
            WIRED(SoundDeviceHooks, close),
            WIRED(SoundDeviceHooks, setMasterVolume),
            WIRED(SoundDeviceHooks, shutdown),
            WIRED(SoundDeviceHooks, stopStale),
           });
    // Checked at the program's start because overlays are a program-wide service here, not one
    // that comes and goes with a session.
    r.table("OverlayHooks", WiringScope::kProgram, installedOverlayHooks,
           {
            WIRED(OverlayHooks, loadFont),
            WIRED(OverlayHooks, freeFont),
            WIRED(OverlayHooks, drawText),
            WIRED(OverlayHooks, writeTga),
            WIRED(OverlayHooks, drawCursor),
            WIRED(OverlayHooks, frameStart),
           });
    // The root and the sub surface makers are asked for as a pair; one without the other is
    // reported.
    r.table("SurfaceFactory", WiringScope::kProgram, installedSurfaceFactory,
           {
            WIRED(SurfaceFactory, makeRoot),
            WIRED(SurfaceFactory, makeSub),
           });
    // These steps act on a running session, yet they are program scope: they must be filled once
    // at start-up and not anew for each session. `sendToAll` and `showResult` also occur in
    // FrontEndHooks, as separate slots.
    r.table("EscMenuSteps", WiringScope::kProgram, escMenuSteps,
           {
            WIRED(EscMenuSteps, roomFrames),
            WIRED(EscMenuSteps, serviceScreenShown),
            WIRED(EscMenuSteps, showResult),
            WIRED(EscMenuSteps, sendToAll),
            WIRED(EscMenuSteps, stopMusic),
            WIRED(EscMenuSteps, towTarget),
            WIRED(EscMenuSteps, quitToMainMenu),
            WIRED(EscMenuSteps, closeRecording),
            WIRED(EscMenuSteps, hideRearMirror),
            WIRED(EscMenuSteps, closeNetworkSession),
           });
    // The front end runs before any session, so its hooks have to be complete at the program's
    // start, `startGame` and `beginNewGame` included. A step meant for both this table and
    // another, such as `driverName` in WorldStartSteps, has to be set in each.
    r.table("FrontEndHooks", WiringScope::kProgram, frontEndHooks,
           {
            WIRED(FrontEndHooks, openSession),
            WIRED(FrontEndHooks, closeSession),
            WIRED(FrontEndHooks, gateOpen),
            WIRED(FrontEndHooks, joinedAsGuest),
            WIRED(FrontEndHooks, joinRefused),
            WIRED(FrontEndHooks, requestJoinAsGuest),
            WIRED(FrontEndHooks, pollSessionSetup),
            WIRED(FrontEndHooks, hostStation),
            WIRED(FrontEndHooks, hosting),
            WIRED(FrontEndHooks, joinNetGroup),
            WIRED(FrontEndHooks, answerJoinRequests),
            WIRED(FrontEndHooks, sendToAll),
            WIRED(FrontEndHooks, stationCount),
            WIRED(FrontEndHooks, setStationCount),
            WIRED(FrontEndHooks, provider),
            WIRED(FrontEndHooks, hostChoices),
            WIRED(FrontEndHooks, takeHostChoices),
            WIRED(FrontEndHooks, startGame),
            WIRED(FrontEndHooks, driverName),
            WIRED(FrontEndHooks, showResult),
            WIRED(FrontEndHooks, driverProfileReadable),
            WIRED(FrontEndHooks, loadDeviceControls),
            WIRED(FrontEndHooks, saveDeviceControls),
            WIRED(FrontEndHooks, clearDriverFromMultiplayer),
            WIRED(FrontEndHooks, setDisplayMarker),
            WIRED(FrontEndHooks, applyLoadPalette),
            WIRED(FrontEndHooks, closeGameForClip),
            WIRED(FrontEndHooks, resumeGameAfterClip),
            WIRED(FrontEndHooks, beginNewGame),
            WIRED(FrontEndHooks, beforeFatalExit),
            WIRED(FrontEndHooks, now),
           });
    // This table must stay at session scope: its session entries are put in for a session and
    // taken off again when the game is left, so asking at the program's start would find them
    // empty and end the program. Hooks such as `playMovie`, `quitToMainMenu` and `viewerInput`
    // have namesakes in other tables, which are separate slots.
    r.table("GameHooks", WiringScope::kSession, gameHooks,
           {
            WIRED(GameHooks, viewerExists),
            WIRED(GameHooks, viewerInput),
            WIRED(GameHooks, createViewer),
            WIRED(GameHooks, createTrafficLight),
            WIRED(GameHooks, forgetViewer),
            WIRED(GameHooks, applyDrivingControls),
            WIRED(GameHooks, foregroundBodies),
            WIRED(GameHooks, dumpViolations),
            WIRED(GameHooks, createRearMirror),
            WIRED(GameHooks, informationPageKey),
            WIRED(GameHooks, drawOverlays),
            WIRED(GameHooks, pagerResetBoard),
            WIRED(GameHooks, createCabView),
            WIRED(GameHooks, createMainMenu),
            WIRED(GameHooks, startGameWorld),
            WIRED(GameHooks, startPlayerSession),
            WIRED(GameHooks, moduleLoaded),
            WIRED(GameHooks, releaseWorldObjects),
            WIRED(GameHooks, releaseSessionObjects),
            WIRED(GameHooks, takeMovieRequest),
            WIRED(GameHooks, playMovie),
            WIRED(GameHooks, quitToMainMenu),
            WIRED(GameHooks, recordMode),
            WIRED(GameHooks, networkGame),
            WIRED(GameHooks, reopenRecording),
            WIRED(GameHooks, tellLinkLost),
            WIRED(GameHooks, buildEscMenu),
            WIRED(GameHooks, openEscMenu),
            WIRED(GameHooks, worldMenuCommand),
            WIRED(GameHooks, triggerMine),
            WIRED(GameHooks, addScore),
            WIRED(GameHooks, gameStateMessage),
            WIRED(GameHooks, createWorldObject),
            WIRED(GameHooks, addVehicleOrCopterObject),
           });
    // Program scope although the steps serve a session: `buildWorld` and the display steps are
    // what bring a session about, so they must be in place before the first one.
    // `installSessionWiring` fills the ones left empty, and therefore has to run before
    // `checkProgramWiring`.
    r.table("SessionSteps", WiringScope::kProgram, sessionSteps,
           {
            WIRED(SessionSteps, videoMemory),
            WIRED(SessionSteps, physicalMemory),
            WIRED(SessionSteps, setDisplayMode),
            WIRED(SessionSteps, restoreFrontEndDisplay),
            WIRED(SessionSteps, loadResourceSet),
            WIRED(SessionSteps, closeMainMenu),
            WIRED(SessionSteps, showLoadingScreen),
            WIRED(SessionSteps, drawLoadingStep),
            WIRED(SessionSteps, playMovie),
            WIRED(SessionSteps, showLargeModeNotice),
            WIRED(SessionSteps, clearRecordCheck),
            WIRED(SessionSteps, clearBaseScreen),
            WIRED(SessionSteps, switchMenuCluster),
            WIRED(SessionSteps, restoreFrontEnd),
            WIRED(SessionSteps, restoreNormalPointer),
            WIRED(SessionSteps, endSession),
            WIRED(SessionSteps, buildWorld),
            WIRED(SessionSteps, singleGameSliders),
            WIRED(SessionSteps, showSystemCursor),
            WIRED(SessionSteps, setDepthBufferFlags),
            WIRED(SessionSteps, chooseTextureFormat),
            WIRED(SessionSteps, resetReplayPosition),
            WIRED(SessionSteps, setMasterVolume),
           });
    // `noAccelerator` is asked for like the other probes; the check looks at whether the probe is
    // there, not at what it would answer.
    r.table("GraphicsProbes", WiringScope::kProgram, installedGraphicsProbes,
           {
            WIRED(GraphicsProbes, testMode),
            WIRED(GraphicsProbes, processorMhz),
            WIRED(GraphicsProbes, noAccelerator),
           });
    // Session scope, unlike OverlayHooks: the panel and the mirror are drawn for a running
    // session, so they may be empty before one.
    r.table("HudPanelHooks", WiringScope::kSession, hudPanelHooks,
           {
            WIRED(HudPanelHooks, drawInfoPanel),
            WIRED(HudPanelHooks, drawRearMirror),
           });
    // Holds both the steps that set up the player's side and those that take it down, such as
    // `releaseMirror` and `deleteTerrain`. Checking them together at the program's start brings a
    // missing release step to light before any session has to be left. `createTrafficLight` is a
    // different slot from the one in GameHooks.
    r.table("PlayerSessionSteps", WiringScope::kProgram, playerSessionSteps,
           {
            WIRED(PlayerSessionSteps, restoreEventState),
            WIRED(PlayerSessionSteps, playerVehicleExists),
            WIRED(PlayerSessionSteps, loadPlayerTruck),
            WIRED(PlayerSessionSteps, attachViewer),
            WIRED(PlayerSessionSteps, coupleSemitrailer),
            WIRED(PlayerSessionSteps, updateCargoMass),
            WIRED(PlayerSessionSteps, applyWheelOption),
            WIRED(PlayerSessionSteps, setSelfDriving),
            WIRED(PlayerSessionSteps, loadRoadMapMasks),
            WIRED(PlayerSessionSteps, setUpMirror),
            WIRED(PlayerSessionSteps, setViewerReplayFlag),
            WIRED(PlayerSessionSteps, createStateObject),
            WIRED(PlayerSessionSteps, createInfoTask),
            WIRED(PlayerSessionSteps, createPager),
            WIRED(PlayerSessionSteps, showJoinedBanner),
            WIRED(PlayerSessionSteps, createTrafficLight),
            WIRED(PlayerSessionSteps, loadSkySettings),
            WIRED(PlayerSessionSteps, enableVehicleMotion),
            WIRED(PlayerSessionSteps, startSimulationCycle),
            WIRED(PlayerSessionSteps, loadBackgrounds),
            WIRED(PlayerSessionSteps, clearShownIcons),
            WIRED(PlayerSessionSteps, openConnectionScreen),
            WIRED(PlayerSessionSteps, releaseTaskNodeArrays),
            WIRED(PlayerSessionSteps, closeOwnRecording),
            WIRED(PlayerSessionSteps, releaseMirror),
            WIRED(PlayerSessionSteps, forgetSessionObjects),
            WIRED(PlayerSessionSteps, deleteTerrain),
           });
    // `viewerInput` also stands in GameHooks, but there it is session scope. This one has to be
    // filled from the program's start on.
    r.table("ReplayPanelSteps", WiringScope::kProgram, installedReplayPanelSteps,
           {
            WIRED(ReplayPanelSteps, inCockpit),
            WIRED(ReplayPanelSteps, cameraMode),
            WIRED(ReplayPanelSteps, functionKeysToRoom),
            WIRED(ReplayPanelSteps, roomKey),
            WIRED(ReplayPanelSteps, viewerInput),
            WIRED(ReplayPanelSteps, restart),
            WIRED(ReplayPanelSteps, endReplay),
           });
    // `openEscMenu` and `quitToMainMenu` are also entries of GameHooks; these slots serve the
    // in-game screens and are checked earlier, at program scope.
    r.table("InGameScreenSteps", WiringScope::kProgram, installedInGameScreenSteps,
           {
            WIRED(InGameScreenSteps, openEscMenu),
            WIRED(InGameScreenSteps, quitToMainMenu),
            WIRED(InGameScreenSteps, resumeWorld),
            WIRED(InGameScreenSteps, restartWorld),
            WIRED(InGameScreenSteps, setLoadName),
            WIRED(InGameScreenSteps, tell),
            WIRED(InGameScreenSteps, tellAfterRestart),
           });
    // Saving needs a running world to read from, so the link's entries are asked for only at a
    // session's start.
    r.table("SavedGameLink", WiringScope::kSession, savedGameLink,
           {
            WIRED(SavedGameLink, storeObjectPositions),
            WIRED(SavedGameLink, saveSimulation),
            WIRED(SavedGameLink, environment),
            WIRED(SavedGameLink, playerValues),
            WIRED(SavedGameLink, registry),
            WIRED(SavedGameLink, previewSource),
            WIRED(SavedGameLink, palette),
            WIRED(SavedGameLink, localTime),
            WIRED(SavedGameLink, checkSimulation),
           });
    // A table of a single step is still registered, so that forgetting it is reported by name like
    // a gap in a large table.
    r.table("StartLightSteps", WiringScope::kProgram, installedStartLightSteps,
           {
            WIRED(StartLightSteps, clearStartState),
           });
    // Has to be filled at start-up, since these steps are used while a world is being loaded and a
    // check at the session's start could come too late for them.
    r.table("WorldLoadSteps", WiringScope::kProgram, installedWorldLoadSteps,
           {
            WIRED(WorldLoadSteps, openReplayPanel),
            WIRED(WorldLoadSteps, applyStartupPalette),
            WIRED(WorldLoadSteps, setRenderDetail),
           });
    // `sessionSkySteps` returns its settings by value, so the function itself is handed over, not
    // a table that lives somewhere. Only the two camera steps are listed, because the other
    // members of SkySettings are values of the session and not hooks to be answered.
    r.entries("SkySettings", WiringScope::kSession, sessionSkySteps,
           {
            WIRED(SkySettings, prepareCameras),
            WIRED(SkySettings, setFarDistances),
           });
    // The volume entries belong to the sound screen alone; filling SoundDeviceHooks or
    // SessionSteps does not fill `setMasterVolume` here.
    r.table("SoundScreenSteps", WiringScope::kProgram, installedSoundScreenSteps,
           {
            WIRED(SoundScreenSteps, setMasterVolume),
            WIRED(SoundScreenSteps, setMusicVolume),
            WIRED(SoundScreenSteps, startMusic),
            WIRED(SoundScreenSteps, stopMusic),
           });
    // Kept at program scope with the other screens' steps, while PlayerSessionSteps has its own
    // `applyWheelOption` for the session's start.
    r.table("WheelScreenSteps", WiringScope::kProgram, installedWheelScreenSteps,
           {
            WIRED(WheelScreenSteps, setAutoGear),
            WIRED(WheelScreenSteps, viewerOptions),
           });
    // The wipers belong to a session, so the link may be empty outside one. `recording` and
    // `replaying` are asked for in every kind of session, including one that does neither.
    r.table("WiperLink", WiringScope::kSession, wiperLink,
           {
            WIRED(WiperLink, actionDown),
            WIRED(WiperLink, viewer),
            WIRED(WiperLink, recording),
            WIRED(WiperLink, replaying),
            WIRED(WiperLink, replayedState),
            WIRED(WiperLink, send),
            WIRED(WiperLink, playWiperSound),
           });
    // `sendsStates` and `sendObjectState` are required even where no states are sent, because the
    // check does not look at the kind of session.
    r.table("WorldObjectLink", WiringScope::kSession, installedWorldObjectLink,
           {
            WIRED(WorldObjectLink, worldTime),
            WIRED(WorldObjectLink, hitsAllowed),
            WIRED(WorldObjectLink, sendsStates),
            WIRED(WorldObjectLink, sendObjectState),
           });
    // These steps start a session's world, so they are wanted before the first session.
    // `startNetworkWorld` and `startReplay` must be filled even if the player only ever starts
    // single games. `forgetSessionObjects` is a separate slot from the one in PlayerSessionSteps.
    r.table("WorldStartSteps", WiringScope::kProgram, worldStartSteps,
           {
            WIRED(WorldStartSteps, forgetSessionObjects),
            WIRED(WorldStartSteps, networkPlayerIndex),
            WIRED(WorldStartSteps, placeMtbTruck),
            WIRED(WorldStartSteps, multiplayerTruckModel),
            WIRED(WorldStartSteps, setFirstFrame),
            WIRED(WorldStartSteps, openSavedGame),
            WIRED(WorldStartSteps, closeSavedGame),
            WIRED(WorldStartSteps, startSimulation),
            WIRED(WorldStartSteps, driverName),
            WIRED(WorldStartSteps, networkTruckName),
            WIRED(WorldStartSteps, buildRoadMap),
            WIRED(WorldStartSteps, installCopterHooks),
            WIRED(WorldStartSteps, installRoadsideHooks),
            WIRED(WorldStartSteps, startLandscape),
            WIRED(WorldStartSteps, startNetworkWorld),
            WIRED(WorldStartSteps, startReplay),
           });
    // The terrain asks for the room's camera and drawing target, which exist with a session; hence
    // session scope.
    r.table("TerrainHost", WiringScope::kSession, terrainHost,
           {
            WIRED(TerrainHost, roomCamera),
            WIRED(TerrainHost, isMainView),
            WIRED(TerrainHost, drawTarget),
           });
    // Session scope, whereas the lamp drawing of LampDrawHooks is program scope; a new drawing
    // hook goes to the table whose lifetime matches its own.
    r.table("VehicleDrawHooks", WiringScope::kSession, vehicleDrawHooks,
           {
            WIRED(VehicleDrawHooks, rearLamps),
            WIRED(VehicleDrawHooks, hornKey),
            WIRED(VehicleDrawHooks, lightsAndLogo),
           });
    // Registered through `entries` like SkySettings and not through `table`, so keep the same call
    // when adding a hook here.
    r.entries("WorldEventGame", WiringScope::kSession, worldEventGame,
           {
            WIRED(WorldEventGame, findFreeAnmIndex),
            WIRED(WorldEventGame, placeView),
            WIRED(WorldEventGame, announceLocalPlayer),
            WIRED(WorldEventGame, showScreenMessage),
            WIRED(WorldEventGame, setRaceDisplay),
            WIRED(WorldEventGame, raceFinished),
            WIRED(WorldEventGame, timeOut),
            WIRED(WorldEventGame, createVehicleObject),
            WIRED(WorldEventGame, createSemitrailerObject),
            WIRED(WorldEventGame, simVehicleClusterSize),
           });
    // `read` and `consumed` are asked for as a pair, at the program's start.
    r.table("VehicleSoundReader", WiringScope::kProgram, vehicleSoundReader,
           {
            WIRED(VehicleSoundReader, read),
            WIRED(VehicleSoundReader, consumed),
           });
    // The service and result screens reached from world events are checked at the program's start,
    // while the world events' own hooks just above wait for the session.
    r.table("WorldEventScreens", WiringScope::kProgram, answeredWorldEventScreens,
            {
                WIRED(WorldEventScreens, openServiceScreen),
                WIRED(WorldEventScreens, closeServiceScreen),
                WIRED(WorldEventScreens, serviceScreenActive),
                WIRED(WorldEventScreens, showResult),
            });
}

// Lists the links, which are answered as a whole: each is given by name with a test that says
// whether it is there, instead of a list of entries. A test that yields false makes the link a gap
// of its scope.
void registerLinks(WiringRegistry& r) {
    // The test is passed uncalled, so it can be asked again at a later check instead of fixing the
    // answer when the registry is built.
    r.link("MonitorLink", WiringScope::kProgram, monitorLinkInstalled);
    r.link("EffectsLink", WiringScope::kProgram, effectsLinkInstalled);
    r.link("HudLink", WiringScope::kProgram, hudLinkInstalled);
    r.link("WorldEventServices", WiringScope::kProgram, worldEventServicesInstalled);
    // The in-game screens' and the connect page's links are the running
    // game's own classes: where none is installed, the link's accessor
    // answers with a default one of that class.
    const auto answeredByDefault = [] { return true; };
    // The same always-true test serves each name, so these links never count as gaps. They are
    // still listed so that the registry names them beside the others.
    for (const char* name :
         {"TalkLink", "RadioLink", "ResultLink", "ServiceLink", "StatusLink", "ConnectLink", "TakeOverWorld"})
        r.link(name, WiringScope::kProgram, answeredByDefault);
    // The viewer link lives with the session's room (before it, only
    // while the rear mirror is made).
    r.link("ViewerLink", WiringScope::kSession, viewerLinkInstalled);
    // The simulation's link is asked only where the simulation runs.
    r.link("GameLink", WiringScope::kSession,
           [] { return gameLink() != nullptr || !sessionRunsSimulation(gameOptions()); });
    // Asked for in each checked session, with no exception like that of GameLink: a session that
    // does not run the simulation still needs this link.
    r.link("VehicleGameLink", WiringScope::kSession, vehicleGameLinkInstalled);
    // Also without an exception: the link must be installed by the session's check, even if no
    // helicopter appears in the session.
    r.link("CopterGameLink", WiringScope::kSession, copterGameLinkInstalled);
}

// Off until `checkWiringAtEachSessionStart(true)` is called, so a program that never calls it,
// such as a test with partly filled tables, can start sessions without being ended. The check at
// the program's start does not look at it.
bool sessionChecks = false;

// Ends the program when the registry is faulty or an answer is missing.
// The registry is fixed, so its own faults are looked for once, at the
// program's start; a session's start asks only for its answers.
void failOnGaps(WiringScope scope, const char* when) {
    // The first call from anywhere builds the registry; later ones get the same object, so the
    // reference stays valid to the program's end.
    const WiringRegistry& r = gameWiring();
    std::vector<std::string> missing;
    // Assigns the registry's own faults first, so they head the list. They are complete lines
    // already and get no ending, unlike the gaps added below.
    if (scope == WiringScope::kProgram) missing = r.faults();
    // Gathers all gaps before reporting, so one run shows everything that is missing and not just
    // the first.
    for (const std::string& gap : r.gaps(scope)) missing.push_back(gap + " is not answered");
    // The normal way out: with no fault and no gap nothing is printed and the caller goes on.
    if (missing.empty()) return;
    // With `when` as "at the start of a replay session" and two gaps, the text is "The game is
    // wired wrongly at the start of a replay session:" followed by two lines, each ending in "is
    // not answered".
    std::string text = std::string("The game is wired wrongly ") + when + ":";
    for (const std::string& line : missing) text += "\n" + line;
    // Written to the error stream before the fatal call, since nothing after that call can be
    // counted on to run.
    std::fprintf(stderr, "%s\n", text.c_str());
    // `text` is still alive here, so the pointer holds for the length of the call.
    fatalDynamicError(text.c_str());
}

}  // namespace

// The one registry of the program, built on first use and not before `main`, so it does not depend
// on the order in which other files' globals are set up. Callers get it as const: tables and links
// can be added only in the two register functions.
const WiringRegistry& gameWiring() {
    // A local static is set up exactly once, even if two threads come here together. The lambda
    // lets the registry be filled in steps and still be const afterwards.
    static const WiringRegistry registry = [] {
        WiringRegistry r;
        registerTables(r);
        registerLinks(r);
        return r;
    }();
    return registry;
}

// Gives the session-scope gaps to the caller instead of ending the program, and does so whether or
// not the session checks are switched on. An empty list means that the registry found none.
std::vector<std::string> hookTableGaps() {
    return gameWiring().gaps(WiringScope::kSession);
}

// Runs regardless of `sessionChecks` and is the only check that also looks for the registry's own
// faults. Call it after the start-up code has filled the program-scope tables; earlier, entries
// not yet set would end the program.
void checkProgramWiring() {
    failOnGaps(WiringScope::kProgram, "at the program's start");
}

// Takes effect from the next `checkSessionWiring` on and stays until changed; passing false
// switches the checks off again.
void checkWiringAtEachSessionStart(bool on) {
    sessionChecks = on;
}

// `session` is a word for the kind of session and must not be null. It is put between "a" and
// "session" in the message, so it should read well there, as "replay" does. Call this once the
// session's hooks and links are installed, because with the checks on a gap ends the program.
void checkSessionWiring(const char* session) {
    if (!sessionChecks) return;
    // Kept in a named string so that the pointer passed on the next line stays valid until
    // `failOnGaps` returns.
    const std::string when = std::string("at the start of a ") + session + " session";
    failOnGaps(WiringScope::kSession, when.c_str());
}
