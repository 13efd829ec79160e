/*
 * Checks the screen that ends a game: the picture, buttons and sound of a result, what its
 * commands do, and how host and guest leave it in a network game. FakeResultLink stands for the
 * rest of the game; the tests set its state, and it journals the screen's calls, so their order
 * can be checked too. showResult() stamps the time from the link's clock, and frameAt() moves that
 * clock and runs one execute(), in which waiting messages and time limits take effect. The link is
 * global: it is installed before the screen is built and withdrawn after the screen is destroyed.
 */
#include "game/in_game/result_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/control_container.h"
#include "game/world/game_world.h"
#include "game/tests/screen_fixture.h"

namespace {

using screens::nameOf;
using screens::ScreenFixture;

// A message waiting to be polled. Of its body only the first byte is passed on, which is all
// pollMessage() can return.
struct Message {
    int id;
    uint8_t firstByte;
    int sender;
};

// The game as the screen sees it, with a clock the test moves and a
// journal of what the screen did.
class FakeResultLink : public ResultLink {
public:
    // The defaults describe a single-player game with audible music; network tests switch network
    // on, and isHost as well for the host's side.
    bool network = false, isHost = false, music = true;
    int volume = 100;
    int worldKind = 0;
    int outcome = kOutcomeOpen;
    // Milliseconds. Starting above zero makes the shownAt() check fail for a screen that never
    // took the time.
    double clock = 1000;
    std::deque<Message> waiting;
    std::vector<std::string> journal;
    // Bodies of sent messages, the game-end ones apart from all others, so a test can tell which
    // of the two the host sent and how often.
    std::vector<std::vector<uint8_t>> sent952, sent954;

    bool networkGame() override { return network; }
    bool host() override { return isHost; }
    int networkWorldKind() override { return worldKind; }
    double now() override { return clock; }
    void closeGameScreens() override { journal.push_back("close screens"); }
    void stopSounds() override { journal.push_back("stop sounds"); }
    // The argument is 0 when a result is shown and 1 when the player continues the game.
    void notifyMenuOverGame(int resume) override {
        journal.push_back("menu over game " + std::to_string(resume));
    }
    bool musicOn() override { return music; }
    int musicVolume() override { return volume; }
    void stopMusic() override { journal.push_back("stop music"); }
    void startMusic() override { journal.push_back("start music"); }
    void playSound(const char* name) override { journal.push_back(std::string("sound ") + name); }
    int buildRaceOutcome() override { return outcome; }
    // Only the position is journalled; the surface is not touched, so the tests need no real
    // drawing.
    void drawScoreTable(ViewSurface&, int x, int y) override {
        journal.push_back("score table " + std::to_string(x) + "," + std::to_string(y));
    }
    void drawRaceResults(ViewSurface&, int x, int y) override {
        journal.push_back("race results " + std::to_string(x) + "," + std::to_string(y));
    }
    void sendToAll(int id, const std::vector<uint8_t>& body) override {
        journal.push_back("send " + std::to_string(id));
        (id == kMessageGameEnd ? sent952 : sent954).push_back(body);
    }
    int pollMessage(int& id, uint8_t& firstByte, int& sender) override {
        // With nothing waiting the out parameters stay as they were, so the caller must look at
        // the returned 0 first.
        if (waiting.empty()) return 0;
        id = waiting.front().id;
        firstByte = waiting.front().firstByte;
        sender = waiting.front().sender;
        // Polling consumes the message, so a test has to queue it again before a later frame can
        // see it.
        waiting.pop_front();
        return 1;
    }
    // Messages in these tests count as the host's when their sender is 7; senders 3 and 4 are
    // other stations.
    int hostStation() override { return 7; }
    void quitToMainMenu() override { journal.push_back("main menu"); }
    void quitProgram() override { journal.push_back("quit"); }
    void restartGame() override { journal.push_back("restart game"); }
    void resumeWorld() override { journal.push_back("resume world"); }
    void requestRestart() override { journal.push_back("restart request"); }
    void clearTruckLost() override { journal.push_back("clear truck lost"); }
    void showCabView() override { journal.push_back("cab view"); }

