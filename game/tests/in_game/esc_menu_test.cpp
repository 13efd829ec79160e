// The in-game menu: its buttons and their network rule, the opening rule,
// the command table of single play, host and guest, the tow service's price
// and effect, and the quick load.
#include "game/in_game/esc_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/game_options.h"
#include "game/app/session_setup.h"
#include "game/app/still_picture.h"
#include "game/front_end/game_screens.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/status_screen.h"
#include "game/in_game/tow_service.h"
#include "game/in_game/wheel_screen.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/tests/screen_fixture.h"
#include "game/world/game_world.h"
#include "render/texture.h"
#include "testkit/message_table_writer.h"
#include "testkit/profile_writer.h"

namespace esc_menu_test {

namespace tp = testkit::profile;

// Holds, in call order, what the menu's installed steps did, so a test can compare a command's
// whole effect with one list. SetUp empties it. It is a function, not a fixture member, because
// the step lambdas capture nothing and can reach only names at namespace scope.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
// What the roomFrames and serviceScreenShown steps answer. The start values, 10 frames and no
// service screen, let the menu open, so only the test of the opening rule has to change them.
int frames = 10;
bool serviceShown = false;

// The truck and player the tow works on.
class FakeTowTarget : public TowTarget {
public:
    TowReadings r;
    double cash = 0;
    std::string module = "ab";
    bool single = true;
    std::vector<std::string> calls;

    TowReadings readings() override { return r; }
    double money() override { return cash; }
    // Keeps the new balance as well as recording it, so money() answers with the reduced sum
    // afterwards. The text drops the cents.
    void setMoney(double m) override {
        cash = m;
        calls.push_back("money " + std::to_string(static_cast<long>(m)));
    }
    std::string moduleName() override { return module; }
    void jumpToEvent(int flag) override { calls.push_back("jump " + std::to_string(flag)); }
    void repair(float amount) override {
        char text[32];
        // Two decimals are enough to tell the amounts apart and hide float rounding: a sum near
        // 0.3 reads "repair 0.30".
        std::snprintf(text, sizeof text, "repair %.2f", amount);
        calls.push_back(text);
    }
    void renewSystems() override { calls.push_back("renew"); }
    void setFuelValue(float v) override { calls.push_back("fuel " + std::to_string(static_cast<int>(v))); }
    void clearVehicleMarks() override { calls.push_back("marks"); }
    void pagerPrint(const std::string& text) override { calls.push_back("pager " + text); }
    bool singlePlay() override { return single; }
};
// The fixture's tow object while a test runs and null otherwise. The towTarget step reads it at
// each call, so it must be cleared before the fixture is destroyed.
FakeTowTarget* towFake = nullptr;

// Replaces the message table with the few texts these tests compare, so the expected pager lines
// do not depend on the game's own wording. It returns void because ASSERT_NE needs that; a failure
// there leaves this function only, not the SetUp that called it.
void loadMessageTable(testkit::TempDir& dir) {
    const std::string path = dir.write("mess.txt", testkit::messageTable({
                                                       {9, "tow %d"},
                                                       {12, "no money"},
                                                       {103, "Quick"},
                                                       {119, "traded"},
                                                   }));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    loadMessages(f);
    std::fclose(f);
}

class EscMenuTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        loadMessageTable(dir);
        resetMessageWarnings();
        journal().clear();
        frames = 10;
        serviceShown = false;
        // Options, session, driver name, held picture and panel switches are global and outlive a
        // test, so each one is put back to a known state before anything is built.
        gameOptions() = GameOptions{};
        resetSession();
        currentDriverName() = "Ann";
        installSavedGameLink({});
        stillPictureState().picture.reset();
        panelSwitches() = PanelSwitches{};
        EscMenuSteps steps;
        steps.roomFrames = [] { return frames; };
        steps.serviceScreenShown = [] { return serviceShown; };
        steps.showResult = [](int type) { journal().push_back("result " + std::to_string(type)); };
        // Writes the message number and then each byte of the record as a number: message 952 with
        // the bytes 3, 0, 0 becomes "send 952 3 0 0".
        steps.sendToAll = [](int message, const std::vector<uint8_t>& r) {
            std::string line = "send " + std::to_string(message);
            for (uint8_t b : r) line += " " + std::to_string(b);
            journal().push_back(line);
        };
        steps.stopMusic = [] { journal().push_back("music off"); };
        steps.towTarget = [] { return static_cast<TowTarget*>(towFake); };
        steps.quitToMainMenu = [] { journal().push_back("main menu"); };
        steps.closeRecording = [] { journal().push_back("close recording"); };
        installEscMenuSteps(steps);
        InGameScreenSteps screens;
        // Gives the save screens their way back: Esc on the save screen ends in the real
        // showEscMenu, which the test of the single play screens relies on.
        screens.openEscMenu = showEscMenu;
        installInGameScreenSteps(screens);
        // The makers have to be registered before createGameScreens, so that inGameScreen finds
        // the screens the tests ask for.
        registerSaveScreens();
        registerInGameScreen(kScreenSound, makeSoundScreen);
        registerInGameScreen(kScreenWheel, makeWheelScreen);
        registerStatusScreen();
        createGameScreens(app->baseView, {0, 0, 799, 599});
        world = std::make_unique<GameWorld>(app->baseView, SurfaceRect{0, 40, 640, 300}, "truck.ini");
        towFake = &tow;
        // Far more than any tow costs, so a test that does not care about money never meets the
        // refusal.
        tow.cash = 1e9;
        for (const EscButton& b : kEscButtons)
            for (const char* s : {"_p", "_f"})
                screens::pictures()[std::string("m_16\\") + b.picture + s + ".txr"] = {120, 40};
        screens::pictures()["m_16\\BackEscMain.txr"] = {200, 900};
    }
    void TearDown() override {
        // Menu, screens and world go while the application they were built on still exists, hence
        // before ScreenFixture::TearDown. Leaving the world to its member destructor would be too
        // late, since that runs after TearDown.
        destroyEscMenu();
        destroyGameScreens();
        for (int s : {kScreenSave, kScreenLoad, kScreenExitSave, kScreenSound, kScreenWheel, kScreenStatus})
            registerInGameScreen(s, nullptr);
        installInGameScreenSteps({});
        installEscMenuSteps({});
        world.reset();
        towFake = nullptr;
        stillPictureState().picture.reset();
        currentDriverName().clear();
        loadMessages();
        ScreenFixture::TearDown();
    }
    // Builds the menu afresh, closed. Tests that change the role call it again after the change
    // and use the reference of the latest build.
    EscMenu& build() {
        EscMenu* menu = buildEscMenu();
        EXPECT_NE(menu, nullptr);
        EXPECT_FALSE(menu->isOpen());
        return *menu;
    }
    bool open(int screen) { return inGameScreen(screen)->isOpen(); }
    // The paused game's picture (the tests' screen is not one a capture
    // reads).
    void holdPicture() { stillPictureState().picture = std::make_unique<Texture>(800, 600, 2); }
    bool worldDraws() const { return (world->gameFlags & kWorldDraws) != 0; }

    std::unique_ptr<GameWorld> world;
    FakeTowTarget tow;
};

