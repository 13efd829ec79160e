// The front end's start.
#include "game/wiring/front_end.h"

#include <algorithm>

#include "engine/sys_appl.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/driver_screen.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/graphics_screen.h"
#include "game/front_end/key_help_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/records_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/in_game/event_screen_entries.h"
#include "game/in_game/radio_screen.h"
#include "game/in_game/result_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/service_screen.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/status_screen.h"
#include "game/in_game/talk_screen.h"
#include "game/in_game/wheel_screen.h"
#include "game/links/saved_game_hooks.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "viewer/input_config.h"

// The options are read before the menu is constructed, so the menu starts from the stored
// settings. The menu is returned as a plain pointer, and GameApp::start registers it as a view.
qvView* createFrontEnd(qvSysAppl& app) {
    readGameOptions(kTruckIni, inputConfigCount);
    return new MainMenuScreen(app.baseView, frontEndRectangle(app.width, app.height));
}

// Hands over functions that make the pages; the menu itself is not built here. It has to run
// before GameApp::start, which calls the createMainMenu hook once and goes on without a menu when
// the hook is empty.
void installFrontEnd() {
    registerFrontEndPage(kPageControls, makeControlsScreen);
    registerFrontEndPage(kPageGraphics, makeGraphicsScreen);
    registerFrontEndPage(kPageExit, makeExitScreen);
    registerFrontEndPage(kPageRecords, makeRecordsScreen);
    registerFrontEndPage(kPageDriver, makeDriverScreen);
    registerFrontEndPage(kPageSingleGame, makeSingleGameScreen);
    registerSaveScreens();
    registerFrontEndPage(kPageKeyHelp, makeKeyHelpScreen);
    registerInGameScreen(kScreenSound, makeSoundScreen);
    registerInGameScreen(kScreenWheel, makeWheelScreen);
    registerResultScreen();
    registerServiceScreen();
    registerTalkScreens();
    registerConnectScreen();
    registerStatusScreen();
    registerRadioScreen();
    registerNetworkPages();
    installEventScreenEntries();
    // Keeps a result display that was installed earlier; the name on the right is the free
    // function, not the hook's member.
    if (!frontEndHooks().showResult) frontEndHooks().showResult = showResult;
    installProfileHooks();
    installSavedGameHooks();
    // Assigned without a check, so it replaces any earlier creator. The options are therefore read
    // when the hook runs, not during this installation.
    gameHooks().createMainMenu = createFrontEnd;
}
