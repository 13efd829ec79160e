// The in-game menu screen and its opening.
#include "game/in_game/esc_menu.h"

#include <string>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/sys_appl.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/screen_factories.h"
#include "game/in_game/wheel_screen.h"
#include "game/session/game_session.h"
#include "game/session/player_session.h"
#include "game/world/game_world.h"
#include "game/world/world_event_screens.h"
#include "viewer/input_state.h"

namespace {

EscMenu* theMenu = nullptr;

}  // namespace

SurfaceRect escMenuRect(int width, int height) {
    SurfaceRect r = frontEndRectangle(width, height);
    r.top += kEscMenuTopOffset;
    return r;
}

EscMenu::EscMenu(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    const std::string picture = std::string(pictureFolder()) + "\\" + kEscMenuPicture;
    auto frame = makeGroup(kPanelTexture, picture.c_str());
    auto column = makeGroup(kPanelNoPicture, nullptr);
    // The buttons' tops 45 pixels apart whatever their pictures' heights.
    int top = 0;
    for (const EscButton& b : kEscButtons) {
        auto button = makeTextureButton(b.picture, b.id);
        placeControl(*button, 0, top);
        if (b.singlePlayOnly && networkGame()) button->disabled = 1;
        // Appended: the keyboard walks the buttons top to bottom too.
        column->addChild(std::move(button), column->lastChild());
        top += kEscButtonPitch;
    }
    column->fitToContent();
    ControlContainer* placedColumn = frame->addChild(std::move(column));
    frame->measure();
    placeControl(*placedColumn, kEscColumnX, kEscColumnY);
    const PanelPlacements& p = session().panels;
    placeControl(*frame, p.a, p.shared);
    frame_ = panel.addChild(std::move(frame));
}

Button* EscMenu::button(int id) const {
    const ControlContainer* column = frame_ ? frame_->firstChild()->asContainer() : nullptr;
    return column ? dynamic_cast<Button*>(column->findById(id)) : nullptr;
}

void EscMenu::activate() {
    const EscMenuSteps& k = escMenuSteps();
    GameWorld* room = gameWorld();
    const int frames = k.roomFrames ? k.roomFrames() : room ? room->tasks().frameCounter() : 0;
    if (frames < kEscMenuFirstFrame) return;
    const bool serviceShown =
        k.serviceScreenShown ? k.serviceScreenShown() : worldEventScreens().serviceScreenActive();
    if (serviceShown) return;
    // An open panel closes instead (and lets the game go on).
    if (closePanelsOnPause()) return;
    // The status and radio screens give way to the menu over the same held
    // picture.
    for (int screen : {kScreenStatus, kScreenRadio})
        if (GameScreen* open = inGameScreen(screen); open && open->isOpen()) open->close();
    clearInputState(inputState);
    saveCursorPos();
    notifyMenuOverGame(0);
    // Coming back from one of the menu's own screens the paused game's
    // picture is held already: it stays (a fresh capture would hold the
    // screen that just closed).
    ensureStillPicture();
    GameScreen::activate();
}

void EscMenu::execute() {
    drawStillPicture();
    GameScreen::execute();
}

void EscMenu::onScreenCommand(int id) {
    onWorldMenuCommand(id);
}

EscMenu* buildEscMenu() {
    destroyEscMenu();
    qvSysAppl* app = application();
    if (!app || !app->baseView) return nullptr;
    if (!menuFonts().menu) loadMenuFonts();
    theMenu = new EscMenu(app->baseView, escMenuRect(app->width, app->height));
    app->addView(theMenu);
    theMenu->close();
    return theMenu;
}

EscMenu* escMenu() {
    if (theMenu && !isLiveScreen(theMenu)) theMenu = nullptr;
    return theMenu;
}

void showEscMenu() {
    if (EscMenu* menu = escMenu()) menu->activate();
}

void destroyEscMenu() {
    if (EscMenu* menu = escMenu()) dropScreen(menu);
    theMenu = nullptr;
}

void installEscMenu() {
    installEscMenuAnswers();
    GameHooks& h = gameHooks();
    if (!h.openEscMenu) h.openEscMenu = showEscMenu;
    if (!h.buildEscMenu) h.buildEscMenu = [] { buildEscMenu(); };
    if (!h.worldMenuCommand) h.worldMenuCommand = onWorldMenuCommand;
    if (!h.quitToMainMenu) h.quitToMainMenu = quitToMainMenu;
    PlayerSessionSteps& p = playerSessionSteps();
    if (!p.applyWheelOption) p.applyWheelOption = applyWheelOption;
}
