// The in-game save, load and exit-with-save screens: names, replacing a
// save, the default name, network games, leaving with or without saving,
// and the load that refuses a damaged game while the game goes on.
#include "game/in_game/save_screens.h"

#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/edit_box.h"
#include "engine/list_box.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/front_end/game_screens.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "game/tests/screen_fixture.h"
#include "platform/storage.h"
#include "testkit/message_table_writer.h"
#include "testkit/profile_writer.h"

namespace save_screens_test {

namespace tp = testkit::profile;

// A function-local static, so the captureless step functions can write to it. It outlives each
// test, which is why SetUp() empties it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Runs the three real screens against a driver named Ann and steps that only write to the journal.
// The profile is left to each test, since having none is a case of its own.
class SaveScreensTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        journal().clear();
        gameOptions() = GameOptions{};
        resetSession();
        currentDriverName() = "Ann";
        InGameScreenSteps steps;
        steps.openEscMenu = [] { journal().push_back("esc menu"); };
        steps.quitToMainMenu = [] { journal().push_back("main menu"); };
        steps.resumeWorld = [] { journal().push_back("resume"); };
        steps.restartWorld = [] { journal().push_back("restart"); };
        steps.tell = [](const char* text) { journal().push_back(std::string("tell ") + text); };
        installInGameScreenSteps(steps);
        SavedGameLink link;
        // Stands in for the simulation's part of a save with a single byte of 1, which a test can
        // tell from the fixture's data. False reports that the stream could not be written.
        link.saveSimulation = [](platform::Storage& s) {
            const uint8_t xai[] = {1};
            return s.writeStream(kSimulationStream, xai) == platform::kStorageOk;
        };
        installSavedGameLink(link);
        // The screens must be registered before createGameScreens(), which builds them from the
        // registrations.
        registerSaveScreens();
        createGameScreens(app->baseView, {0, 0, 799, 599});
        // These pointers are borrowed: the screens belong to the game's set and are gone after
        // destroyGameScreens().
        save = static_cast<SaveScreen*>(inGameScreen(kScreenSave));
        load = static_cast<LoadScreen*>(inGameScreen(kScreenLoad));
        exit = static_cast<ExitSaveScreen*>(inGameScreen(kScreenExitSave));
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // with a null screen.
        ASSERT_TRUE(save && load && exit);
    }
    void TearDown() override {
        // The screens go before their registrations and the installed steps, which they may use
        // while they exist.
        destroyGameScreens();
        for (int s : {kScreenSave, kScreenLoad, kScreenExitSave}) registerInGameScreen(s, nullptr);
        installInGameScreenSteps({});
        installSavedGameLink({});
        currentDriverName().clear();
        ScreenFixture::TearDown();
    }
    // Writes the name buffer directly, past the edit field, so the rule that the first key
    // replaces the shown name does not apply. Longer text is cut to fit.
    void type(const char* text) { std::snprintf(save->name, sizeof save->name, "%s", text); }

    SaveScreen* save = nullptr;
    LoadScreen* load = nullptr;
    ExitSaveScreen* exit = nullptr;
};

TEST_F(SaveScreensTest, SavingUnderAListedNameReplacesItAndResumes) {
    tp::Profile p;
    p.games = {tp::soundGame("Run", 8, 0.1)};
    tp::writeProfile("Ann", p);
    openSaveScreen(kSaveAndResume);
    ASSERT_TRUE(save->isOpen());
    EXPECT_STREQ(save->name, "Run");  // the first listed name
    save->onScreenCommand(kSaveButton);
    EXPECT_FALSE(save->isOpen());
    // The player is told, once back in the game.
    EXPECT_EQ(journal(), (std::vector<std::string>{"resume", "tell Game saved as Run"}));
    // The profile is opened again, so the checks see what was written to the file and not what the
    // screen remembers.
    auto file = openDriverFile("Ann", kProfileRead);
    EXPECT_EQ(savedGameNames(file->root()), std::vector<std::string>{"Run"});
    // The XAI of the fake simulation replaced the fixture's.
    const auto* xai = file->root().openStorage(kGamesStorage)->openStorage("Run")->readStream("XAI");
    EXPECT_EQ(*xai, std::vector<uint8_t>{1});
}

