// The result screen: shown when a game is won or lost or when a network
// game ends. It stops the game's other screens and sounds, shows a win or
// lose picture with its sound, and offers the way back to the main menu, a
// restart or (after a win) going on. In a network game it shows the race
// results instead and runs on timers and the host's messages:
//
//   type 0  the truck is lost            "BackLoose2.txr", lose buttons
//   type 1  another player won           "BackLoose1.txr", lose buttons
//   type 2  won                          "BackWin.txr",    win buttons
//   type 3  network: a player reached the goal, or the host restarts
//   type 4  network: the host ends the game to the main menu
//   type 5  lost (after its clip)        "BackLoose5.txr", lose buttons
//   type 6  network: the host quits the program
//
// Types 3, 4 and 6 keep the picture and buttons of the last result.
//
// Network timers (from the moment the screen was shown): a lost truck
// leaves after 20 s; a decided race shows its table for 20 s on the host
// (then type 3 restarts the round for everyone, others end it); an open
// race leaves after 5 s on the host. A guest follows the host's messages
// (954 next round, 952 main menu) and gives up on the host 30 s after the
// screen was shown. Only messages from the host's station count.
#pragma once

#include <cstdint>
#include <vector>

#include "game/front_end/game_screen.h"
#include "game/world/world_event_screens.h"

class ControlContainer;
class ViewSurface;

// The screen's commands.
constexpr int kResultCommandMainMenu = 163;
constexpr int kResultCommandRestart = 168;
constexpr int kResultCommandContinue = 172;

// The game-state messages the screen sends and reads.
constexpr int kMessageGameEnd = 952;
constexpr int kMessageNextRound = 954;
constexpr int kGameEndSize = 3;
constexpr int kNextRoundSize = 5;
// Message 952's codes: the host restarts the game (3), ends it to the main
// menu (4) or quits the program (6).
constexpr uint8_t kGameEndRestart = 3;
constexpr uint8_t kGameEndToMainMenu = 4;
constexpr uint8_t kGameEndLeaveProgram = 6;
// Message 952's record: the code, then two bytes that carry no meaning.
std::vector<uint8_t> gameEndRecord(uint8_t code);

constexpr double kResultShowMs = 20000;
constexpr double kResultOpenMs = 5000;
constexpr double kResultGuestGiveUpMs = 30000;
// The text under a network result.
constexpr int kResultWaitMessage = 74;

// Race outcomes as the race table gives them.
constexpr int kOutcomeLost = 0;
constexpr int kOutcomeWon = 1;
constexpr int kOutcomeOpen = 2;

// What the screen reaches in the game, the network and the sound; the
// defaults act on the running game. Tests derive recording fakes.
class ResultLink {
public:
    virtual ~ResultLink() = default;
    virtual bool networkGame();
    virtual bool host();
    // The host page's network world kind (0 to 2).
    virtual int networkWorldKind();
    virtual double now();
    // Closes the in-game screens and the world view, hides the mirror and
    // the cab view.
    virtual void closeGameScreens();
    virtual void stopSounds();
    virtual void notifyMenuOverGame(int resume);
    virtual bool musicOn();
    virtual int musicVolume();
    virtual void stopMusic();
    virtual void startMusic();
    virtual void playSound(const char* name);
    // Builds the race table of the running game: its outcome.
    virtual int buildRaceOutcome();
    virtual void drawScoreTable(ViewSurface& surface, int x, int y);
    virtual void drawRaceResults(ViewSurface& surface, int x, int y);
    // A game-state message to every station.
    virtual void sendToAll(int id, const std::vector<uint8_t>& body);
    // One waiting message: 0 none; 1 a data message, with the id of a
    // game-state record in it (0 when it holds none) and its station.
    virtual int pollMessage(int& id, uint8_t& firstByte, int& sender);
    virtual int hostStation();
    virtual void quitToMainMenu();
    virtual void quitProgram();
    // Single play's restart: the recording closed, the world entered anew
    // and made the active view.
    virtual void restartGame();
    virtual void resumeWorld();
    // The world's restart request (the next round).
    virtual void requestRestart();
    virtual void clearTruckLost();
    // The cab view and the rear-view mirror shown again.
    virtual void showCabView();
};
// Null restores the default link.
void installResultLink(ResultLink* link);
ResultLink& resultLink();

class ResultScreen : public GameScreen {
public:
    ResultScreen(qvView* parent, const SurfaceRect& rect);

    void showResult(int type);
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    int type() const { return type_; }
    int outcome() const { return outcome_; }
    double shownAt() const { return shownAt_; }
    // The picture drawn now.
    Texture* background() const { return background_; }
    ControlContainer* loseGroup() const { return lose_; }
    ControlContainer* winGroup() const { return win_; }

private:
    // The network steps of a frame (the buttons are not drawn then).
    void networkStep();
    void guestMessages(bool giveUp);
    void hostDropsMessages();
    void leaveForMainMenu();
    void drawBackground();
    void drawWaitText();

    int type_ = kResultLostTruck;
    int outcome_ = kOutcomeOpen;
    double shownAt_ = 0;
    Texture* background_ = nullptr;
    Texture* pictures_[8] = {};
    ControlContainer* outer_ = nullptr;
    ControlContainer* lose_ = nullptr;
    ControlContainer* win_ = nullptr;
    Control* loseRestart_ = nullptr;
    Control* winRestart_ = nullptr;
};

GameScreen* makeResultScreen(qvView* parent, const SurfaceRect& rect, int kind);
// The game's result screen shows a result (nothing before a game made it).
void showResult(int type);
// The result screen joins the in-game screens.
void registerResultScreen();
