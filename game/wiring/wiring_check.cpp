// The wiring check: every entry of the hook tables by name.
#include "game/wiring/wiring_check.h"

#include <cstddef>
#include <span>
#include <utility>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/population_hooks.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "effects/fireballs.h"
#include "effects/frame_tasks.h"
#include "effects/installed_lamp_hooks.h"
#include "engine/control_measures.h"
#include "engine/installed_hooks.h"
#include "engine/sound_device_hooks.h"
#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "game/app/game_hooks.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/graphics_screen.h"
#include "game/hud/hud_overlays.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/replay_control_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/session/session_links.h"
#include "game/session/session_loading.h"
#include "game/session/session_sky.h"
#include "game/session/wiper_control.h"
#include "game/session/world_objects.h"
#include "game/session/world_start.h"
#include "game/wiring/session_wiring.h"
#include "terrain/terrain_host.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/visuals/vehicle_visuals.h"
#include "viewer/vehicle_sounds.h"

namespace {

using Entry = std::pair<const char*, bool>;
#define HOOK(name) Entry(#name, t.name != nullptr)

void listGaps(std::vector<std::string>& gaps, const char* table, std::span<const Entry> list) {
    for (const Entry& e : list)
        if (!e.second) gaps.push_back(std::string(table) + "." + e.first);
}

// A table of nothing but function pointers: every entry must be listed, so
// an entry added to the table breaks the build here until it is checked.
template <class Table, std::size_t N>
void table(std::vector<std::string>& gaps, const char* name, const Table&, const Entry (&list)[N]) {
    static_assert(sizeof(Table) == N * sizeof(void (*)()), "an entry of the table is not checked");
    listGaps(gaps, name, list);
}

// A table that holds other fields beside its entries.
template <class Table, std::size_t N>
void entries(std::vector<std::string>& gaps, const char* name, const Table&, const Entry (&list)[N]) {
    listGaps(gaps, name, list);
}

}  // namespace