TEST_F(EscMenuTest, EightButtonsFortyFivePixelsApartAndTheNetworkRule) {
    for (int role : {kRoleSingle, kRoleHost, kRoleGuest}) {
        gameOptions().networkRole = role;
        EscMenu& menu = build();
        const Control* column = menu.frame()->firstChild();
        EXPECT_EQ(column->left, kEscColumnX);
        EXPECT_EQ(column->top, kEscColumnY);
        // The buttons' tops are relative to the column, so the first is expected at 0 and each
        // next one a pitch lower, while the column itself carries the offset in the frame.
        int top = 0;
        for (const EscButton& b : kEscButtons) {
            Button* button = menu.button(b.id);
            ASSERT_NE(button, nullptr) << b.picture;
            EXPECT_EQ(button->top, top) << b.picture;
            top += kEscButtonPitch;
            // Both conditions are needed: a single play button stays enabled in a single game, and
            // the other buttons stay enabled for host and guest.
            const bool disabled = b.singlePlayOnly && role != kRoleSingle;
            EXPECT_EQ(button->disabled != 0, disabled) << b.picture << " role " << role;
            EXPECT_EQ(screens::nameOf(button->states[4].texture),
                      std::string("m_16\\") + b.picture + "_f.txr");
        }
    }
}

TEST_F(EscMenuTest, OpeningWaitsFiveFramesSparesTheServiceScreenAndClosesPanels) {
    EscMenu& menu = build();
    // One obstacle at a time: 4 frames are too few, then 5 are enough but the service screen
    // blocks. The count stays at 5 from here on, so the opening further down proves that 5 is the
    // limit.
    frames = 4;
    showEscMenu();
    EXPECT_FALSE(menu.isOpen());
    frames = 5;
    serviceShown = true;
    showEscMenu();
    EXPECT_FALSE(menu.isOpen());
    serviceShown = false;

    // The help page over a held picture closes instead.
    panelSwitches().help = 1;
    holdPicture();
    showEscMenu();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(panelSwitches().help, 0);
    EXPECT_FALSE(hasStillPicture());

    EXPECT_TRUE(worldDraws());
    showEscMenu();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_FALSE(worldDraws());
    // Esc on the menu goes back to the game.
    holdPicture();
    menu.onScreenCommand(kCommandEscape);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(hasStillPicture());
    EXPECT_TRUE(worldDraws());
    // Opening the menu and leaving it with Esc does not stop the music, send anything or show a
    // result.
    EXPECT_TRUE(journal().empty());
}

