// The session's start and end.
#include "game/session/game_session.h"

#include <algorithm>

#include "engine/anm_registry.h"
#include "engine/display_device.h"
#include "engine/ini.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/app/truck_settings.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/session/confirm_popup.h"
#include "game/session/loading_screen.h"
#include "game/session/saved_game_answers.h"
#include "game/session/world_objects.h"
#include "moving/roadside_kinds.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "platform/system_memory.h"
#include "render/font.h"
#include "render/node.h"
#include "render/overlay.h"

namespace {

// A null step is skipped, or replaced by a platform query for the memory sizes, so the session's
// order of work also runs with few or no steps installed.
SessionSteps theSteps;

// Filled by the showLoadingScreen step and read by drawLoadingStep, so the first must run before
// the second.
LoadingPictures theLoadingPictures;

// The main menu's cluster, off while a session runs.
constexpr const char* kFrontEndCluster = "2Dmenu_cl";

SessionState& state() {
    static SessionState s;
    return s;
}

// A missing `slarge` counts as 1, so the question is asked until the popup's "yes" writes 0.
bool largeModeAsked() {
    return (displayModeCode() & kModeGroupMask) == kGroup1600 &&
           readIniInt("EFFECTS", "slarge", 1, kTruckIni) != 0;
}

void dropConfirmPopup() {
    ConfirmPopup*& popup = state().confirm;
    if (!popup) return;
    // The shared pointer is cleared before the screen is dropped, so nothing reached from
    // dropScreen can find the doomed popup through the session.
    ConfirmPopup* doomed = popup;
    popup = nullptr;
    dropScreen(doomed);
}

void openConfirmPopup() {
    dropConfirmPopup();
    qvSysAppl* app = application();
    qvView* parent = app ? app->baseView : nullptr;
    // Without a base view the popup takes the front end's size, so its picture can still be
    // centred.
    const SurfaceRect rect = parent ? SurfaceRect{0, 0, parent->width(), parent->height()}
                                    : SurfaceRect{0, 0, kFrontEndWidth, kFrontEndHeight};
    auto* popup = new ConfirmPopup(parent, rect);
    state().confirm = popup;
    if (app) app->registerView(popup);
    popup->open();
}

}  // namespace

VideoMemory displayVideoMemory() {
    const uint64_t memory = platform::availableVideoMemory();
    return {memory, memory, d3dDevice != nullptr};
}

int networkWorldKind() {
    const FrontEndHooks& h = frontEndHooks();
    if (!h.hostChoices) return kWorldMenv;
    SessionSetup setup;
    h.hostChoices(setup);
    return setup.worldKind;
}

void installSessionSteps(const SessionSteps& steps) {
    theSteps = steps;
}

SessionSteps& sessionSteps() {
    return theSteps;
}

SessionState& session() {
    return state();
}

void resetSession() {
    // The popup goes first: the assignment below clears the pointer to it, and it could no longer
    // be dropped.
    dropConfirmPopup();
    state() = SessionState{};
}

int displayModeCode() {
    return displayChoice().videoCode;
}

void setDisplayModeGroup(int group) {
    int& code = displayChoice().videoCode;
    // Only the bits under the mask change. The rest of the code is kept, and bits of `group`
    // outside the mask are ignored.
    code = (code & ~kModeGroupMask) | (group & kModeGroupMask);
}

bool wantsNewGameMovie() {
    const GameOptions& o = gameOptions();
    // A game that goes on from a save, a network game and a replay get no movie; a new single game
    // gets it whether or not it is being recorded.
    return state().loadName.empty() && o.networkRole == kRoleSingle &&
           (o.recordingMode == kRecordNone || o.recordingMode == kRecordRecording);
}

