// The main menu, its pages and its first drawing.
#include "game/front_end/main_menu_screen.h"

#include <cstdlib>
#include <string>

#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/release_chain.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/game_app_face.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/screen_utilities.h"
#include "game/app/truck_settings.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/screen_factories.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "render/display_format.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "sound/music_player.h"

namespace {

PageFactory pageFactories[kFrontEndPageCount] = {};
MainMenuScreen* theMainMenu = nullptr;

constexpr const char* kMenuOverlay = "load.ovl";
constexpr const char* kMenuCluster = "2Dmenu_cl";
constexpr const char* kMenuBackground = "m\\back_main.txr";
constexpr int kDisplayMovieFlags = 0x3E00;

struct MenuButton {
    const char* picture;
    int id;
    int x, y;
};
constexpr MenuButton kMenuButtons[] = {
    {"m\\recor", kMenuRecords, 79, 452},  {"m\\singl", kMenuSingle, 596, 82},
    {"m\\contr", kMenuControls, 27, 202}, {"m\\multi", kMenuMultiplayer, 648, 202},
    {"m\\chang", kMenuDriver, 648, 332},  {"m\\demo", kMenuDemo, 27, 332},
    {"m\\graph", kMenuGraphics, 79, 82},  {"m\\exit", kMenuExit, 596, 452},
};

// The page each button switches to.
int pageOfButton(int id) {
    switch (id) {
        case kMenuRecords:
            return kPageRecords;
        case kMenuSingle:
            return kPageSingleGame;
        case kMenuControls:
            return kPageControls;
        case kMenuMultiplayer:
            return kPageMultiplayer;
        case kMenuDriver:
            return kPageDriver;
        case kMenuGraphics:
            return kPageGraphics;
        case kMenuExit:
            return kPageExit;
        default:
            return -1;
    }
}

// The game's step of the release chain: what the game must put right on
// the way out (the position report and the simulation), then the music.
void gameFatalHook() {
    if (frontEndHooks().beforeFatalExit) frontEndHooks().beforeFatalExit();
    if (gameOptions().musicOn) clearMusicList();
}

// The menu's overlay "load.ovl" in the start-up resources, and the pictures
// of its cluster "2Dmenu_cl".
void loadMenuOverlay() {
    // The start-up resources are the application's module; a module has no
    // entry in the name table, so it is not looked up by its file's name.
    const GameAppFace* app = gameApp();
    qvModule* module = app ? app->startupResources() : nullptr;
    if (!module) return;
    const int allocate = displayFormat().direct3D ? 0 : 1;
    module->setOverlaySystem(readOverlayFile(kMenuOverlay, module, allocate));
    if (auto* cluster = static_cast<Cluster*>(findObject(kMenuCluster))) cluster->load();
}

// The pointer over a control shows the active cursor on the active view
// (and on the main menu's current page); leaving it brings the normal one
// back.
std::unique_ptr<CursorRecord> activeCursor;

void menuFocusChanged(ControlContainer* container, Control* control) {
    (void)container;
    qvSysAppl* app = application();
    qvView* view = app ? app->activeView : nullptr;
    // While the application deletes its views one by one, the active view
    // may already be gone: only a screen that still exists is touched.
    if (!isLiveScreen(view)) view = nullptr;
    MainMenuScreen* menu = theMainMenu;
    auto normalOf = [](qvView* v) { return v->ownedCursor.get(); };
    CursorRecord* over = control && activeCursor && activeCursor->mask ? activeCursor.get() : nullptr;
    if (view) view->cursor = over ? over : normalOf(view);
    if (menu && view == menu && menu->currentPage)
        menu->currentPage->cursor = over ? over : normalOf(menu->currentPage);
}

bool isMouseMove(const InputEvent& e) {
    return e.message == platform::kWmMouseMove;
}

void adopt(qvView* view) {
    if (qvSysAppl* app = application()) app->registerView(view);
}

}  // namespace

void registerFrontEndPage(int page, PageFactory factory) {
    if (page >= 0 && page < kFrontEndPageCount) pageFactories[page] = factory;
}

PageFactory frontEndPageFactory(int page) {
    return page >= 0 && page < kFrontEndPageCount ? pageFactories[page] : nullptr;
}

namespace {
// The display mode of the menu's first showing (empty without a window).
SavedVideoMode menuVideoMode;
}  // namespace

MainMenuScreen* mainMenu() {
    return theMainMenu;
}

void restoreNormalPointer() {
    menuFocusChanged(nullptr, nullptr);
}

