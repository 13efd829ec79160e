// The game session: from a front-end screen asking for a game (new, loaded,
// network, recorded or replayed) to the return to the main menu.
//
// `startGame` runs the start: the large-mode question when the display is
// 1600 by 1200 and [EFFECTS] `slarge` is set, the texture-memory check, the
// common resource set, the loading screen and, for a new single game that
// is not replayed, the new-game movie, whose end calls `beginNewGame` (0),
// which builds the session and enters the world. `leaveGame` returns the
// display to the front end's 800 by 600.
//
// The engine-facing steps of the start (display modes, resource sets, the
// loading screen's pictures, the world's load and entry, the front end's
// display) go through `SessionSteps`, which the application installs and
// tests replace with a recording fake; an entry left null is skipped.
#pragma once

#include <memory>
#include <string>

#include "engine/view.h"
#include "game/app/texture_memory.h"
#include "game/session/session_tables.h"

class AnmRegistry;
class Font;
class Mask;
class ConfirmPopup;
class qvSystem;

constexpr const char* kNewGameMovie = "\\KorsendNewgame.avi";
constexpr int kNewGameMovieMode = 6;
// The load name is at most this long.
constexpr size_t kLoadNameMax = 31;
// The records screen's control whose check follows the recording mode.
constexpr int kRecordCheckControl = 146;

// The display device's figures, the game's answer to the session's
// question: all of its memory counts as local, and a 3-D device is the
// capable kind.
VideoMemory displayVideoMemory();

struct SessionSteps {
    // The display's video memory (null: the display device's).
    VideoMemory (*videoMemory)() = nullptr;
    // The machine's memory (null: the platform's figure).
    uint64_t (*physicalMemory)() = nullptr;
    // Sets the display mode (depth code 1 or 2) for the session, and back to
    // the front end's 800 by 600 when the session ends.
    void (*setDisplayMode)(int width, int height, int depthCode) = nullptr;
    // Returns the depth code of the front end's display it brought back:
    // the front end's textures must have that depth, or a picture made for
    // it would meet a texture format of another.
    int (*restoreFrontEndDisplay)() = nullptr;
    // Loads a resource set ("COMMON\", "IND").
    void (*loadResourceSet)(const char* folder, const char* name) = nullptr;
    // Closes the main menu and its open page.
    void (*closeMainMenu)() = nullptr;
    // Shows the loading picture (the step counter and limit are set).
    void (*showLoadingScreen)() = nullptr;
    // Redraws it with the runner this wide (every tenth step).
    void (*drawLoadingStep)(int runnerWidth) = nullptr;
    // Plays a movie in a mode (the new-game movie's end calls beginNewGame).
    void (*playMovie)(const char* name, int mode) = nullptr;
    // Shows the question before a game in the largest mode (the main menu's
    // popup), whose "yes" calls startGame(none, 0).
    void (*showLargeModeNotice)() = nullptr;
    // Clears the check of a control of the records screen.
    void (*clearRecordCheck)(int control) = nullptr;
    // Restores the base screen surface, clears it to black with the cursor
    // hidden and presents it (twice at a start).
    void (*clearBaseScreen)() = nullptr;
    // The front end's parts the session borrows and gives back: the main
    // menu's cluster "2Dmenu_cl" (on/off), the screens' font, the key-help
    // mask, the wheel screen, the start-up palette, the front end's tip
    // masks and the normal pointer.
    void (*switchMenuCluster)(bool on) = nullptr;
    void (*restoreFrontEnd)() = nullptr;
    // The active view's normal cursor in place of the one shown over a
    // control (when the session's fonts are loaded and when it is left).
    void (*restoreNormalPointer)() = nullptr;
    // The session's links, hooks and helpers let go (after the room is
    // left, before the front end's display returns).
    void (*endSession)() = nullptr;
    // The world's part of a new session: the world load, its entry and the
    // in-game screens (run by beginNewGame between the loading flag's set
    // and clear).
    void (*buildWorld)() = nullptr;
    // The traffic, weather and time-of-day sliders (0 to 100) of the single
    // game page (a network game takes the host page's).
    void (*singleGameSliders)(int& traffic, int& weather, int& timeOfDay) = nullptr;
    // The system cursor shown or hidden (a mode code with bit 0x100 hides
    // it for the session).
    void (*showSystemCursor)(bool show) = nullptr;
    // The depth buffer's flag 0x4000 of the world and the engine.
    void (*setDepthBufferFlags)() = nullptr;
    // The texture format of a depth code (2 for the session; back at the
    // front end, the depth of its display, 1 when none says otherwise).
    void (*chooseTextureFormat)(int depthCode) = nullptr;
    // The world's replay back at its start and the master volume from the
    // sound page's effects volume (0 to 100) at the end of the build.
    void (*resetReplayPosition)() = nullptr;
    void (*setMasterVolume)(double volume) = nullptr;
};