    // Finds an exact entry but ignores order and repetition. Tests that care about either compare
    // the whole journal.
    bool did(const std::string& entry) const {
        for (const std::string& e : journal)
            if (e == entry) return true;
        return false;
    }
};

class ResultScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // These pictures are larger than the 800 by 600 screen, so drawing positions are shifted
        // by half the excess.
        for (const char* name :
             {"BackLoose1", "BackLoose3", "BackLoose4", "BackLoose5", "BackWin", "BackWin1", "BackWin2"})
            screens::pictures()[std::string("m_16\\") + name + ".txr"] = {1024, 768};
        screens::pictures()["m_16\\BackLoose2.txr"] = {1024, 768};
        for (const char* button : {"o_main", "o_rest", "ow_main", "ow_cont", "ow_rest"})
            screens::pictures()[std::string("m_16\\") + button + "_p.txr"] = {60, 20};
        installResultLink(&link);
        screen = std::make_unique<ResultScreen>(app->baseView, SurfaceRect{0, 0, 799, 599});
    }
    void TearDown() override {
        // The screen is destroyed while its link is still installed.
        screen.reset();
        installResultLink(nullptr);
        ScreenFixture::TearDown();
    }
    std::string picture() const { return nameOf(screen->background()); }
    // Runs frames at the given times after the screen was shown.
    void frameAt(double msAfterShown) {
        // The time counts from shownAt(), not from the previous frame. Two calls do not add up,
        // and a later call with a smaller value moves the clock back.
        link.clock = screen->shownAt() + msAfterShown;
        screen->execute();
    }

    FakeResultLink link;
    std::unique_ptr<ResultScreen> screen;
};

TEST_F(ResultScreenTest, SinglePlayTypesChoosePictureButtonsAndSound) {
    struct Case {
        int type;
        const char* picture;
        bool winButtons;
        const char* sound;
    };
    const Case cases[] = {
        {kResultLostTruck, "m_16\\BackLoose2.txr", false, "sound youlostSound"},
        {kResultLostToRival, "m_16\\BackLoose1.txr", false, "sound youlostSound"},
        {kResultWon, "m_16\\BackWin.txr", true, "sound youwinSound"},
        {kResultLostAfterClip, "m_16\\BackLoose5.txr", false, "sound youlostSound"},
    };
    for (const Case& c : cases) {
        // The whole journal is compared below, so entries of the previous case must not remain.
        link.journal.clear();
        screen->showResult(c.type);
        EXPECT_EQ(picture(), c.picture) << c.type;
        // Exactly one of the two button groups is enabled at a time, so each case checks both.
        EXPECT_EQ(screen->winGroup()->disabled == 0, c.winButtons) << c.type;
        EXPECT_EQ(screen->loseGroup()->disabled == 0, !c.winButtons) << c.type;
        EXPECT_TRUE(screen->isOpen());
        // The order matters: the result's own sound comes after the sounds and music were stopped,
        // or it would be silenced with them.
        const std::vector<std::string> expected = {"close screens", "stop sounds", "menu over game 0",
                                                   "stop music", c.sound};
        EXPECT_EQ(link.journal, expected) << c.type;
        EXPECT_EQ(screen->shownAt(), link.clock);
    }
}

TEST_F(ResultScreenTest, NetworkTypesKeepTheLastPictureAndButtons) {
    // Gives the screen a known picture and button group. The link is not in a network game here,
    // so the outcome does not choose a new picture for the types that follow.
    screen->showResult(kResultWon);
    for (int type : {kResultNetworkGoal, kResultNetworkMainMenu, kResultNetworkQuit}) {
        screen->showResult(type);
        EXPECT_EQ(picture(), "m_16\\BackWin.txr") << type;
        EXPECT_EQ(screen->winGroup()->disabled, 0) << type;
        EXPECT_EQ(screen->type(), type);
    }
    // The screen takes no input for them.
    EXPECT_EQ(screen->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkReturn)), 0);
}

