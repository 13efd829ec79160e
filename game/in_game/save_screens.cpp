// The in-game save, load and exit-with-save screens.
#include "game/in_game/save_screens.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/button.h"
#include "engine/edit_box.h"
#include "engine/list_box.h"
#include "engine/screen_panel.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/force_slots.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/screen_factories.h"
#include "game/hud/pager.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/world/game_world.h"

namespace {

// Builds three screens that are drawn over the paused game's still picture, and carries out what
// their controls ask. Each constructor hangs its controls on a frame with a background picture and
// hands that frame to the panel; activate refreshes the lists and disabled flags; onScreenCommand
// turns a control's id into an action. Whatever touches the Esc menu, the world, the load name or
// the pager goes through this shared table of steps, where an empty entry falls back to the game's
// own function. A screen that gives way to the game or the main menu first closes, restores the
// cursor and releases the still picture.
InGameScreenSteps theSaveSteps;

constexpr int kSaveListHeight = 180;
constexpr int kLoadListHeight = 220;
constexpr int kSaveNameWidth = 100;
// The saved games' list spans the column of the buttons below it.
constexpr int kSaveGamesListWidth = 170;
// The screens' backgrounds, under the picture folder.
constexpr const char* kSaveScreenPicture = "BackEscSave.txr";
constexpr const char* kLoadScreenPicture = "BackEscLoad.txr";
constexpr const char* kExitSaveScreenPicture = "BackEscMain.txr";

// ---- the game's own answers to the steps

void gameOpenEscMenu() {
    if (gameHooks().openEscMenu) gameHooks().openEscMenu();
}

void gameQuitToMainMenu() {
    if (gameHooks().quitToMainMenu) gameHooks().quitToMainMenu();
}

// Does nothing unless both the application and a world exist, so it can be called when no game is
// running.
void gameResumeWorld() {
    if (application() && gameWorld()) application()->setActiveView(gameWorld());
}

// Only raises the request on the world and makes it the active view; nothing is rebuilt inside
// this call.
void gameRestartWorld() {
    if (GameWorld* world = gameWorld()) {
        world->restartRequest = 1;
        if (application()) application()->setActiveView(world);
    }
}

void gameSetLoadName(const char* name) {
    session().loadName = name;
}

void gameTell(const char* text) {
    pagerPrint(text);
}

// Only stores the line in the session; nothing is printed at this point.
void gameTellAfterRestart(const char* text) {
    session().startLine = text;
}

// ---- the steps where installed

void openEscMenu() {
    (theSaveSteps.openEscMenu ? theSaveSteps.openEscMenu : gameOpenEscMenu)();
}

void saveQuitToMainMenu() {
    (theSaveSteps.quitToMainMenu ? theSaveSteps.quitToMainMenu : gameQuitToMainMenu)();
}

void resumeWorld() {
    (theSaveSteps.resumeWorld ? theSaveSteps.resumeWorld : gameResumeWorld)();
}

void restartWorld() {
    (theSaveSteps.restartWorld ? theSaveSteps.restartWorld : gameRestartWorld)();
}

void setLoadName(const char* name) {
    (theSaveSteps.setLoadName ? theSaveSteps.setLoadName : gameSetLoadName)(name);
}

void tell(const std::string& text) {
    (theSaveSteps.tell ? theSaveSteps.tell : gameTell)(text.c_str());
}

void tellAfterRestart(const std::string& text) {
    (theSaveSteps.tellAfterRestart ? theSaveSteps.tellAfterRestart : gameTellAfterRestart)(text.c_str());
}

// Sets a flag and returns, so code after the call still runs. This exit has no entry in the steps
// table, so installed steps do not replace it.
void quitProgram() {
    if (qvSysAppl* app = application()) app->quitFlag = 1;
}

// The "MENU" group of an in-game screen, moved to the in-game origin of the
// display's mode; the controls' positions are relative to it.
// The screen's frame: its background picture, on which its controls sit at
// their places; a missing picture is a warning naming it.
std::unique_ptr<ControlContainer> makeFrame(const char* picture) {
    const std::string path = std::string(pictureFolder()) + "\\" + picture;
    return makeGroup(kPanelTexture, path.c_str());
}

// The frame at the in-game screen origin, handed to the panel.
void placeFrame(ScreenPanel& panel, std::unique_ptr<ControlContainer> frame) {
    // Ownership of the frame moves to the panel below, so the constructors call this last, once
    // their controls are added. The raw pointers they kept from addChild refer to controls that
    // now live with the panel.
    frame->measure();
    const PanelPlacements& p = session().panels;
    placeControl(*frame, p.a, p.shared);
    panel.addChild(std::move(frame));
}

// The end of a screen over the game: cursor back, force feedback resumed,
// the world drawing itself again.
void backToTheGame(GameScreen& screen, int resume) {
    // Closing comes first and the picture is released last, because the screen's execute draws
    // that picture. The world is not made the active view here; the caller does that or leaves the
    // game.
    screen.close();
    restoreCursorPos();
    notifyMenuOverGame(resume);
    releaseStillPicture();
}

// Passes the button through, so that it can be made, placed and added to a group in one
// expression.
std::unique_ptr<Button> placed(std::unique_ptr<Button> b, int x, int y) {
    placeControl(*b, x, y);
    return b;
}

}  // namespace