// Typing a name over the shown one (the default, or a name picked from the
// list) replaces it; it does not overwrite its first letters.
TEST_F(SaveScreensTest, TheFirstTypedCharacterReplacesTheShownName) {
    tp::Profile p;
    p.games = {tp::soundGame("Run", 8, 0.1)};
    tp::writeProfile("Ann", p);
    openSaveScreen(kSaveAndResume);
    ASSERT_NE(save->nameField(), nullptr);
    EXPECT_STREQ(save->name, "Run");
    // The A replaces all of Run and the T is added after it; overwriting letter by letter would
    // have left ATn.
    for (char c : std::string("AT")) save->nameField()->onKey(c, 1);
    EXPECT_STREQ(save->name, "AT");
    // Further characters add to what was typed.
    save->nameField()->onKey('B', 1);
    EXPECT_STREQ(save->name, "ATB");
    // A name picked from the list is replaced in its turn.
    save->onScreenCommand(kSaveList);
    EXPECT_STREQ(save->name, "Run");
    save->nameField()->onKey('X', 1);
    EXPECT_STREQ(save->name, "X");
}

TEST_F(SaveScreensTest, ABlankNameGetsTheDefaultAndSavesNothingYet) {
    // The default name is message 103 of the message table; without one,
    // "Quick save".
    dir.write("mess.txt", testkit::messageTable({{103, "Saved at the pumps"}}));
    loadMessages();
    tp::writeProfile("Ann", {});
    openSaveScreen(kSaveAndResume);
    type("   ");
    // Spaces alone count as no name. The first command only fills in the default, so the player
    // sees it; the second one saves under it.
    save->onScreenCommand(kSaveName);
    EXPECT_EQ(std::string(save->name), "Saved at the pumps");
    EXPECT_TRUE(save->isOpen());
    EXPECT_TRUE(currentSavedGames().empty());
    save->onScreenCommand(kSaveName);
    EXPECT_EQ(currentSavedGames(), std::vector<std::string>{"Saved at the pumps"});
    // An empty table has no message 103, so the built-in name is used.
    dir.write("mess.txt", "");
    loadMessages();
    EXPECT_EQ(defaultSaveName(), "Quick save");
    // The typed name stays for the next opening.
    type("  Late  ");
    // Escape goes to the Esc menu without saving. The first two journal entries below are left
    // from the earlier save.
    save->onScreenCommand(kCommandEscape);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"resume", "tell Game saved as Saved at the pumps", "esc menu"}));
    openSaveScreen(kSaveAndResume);
    // The typed text comes back with its spaces, although the profile now lists a saved game whose
    // name could have been shown.
    EXPECT_STREQ(save->name, "  Late  ");
}

TEST_F(SaveScreensTest, ASaveThatCannotBeWrittenKeepsTheScreenOpen) {
    // Ann has no profile file, so the save fails. The kind asks to leave for the main menu, and
    // the empty journal shows that a failed save does not leave.
    openSaveScreen(kSaveAndMainMenu);  // no profile at all
    type("Run");
    save->onScreenCommand(kSaveButton);
    EXPECT_TRUE(save->isOpen());
    EXPECT_TRUE(journal().empty());
    EXPECT_NE(log().find("Unable open file for player."), std::string::npos);
}

TEST_F(SaveScreensTest, NetworkGamesCanNeitherSaveNorLoad) {
    tp::Profile p;
    p.games = {tp::soundGame("Run", 8, 0.1)};
    tp::writeProfile("Ann", p);
    gameOptions().networkRole = kRoleGuest;
    openSaveScreen(kSaveAndResume);
    EXPECT_TRUE(save->saveButton()->disabled);
    // The command is sent straight to the screen, past the disabled button, so the handler has to
    // refuse it as well. The load and exit screens are tried the same way.
    save->onScreenCommand(kSaveButton);
    EXPECT_TRUE(save->isOpen());
    openLoadScreen();
    EXPECT_TRUE(load->loadButton()->disabled);
    load->onScreenCommand(kLoadButton);
    EXPECT_TRUE(load->isOpen());
    openExitSaveScreen(kSaveAndQuit);
    EXPECT_TRUE(exit->saveButton()->disabled);
    exit->onScreenCommand(kExitSaveLeave);
    EXPECT_TRUE(exit->isOpen());
    EXPECT_TRUE(journal().empty());
}

