// The player's side of a started world and its end: `initPlayerSession`
// runs from the world's internal-task step after every (re)start and puts
// the player into the world (truck, viewer, mirror, head-up display, pager,
// traffic light, sky, the simulation's cycle); `releaseSessionObjects`
// forgets all of it when the room is left.
//
// The parts that live in the viewer, the mirror, the head-up display and
// the room are reached through `PlayerSessionSteps` (null entries are
// skipped); the order of the steps is the session's.
#pragma once

struct PlayerSessionSteps {
    // The event dispatcher's two values from the "stat" values 4 and 5, the
    // five replay and event words and two counters of the display cleared.
    void (*restoreEventState)(int stat4, int stat5) = nullptr;
    // Without a player vehicle: the first vehicle's object unloaded and the
    // player's truck object loaded. Whether a player vehicle exists.
    bool (*playerVehicleExists)() = nullptr;
    void (*loadPlayerTruck)() = nullptr;
    // The viewer on the player's vehicle; a semitrailer coupled when the
    // simulation gives its player one; the cargo mass; the wheel option.
    void (*attachViewer)() = nullptr;
    void (*coupleSemitrailer)() = nullptr;
    void (*updateCargoMass)() = nullptr;
    void (*applyWheelOption)() = nullptr;
    // The player's truck drives itself ([EFFECTS] `live_absent` on).
    void (*setSelfDriving)() = nullptr;
    // The road map's masks, the camera pyramids (0.2), the mirror.
    void (*loadRoadMapMasks)(int pixelMode) = nullptr;
    void (*setUpMirror)() = nullptr;
    // A replay's mark on the viewer. The game's answer does nothing: the
    // viewer keeps no replay mark; a replay is told by the recording mode.
    void (*setViewerReplayFlag)() = nullptr;
    // The head-up display's state object (mode 2 for a guest), the "Info"
    // task, the pager, the traffic light. The game's state object holds
    // nothing: the display's switches live in the session's panel switches
    // and its pieces read the network role themselves.
    void (*createStateObject)(bool guest) = nullptr;
    void (*createInfoTask)() = nullptr;
    void (*createPager)() = nullptr;
    // A guest, once its banner exists, shows the banner that announces it
    // to the other stations every time it is drawn (type 2): the host's
    // connection screen lists the guest as joined from it.
    void (*showJoinedBanner)() = nullptr;
    void (*createTrafficLight)() = nullptr;
    void (*loadSkySettings)() = nullptr;
    // The vehicles' motion step switched on.
    void (*enableVehicleMotion)() = nullptr;
    void (*startSimulationCycle)() = nullptr;
    // The in-game backgrounds of the pixel mode and "splashSound"; the
    // display's table of shown icons cleared (the game's answer does
    // nothing: its icons are drawn from the picture set every frame, nothing
    // is remembered between frames).
    void (*loadBackgrounds)(int pixelMode) = nullptr;
    void (*clearShownIcons)() = nullptr;
    // A host opens the connection screen.
    void (*openConnectionScreen)() = nullptr;

    // ---- leaving the room
    // The session's animated tasks and nodes deleted.
    void (*releaseTaskNodeArrays)() = nullptr;
    // The recording file the session opened itself closed.
    void (*closeOwnRecording)() = nullptr;
    // The mirror lets go of the room's tasks and the player's vehicle.
    void (*releaseMirror)() = nullptr;
    // The state object, "Info", pager, wipers, weather and sea forgotten;
    // the terrain deleted.
    void (*forgetSessionObjects)() = nullptr;
    void (*deleteTerrain)() = nullptr;
};
void installPlayerSessionSteps(const PlayerSessionSteps& steps);
PlayerSessionSteps& playerSessionSteps();

// The in-game backgrounds, in the folder of the pixel mode.
constexpr int kBackgroundCount = 8;
extern const char* const kBackgroundNames[kBackgroundCount];

void initPlayerSession(const char* settingsPath);
void releaseSessionObjects();
