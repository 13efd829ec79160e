// The in-game menu's commands as the world room carries them out, the
// return to the main menu and the quick load.
#include <string>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/force_slots.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/result_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/tow_service.h"
#include "game/in_game/wheel_screen.h"
#include "game/network/simulation_gate.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/session/session_tables.h"
#include "game/world/game_world.h"
#include "game/world/world_event_screens.h"
#include "net/event_packet.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "sound/music_player.h"
#include "sound/sound_layer.h"
#include "viewer/rear_mirror.h"

namespace {

// Carries out the Esc menu's commands, the return to the main menu and the quick load.
// onWorldMenuCommand handles Escape, sound, controls and tow alike for every role, then hands the
// remaining commands to the single, host or guest handler. The handlers combine small helpers that
// close the menu, release the held picture, open the room and stop the music, in an order that
// differs by command. Several outward calls go through theMenuSteps, where an empty entry means
// the game's own function. A single player's restart and the quick load only leave a start line in
// the session and raise the room's restartRequest.
EscMenuSteps theMenuSteps;

// ---- the game's own answers to the steps

int roomFrames() {
    GameWorld* room = gameWorld();
    return room ? room->tasks().frameCounter() : 0;
}

bool serviceScreenShown() {
    return worldEventScreens().serviceScreenActive();
}

void showResultScreen(int type) {
    worldEventScreens().showResult(type);
}

void gateSendAll(int message, const std::vector<uint8_t>& record) {
    // Without a simulation gate the message is dropped, so the callers need not check for one.
    if (SimulationGate* gate = sessionSimulationGate()) gate->sendAll(message, record);
}

// The music player runs only while the options have the music on.
void stopMusicWhenOn() {
    if (gameOptions().musicOn) stopMusicPlayer();
}

void closeRoomRecording() {
    if (GameWorld* room = gameWorld()) room->closeHistory();
}

void hideMirror() {
    rearMirror().hide();
}

void closeOpenSession() {
    // The cast gives null both for no application and for one that is not a NetStation, so the
    // gate is asked only on a real station, and only a connected session is closed.
    if (auto* station = dynamic_cast<NetStation*>(application()); station && station->gate().connected())
        station->closeSession();
}

// ---- the reach of the commands, through the steps where installed

void menuStopMusic() {
    (theMenuSteps.stopMusic ? theMenuSteps.stopMusic : stopMusicWhenOn)();
}

void closeRecording() {
    (theMenuSteps.closeRecording ? theMenuSteps.closeRecording : closeRoomRecording)();
}

void showHostResult(int type) {
    (theMenuSteps.showResult ? theMenuSteps.showResult : showResultScreen)(type);
}

void sendGameEnd(uint8_t code) {
    (theMenuSteps.sendToAll ? theMenuSteps.sendToAll : gateSendAll)(kMessageGameEnd, gameEndRecord(code));
}

void leaveToMainMenu() {
    (theMenuSteps.quitToMainMenu ? theMenuSteps.quitToMainMenu : ::quitToMainMenu)();
}

TowTarget* towTarget() {
    return theMenuSteps.towTarget ? theMenuSteps.towTarget() : gameTowTarget();
}

void menuQuitProgram() {
    // Only raises a flag: the call returns and the command that made it still runs to its end.
    if (qvSysAppl* app = application()) app->quitFlag = 1;
}

void closeMenu() {
    if (EscMenu* menu = escMenu()) menu->close();
}

void openRoom() {
    if (GameWorld* room = gameWorld()) room->activate();
}

void makeRoomActive() {
    qvSysAppl* app = application();
    // Unlike openRoom, which activates the room itself, this makes the room the application's
    // active view, so both objects must exist.
    if (GameWorld* room = gameWorld(); app && room) app->setActiveView(room);
}

// The world draws itself again; no cursor, no notice.
void release() {
    releaseStillPicture();
}

// Release, the room open, the cursor back, the force feedback resumed.
void backToTheGame() {
    release();
    openRoom();
    restoreCursorPos();
    notifyMenuOverGame(1);
}

void tow() {
    TowTarget* target = towTarget();
    const int role = gameOptions().networkRole;
    // In a network game on the kWorldMtb world the recovery is free and the room becomes the
    // active view at once. In every other case the tow is charged at towCost, starting from
    // kMenuTowBase. Without a target nothing is towed, but the command that called this still
    // finishes.
    if (role != kRoleSingle && networkWorldKind() == kWorldMtb) {
        if (target) freeRecovery(*target);
        makeRoomActive();
        return;
    }
    if (target) towVehicle(*target, towCost(*target, kMenuTowBase), kMenuTowMessage);
}

// Host: the game ends (or restarts) for every station.
void endForEveryStation(int resultType, uint8_t code) {
    closeMenu();
    release();
    // The host's own result screen comes before the message to the stations. The two arguments are
    // separate because the host may see a different ending from the one the stations are told
    // about.
    showHostResult(resultType);
    sendGameEnd(code);
    menuStopMusic();
}

// Returns 1 when the command was carried out and 0 for an unknown id; the host and guest handlers
// keep the same rule.
int singleCommand(int id) {
    switch (id) {
        case kEscLoad:
            closeMenu();
            openLoadScreen();
            return 1;
        case kEscSave:
            closeMenu();
            openSaveScreen(kSaveAndResume);
            return 1;
        case kEscMainMenu:
            closeMenu();
            // Nothing is left or saved at this point. The mode handed to the screen tells it what
            // is to follow the save: the main menu here, quitting for kEscLeave.
            openExitSaveScreen(kSaveAndMainMenu);
            return 1;
        case kEscLeave:
            closeMenu();
            openExitSaveScreen(kSaveAndQuit);
            return 1;
        case kEscRestart:
            backToTheGame();
            closeRecording();
            // The world starts again from the game last loaded (or as new):
            // the new pager says which, as a person may have forgotten.
            session().startLine = restartAnswer(session().loadName);
            // This is a request, not the restart itself: the steps below still run in the old
            // world. The start line is set before it, so it is ready whenever the room acts on the
            // request.
            if (GameWorld* room = gameWorld()) room->restartRequest = 1;
            menuStopMusic();
            closeMenu();
            makeRoomActive();
            return 1;
        default:
            return 0;
    }
}

int hostCommand(int id) {
    switch (id) {
        case kEscLoad:
        case kEscSave:
            // A network game opens no load or save page; both commands just lead back to the game.
            closeMenu();
            backToTheGame();
            return 1;
        case kEscMainMenu:
            endForEveryStation(kResultNetworkMainMenu, kGameEndToMainMenu);
            return 1;
        case kEscLeave:
            // The stations get the same code as for kEscMainMenu, so the host quitting still sends
            // them to their main menus; only the host's own result screen differs.
            endForEveryStation(kResultNetworkQuit, kGameEndToMainMenu);
            return 1;
        case kEscRestart:
            // Close to endForEveryStation, but the menu closes after the message has gone out, and
            // the room is made the active view because play goes on.
            release();
            showHostResult(kResultNetworkGoal);
            sendGameEnd(kGameEndRestart);
            menuStopMusic();
            closeMenu();
            makeRoomActive();
            return 1;
        default:
            return 0;
    }
}

int guestCommand(int id) {
    switch (id) {
        case kEscLoad:
        case kEscSave:
            closeMenu();
            backToTheGame();
            return 1;
        case kEscMainMenu:
            closeMenu();
            // A guest's departure sends no game-end message, unlike the host's: it concerns this
            // station alone.
            release();
            leaveToMainMenu();
            // The game's own quitToMainMenu has already stopped the music by now, but a step
            // installed in its place need not have.
            menuStopMusic();
            return 1;
        case kEscLeave:
            closeMenu();
            release();
            menuStopMusic();
            menuQuitProgram();
            return 1;
        case kEscRestart:
            // Only the host restarts a network game. The guest goes back
            // to the game: closing the menu alone would leave the world
            // frozen behind the held picture.
            closeMenu();
            backToTheGame();
            makeRoomActive();
            return 1;
        default:
            return 0;
    }
}

}  // namespace