// Switches the display to the session's mode and picks the textures for it. The order matters: the
// mode is set before the video memory is measured, and the texture format is chosen before the
// fonts load. startGame reads the resulting accelerator level right after.
void checkTextureMemory() {
    SessionState& s = state();
    if (theSteps.switchMenuCluster) theSteps.switchMenuCluster(false);
    const int code = displayModeCode();
    const bool hideCursor = (code & kHideCursorBit) != 0;
    if (hideCursor && theSteps.showSystemCursor) theSteps.showSystemCursor(false);
    if (theSteps.setDepthBufferFlags) theSteps.setDepthBufferFlags();
    if (theSteps.clearBaseScreen) theSteps.clearBaseScreen();
    // A provisional level for the steps up to the measurement; the result of checkTextureChoice
    // then replaces the whole record.
    s.texture.acceleratorLevel = 1;
    static constexpr struct {
        int code, width, height;
    } kModes[] = {{0x140, 1600, 1200}, {0x130, 1024, 768}, {0x120, 800, 600}, {0x110, 640, 480}};
    // At most one row matches, and a code that matches none leaves the mode alone. Code 0x132
    // gives 0x130 under 0x1F0, so 1024 by 768, and its low digit 2 passes 2 as the last argument;
    // 0x131 would pass 1.
    for (const auto& m : kModes)
        if ((code & 0x1F0) == m.code && theSteps.setDisplayMode)
            theSteps.setDisplayMode(m.width, m.height, (code & 0xF) == 2 ? 2 : 1);
    const VideoMemory video = theSteps.videoMemory ? theSteps.videoMemory() : displayVideoMemory();
    const uint64_t physical =
        theSteps.physicalMemory ? theSteps.physicalMemory() : platform::physicalMemoryBytes();
    s.texture = checkTextureChoice(video, physical);
    if (hideCursor && theSteps.showSystemCursor) theSteps.showSystemCursor(false);
    if (theSteps.chooseTextureFormat) theSteps.chooseTextureFormat(kSessionTextureDepth);
    for (int i = 0; i < 3; ++i) s.fonts[i] = loadFont(platform::resolvePath(kSessionFontNames[i]));
    if (theSteps.restoreNormalPointer) theSteps.restoreNormalPointer();
    if (theSteps.clearBaseScreen) theSteps.clearBaseScreen();
}

// Runs in up to two calls for the largest mode. Called with frontEnd 1 it only stores the name and
// shows the notice; a later call with another value takes the stored name, ignores its own
// loadName, and opens the confirm popup instead of beginning the game. In the other modes one call
// does it all.
void startGame(const char* loadName, int frontEnd) {
    SessionState& s = state();
    const bool large = largeModeAsked();
    std::string name;
    if (large && frontEnd == 1) {
        s.askedName = loadName ? loadName : "";
        if (theSteps.showLargeModeNotice) theSteps.showLargeModeNotice();
        return;
    }
    name = large ? s.askedName : (loadName ? loadName : "");
    s.loadName = name.substr(0, kLoadNameMax);
    // The game's first pager line says which saved game it goes on from.
    if (!s.loadName.empty()) s.startLine = loadedGameAnswer(s.loadName);
    // Must precede the accelerator test, which reads the level this call sets.
    checkTextureMemory();
    if (s.texture.acceleratorLevel == 0) fatalError(kAcceleratorNotActivated);
    displayChoice().pixelFormat = displayPixelFormat();
    // A world left from an earlier session must not report progress while the new loading counters
    // are set up.
    if (s.world) s.world->setLoadProgressHook(nullptr);
    for (int i = 0; i < 2; ++i)
        if (theSteps.clearBaseScreen) theSteps.clearBaseScreen();
    if (theSteps.loadResourceSet) theSteps.loadResourceSet("COMMON\\", "IND");
    if (theSteps.closeMainMenu) theSteps.closeMainMenu();
    const GameOptions& o = gameOptions();
    s.loadingStep = 0;
    // The limit depends on the name and options settled above, and advanceLoadingScreen measures
    // its steps against it.
    s.loadingLimit = loadingLimit(o.recordingMode, o.networkRole, networkWorldKind(), !s.loadName.empty());
    if (theSteps.showLoadingScreen) theSteps.showLoadingScreen();
    loadSessionPointers();
    // The start pauses here with everything but the world ready. The popup's "yes" calls
    // beginNewGame; its "no" leaves this session and calls startGame again.
    if (large) {
        openConfirmPopup();
        return;
    }
    beginNewGame(wantsNewGameMovie() ? 1 : 0);
}