const InGameScreenSteps& installedInGameScreenSteps() {
    return theSaveSteps;
}

// Replaces the whole table, null entries included. Called after installInGameScreenAnswers, it
// therefore also drops the answers filled in there, and the wrappers above fall back for the empty
// ones.
void installInGameScreenSteps(const InGameScreenSteps& steps) {
    theSaveSteps = steps;
}

void installInGameScreenAnswers() {
    fillEmptyHook(&InGameScreenSteps::openEscMenu, theSaveSteps, gameOpenEscMenu);
    fillEmptyHook(&InGameScreenSteps::quitToMainMenu, theSaveSteps, gameQuitToMainMenu);
    fillEmptyHook(&InGameScreenSteps::resumeWorld, theSaveSteps, gameResumeWorld);
    fillEmptyHook(&InGameScreenSteps::restartWorld, theSaveSteps, gameRestartWorld);
    fillEmptyHook(&InGameScreenSteps::setLoadName, theSaveSteps, gameSetLoadName);
    fillEmptyHook(&InGameScreenSteps::tell, theSaveSteps, gameTell);
    fillEmptyHook(&InGameScreenSteps::tellAfterRestart, theSaveSteps, gameTellAfterRestart);
}

// ---- save

SaveScreen::SaveScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    auto group = makeFrame(kSaveScreenPicture);
    group->addChild(placed(makeTextureButton("nsave", kInGameBack), 29, 762));
    save_ = group->addChild(placed(makeTextureButton("save", kSaveButton), 29, 721));
    // The column runs downwards: the name field at 472, the list from 497 to 497 + 180 = 677, then
    // the save button at 721 and the back button at 762. A taller list has to stay above 721.
    list_ = group->addChild(makeNameList(kSaveList, 44, 497, kSaveListHeight, 0, kSaveGamesListWidth));
    if (ScrollBar* bar = list_->scrollBar()) setSliderPictures(*bar, "mup", "mdown");
    // The field works on the screen's own name buffer, which is where saveUnderName and activate
    // look for the text.
    nameField_ = group->addChild(makeNameField(name, kSaveNameBuffer, kSaveName, 44, 472, kSaveNameWidth));
    placeFrame(panel, std::move(group));
}

// Has to follow a change of the name by activate or by a pick in the list, since the cursor
// position is taken from the current length: a name of five characters puts it at 5.
void SaveScreen::offerName() {
    if (!nameField_) return;
    nameField_->kind |= kControlReplaceText;
    nameField_->setCursor(static_cast<int>(std::strlen(name)));
}