TEST_F(EscMenuTest, AnOpenStatusScreenGivesWayToTheMenu) {
    EscMenu& menu = build();
    inGameScreen(kScreenStatus)->activate();
    ASSERT_TRUE(open(kScreenStatus));
    showEscMenu();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_FALSE(open(kScreenStatus));
    // The menu keeps the picture the status screen held.
    EXPECT_FALSE(worldDraws());
}

TEST_F(EscMenuTest, CommandsBySessionRole) {
    // The calls must match exactly and in order; restart and quit are the expected flags and
    // default to 0. A host's restart raises no flag here: it shows result 3 and sends 3 to the
    // others. A host that leaves shows result 6 but sends 4, the same as for the main menu, while
    // a guest that leaves raises only its own quit flag.
    struct Case {
        int role, id;
        std::vector<std::string> calls;
        int restart = 0, quit = 0;
    } cases[] = {
        {kRoleSingle, kEscRestart, {"close recording", "music off"}, 1},
        {kRoleHost, kEscRestart, {"result 3", "send 952 3 0 0", "music off"}},
        {kRoleGuest, kEscRestart, {}},
        {kRoleHost, kEscMainMenu, {"result 4", "send 952 4 0 0", "music off"}},
        {kRoleGuest, kEscMainMenu, {"main menu", "music off"}},
        {kRoleHost, kEscLeave, {"result 6", "send 952 4 0 0", "music off"}},
        {kRoleGuest, kEscLeave, {"music off"}, 0, 1},
        {kRoleHost, kEscSave, {}},
        {kRoleGuest, kEscLoad, {}},
    };
    for (const Case& c : cases) {
        gameOptions().networkRole = c.role;
        EscMenu& menu = build();
        holdPicture();
        showEscMenu();
        ASSERT_TRUE(menu.isOpen());
        // Cleared after the menu is open, so that only the command is measured. Without resetting
        // the two flags, the 1 left by the single game's restart would show up in the cases after
        // it.
        journal().clear();
        world->restartRequest = 0;
        app->quitFlag = 0;
        EXPECT_EQ(onWorldMenuCommand(c.id), 1);
        EXPECT_EQ(journal(), c.calls) << "role " << c.role << " id " << c.id;
        EXPECT_EQ(world->restartRequest, c.restart) << "role " << c.role << " id " << c.id;
        EXPECT_EQ(app->quitFlag, c.quit) << "role " << c.role << " id " << c.id;
        // Holds also for the commands that do nothing else, such as a guest's restart: the menu
        // closes and the picture is released, so the player is back in the game.
        EXPECT_FALSE(menu.isOpen());
        EXPECT_FALSE(hasStillPicture()) << "role " << c.role << " id " << c.id;
        // No screen of single play opened in a network game.
        for (int s : {kScreenSave, kScreenLoad, kScreenExitSave}) EXPECT_FALSE(open(s));
    }
    // An id the menu does not know is answered with 0, where each handled command gives 1.
    EXPECT_EQ(onWorldMenuCommand(999), 0);
}