void beginNewGame(int movie) {
    // With 1 this only starts the movie. The world is built by a second call with 0, so nothing
    // below may be needed before the movie ends.
    if (movie == 1) {
        if (theSteps.playMovie) theSteps.playMovie(kNewGameMovie, kNewGameMovieMode);
        return;
    }
    SessionState& s = state();
    GameOptions& o = gameOptions();
    // A network game is not recorded: the mode is reset before the world is built, and the record
    // check is cleared to match.
    if (o.recordingMode == kRecordRecording && o.networkRole != kRoleSingle) {
        o.recordingMode = kRecordNone;
        if (theSteps.clearRecordCheck) theSteps.clearRecordCheck(kRecordCheckControl);
    }
    // advanceLoadingScreen counts only while this is set, so it has to span buildWorld.
    s.loading = 1;
    s.panels = panelPlacements(displayModeCode() & kModeGroupMask);
    if (theSteps.buildWorld) theSteps.buildWorld();
    if (theSteps.resetReplayPosition) theSteps.resetReplayPosition();
    // The stored percentage becomes a factor from 0 to 1: 70 gives 0.7, and 250 is held at 1.
    if (theSteps.setMasterVolume)
        theSteps.setMasterVolume(std::clamp(readIniInt("EFFECTS", "sfxvol", 100, kTruckIni), 0, 100) / 100.0);
    s.loading = 0;
}

bool advanceLoadingScreen() {
    SessionState& s = state();
    if (!s.loading) return false;
    // The step is counted even when nothing is redrawn, and the old value is used below, so the
    // first call works with step 0. True means a redraw was due, even if no drawing step is
    // installed.
    const int taken = s.loadingStep++;
    if (!loadingRedraws(taken, s.loadingLimit)) return false;
    if (theSteps.drawLoadingStep) {
        const qvSysAppl* app = application();
        const int width = app && app->baseView ? app->baseView->width() : kFrontEndWidth;
        theSteps.drawLoadingStep(runnerWidth(taken, s.loadingLimit, width));
    }
    return true;
}

void loadSessionPointers() {
    SessionState& s = state();
    const std::string folder = std::string(pictureFolder()) + "\\";
    // The masks are plain pointers that leaveGame only sets to null, while the cursor is owned and
    // released there.
    for (int i = 0; i < 3; ++i) s.tipMasks[i] = findMask((folder + kTipMaskNames[i]).c_str());
    s.cursor = makeCursor((folder + kActiveCursorName).c_str());
}

void leaveGame() {
    SessionState& s = state();
    GameOptions& o = gameOptions();
    // The session ends first, while its cursor, fonts and masks are still there, and only then are
    // they let go. The display and the front end are restored after that.
    if (theSteps.endSession) theSteps.endSession();
    if (theSteps.switchMenuCluster) theSteps.switchMenuCluster(true);
    o.recordingMode = kRecordNone;
    if (theSteps.clearRecordCheck) theSteps.clearRecordCheck(kRecordCheckControl);
    s.cursor.reset();
    for (std::unique_ptr<Font>& font : s.fonts) font.reset();
    for (Mask*& mask : s.tipMasks) mask = nullptr;
    // The depth is fetched when the display is restored but applied only after the front end is
    // back.
    const int frontEndDepth =
        theSteps.restoreFrontEndDisplay ? theSteps.restoreFrontEndDisplay() : kFrontEndTextureDepth;
    if (theSteps.clearBaseScreen) theSteps.clearBaseScreen();
    if (theSteps.restoreFrontEnd) theSteps.restoreFrontEnd();
    if (theSteps.chooseTextureFormat) theSteps.chooseTextureFormat(frontEndDepth);
    s.world = nullptr;
    if (theSteps.restoreNormalPointer) theSteps.restoreNormalPointer();
    // Undoes the hiding in checkTextureMemory, under the same bit of the mode code.
    if ((displayModeCode() & kHideCursorBit) && theSteps.showSystemCursor) theSteps.showSystemCursor(true);
}