TEST_F(ResultScreenTest, SinglePlayDrawsTheScoreTableExceptForALostTruck) {
    screen->showResult(kResultLostTruck);
    screen->execute();
    // This has to be checked before the next result is shown, because the journal is not cleared
    // in between.
    EXPECT_FALSE(link.did("score table 510,356"));
    screen->showResult(kResultWon);
    screen->execute();
    // (622, 440) less half of what the 1024 by 768 picture exceeds 800 by 600.
    EXPECT_TRUE(link.did("score table 510,356"));
}

TEST_F(ResultScreenTest, SinglePlayCommands) {
    screen->showResult(kResultLostToRival);
    // Showing the result fills the journal itself, so it is emptied to leave only what the command
    // does.
    link.journal.clear();
    screen->onScreenCommand(kResultCommandMainMenu);
    EXPECT_EQ(link.journal, (std::vector<std::string>{"clear truck lost", "main menu"}));
    EXPECT_FALSE(screen->isOpen());

    screen->showResult(kResultLostAfterClip);
    link.journal.clear();
    screen->onScreenCommand(kResultCommandRestart);
    EXPECT_EQ(link.journal, (std::vector<std::string>{"clear truck lost", "restart game"}));
    EXPECT_FALSE(screen->isOpen());
    // A restart in single play is local: nothing is sent to other stations.
    EXPECT_TRUE(link.sent954.empty());

    struct Case {
        bool music;
        int volume;
        bool starts;
    };
    // The music needs to be switched on and louder than 5: volume 6 starts it, 5 does not, and 100
    // does not help when music is off.
    for (const Case c : {Case{true, 6, true}, Case{true, 5, false}, Case{false, 100, false}}) {
        screen->showResult(kResultWon);
        // Set after the result was shown, so it is the state at the time of the command that
        // counts.
        link.music = c.music;
        link.volume = c.volume;
        link.journal.clear();
        screen->onScreenCommand(kResultCommandContinue);
        // Continuing does not clear the lost truck, unlike the main menu and restart commands
        // above. The music, if any, starts last.
        std::vector<std::string> expected = {"cab view", "resume world", "menu over game 1"};
        if (c.starts) expected.push_back("start music");
        EXPECT_EQ(link.journal, expected) << c.volume;
    }
}

TEST_F(ResultScreenTest, TheHostsQuitEndsTheProgram) {
    screen->showResult(kResultNetworkQuit);
    // The button's command is the ordinary main menu one; the result type alone turns it into
    // leaving the program.
    screen->onScreenCommand(kResultCommandMainMenu);
    EXPECT_TRUE(link.did("quit"));
    EXPECT_FALSE(link.did("main menu"));
}

TEST_F(ResultScreenTest, NetworkOutcomeChoosesPictureAndSoundByWorld) {
    link.network = true;
    struct Case {
        int outcome, worldKind;
        const char* picture;
        const char* sound;
    };
    // World kind 2 has pictures of its own, BackWin2 and BackLoose4. The other kinds tried, 0 for
    // a win and 1 for a loss, use BackWin1 and BackLoose3.
    const Case cases[] = {
        {kOutcomeWon, 0, "m_16\\BackWin1.txr", "sound youwinSound"},
        {kOutcomeWon, 2, "m_16\\BackWin2.txr", "sound youwinSound"},
        {kOutcomeLost, 1, "m_16\\BackLoose3.txr", "sound youlostSound"},
        {kOutcomeLost, 2, "m_16\\BackLoose4.txr", "sound youlostSound"},
    };
    for (const Case& c : cases) {
        link.outcome = c.outcome;
        link.worldKind = c.worldKind;
        link.journal.clear();
        screen->showResult(kResultNetworkGoal);
        EXPECT_EQ(picture(), c.picture);
        EXPECT_TRUE(link.did(c.sound));
    }
    link.outcome = kOutcomeOpen;
    link.journal.clear();
    // An undecided race has no winner or loser, so neither sound may be played.
    screen->showResult(kResultNetworkGoal);
    EXPECT_FALSE(link.did("sound youwinSound") || link.did("sound youlostSound"));
    // A network game takes no input, whatever the type.
    screen->showResult(kResultWon);
    EXPECT_EQ(screen->filterEvent(screens::key(platform::kWmKeyDown, platform::kVkReturn)), 0);
}