std::vector<std::string> hookTableGaps() {
    std::vector<std::string> gaps;
    {
        const RuleCycleSteps& t = ruleCycleSteps();
        table(gaps, "RuleCycleSteps", t,
              {HOOK(killDelayedPlayers), HOOK(checkRaceCheckPoints), HOOK(checkTrialCheckPoints),
               HOOK(provideNoncontradictoryPositions), HOOK(checkRaceTimeLimit),
               HOOK(updateAdvancementsRegular), HOOK(reportCompetitionState), HOOK(updatePlayerRooms),
               HOOK(updatePlayerBoxes), HOOK(synchronizePlayers), HOOK(reUncontradict),
               HOOK(getNoncontradictoryPositionLong)});
    }
    {
        const PopulationHooks& t = populationHooks();
        table(gaps, "PopulationHooks", t, {HOOK(stockDealers), HOOK(goHireIt), HOOK(sendNewPlayer)});
    }
    {
        const CycleHooks& t = cycleHooks();
        table(gaps, "CycleHooks", t,
              {HOOK(livePlayerCoordinates), HOOK(livePlayerReportedPlace), HOOK(checkPlayers),
               HOOK(afterTask), HOOK(resetSimulation), HOOK(afterCompetitionReschedule)});
    }
    {
        const LifeCycleHooks& t = lifeCycleHooks();
        table(
            gaps, "LifeCycleHooks", t,
            {HOOK(loadDataTables), HOOK(readGameSetup), HOOK(setRaceStartGate), HOOK(shuffleEntityModels),
             HOOK(buildStationList), HOOK(loadSavedState), HOOK(resumeLoadedPlayers), HOOK(populateWorld),
             HOOK(placeStartPresents), HOOK(markRaceAssembled), HOOK(setStartTimers), HOOK(updatePlayerRooms),
             HOOK(settlePlayers), HOOK(gameStarted), HOOK(gameEnded)});
    }
    {
        const FireballSpawners& t = fireballSpawners();
        table(gaps, "FireballSpawners", t, {HOOK(burst), HOOK(fire)});
    }
    {
        const LampDrawHooks& t = installedLampDrawHooks();
        table(gaps, "LampDrawHooks", t, {HOOK(reflection), HOOK(glowA), HOOK(glowB)});
    }
    {
        const ControlMeasures& t = installedControlMeasures();
        table(gaps, "ControlMeasures", t,
              {HOOK(textureSize), HOOK(maskSize), HOOK(textWidth), HOOK(textWidthN), HOOK(charWidth),
               HOOK(fontHeight), HOOK(defaultCharWidth)});
    }
    {
        const SoundDeviceHooks& t = soundDeviceHooks();
        table(gaps, "SoundDeviceHooks", t,
              {HOOK(open), HOOK(close), HOOK(setMasterVolume), HOOK(shutdown), HOOK(stopStale)});
    }
    {
        const OverlayHooks& t = installedOverlayHooks();
        table(gaps, "OverlayHooks", t,
              {HOOK(loadFont), HOOK(freeFont), HOOK(drawText), HOOK(writeTga), HOOK(drawCursor),
               HOOK(frameStart)});
    }
    {
        const SurfaceFactory& t = installedSurfaceFactory();
        table(gaps, "SurfaceFactory", t, {HOOK(makeRoot), HOOK(makeSub)});
    }
    {
        const EscMenuSteps& t = escMenuSteps();
        table(gaps, "EscMenuSteps", t,
              {HOOK(roomFrames), HOOK(serviceScreenShown), HOOK(showResult), HOOK(sendToAll), HOOK(stopMusic),
               HOOK(towTarget), HOOK(quitToMainMenu), HOOK(closeRecording), HOOK(hideRearMirror),
               HOOK(closeNetworkSession)});
    }
    {
        const FrontEndHooks& t = frontEndHooks();
        table(gaps, "FrontEndHooks", t,
              {HOOK(openSession),
               HOOK(closeSession),
               HOOK(gateOpen),
               HOOK(joinedAsGuest),
               HOOK(joinRefused),
               HOOK(requestJoinAsGuest),
               HOOK(pollSessionSetup),
               HOOK(hostStation),
               HOOK(hosting),
               HOOK(joinNetGroup),
               HOOK(answerJoinRequests),
               HOOK(sendToAll),
               HOOK(stationCount),
               HOOK(setStationCount),
               HOOK(provider),
               HOOK(hostChoices),
               HOOK(takeHostChoices),
               HOOK(startGame),
               HOOK(driverName),
               HOOK(showResult),
               HOOK(driverProfileReadable),
               HOOK(loadDeviceControls),
               HOOK(saveDeviceControls),
               HOOK(clearDriverFromMultiplayer),
               HOOK(setDisplayMarker),
               HOOK(applyLoadPalette),
               HOOK(closeGameForClip),
               HOOK(resumeGameAfterClip),
               HOOK(beginNewGame),
               HOOK(beforeFatalExit),
               HOOK(now)});
    }
    {
        const GameHooks& t = gameHooks();
        table(gaps, "GameHooks", t,
              {HOOK(viewerExists),
               HOOK(viewerInput),
               HOOK(createViewer),
               HOOK(createTrafficLight),
               HOOK(forgetViewer),
               HOOK(applyDrivingControls),
               HOOK(foregroundBodies),
               HOOK(dumpViolations),
               HOOK(createRearMirror),
               HOOK(informationPageKey),
               HOOK(drawOverlays),
               HOOK(pagerResetBoard),
               HOOK(createCabView),
               HOOK(createMainMenu),
               HOOK(startGameWorld),
               HOOK(startPlayerSession),
               HOOK(moduleLoaded),
               HOOK(releaseWorldObjects),
               HOOK(releaseSessionObjects),
               HOOK(takeMovieRequest),
               HOOK(playMovie),
               HOOK(quitToMainMenu),
               HOOK(recordMode),
               HOOK(networkGame),
               HOOK(reopenRecording),
               HOOK(tellLinkLost),
               HOOK(buildEscMenu),
               HOOK(openEscMenu),
               HOOK(worldMenuCommand),
               HOOK(triggerMine),
               HOOK(addScore),
               HOOK(gameStateMessage),
               HOOK(createWorldObject),
               HOOK(addVehicleOrCopterObject)});
    }
    {
        const SessionSteps& t = sessionSteps();
        table(gaps, "SessionSteps", t,
              {HOOK(videoMemory),
               HOOK(physicalMemory),
               HOOK(setDisplayMode),
               HOOK(restoreFrontEndDisplay),
               HOOK(loadResourceSet),
               HOOK(closeMainMenu),
               HOOK(showLoadingScreen),
               HOOK(drawLoadingStep),
               HOOK(playMovie),
               HOOK(showLargeModeNotice),
               HOOK(clearRecordCheck),
               HOOK(clearBaseScreen),
               HOOK(switchMenuCluster),
               HOOK(restoreFrontEnd),
               HOOK(restoreNormalPointer),
               HOOK(endSession),
               HOOK(buildWorld),
               HOOK(singleGameSliders),
               HOOK(showSystemCursor),
               HOOK(setDepthBufferFlags),
               HOOK(chooseTextureFormat),
               HOOK(resetReplayPosition),
               HOOK(setMasterVolume)});
    }
    {
        const GraphicsProbes& t = installedGraphicsProbes();
        table(gaps, "GraphicsProbes", t, {HOOK(testMode), HOOK(processorMhz), HOOK(noAccelerator)});
    }
    {
        const HudPanelHooks& t = hudPanelHooks();
        table(gaps, "HudPanelHooks", t, {HOOK(drawInfoPanel), HOOK(drawRearMirror)});
    }
    {
        const PlayerSessionSteps& t = playerSessionSteps();
        table(gaps, "PlayerSessionSteps", t,
              {HOOK(restoreEventState),     HOOK(playerVehicleExists), HOOK(loadPlayerTruck),
               HOOK(attachViewer),          HOOK(coupleSemitrailer),   HOOK(updateCargoMass),
               HOOK(applyWheelOption),      HOOK(setSelfDriving),      HOOK(loadRoadMapMasks),
               HOOK(setUpMirror),           HOOK(setViewerReplayFlag), HOOK(createStateObject),
               HOOK(createInfoTask),        HOOK(createPager),         HOOK(showJoinedBanner),
               HOOK(createTrafficLight),
               HOOK(loadSkySettings),       HOOK(enableVehicleMotion), HOOK(startSimulationCycle),
               HOOK(loadBackgrounds),       HOOK(clearShownIcons),     HOOK(openConnectionScreen),
               HOOK(releaseTaskNodeArrays), HOOK(closeOwnRecording),   HOOK(releaseMirror),
               HOOK(forgetSessionObjects),  HOOK(deleteTerrain)});
    }
    {
        const ReplayPanelSteps& t = installedReplayPanelSteps();
        table(gaps, "ReplayPanelSteps", t,
              {HOOK(inCockpit), HOOK(cameraMode), HOOK(functionKeysToRoom), HOOK(roomKey), HOOK(viewerInput),
               HOOK(restart), HOOK(endReplay)});
    }
    {
        const InGameScreenSteps& t = installedInGameScreenSteps();
        table(gaps, "InGameScreenSteps", t,
              {HOOK(openEscMenu), HOOK(quitToMainMenu), HOOK(resumeWorld), HOOK(restartWorld),
               HOOK(setLoadName), HOOK(tell), HOOK(tellAfterRestart)});
    }
    {
        const SavedGameLink& t = savedGameLink();
        table(gaps, "SavedGameLink", t,
              {HOOK(storeObjectPositions), HOOK(saveSimulation), HOOK(environment), HOOK(playerValues),
               HOOK(registry), HOOK(previewSource), HOOK(palette), HOOK(localTime), HOOK(checkSimulation)});
    }
    {
        const StartLightSteps& t = installedStartLightSteps();
        table(gaps, "StartLightSteps", t, {HOOK(clearStartState)});
    }
    {
        const WorldLoadSteps& t = installedWorldLoadSteps();
        table(gaps, "WorldLoadSteps", t,
              {HOOK(openReplayPanel), HOOK(applyStartupPalette), HOOK(setRenderDetail)});
    }
    {
        const SkySettings& t = sessionSkySteps();
        entries(gaps, "SkySettings", t, {HOOK(prepareCameras), HOOK(setFarDistances)});
    }
    {
        const SoundScreenSteps& t = installedSoundScreenSteps();
        table(gaps, "SoundScreenSteps", t,
              {HOOK(setMasterVolume), HOOK(setMusicVolume), HOOK(startMusic), HOOK(stopMusic)});
    }
    {
        const WheelScreenSteps& t = installedWheelScreenSteps();
        table(gaps, "WheelScreenSteps", t, {HOOK(setAutoGear), HOOK(viewerOptions)});
    }
    {
        const WiperLink& t = wiperLink();
        table(gaps, "WiperLink", t,
              {HOOK(actionDown), HOOK(viewer), HOOK(recording), HOOK(replaying), HOOK(replayedState),
               HOOK(send), HOOK(playWiperSound)});
    }
    {
        const WorldObjectLink& t = installedWorldObjectLink();
        table(gaps, "WorldObjectLink", t,
              {HOOK(worldTime), HOOK(hitsAllowed), HOOK(sendsStates), HOOK(sendObjectState)});
    }
    {
        const WorldStartSteps& t = worldStartSteps();
        table(gaps, "WorldStartSteps", t,
              {HOOK(forgetSessionObjects), HOOK(networkPlayerIndex), HOOK(placeMtbTruck),
               HOOK(multiplayerTruckModel), HOOK(setFirstFrame), HOOK(openSavedGame), HOOK(closeSavedGame),
               HOOK(startSimulation), HOOK(driverName), HOOK(networkTruckName), HOOK(buildRoadMap),
               HOOK(installCopterHooks), HOOK(installRoadsideHooks), HOOK(startLandscape),
               HOOK(startNetworkWorld), HOOK(startReplay)});
    }
    {
        const TerrainHost& t = terrainHost();
        table(gaps, "TerrainHost", t, {HOOK(roomCamera), HOOK(isMainView), HOOK(drawTarget)});
    }
    {
        const VehicleDrawHooks& t = vehicleDrawHooks();
        table(gaps, "VehicleDrawHooks", t, {HOOK(rearLamps), HOOK(hornKey), HOOK(lightsAndLogo)});
    }
    {
        const WorldEventGame& t = worldEventGame();
        entries(gaps, "WorldEventGame", t,
                {HOOK(findFreeAnmIndex), HOOK(placeView), HOOK(announceLocalPlayer), HOOK(showScreenMessage),
                 HOOK(setRaceDisplay), HOOK(raceFinished), HOOK(timeOut), HOOK(createVehicleObject),
                 HOOK(createSemitrailerObject), HOOK(simVehicleClusterSize)});
    }
    {
        const VehicleSoundReader& t = vehicleSoundReader();
        table(gaps, "VehicleSoundReader", t, {HOOK(read), HOOK(consumed)});
    }
    return gaps;
}