void startSessionWorld(AnmRegistry& registry) {
    SessionState& s = state();
    const GameOptions& o = gameOptions();
    // Needs the texture state that checkTextureMemory chose, so it must have run before.
    registry.setBudget(registryBudget(s.texture.textureState));
    // A tech without a roadside kind gives 0 or less and adds no class. Classes have to be added
    // before a saved game is read, since the registry refuses a stream that names one it lacks.
    for (int tech = 0; tech < trashCount; ++tech)
        if (const int kind = AOnumberTechFromTech(tech); kind > 0)
            registry.addClass(kClassRoadsideBase + kind);
    for (int cls : {kClassCopter, kClassPlayerTruck, kClassSemitrailer, kClassMine, kClassPin, kClassRadar,
                    kClassPetrol})
        registry.addClass(cls);
    const bool replaying = replayMode(o.recordingMode);
    installWorldObjectHooks(&registry, replaying);

    s.startHour = readIniDouble("EFFECTS", "timestart", 10.0, kTruckIni);
    s.weatherTempo = readIniDouble("EFFECTS", "wtemp", 0.1, kTruckIni);
    // These zeros stand when neither the host's choices nor the sliders are available, which gives
    // weather 0 and the slowest time.
    int traffic = 0, weather = 0, timeOfDay = 0;
    if (o.networkRole != kRoleSingle) {
        if (const FrontEndHooks& h = frontEndHooks(); h.hostChoices) {
            SessionSetup setup;
            h.hostChoices(setup);
            weather = setup.weather;
            timeOfDay = setup.timeOfDay;
        }
    } else if (theSteps.singleGameSliders) {
        theSteps.singleGameSliders(traffic, weather, timeOfDay);
    }
    // A setting of 40 gives the value 0.4 and the phase 0.1, so the phase stays within 0 and 0.25.
    s.weatherValue = std::clamp(weather, 0, 100) / 100.0;
    s.weatherPhase = s.weatherValue * 0.25;
    // Time never stands still: 0 gives 0.02, 50 gives 0.27 and 100 gives 0.52.
    s.timeTempo = std::clamp(timeOfDay, 0, 100) / 100.0 * 0.5 + 0.02;
    std::copy(std::begin(kStatDefaults), std::end(kStatDefaults), s.stat);
    s.createdPlayerVehicles = 0;
}

SessionSteps frontEndSessionSteps() {
    SessionSteps steps;
    // The new game begins at the movie's end; without the movie (a world
    // that ships none) it begins at once.
    steps.playMovie = [](const char* name, int mode) {
        // The mode test keeps another movie that fails to play from starting a game.
        if (!playMovie(name, mode) && mode == kNewGameMovieMode) beginNewGame(0);
    };
    steps.restoreNormalPointer = restoreNormalPointer;
    steps.showLargeModeNotice = [] {
        MainMenuScreen* menu = mainMenu();
        PopupScreen* popup = menu ? menu->popup(kPopupLargeMode) : nullptr;
        if (!popup) return;
        // The popup gets its own copy of the name that startGame stored just before this step.
        popup->askedGame = state().askedName;
        showPopup(popup, 0);
    };
    steps.showLoadingScreen = [] { theLoadingPictures = findLoadingPictures(displayPixelMode()); };
    steps.drawLoadingStep = [](int width) {
        const qvSysAppl* app = application();
        ViewSurface* screen = app && app->baseView ? app->baseView->surface() : nullptr;
        // Without a base view there is nothing to draw on, and loading goes on unseen.
        if (!screen) return;
        screen->restoreLost();
        drawLoadingScreen(*screen, theLoadingPictures, width);
        screen->present();
    };
    steps.switchMenuCluster = [](bool on) {
        // The cast is unchecked, so the object of this name has to be a Cluster.
        auto* cluster = static_cast<Cluster*>(findObject(kFrontEndCluster));
        if (!cluster) return;
        if (on)
            cluster->load();
        else
            cluster->unload();
    };
    steps.closeMainMenu = [] {
        MainMenuScreen* menu = mainMenu();
        if (!menu) return;
        // The open page is closed while the menu that points to it is still open.
        if (menu->currentPage) menu->currentPage->close();
        menu->close();
    };
    return steps;
}

// Fills only the steps still null, so those installed earlier win. Calling installSessionSteps
// afterwards replaces the whole set and loses these defaults.
void installGameSession() {
    const SessionSteps defaults = frontEndSessionSteps();
    if (!theSteps.playMovie) theSteps.playMovie = defaults.playMovie;
    if (!theSteps.showLargeModeNotice) theSteps.showLargeModeNotice = defaults.showLargeModeNotice;
    if (!theSteps.closeMainMenu) theSteps.closeMainMenu = defaults.closeMainMenu;
    if (!theSteps.switchMenuCluster) theSteps.switchMenuCluster = defaults.switchMenuCluster;
    if (!theSteps.showLoadingScreen) theSteps.showLoadingScreen = defaults.showLoadingScreen;
    if (!theSteps.drawLoadingStep) theSteps.drawLoadingStep = defaults.drawLoadingStep;
    if (!theSteps.restoreNormalPointer) theSteps.restoreNormalPointer = defaults.restoreNormalPointer;
    FrontEndHooks& h = frontEndHooks();
    h.startGame = startGame;
    h.beginNewGame = beginNewGame;
}
