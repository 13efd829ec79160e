// What the application and the world room reach in the game's parts that
// live elsewhere or come later: the player's viewer and its controls, the
// cab view, the main menu, the session and the head-up display. Each entry
// left null does nothing (or answers "no"), so the application runs with
// whatever is installed; the parts install their entries when they exist.
#pragma once

#include "engine/matrix.h"

struct InputEvent;
class qvSysAppl;
class qvView;

// A factory of the networked world's object records (900 and 903): the
// module, room and object names, the task priority, the push factor, the
// preset index, the placement and the net id; non-zero when it made one.
using WorldObjectFactory = int (*)(const char* module, const char* room, const char* object, int priority,
                                   float pushFactor, int preset, const qvMatrix& matrix, int netId);
// The moving-body list as the foreground pass sees it (moving_foreground.h).
int movingForegroundBodies(class ForegroundBody* const** out);
// The game's own factory of records 903: another station's roadside object
// or helicopter, registered by its id class (world_objects.h).
int addNetworkObjectRecord(const char* module, const char* room, const char* object, int priority,
                           float pushFactor, int preset, const qvMatrix& matrix, int netId);

struct GameHooks {
    // ---- the player's viewer
    // Whether a player's viewer exists (the world's camera then follows it
    // and the keys go to it).
    bool (*viewerExists)() = nullptr;
    // The viewer's handling of an input event.
    void (*viewerInput)(const InputEvent& event) = nullptr;
    // Builds the viewer and the traffic light for a (re)started world.
    void (*createViewer)() = nullptr;
    // Builds the traffic light (single play and the host only).
    void (*createTrafficLight)() = nullptr;
    // Forgets the viewer (restart, leaving the room).
    void (*forgetViewer)() = nullptr;
    // The driving controls of the frame (the viewer's vehicle is driven).
    void (*applyDrivingControls)() = nullptr;
    // The moving bodies for the world's foreground pass, in list order
    // (their count; `out` points at the array, valid until the list
    // changes).
    int (*foregroundBodies)(class ForegroundBody* const** out) = movingForegroundBodies;
    // The frame's report of traffic violations.
    void (*dumpViolations)() = nullptr;
    // The rear-view mirror, made hidden at start-up.
    void (*createRearMirror)() = nullptr;

    // ---- the head-up display
    // Offers F1 to F3 to the information page: true when it took the key.
    bool (*informationPageKey)(int key) = nullptr;
    // The overlays of the frame (tool tips, banner, key help).
    void (*drawOverlays)() = nullptr;
    // Redraws the board at once (a still picture was released).
    void (*pagerResetBoard)() = nullptr;

    // ---- the session and the screens
    // Builds the cab view and the main menu at start-up; they return the
    // view made (or null), which the application lists.
    qvView* (*createCabView)(qvSysAppl& app) = nullptr;
    qvView* (*createMainMenu)(qvSysAppl& app) = nullptr;
    // The world's own start (objects of the session) and its end.
    void (*startGameWorld)() = nullptr;
    // The player's side of each (re)start, after the viewer and the
    // traffic light.
    void (*startPlayerSession)() = nullptr;
    // A world module finished loading (its objects, sky mirror, terrain
    // levels, the simulation told, road reflections).
    void (*moduleLoaded)(class qvModule* module) = nullptr;
    // The loaded world objects unloaded (each stores its record and lets
    // go of what it made) before the room's registry forgets them all.
    void (*releaseWorldObjects)() = nullptr;
    void (*releaseSessionObjects)() = nullptr;
    // The application's step: a movie the world's events asked for (true
    // once per request) and its player; the return to the main menu; the
    // session's recording mode (0: none) and whether it is a network game;
    // reopening the recording file for a restart of a recorded game.
    bool (*takeMovieRequest)() = nullptr;
    void (*playMovie)(const char* name, int mode) = nullptr;
    void (*quitToMainMenu)() = nullptr;
    int (*recordMode)() = nullptr;
    bool (*networkGame)() = nullptr;
    void (*reopenRecording)() = nullptr;
    // A guest's link to its host has just gone: its game goes on, alone and
    // deaf to the host's commands, and the player is told so once.
    void (*tellLinkLost)() = nullptr;
    // The in-game menu: built anew at each game start, opened by Esc; its
    // commands (0: not taken).
    void (*buildEscMenu)() = nullptr;
    void (*openEscMenu)() = nullptr;
    int (*worldMenuCommand)(int command) = nullptr;
    // A vehicle touched a mine (the mine's object, as the model found it).
    void (*triggerMine)(void* mine) = nullptr;
    // A point the ball world's moving bodies made for this station (the
    // score counters count, show and send it).
    void (*addScore)(double points) = nullptr;

    // ---- the world's network messages and objects
    // The game's state messages 951 to 963: 1 when taken (`sender` is the
    // gate's id of the station it came from, 0 for this one or a replay).
    int (*gameStateMessage)(int id, const void* data, int length, int sender) = nullptr;
    // The world object of a record 900 (traffic lights, trucks with their
    // semitrailers), and the object record of a 903.
    WorldObjectFactory createWorldObject = nullptr;
    WorldObjectFactory addVehicleOrCopterObject = addNetworkObjectRecord;
};

// The installed hooks.
GameHooks& gameHooks();
void installGameHooks(const GameHooks& hooks);