// Out-of-range kinds go to the nearest valid one: -1 becomes 0 and 7 becomes 2. The kind is set
// before opening, and saveUnderName reads it after the save.
void SaveScreen::openWithKind(int k) {
    kind = std::clamp(k, kSaveAndResume, kSaveAndQuit);
    open();
}

void SaveScreen::activate() {
    fillList(*list_, currentSavedGames());
    // A name left from an earlier opening is kept. Only an empty buffer is filled, from the first
    // list entry or, with no saved games, from the default name; the list must be filled before
    // this line.
    if (!name[0]) copyToBuffer(name, sizeof name, list_->count() ? list_->itemText(0) : defaultSaveName());
    offerName();
    save_->disabled = networkGame() ? 1 : 0;
    GameScreen::activate();
}

void SaveScreen::execute() {
    // The still picture goes first, so that the controls are drawn on top of it.
    drawStillPicture();
    GameScreen::execute();
}

void SaveScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandEscape:
        case kInGameBack:
            close();
            openEscMenu();
            return;
        case kSaveList: {
            // A pick that is blank after stripping leaves the name as it was.
            const std::string picked = stripBlanks(list_->selectedText());
            if (!picked.empty()) copyToBuffer(name, sizeof name, picked);
            offerName();
            return;
        }
        case kSaveButton:
        case kSaveName:
            // The name field's command arrives here as well as the button's, and the button's
            // disabled flag does not cover it, so the network game is tested again.
            if (!networkGame()) saveUnderName();
            return;
        default:
            return;
    }
}

// A name of blanks only is replaced by the default and nothing is written; the screen stays open,
// and the next save command uses that default. After a successful save the kind decides where the
// player goes.
void SaveScreen::saveUnderName() {
    const std::string stripped = stripBlanks(name);
    if (stripped.empty()) {
        copyToBuffer(name, sizeof name, defaultSaveName());
        return;
    }
    // A save that cannot be written keeps the screen open over the paused
    // game; the warning tells why.
    if (!saveGame(stripped, 1)) return;
    backToTheGame(*this, 1);
    switch (kind) {
        case kSaveAndMainMenu:
            saveQuitToMainMenu();
            return;
        case kSaveAndQuit:
            quitProgram();
            return;
        default:
            resumeWorld();
            // Back in the game the pager says the game was saved.
            tell(savedGameAnswer(stripped));
            return;
    }
}

// ---- load

LoadScreen::LoadScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    auto group = makeFrame(kLoadScreenPicture);
    group->addChild(placed(makeTextureButton("nsave", kInGameBack), 29, 762));
    load_ = group->addChild(placed(makeTextureButton("load", kLoadButton), 29, 721));
    // Stays disabled until activate finds a single game with a selected entry.
    load_->disabled = 1;
    list_ = group->addChild(makeNameList(kLoadList, 44, 457, kLoadListHeight, 0, kSaveGamesListWidth));
    if (ScrollBar* bar = list_->scrollBar()) setSliderPictures(*bar, "mup", "mdown");
    placeFrame(panel, std::move(group));
}

void LoadScreen::activate() {
    fillSavedGames(*list_, currentSavedGames());
    // The condition groups as (network game or nothing selected) ? 1 : 0. The list is filled first
    // because the selection is read from it.
    load_->disabled = networkGame() || !savedGameSelected(*list_) ? 1 : 0;
    GameScreen::activate();
}

void LoadScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
}

void LoadScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandEscape:
        case kInGameBack:
            close();
            openEscMenu();
            return;
        case kLoadButton: {
            // The selection is tested again because it may have changed since activate set the
            // flag.
            if (load_->disabled || !savedGameSelected(*list_)) return;
            const std::string name = std::string(list_->selectedText()).substr(0, kLoadNameMax);
            // A damaged game is refused while the running one is untouched.
            if (!checkCurrentSavedGame(name)) return;
            // The name and the pager line are stored before the restart is requested, so that both
            // are in place when the world starts again.
            setLoadName(name.c_str());
            // The loaded game's pager says which game it is, as F8 says
            // what it saved.
            tellAfterRestart(loadedGameAnswer(name));
            backToTheGame(*this, 1);
            // Takes the place of resumeWorld, since the game's own restart step also makes the
            // world the active view.
            restartWorld();
            return;
        }
        default:
            return;
    }
}

// ---- exit with save

ExitSaveScreen::ExitSaveScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()) {
    setCursor(newMenuCursor());
    auto group = makeFrame(kExitSaveScreenPicture);
    group->addChild(placed(makeTextureButton("excanc", kInGameBack), 18, 664));
    group->addChild(placed(makeTextureButton("exnsave", kExitNoSave), 18, 614));
    save_ = group->addChild(placed(makeTextureButton("exsave", kExitSaveLeave), 18, 564));
    placeFrame(panel, std::move(group));
}

// This screen only leaves the game, so any kind other than kSaveAndQuit, kSaveAndResume included,
// becomes kSaveAndMainMenu.
void ExitSaveScreen::openWithKind(int k) {
    kind = k == kSaveAndQuit ? kSaveAndQuit : kSaveAndMainMenu;
    open();
}

void ExitSaveScreen::activate() {
    save_->disabled = networkGame() ? 1 : 0;
    GameScreen::activate();
}

void ExitSaveScreen::execute() {
    drawStillPicture();
    GameScreen::execute();
}

void ExitSaveScreen::onScreenCommand(int id) {
    switch (id) {
        case kCommandEscape:
        case kInGameBack:
            close();
            openEscMenu();
            return;
        case kExitSaveLeave:
            if (networkGame()) return;
            // The kind travels on, so a save made there ends in the exit chosen here. The still
            // picture and the cursor are left alone, because the save screen goes on drawing that
            // picture and cleans up itself when it leaves.
            openSaveScreen(kind);
            close();
            return;
        case kExitNoSave:
            // Leaves without writing a save. The steps are those of backToTheGame in another
            // order, with 0 as the resume value, and they finish before either exit is taken.
            close();
            releaseStillPicture();
            restoreCursorPos();
            notifyMenuOverGame(0);
            if (kind == kSaveAndQuit)
                quitProgram();
            else
                saveQuitToMainMenu();
            return;
        default:
            return;
    }
}

// ---- the registry

GameScreen* makeSaveScreen(qvView* parent, const SurfaceRect& rect, int) {
    // The registry's kind argument is ignored; the save kind is set later through openWithKind.
    return new SaveScreen(parent, rect);
}
GameScreen* makeLoadScreen(qvView* parent, const SurfaceRect& rect, int) {
    return new LoadScreen(parent, rect);
}
GameScreen* makeExitSaveScreen(qvView* parent, const SurfaceRect& rect, int) {
    return new ExitSaveScreen(parent, rect);
}

void openSaveScreen(int kind) {
    // The cast is needed because openWithKind belongs to the derived screen. It yields null for a
    // screen that was not built or is of another type, and the call then does nothing.
    if (auto* s = dynamic_cast<SaveScreen*>(inGameScreen(kScreenSave))) s->openWithKind(kind);
}

void openLoadScreen() {
    if (GameScreen* s = inGameScreen(kScreenLoad)) s->open();
}

void openExitSaveScreen(int kind) {
    if (auto* s = dynamic_cast<ExitSaveScreen*>(inGameScreen(kScreenExitSave))) s->openWithKind(kind);
}

void registerSaveScreens() {
    registerInGameScreen(kScreenSave, makeSaveScreen);
    registerInGameScreen(kScreenLoad, makeLoadScreen);
    registerInGameScreen(kScreenExitSave, makeExitSaveScreen);
}