void switchDisplay(int width, int height, int depthCode, int flags) {
    qvSysAppl* app = application();
    // Without a window (tests, tools) there is no display to switch.
    if (app && app->mainWindow) app->setVideoMode(width, height, depthCode, flags);
}

SavedVideoMode currentVideoMode() {
    SavedVideoMode mode;
    if (const qvSysAppl* app = application()) {
        mode.width = app->width;
        mode.height = app->height;
        mode.bytesPerPixel = app->bytesPerPixel;
        mode.flags = static_cast<int>(app->displayFlags);
    }
    return mode;
}

void restoreVideoMode(const SavedVideoMode& mode) {
    if (mode.width > 0 && mode.height > 0)
        switchDisplay(mode.width, mode.height, mode.bytesPerPixel, mode.flags);
}

int returnToMenuDisplay() {
    constexpr int kMenuWidth = 800, kMenuHeight = 600, kMenuDepthCode = 1;
    // The mode the menu was laid out and first shown in, when it had one:
    // the front end's pictures live on its device, in its depth.
    if (menuVideoMode.width > 0) {
        restoreVideoMode(menuVideoMode);
        return menuVideoMode.bytesPerPixel > 0 ? menuVideoMode.bytesPerPixel : kMenuDepthCode;
    }
    constexpr uint32_t kMenuFlags = 0xE00;
    qvSysAppl* app = application();
    if (app && !app->tryVideoMode(kMenuWidth, kMenuHeight, kMenuDepthCode, kMenuFlags))
        switchDisplay(kMenuWidth, kMenuHeight, kMenuDepthCode,
                      static_cast<int>(app->displayFlags) & ~accelDisplayFlags() & ~kDisplayZBuffer);
    switchDisplay(kMenuWidth, kMenuHeight, kMenuDepthCode, static_cast<int>(kMenuFlags));
    return kMenuDepthCode;
}

MainMenuScreen::MainMenuScreen(qvView* base, const SurfaceRect& rect)
    : GameScreen(base, rect, kPanelMask, (loadMenuFonts(), menuFonts().menu.get())) {
    setVersionText(kVersionText);
    loadMenuOverlay();
    currentPage = nullptr;
    addReleaseStep(gameFatalHook);
    std::srand(static_cast<unsigned>(gameTime()));
    background_ = findTexture(kMenuBackground);
    setBackgroundPicture(nullptr, findMask("common.msk"));
    setCursor(makeCursor(kCursorName));
    activeCursor = makeCursor(kActiveCursorName);
    hoverCallback = menuFocusChanged;
    setStateTemplates();

    auto group = makeGroup(kPanelNoPicture, nullptr);
    Control* single = nullptr;
    for (const MenuButton& b : kMenuButtons) {
        Control* c = group->addChild(makeMaskButton(b.picture, b.id, b.x, b.y));
        if (b.id == kMenuSingle) single = c;
    }
    group->fitToContent();
    group->left = group->top = 0;
    group->right = width();
    group->bottom = height();
    group->setFocus(single);
    panel.addChild(std::move(group));
    theMainMenu = this;
    close();

    for (int p = 0; p < kFrontEndPageCount; ++p) {
        if (!pageFactories[p]) continue;
        pages_[p] = pageFactories[p](base, rect);
        if (!pages_[p]) continue;
        adopt(pages_[p]);
        pages_[p]->close();
    }
    gameOptions().installMode =
        installModeOf(platform::profileGetString(kTruckIni, "INSTALL", "mode", "minimal").c_str());
    GameHooks& hooks = gameHooks();
    hooks.playMovie = [](const char* name, int mode) { playMovie(name, mode); };
    open();
}

MainMenuScreen::~MainMenuScreen() {
    removeReleaseStep(gameFatalHook);
    if (hoverCallback == menuFocusChanged) hoverCallback = nullptr;
    activeCursor.reset();
    if (theMainMenu == this) theMainMenu = nullptr;
}

GameScreen* MainMenuScreen::page(int which) const {
    return which >= 0 && which < kFrontEndPageCount ? pages_[which] : nullptr;
}

PopupScreen* MainMenuScreen::popup(int kind) const {
    return kind >= 0 && kind < kPopupKinds ? popups_[kind] : nullptr;
}

void MainMenuScreen::switchScreen(GameScreen* target) {
    switchAllowed = 1;
    if (currentPage) {
        if (currentPage != target) currentPage->close();
        if (currentPage->acceptsOnSwitch()) currentPage->onScreenCommand(kCommandAccept);
        if (!switchAllowed) return;
    }
    if (target) {
        target->open();
        currentPage = target;
    } else {
        open();
        currentPage = nullptr;
    }
}