// A single game's restart goes back to the game last loaded, or to a new
// one: the next start's pager says which.
TEST_F(EscMenuTest, ARestartLeavesTheNextStartItsAnswer) {
    gameOptions().networkRole = kRoleSingle;
    struct Case {
        const char* loaded;
        const char* line;
    } cases[] = {{"Quick save", "Started again from Quick save"}, {"", "Started again as a new game"}};
    for (const Case& c : cases) {
        build();
        showEscMenu();
        // The loaded game's name decides the line: "Quick save" is named in it, an empty name
        // means a new game.
        session().loadName = c.loaded;
        session().startLine.clear();
        EXPECT_EQ(onWorldMenuCommand(kEscRestart), 1);
        EXPECT_EQ(session().startLine, c.line);
    }
    // A host's restart ends the game for every station, which says so.
    gameOptions().networkRole = kRoleHost;
    build();
    showEscMenu();
    session().startLine.clear();
    onWorldMenuCommand(kEscRestart);
    EXPECT_EQ(session().startLine, "");
}

TEST_F(EscMenuTest, SinglePlayOpensTheSaveLoadExitSoundAndWheelScreens) {
    // A kind of -1 marks a screen other than the exit screen. The main menu and leave commands
    // share the exit screen and differ only in the kind, which tells what follows the save.
    struct Case {
        int id, screen, kind;
    } cases[] = {
        {kEscSave, kScreenSave, -1},
        {kEscLoad, kScreenLoad, -1},
        {kEscMainMenu, kScreenExitSave, kSaveAndMainMenu},
        {kEscLeave, kScreenExitSave, kSaveAndQuit},
        {kEscSound, kScreenSound, -1},
        {kEscControls, kScreenWheel, -1},
    };
    tp::writeProfile("Ann", {});
    for (const Case& c : cases) {
        EscMenu& menu = build();
        holdPicture();
        showEscMenu();
        EXPECT_EQ(onWorldMenuCommand(c.id), 1);
        EXPECT_FALSE(menu.isOpen());
        EXPECT_TRUE(open(c.screen)) << c.id;
        // The paused game's picture stays under the screen.
        EXPECT_TRUE(hasStillPicture()) << c.id;
        if (c.kind >= 0) {
            EXPECT_EQ(static_cast<ExitSaveScreen*>(inGameScreen(c.screen))->kind, c.kind);
        }
        inGameScreen(c.screen)->close();
        // Back from the save screen the menu shows over the same picture.
        if (c.id == kEscSave) {
            // Opened a second time because close() alone does not test the way back; Esc on the
            // save screen must bring the menu up again.
            inGameScreen(c.screen)->open();
            inGameScreen(c.screen)->onScreenCommand(kCommandEscape);
            EXPECT_TRUE(menu.isOpen());
        }
        // The picture is still held after each case, so it is let go here before the next one
        // holds its own.
        releaseStillPicture();
    }
}

TEST_F(EscMenuTest, TowPriceAndEffect) {
    struct Case {
        const char* what;
        TowReadings r;
        double cash;
        const char* module;
        bool single;
        // The order counts: jump, repair, renew, fuel if needed, then the money, and the bill
        // last. A refused tow prints its message before the jump. The jump's flag is 1 for the
        // modules "aa" and "tr" and 0 for "ab".
        std::vector<std::string> calls;
        // The costs add up from 1000: the first reading times 5000 (0.2 gives 1000, so 2000), what
        // the third lacks to 0.3 times the second times 5 (0.3 * 100 * 5 = 150, so 1150), and the
        // sale value when traded in (700, so 1700). The repair is the first reading plus 0.1.
        double cost;
    } cases[] = {
        {"cash equal to the cost only jumps",
         {0.2, 100, 1},
         2000,
         "ab",
         true,
         {"pager no money", "jump 0"},
         2000},
        {"repaired and billed",
         {0.2, 100, 1},
         5000,
         "aa",
         true,
         {"jump 1", "repair 0.30", "renew", "money 3000", "pager tow 2000"},
         2000},
        {"state 0.3: no wear term",
         {0, 100, 0.3},
         5000,
         "tr",
         true,
         {"jump 1", "repair 0.10", "renew", "money 4000", "pager tow 1000"},
         1000},
        {"state 0: 0.3 n 5 more, a third of the tank",
         {0, 100, 0},
         5000,
         "ab",
         true,
         {"jump 0", "repair 0.10", "renew", "fuel 30", "money 3850", "pager tow 1150"},
         1150},
        {"traded in: the sale value, 119, marks",
         {0, 100, 1, true, 700},
         5000,
         "ab",
         true,
         {"jump 0", "repair 0.10", "renew", "money 3300", "pager traded", "marks", "pager tow 1700"},
         1700},
        {"a network game prints no bill",
         {0, 100, 1},
         5000,
         "ab",
         false,
         {"jump 0", "repair 0.10", "renew", "money 4000"},
         1000},
    };
    for (const Case& c : cases) {
        FakeTowTarget t;
        t.r = c.r;
        t.cash = c.cash;
        t.module = c.module;
        t.single = c.single;
        EXPECT_DOUBLE_EQ(towCost(t, kMenuTowBase), c.cost) << c.what;
        // The cash must exceed the cost: with 2000 against 2000 nothing is repaired or charged,
        // but the truck is still moved.
        towVehicle(t, towCost(t, kMenuTowBase), kMenuTowMessage);
        EXPECT_EQ(t.calls, c.calls) << c.what;
    }
}