// When the wait is over, the host decides for everyone. The outcome sets the length of the wait:
// kResultShowMs once the race is decided, kResultOpenMs while it is open. The type sets what
// follows: a goal starts the next round, while the main menu and lost truck types end the game.
TEST_F(ResultScreenTest, HostTimers) {
    link.network = true;
    link.isHost = true;
    struct Case {
        int type, outcome;
        double wait;
        bool nextRound;  // else the game ends for everyone
    };
    const Case cases[] = {
        {kResultNetworkGoal, kOutcomeWon, kResultShowMs, true},
        {kResultNetworkMainMenu, kOutcomeLost, kResultShowMs, false},
        {kResultNetworkGoal, kOutcomeOpen, kResultOpenMs, true},
        {kResultNetworkMainMenu, kOutcomeOpen, kResultOpenMs, false},
        {kResultLostTruck, kOutcomeWon, kResultShowMs, false},
    };
    for (const Case& c : cases) {
        link.outcome = c.outcome;
        // Cleared for each case, so that a size of 1 below means one message from this result.
        link.sent952.clear();
        link.sent954.clear();
        link.journal.clear();
        screen->showResult(c.type);
        // A game-end message carrying the host's own station number must not close the screen
        // early; it is thrown away with the rest.
        link.waiting = {{kMessageGameEnd, kGameEndLeaveProgram, 7}, {951, 0, 3}};
        // The limit is exclusive: at exactly the wait the screen is still up, and one millisecond
        // later it closes.
        frameAt(c.wait);
        EXPECT_TRUE(screen->isOpen()) << c.type;
        frameAt(c.wait + 1);
        EXPECT_FALSE(screen->isOpen()) << c.type;
        if (c.type != kResultLostTruck) {
            EXPECT_TRUE(link.waiting.empty()) << "the host drops what waits";
        }
        if (c.nextRound) {
            ASSERT_EQ(link.sent954.size(), 1u);
            // The next-round message has no content, just kNextRoundSize zero bytes.
            EXPECT_EQ(link.sent954[0], std::vector<uint8_t>(kNextRoundSize, 0));
            EXPECT_TRUE(link.did("restart request"));
            EXPECT_TRUE(link.sent952.empty());
        } else {
            ASSERT_EQ(link.sent952.size(), 1u) << c.type;
            // Guests get the first byte through pollMessage(), so the order of these three bytes
            // matters.
            EXPECT_EQ(link.sent952[0], (std::vector<uint8_t>{6, 0, 0}));
            EXPECT_TRUE(link.did("main menu"));
        }
    }
}

// The game's own way of closing and resuming the world, over a world of
// the test's own.
class WorldResultLink : public FakeResultLink {
public:
    // This and resumeWorld() return to the base class's behaviour, so they act on the real world
    // and leave no journal entries. All other calls stay faked.
    void closeGameScreens() override { ResultLink::closeGameScreens(); }
    void resumeWorld() override { ResultLink::resumeWorld(); }
};

// The host that leaves from its connection screen gets result 4 with the
// race undecided: the screen is cleared, and the world's board and banner
// must not stand over it; the next round brings them back.
TEST_F(ResultScreenTest, TheWorldsBoardAndBannerGoWithTheWorldUnderAResult) {
    // Constructing the world makes it the one gameWorld() returns, which is how the link's own
    // functions can reach it.
    GameWorld world(app->baseView, SurfaceRect{0, 40, 640, 300}, "truck.ini");
    ASSERT_EQ(gameWorld(), &world);
    WorldResultLink worldLink;
    worldLink.network = true;
    worldLink.isHost = true;
    installResultLink(&worldLink);
    world.activate();
    // The overlays must be on to begin with, or their absence under the result would prove
    // nothing.
    ASSERT_TRUE(world.gameFlags & kWorldOverlays);

    screen->showResult(kResultNetworkMainMenu);
    EXPECT_FALSE(world.gameFlags & kWorldOverlays);
    // Closing alone does not start a round, so the overlays are still off when the next result is
    // shown.
    screen->close();

    screen->showResult(kResultNetworkGoal);
    EXPECT_FALSE(world.gameFlags & kWorldOverlays);
    // The host's restart after a goal goes through resumeWorld(), which switches the overlays on
    // again.
    screen->onScreenCommand(kResultCommandRestart);
    EXPECT_TRUE(world.gameFlags & kWorldOverlays);
    // worldLink dies at the end of this test, but TearDown() still destroys the screen, so the
    // fixture's longer-lived link is put back first.
    installResultLink(&link);
}