TEST_F(SaveScreensTest, LoadRestartsWithTheNamedGameOrRefusesADamagedOne) {
    tp::Profile p;
    tp::SavedGame cut = tp::soundGame("cut", 7, 0.1);
    // The env stream is cut to 8 bytes, which the check before loading must notice. The other game
    // is whole.
    cut.streams[1].bytes.resize(8);  // "env" short
    p.games = {cut, tp::soundGame("good", 9, 0.4)};
    tp::writeProfile("Ann", p);
    openLoadScreen();
    EXPECT_FALSE(load->loadButton()->disabled);
    load->onScreenCommand(kLoadButton);  // "cut" is selected first
    EXPECT_TRUE(load->isOpen());
    // The refusal comes before the session is touched, so the running game goes on with no pending
    // load and no start line.
    EXPECT_TRUE(session().loadName.empty());
    EXPECT_TRUE(session().startLine.empty());
    EXPECT_NE(log().find("saved game cut refused: stream env"), std::string::npos);
    load->list()->select(1);
    load->onScreenCommand(kLoadButton);
    EXPECT_FALSE(load->isOpen());
    // The screen does not load the game itself: it leaves the name in the session and asks for a
    // restart.
    EXPECT_EQ(session().loadName, "good");
    EXPECT_EQ(journal(), std::vector<std::string>{"restart"});
    // The restarted game's pager says which game was loaded (the game's own
    // answer: the pager's first line once the world has started again).
    EXPECT_EQ(session().startLine, "Game loaded from good");
}

TEST_F(SaveScreensTest, AnEmptyLoadListSaysSoAndLoadsNothing) {
    dir.write("mess.txt", testkit::messageTable({{85, "no saved games"}}));
    loadMessages();
    tp::writeProfile("Ann", {});
    openLoadScreen();
    // The one row is the message, not a game. The handler must not take its text for a name, which
    // is why loadName is checked below.
    ASSERT_EQ(load->list()->count(), 1);
    EXPECT_STREQ(load->list()->selectedText(), "no saved games");
    EXPECT_TRUE(load->loadButton()->disabled);
    load->onScreenCommand(kLoadButton);
    EXPECT_TRUE(load->isOpen());
    EXPECT_TRUE(session().loadName.empty());
    EXPECT_TRUE(journal().empty());
    dir.write("mess.txt", "");
    loadMessages();
}

TEST_F(SaveScreensTest, ExitWithSaveLeavesByItsKind) {
    tp::writeProfile("Ann", {});
    struct Case {
        int kind;
        const char* leave;
    } cases[] = {{kSaveAndMainMenu, "main menu"}, {kSaveAndQuit, nullptr}};
    for (const Case& c : cases) {
        journal().clear();
        // The flag stays set once raised, so it is lowered before each way of leaving.
        app->quitFlag = 0;
        openExitSaveScreen(c.kind);
        exit->onScreenCommand(kExitSaveLeave);
        EXPECT_FALSE(exit->isOpen());
        ASSERT_TRUE(save->isOpen());
        // The exit screen does not save by itself; it hands its kind to the save screen, which
        // leaves accordingly after saving.
        EXPECT_EQ(save->kind, c.kind);
        type("Leaving");
        save->onScreenCommand(kSaveButton);
        EXPECT_EQ(app->quitFlag, c.leave ? 0 : 1);
        // Only the leaving is journalled: nothing is told about the save, unlike when the game is
        // resumed.
        EXPECT_EQ(journal(), c.leave ? std::vector<std::string>{c.leave} : std::vector<std::string>{});

        journal().clear();
        app->quitFlag = 0;
        openExitSaveScreen(c.kind);
        // Leaves the same way as after a save, but directly.
        exit->onScreenCommand(kExitNoSave);
        EXPECT_EQ(app->quitFlag, c.leave ? 0 : 1);
        EXPECT_EQ(journal(), c.leave ? std::vector<std::string>{c.leave} : std::vector<std::string>{});
    }
    // Both kinds saved under the same name, so the second replaced the first, and leaving without
    // saving added nothing.
    EXPECT_EQ(currentSavedGames(), std::vector<std::string>{"Leaving"});
}

}  // namespace save_screens_test