void MainMenuScreen::mainMenuFirstShow() {
    firstShowDone_ = true;
    qvView* base = application() && application()->baseView ? application()->baseView : nullptr;
    qvView* parent = base ? base : this;
    const SurfaceRect rect = getSurfaceRect();
    for (int k = 0; k < kPopupKinds; ++k) {
        popups_[k] = new PopupScreen(parent, rect, k);
        adopt(popups_[k]);
        popups_[k]->close();
    }
    const FrontEndHooks& h = frontEndHooks();
    if (h.applyLoadPalette) h.applyLoadPalette();
    video_ = new AviScreen(parent, rect);
    adopt(video_);
    video_->deactivate();
    if (h.setDisplayMarker) h.setDisplayMarker(-1);
    // The mode the menu was laid out in, for a start without an intro and
    // for every return to the menu.
    if (application() && application()->mainWindow) menuVideoMode = currentVideoMode();
    switchDisplay(640, 480, 2, kDisplayMovieFlags);
    if (playMovie(kIntroMovie, kMovieIntro)) {
        close();
        return;
    }
    // No intro played: the menu must not stay in the movie's 640 x 480,
    // where its right and lower buttons would lie off the screen.
    restoreVideoMode(menuVideoMode);
    if (h.setDisplayMarker) h.setDisplayMarker(0);
    afterIntroCheck();
}

void MainMenuScreen::execute() {
    if (!firstShowDone_) {
        mainMenuFirstShow();
        return;
    }
    if (!currentPage && background_) surface()->drawTextureAt(0, 0, *background_);
    GameScreen::execute();
    // Back from a network game that ended without this station's word: the
    // popup says why.
    if (const int message = takeMainMenuMessage()) showPopup(popup(kPopupMessage), message);
}

int MainMenuScreen::filterEvent(const InputEvent& event) {
    qvSysAppl* app = application();
    if (isMouseMove(event) && currentPage && closerThan(event.x, event.y, kCentreRadius))
        return currentPage->filterEvent(event);
    const int taken = GameScreen::filterEvent(event);
    if (taken) {
        if (app && app->activeView != this && event.message == platform::kWmLButtonDown)
            app->setActiveView(this);
        return 1;
    }
    if (app && app->activeView == this && currentPage && !isMouseMove(event))
        return currentPage->filterEvent(event);
    return 1;
}

void MainMenuScreen::onScreenCommand(int id) {
    if (id == kMenuDemo) {
        const SavedVideoMode menuMode = currentVideoMode();
        switchDisplay(640, 480, 2, kDisplayMovieFlags);
        if (playMovie(kDemoMovie, kMovieDemo)) {
            if (currentPage) currentPage->close();
            currentPage = nullptr;
            close();
            return;
        }
        // No demo to play: the menu goes back to the mode it is laid out in,
        // or its right and lower buttons would lie off the movie's screen.
        restoreVideoMode(menuMode);
        return;
    }
    const int which = pageOfButton(id);
    if (which < 0) return;
    if (id == kMenuSingle) gameOptions().networkRole = kRoleSingle;
    if (id == kMenuDriver && frontEndHooks().clearDriverFromMultiplayer)
        frontEndHooks().clearDriverFromMultiplayer();
    switchScreen(pages_[which]);
}

int frontEndFilterEvent(GameScreen& page, const InputEvent& event) {
    MainMenuScreen* menu = mainMenu();
    if (menu && isMouseMove(event) && fartherThan(event.x, event.y, kCentreRadius))
        return menu->filterEvent(event);
    const int taken = page.GameScreen::filterEvent(event);
    if (taken || !page.isActiveView() || isMouseMove(event) || !menu) return 1;
    return menu->filterEvent(event);
}

void afterIntroCheck() {
    const FrontEndHooks& h = frontEndHooks();
    if (!h.driverProfileReadable || !h.driverProfileReadable()) {
        gameOptions().inputConfigIndex = 0;
        writeIniInt("EFFECTS", "control", 0, kTruckIni);
        if (MainMenuScreen* menu = mainMenu())
            if (GameScreen* driver = menu->page(kPageDriver)) driver->onScreenCommand(kCommandAccept);
    }
    if (h.loadDeviceControls) h.loadDeviceControls();
    if (h.setDisplayMarker) h.setDisplayMarker(0);
    if (h.applyLoadPalette) h.applyLoadPalette();
}
