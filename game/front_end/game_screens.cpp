// The in-game screen registry.
#include "game/front_end/game_screens.h"

#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screen.h"

namespace {

// Builds, hands out and deletes the in-game screens from two parallel tables, one of factories and
// one of the objects they made. A screen's number indexes both. Factories must be registered
// before createGameScreens runs; a slot without one stays empty.
InGameScreenFactory factories[kInGameScreenCount] = {};
GameScreen* screens[kInGameScreenCount] = {};

// kScreenTalk2 gives 2; a screen outside the talk range gives 0.
int kindOf(int screen) {
    return screen >= kScreenTalk0 && screen <= kScreenTalk3 ? screen - kScreenTalk0 : 0;
}

void drop(int screen) {
    GameScreen*& s = screens[screen];
    if (!s) return;
    // The slot is emptied first, so while the screen's destructor runs, inGameScreen already
    // answers null for it.
    GameScreen* doomed = s;
    s = nullptr;
    dropScreen(doomed);
}

}  // namespace

void registerInGameScreen(int screen, InGameScreenFactory factory) {
    if (screen >= 0 && screen < kInGameScreenCount) factories[screen] = factory;
}

void createGameScreens(qvView* parent, const SurfaceRect& rect) {
    for (int s = 0; s < kInGameScreenCount; ++s) {
        drop(s);
        if (!factories[s]) continue;
        screens[s] = factories[s](parent, rect, kindOf(s));
        if (!screens[s]) continue;
        if (qvSysAppl* app = application()) app->registerView(screens[s]);
        screens[s]->close();
    }
    if (!loadPauseMark()) warning("no pause mark", 0);
}

GameScreen* inGameScreen(int screen) {
    return screen >= 0 && screen < kInGameScreenCount ? screens[screen] : nullptr;
}

void destroyGameScreens() {
    for (int s = 0; s < kInGameScreenCount; ++s) drop(s);
}

void forgetGameScreen(const GameScreen* screen) {
    for (GameScreen*& s : screens)
        if (s == screen) s = nullptr;
}