TEST_F(ResultScreenTest, TheHostsRestartAfterALostTruckLeavesForTheMenu) {
    link.network = true;
    link.isHost = true;
    screen->showResult(kResultLostAfterClip);
    // In single play the same type and command restart the game. In a network game the host goes
    // to the main menu and announces no next round.
    screen->onScreenCommand(kResultCommandRestart);
    EXPECT_TRUE(link.did("main menu"));
    EXPECT_TRUE(link.sent954.empty());
}

TEST_F(ResultScreenTest, GuestFollowsOnlyTheHostsMessages) {
    link.network = true;
    link.outcome = kOutcomeWon;
    screen->showResult(kResultNetworkGoal);
    // Both messages would close the screen if they came from station 7. One frame gets through
    // both, as the warning about the second shows.
    link.waiting = {{kMessageNextRound, 0, 3}, {kMessageGameEnd, kGameEndLeaveProgram, 4}};
    frameAt(100);
    EXPECT_TRUE(screen->isOpen());
    EXPECT_NE(log().find("game-end message from a station that is not the host"), std::string::npos);

    link.waiting = {{kMessageNextRound, 0, 7}};
    frameAt(200);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_TRUE(link.did("resume world"));
    EXPECT_TRUE(link.did("restart request"));

    screen->showResult(kResultNetworkGoal);
    link.journal.clear();
    // From the host, this first byte takes the guest to its main menu; the guest's program is not
    // ended.
    link.waiting = {{kMessageGameEnd, kGameEndLeaveProgram, 7}};
    frameAt(300);
    EXPECT_FALSE(screen->isOpen());
    // Drawing comes before message handling within the frame, so the results are drawn once more
    // before the screen closes.
    EXPECT_EQ(link.journal,
              (std::vector<std::string>{"race results 510,386", "clear truck lost", "main menu"}));
    // The guest's own restart command does nothing.
    screen->showResult(kResultNetworkGoal);
    link.journal.clear();
    screen->onScreenCommand(kResultCommandRestart);
    // The lost truck is still cleared, but the guest neither restarts nor asks for it: the next
    // round is the host's to start.
    EXPECT_EQ(link.journal, std::vector<std::string>{"clear truck lost"});
}

TEST_F(ResultScreenTest, GuestGivesUpOnADecidedRaceOnlyAfterThirtySeconds) {
    link.network = true;
    link.outcome = kOutcomeLost;
    screen->showResult(kResultNetworkGoal);
    // The limit is looked at only when a message arrives, so an empty queue keeps the screen open
    // even 5 seconds past it.
    frameAt(kResultGuestGiveUpMs + 5000);  // no message: it waits
    EXPECT_TRUE(screen->isOpen());
    // Message 951 has no effect of its own here; coming from the host, it merely makes the frame
    // look at the clock.
    link.waiting = {{951, 0, 7}};
    // This moves the clock back to exactly the limit, which still counts as in time; one
    // millisecond more ends the wait.
    frameAt(kResultGuestGiveUpMs);
    EXPECT_TRUE(screen->isOpen());
    link.waiting = {{951, 0, 7}};
    frameAt(kResultGuestGiveUpMs + 1);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_TRUE(link.did("main menu"));

    // With the race still open there is no limit.
    link.outcome = kOutcomeOpen;
    screen->showResult(kResultNetworkGoal);
    link.waiting = {{951, 0, 7}};
    // Ten times the limit with a message waiting, so only the open outcome can be what keeps the
    // screen up.
    frameAt(10 * kResultGuestGiveUpMs);
    EXPECT_TRUE(screen->isOpen());
}

}  // namespace
