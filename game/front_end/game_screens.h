// The in-game screens made anew at each game start (load, save, result,
// service, connect, status, exit with save, radio, the four talk screens,
// sound, wheel): a registry the screens join as they are built, in the
// order they are made. `createGameScreens` deletes each previous object,
// builds, registers and closes the new one, then loads the pause mark.
#pragma once

#include "engine/view.h"

class GameScreen;

enum InGameScreen : int {
    kScreenLoad = 0,
    kScreenSave,
    kScreenResult,
    kScreenService,
    kScreenConnect,
    kScreenStatus,
    kScreenExitSave,
    kScreenRadio,
    kScreenTalk0,
    kScreenTalk1,
    kScreenTalk2,
    kScreenTalk3,
    kScreenSound,
    kScreenWheel,
    kInGameScreenCount
};

// Builds a screen over the rectangle; `kind` is the talk screens' 0 to 3
// (0 for the others).
using InGameScreenFactory = GameScreen* (*)(qvView* parent, const SurfaceRect& rect, int kind);
void registerInGameScreen(int screen, InGameScreenFactory factory);

// (Re)creates every registered screen over the rectangle of the parent.
void createGameScreens(qvView* parent, const SurfaceRect& rect);
// The screen made last time (null when none is registered).
GameScreen* inGameScreen(int screen);
// Deletes the screens (end of the program, tests).
void destroyGameScreens();
// A screen deleted elsewhere (the application's views at its end) leaves
// the registry.
void forgetGameScreen(const GameScreen* screen);