EscMenuSteps& escMenuSteps() {
    return theMenuSteps;
}

void installEscMenuSteps(const EscMenuSteps& steps) {
    theMenuSteps = steps;
}

void installEscMenuAnswers() {
    // Entries that are already set are kept, so fakes or other answers installed earlier survive
    // this call.
    fillEmptyHook(&EscMenuSteps::roomFrames, theMenuSteps, roomFrames);
    fillEmptyHook(&EscMenuSteps::serviceScreenShown, theMenuSteps, serviceScreenShown);
    fillEmptyHook(&EscMenuSteps::showResult, theMenuSteps, showResultScreen);
    fillEmptyHook(&EscMenuSteps::sendToAll, theMenuSteps, gateSendAll);
    fillEmptyHook(&EscMenuSteps::stopMusic, theMenuSteps, stopMusicWhenOn);
    fillEmptyHook(&EscMenuSteps::towTarget, theMenuSteps, gameTowTarget);
    fillEmptyHook(&EscMenuSteps::quitToMainMenu, theMenuSteps, ::quitToMainMenu);
    fillEmptyHook(&EscMenuSteps::closeRecording, theMenuSteps, closeRoomRecording);
    fillEmptyHook(&EscMenuSteps::hideRearMirror, theMenuSteps, hideMirror);
    fillEmptyHook(&EscMenuSteps::closeNetworkSession, theMenuSteps, closeOpenSession);
}

