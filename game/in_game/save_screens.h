// The in-game save, load and exit-with-save screens of a single game,
// opened from the Esc menu over the paused game's still picture: saving the
// running game under a name, loading one of the driver's saved games, and
// leaving (to the main menu or out of the program) with or without a save.
#pragma once

#include <string>

#include "game/front_end/game_screen.h"
#include "game/session/saved_game_answers.h"

class Button;
class EditBox;
class ListBox;

constexpr int kExitSaveLeave = 170;
constexpr int kExitNoSave = 171;
constexpr int kInGameBack = 172;
constexpr int kSaveButton = 173;
constexpr int kSaveName = 174;
constexpr int kSaveList = 117;
constexpr int kLoadButton = 110;
constexpr int kLoadList = 116;

// What the screens do: 0 save and resume, 1 leave for the main menu, 2
// leave the program.
constexpr int kSaveAndResume = 0;
constexpr int kSaveAndMainMenu = 1;
constexpr int kSaveAndQuit = 2;

// The name field's buffer: 30 typed characters.
constexpr int kSaveNameBuffer = 32;

// How the screens reach the Esc menu and the world; the game answers each
// (the Esc menu hook, `quitToMainMenu`, the world as the active view, the
// world's restart request, the session's load name, the pager for the
// answer to a save, the first line of the restarted game's pager for the
// answer to a load) and null entries use the same answers. Tests install
// fakes.
struct InGameScreenSteps {
    void (*openEscMenu)() = nullptr;
    void (*quitToMainMenu)() = nullptr;
    void (*resumeWorld)() = nullptr;
    void (*restartWorld)() = nullptr;
    // The session's name of the game to load (null: the session's).
    void (*setLoadName)(const char* name) = nullptr;
    // Tells the player what became of the game (a saved game's name).
    void (*tell)(const char* text) = nullptr;
    // Tells the player once the world has started again (a load rebuilds
    // the pager, so a line printed before it would be lost).
    void (*tellAfterRestart)(const char* text) = nullptr;
};

void installInGameScreenSteps(const InGameScreenSteps& steps);
// The installed entries (the wiring check reads them).
const InGameScreenSteps& installedInGameScreenSteps();
// Fills every empty entry with the game's own answer.
void installInGameScreenAnswers();

class SaveScreen : public GameScreen {
public:
    SaveScreen(qvView* parent, const SurfaceRect& rect);
    // Opens with a kind (0, 1 or 2).
    void openWithKind(int kind);
    void activate() override;
    void execute() override;
    void onScreenCommand(int id) override;

    char name[kSaveNameBuffer] = {};
    int kind = kSaveAndResume;
    ListBox* list() const { return list_; }
    Button* saveButton() const { return save_; }
    EditBox* nameField() const { return nameField_; }

private:
    // Saves under the typed name and leaves as `kind` asks.
    void saveUnderName();
    // The shown name (the last save's, a picked one or the default) gives
    // way to the first character typed, as the driver page's does.
    void offerName();
    ListBox* list_ = nullptr;
    Button* save_ = nullptr;
    EditBox* nameField_ = nullptr;
};

class LoadScreen : public GameScreen {
public:
    LoadScreen(qvView* parent, const SurfaceRect& rect);
    void activate() override;
    void execute() override;
    void onScreenCommand(int id) override;
    ListBox* list() const { return list_; }
    Button* loadButton() const { return load_; }

private:
    ListBox* list_ = nullptr;
    Button* load_ = nullptr;
};

class ExitSaveScreen : public GameScreen {
public:
    ExitSaveScreen(qvView* parent, const SurfaceRect& rect);
    void openWithKind(int kind);
    void activate() override;
    void execute() override;
    void onScreenCommand(int id) override;
    int kind = kSaveAndMainMenu;
    Button* saveButton() const { return save_; }

private:
    Button* save_ = nullptr;
};

// The factories of the in-game screen registry, and the openings the Esc
// menu uses (nothing when the screen is not built).
GameScreen* makeSaveScreen(qvView* parent, const SurfaceRect& rect, int kind);
GameScreen* makeLoadScreen(qvView* parent, const SurfaceRect& rect, int kind);
GameScreen* makeExitSaveScreen(qvView* parent, const SurfaceRect& rect, int kind);
void openSaveScreen(int kind);
void openLoadScreen();
void openExitSaveScreen(int kind);
// Registers the three with the in-game screen registry.
void registerSaveScreens();
