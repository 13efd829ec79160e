// The front end's start.
#include "game/front_end.h"

#include <algorithm>

#include "engine/sys_appl.h"
#include "game/connect_screen.h"
#include "game/controls_screen.h"
#include "game/driver_screen.h"
#include "game/event_screen_entries.h"
#include "game/front_end_hooks.h"
#include "game/game_hooks.h"
#include "game/game_options.h"
#include "game/game_screens.h"
#include "game/graphics_screen.h"
#include "game/key_help_screen.h"
#include "game/main_menu_screen.h"
#include "game/multiplayer_screen.h"
#include "game/radio_screen.h"
#include "game/records_screen.h"
#include "game/result_screen.h"
#include "game/save_screens.h"
#include "game/saved_game_hooks.h"
#include "game/service_screen.h"
#include "game/single_game_screen.h"
#include "game/sound_screen.h"
#include "game/status_screen.h"
#include "game/talk_screen.h"
#include "game/truck_settings.h"
#include "game/wheel_screen.h"
#include "viewer/input_config.h"

SurfaceRect frontEndRectangle(int width, int height) {
    const int left = std::max(0, (width - kFrontEndWidth) / 2);
    const int top = std::max(0, (height - kFrontEndHeight) / 2);
    return {left, top, std::min(width, left + kFrontEndWidth) - 1,
            std::min(height, top + kFrontEndHeight) - 1};
}

qvView* createFrontEnd(qvSysAppl& app) {
    readGameOptions(kTruckIni, inputConfigCount);
    return new MainMenuScreen(app.baseView, frontEndRectangle(app.width, app.height));
}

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
    if (!frontEndHooks().showResult) frontEndHooks().showResult = showResult;
    installProfileHooks();
    installSavedGameHooks();
    gameHooks().createMainMenu = createFrontEnd;
}