int onWorldMenuCommand(int id) {
    switch (id) {
        case kCommandEscape:
            if (EscMenu* menu = escMenu()) {
                release();
                openRoom();
                menu->close();
                restoreCursorPos();
                notifyMenuOverGame(1);
            }
            // Escape counts as handled even when there is no menu, so it does not fall through to
            // the role handlers.
            return 1;
        case kEscSound:
            closeMenu();
            openSoundScreen();
            return 1;
        case kEscControls:
            closeMenu();
            openWheelScreen();
            return 1;
        case kEscTow:
            // These are the steps of backToTheGame split around the tow: the picture is released
            // and the room open before the truck is moved, and the menu is closed before the
            // cursor and the force feedback come back.
            release();
            openRoom();
            tow();
            closeMenu();
            restoreCursorPos();
            notifyMenuOverGame(1);
            return 1;
        default:
            break;
    }
    switch (gameOptions().networkRole) {
        case kRoleHost:
            return hostCommand(id);
        case kRoleGuest:
            return guestCommand(id);
        // Any role other than host or guest is treated as a single player.
        default:
            return singleCommand(id);
    }
}

void quitToMainMenu() {
    // The sound is silenced before anything is taken down, and nothing in this function raises the
    // volume again.
    soundSetMasterVolume(0);
    menuStopMusic();
    // This step has no answer of the game's own to fall back on; when empty it is skipped.
    if (auto clear = sessionSteps().clearBaseScreen) clear();
    (theMenuSteps.hideRearMirror ? theMenuSteps.hideRearMirror : hideMirror)();
    closeMenu();
    if (GameScreen* status = inGameScreen(kScreenStatus)) status->close();
    closeRecording();
    // The pointer is fetched once and used again after the tasks and the AI are gone, so nothing
    // in between may destroy the room; it is closed and deactivated, not deleted.
    GameWorld* room = gameWorld();
    if (room) {
        room->close();
        room->deactivate();
    }
    if (MainMenuScreen* menu = mainMenu()) menu->open();
    (theMenuSteps.closeNetworkSession ? theMenuSteps.closeNetworkSession : closeOpenSession)();
    clearTasks();
    shutdownAI();
    if (room) room->framePacket.reset();
    leaveGame();
}

bool quickLoad() {
    // False means that nothing of the session or the room was changed: all the checks stand before
    // the first write to them.
    if (networkGame()) return false;
    const std::string name = defaultSaveName();
    {
        // A driver without a readable profile has nothing to load: a
        // warning, and the game goes on.
        auto file = openDriverFile(currentDriverName(), kProfileRead);
        if (!file) {
            warning(("Unable open file for player. " + profilePath(currentDriverName())).c_str(), 0);
            return false;
        }
        const platform::Storage* games = file->root().openStorage(kGamesStorage);
        // A missing quick save is refused without a warning, unlike a missing profile. `games`
        // comes from `file`, so neither may be used beyond this block.
        if (!games || !games->openStorage(savedGameElementName(name))) return false;
    }
    // A damaged quick save is refused (with a warning) before anything of
    // the running game changes.
    if (!checkCurrentSavedGame(name)) return false;
    // The load is settled from here on. A later kEscRestart reads the same loadName for its start
    // line.
    session().loadName = name;
    // The new pager says so, as after a load from the Load page.
    session().startLine = loadedGameAnswer(name);
    closeRecording();
    if (GameWorld* room = gameWorld()) room->restartRequest = 1;
    menuStopMusic();
    // True says that the load was requested, not that it has finished.
    return true;
}