void installSessionSteps(const SessionSteps& steps);
SessionSteps& sessionSteps();

constexpr int kStatDefaults[5] = {0, 0, 1, -1, 0};

struct SessionState {
    std::string loadName;
    // The name remembered while the large-mode question is asked.
    std::string askedName;
    TextureChoice texture;
    int loading = 0;
    int loadingStep = 0;
    int loadingLimit = 0;
    PanelPlacements panels;
    // Start values of time and weather.
    double startHour = 10.0, weatherPhase = 0, weatherValue = 0, timeTempo = 0, weatherTempo = 0.1;
    // The saved game's "stat" values.
    int stat[5] = {0, 0, 1, -1, 0};
    // The display marker: -1 while a game or a movie shows, 0 in the menus.
    int displayMarker = 0;
    int playerIndex = 0;
    int createdPlayerVehicles = 0;
    // The frames of the recording a replayed session plays.
    int replayFrames = 0;
    // The large-mode question (a registered view; null when none).
    ConfirmPopup* confirm = nullptr;
    // The world of the session once its common modules are loaded.
    qvSystem* world = nullptr;
    // The in-game screens' tip masks (left, middle, right) and cursor.
    Mask* tipMasks[3] = {};
    std::unique_ptr<CursorRecord> cursor;
    // The in-game screens' fonts, loaded by the texture-memory check (null
    // when a file is missing) and dropped when the game is left.
    std::unique_ptr<Font> fonts[3];
    // A line the pager types when the next start of play shows the head-up
    // display (the answer to a restart, which rebuilds the pager), then
    // empty.
    std::string startLine;
};
// The mode code's bit that hides the system cursor for the session.
constexpr int kHideCursorBit = 0x100;
// The texture formats' depth codes of the session and the front end.
constexpr int kSessionTextureDepth = 2;
constexpr int kFrontEndTextureDepth = 1;
constexpr const char* kSessionFontNames[3] = {"matrix1.fon", "matrix2.fon", "menublk.fon"};

SessionState& session();
// A new process's session (tests).
void resetSession();

// The display-mode code of the graphics settings (its group is AND 0xF0).
int displayModeCode();
void setDisplayModeGroup(int group);

// The host page's network world kind (kWorldMenv without a host page).
int networkWorldKind();
// Whether a start plays the new-game movie first: a new single game that
// is not replayed.
bool wantsNewGameMovie();

void startGame(const char* loadName, int frontEnd);
// The tip masks and the cursor of the in-game screens for the display's
// pixel mode: "m_15\tip1_left.msk", "m_15\tip1_midd.msk",
// "m_15\tip1_right.msk" and "m_15\cursor_a.msk" in mode 2, "m_16\..."
// otherwise.
void loadSessionPointers();
constexpr const char* kTipMaskNames[3] = {"tip1_left.msk", "tip1_midd.msk", "tip1_right.msk"};
void beginNewGame(int movie);
// The texture-memory check of the start: the display mode of the code, the
// accelerator level and texture state ("Not enough texture memory" ends
// the program).
void checkTextureMemory();
void leaveGame();

// Advances the loading screen by one step while the loading flag is set:
// whether the step redrew.
bool advanceLoadingScreen();

// The session's part of each start of the world: the object registry's
// budget by the texture state, the world-object classes (a class per
// roadside kind, then 300, 100, 101 and the props 1 to 4), the session's
// object hooks, the start values of time and weather ([EFFECTS]
// `timestart` and `wtemp`, the weather and time-of-day sliders), the "stat"
// defaults and no player vehicles yet.
void startSessionWorld(AnmRegistry& registry);

// The steps the front end serves: its movie player, the main menu's popup
// before the largest mode and the closing of the main menu.
SessionSteps frontEndSessionSteps();
// Installs startGame and beginNewGame as the front end's entries and the
// front end's steps where none are installed.
void installGameSession();
