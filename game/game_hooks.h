// What the application and the world room reach in the game's parts that
// live elsewhere or come later: the player's viewer and its controls, the
// cab view, the main menu, the session and the head-up display. Each entry
// left null does nothing (or answers "no"), so the application runs with
// whatever is installed; the parts install their entries when they exist.
#pragma once

struct InputEvent;
class qvSysAppl;
class qvView;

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
    int (*foregroundBodies)(class ForegroundBody* const** out) = nullptr;
    // The frame's report of traffic violations.
    void (*dumpViolations)() = nullptr;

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
    // The in-game menu and its commands (0: not taken).
    void (*openEscMenu)() = nullptr;
    int (*worldMenuCommand)(int command) = nullptr;
};

// The installed hooks.
GameHooks& gameHooks();
void installGameHooks(const GameHooks& hooks);
