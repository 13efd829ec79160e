// The world events' entries of the service and result screens.
#include "game/in_game/event_screen_entries.h"

#include "engine/sys_appl.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/in_game/result_screen.h"
#include "game/world/world_event_screens.h"

namespace {

// Looked up afresh at each call and possibly null, so the entries below keep no screen pointer and
// test the result before using it.
GameScreen* serviceScreen() {
    return inGameScreen(kScreenService);
}

}  // namespace

void installEventScreenEntries() {
    WorldEventScreens entries;
    entries.openServiceScreen = [] {
        if (GameScreen* s = serviceScreen()) s->open();
    };
    entries.closeServiceScreen = [] {
        if (GameScreen* s = serviceScreen(); s && s->isOpen()) s->close();
    };
    // Being the active view is the test here, while closing above asks only whether the screen is
    // open; no service screen counts as not active.
    entries.serviceScreenActive = [] {
        GameScreen* s = serviceScreen();
        return s && s->isActiveView();
    };
    entries.showResult = [](int type) { showResult(type); };
    installWorldEventScreens(entries);
}