TEST_F(EscMenuTest, TheMenusTowAndTheFreeRecoveryOfTheBallWorld) {
    // 1000 plus 0.1 * 5000 makes 1500, which leaves 8500 of the 10000; the repair is 0.1 + 0.1.
    tow.r = {0.1, 50, 1};
    tow.cash = 10000;
    build();
    showEscMenu();
    EXPECT_EQ(onWorldMenuCommand(kEscTow), 1);
    EXPECT_EQ(tow.calls,
              (std::vector<std::string>{"jump 0", "repair 0.20", "renew", "money 8500", "pager tow 1500"}));
    EXPECT_FALSE(escMenu()->isOpen());
    EXPECT_FALSE(hasStillPicture());

    // The host of a game on world kind 2 recovers for nothing.
    tow.calls.clear();
    gameOptions().networkRole = kRoleHost;
    FrontEndHooks hooks;
    // In a network game the world kind comes from the host's choices, so the hook has to supply
    // it; the ASSERT below makes sure that it arrived.
    hooks.hostChoices = [](SessionSetup& s) { s.worldKind = kWorldMtb; };
    installFrontEndHooks(hooks);
    ASSERT_EQ(networkWorldKind(), kWorldMtb);
    // The menu is not rebuilt after the change of role: the command goes by the role at the time
    // it is given. The recovery repairs by 1.00 and fills up to the second reading, 50, with no
    // money or pager call.
    showEscMenu();
    onWorldMenuCommand(kEscTow);
    EXPECT_EQ(tow.calls, (std::vector<std::string>{"jump 0", "repair 1.00", "renew", "fuel 50"}));
    EXPECT_EQ(app->activeView, world.get());
}

TEST_F(EscMenuTest, QuickLoadRestartsWithTheQuickSaveOnly) {
    // No profile: a warning, the game goes on.
    EXPECT_FALSE(quickLoad());
    EXPECT_NE(log().find("Unable open file for player."), std::string::npos);
    // No quick save among the games.
    tp::Profile p;
    p.games = {tp::soundGame("Other", 8, 0.1)};
    tp::writeProfile("Ann", p);
    EXPECT_FALSE(quickLoad());
    EXPECT_EQ(world->restartRequest, 0);
    // A damaged one is refused.
    p.games.push_back(tp::soundGame("Quick", 9, 0.2));
    // Without its "env" stream the game is still listed under the right name, so the refusal comes
    // from its contents and not from a failed search.
    std::erase_if(p.games.back().streams, [](const tp::Stream& s) { return s.name == "env"; });
    tp::writeProfile("Ann", p);
    EXPECT_FALSE(quickLoad());
    EXPECT_EQ(world->restartRequest, 0);
    // A sound one: the room restarts with it.
    p.games.back() = tp::soundGame("Quick", 9, 0.2);
    tp::writeProfile("Ann", p);
    EXPECT_TRUE(quickLoad());
    EXPECT_EQ(world->restartRequest, 1);
    EXPECT_EQ(session().loadName, "Quick");
    EXPECT_EQ(session().startLine, "Game loaded from Quick");
    // The journal has not been cleared since SetUp, so this also shows that the refused attempts
    // neither closed the recording nor stopped the music.
    EXPECT_EQ(journal(), (std::vector<std::string>{"close recording", "music off"}));
    // Never in a network game.
    world->restartRequest = 0;
    gameOptions().networkRole = kRoleGuest;
    EXPECT_FALSE(quickLoad());
    EXPECT_EQ(world->restartRequest, 0);
}

}  // namespace esc_menu_test
