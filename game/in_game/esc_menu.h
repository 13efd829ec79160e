// The in-game menu that Esc opens over the still picture of the paused
// game: save, load, restart, the 911 tow service, controls, sound, back to
// the main menu and leaving the program. Its commands go to the world room
// (`onWorldMenuCommand`), which carries them out by the session's network
// role; the return to the main menu (`quitToMainMenu`) and the quick load
// of VVK_QLOAD (`quickLoad`) live beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/front_end/game_screen.h"

class Button;
class ControlContainer;
class TowTarget;

// The buttons, top to bottom.
constexpr int kEscSave = 167;
constexpr int kEscLoad = 110;
constexpr int kEscRestart = 168;
constexpr int kEscTow = 166;
constexpr int kEscControls = 165;
constexpr int kEscSound = 164;
constexpr int kEscMainMenu = 163;
constexpr int kEscLeave = 169;
struct EscButton {
    const char* picture;
    int id;
    bool singlePlayOnly;  // disabled in a network game
};
constexpr EscButton kEscButtons[] = {
    {"savg", kEscSave, true},      {"loadg", kEscLoad, true},        {"restart", kEscRestart, true},
    {"911", kEscTow, false},       {"control", kEscControls, false}, {"sound", kEscSound, false},
    {"main", kEscMainMenu, false}, {"exitsys", kEscLeave, false},
};
// The column's place in its frame and the pitch of the buttons' tops.
constexpr int kEscColumnX = 18;
constexpr int kEscColumnY = 454;
constexpr int kEscButtonPitch = 45;
// The menu's rectangle is the front end's moved down by this much.
constexpr int kEscMenuTopOffset = 50;
constexpr const char* kEscMenuPicture = "BackEscMain.txr";
// Esc does nothing in the room's first frames.
constexpr int kEscMenuFirstFrame = 5;

// What the menu and its commands reach in other parts; the game answers
// each (`installEscMenuAnswers`), null entries use the same answers (tests
// install recording fakes).
struct EscMenuSteps {
    // The frames the room's task manager has counted.
    int (*roomFrames)() = nullptr;
    // Whether the service station's screen is shown, and the host's result
    // screen of a type (null: the world events' screens).
    bool (*serviceScreenShown)() = nullptr;
    void (*showResult)(int type) = nullptr;
    // A record to every station (null: the session's gate).
    void (*sendToAll)(int message, const std::vector<uint8_t>& record) = nullptr;
    void (*stopMusic)() = nullptr;
    // The target of the tow (null: the player's truck).
    TowTarget* (*towTarget)() = nullptr;
    void (*quitToMainMenu)() = nullptr;
    void (*closeRecording)() = nullptr;
    // The rear-view mirror hidden, the network session closed when open.
    void (*hideRearMirror)() = nullptr;
    void (*closeNetworkSession)() = nullptr;
};
void installEscMenuSteps(const EscMenuSteps& steps);
EscMenuSteps& escMenuSteps();
// Fills every empty entry with the game's own answer: the room's frame
// count, the service screen, the result screens, the session's gate, the
// music player, the player's truck, the main menu, the room's recording,
// the rear-view mirror and the network session.
void installEscMenuAnswers();

class EscMenu : public GameScreen {
public:
    EscMenu(qvView* parent, const SurfaceRect& rect);

    // Opening: the rule of the first frames, the service screen and the
    // open panels (see `showEscMenu`).
    void activate() override;
    void execute() override;
    void onScreenCommand(int id) override;

    // The frame around the column (placed at the in-game origin).
    ControlContainer* frame() const { return frame_; }
    Button* button(int id) const;

private:
    ControlContainer* frame_ = nullptr;
};

// The menu over the front end's rectangle moved down by 50 pixels.
SurfaceRect escMenuRect(int width, int height);
// Builds the room's menu anew (a game start), listed with the application
// and closed; the previous one is dropped.
EscMenu* buildEscMenu();
// The room's menu (null before the first game).
EscMenu* escMenu();
// Esc in the room: nothing in its first 5 frames or over the service
// screen; an open help, score or state panel over a still picture is
// closed instead; else the input is cleared, the cursor remembered, the
// force feedback paused, the still picture held and the menu opened.
void showEscMenu();
// Drops the menu (the end of the program, tests).
void destroyEscMenu();

// The room's in-game menu command by the session's network role: 1 for the
// menu's ids and 27, 0 for any other.
int onWorldMenuCommand(int id);
// Ends the running game and shows the main menu.
void quitToMainMenu();
// VVK_QLOAD in single play: the quick save, when the driver has one that
// checks sound, is loaded by a restart of the room. Whether it was asked.
bool quickLoad();

// Installs the menu's entries of the game's hooks where none is installed.
void installEscMenu();
