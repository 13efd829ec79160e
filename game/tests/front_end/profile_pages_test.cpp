// The driver page and the single game page: creating, picking and deleting
// profiles with their logo and photo; the saved games with their preview,
// the load that refuses a damaged game, and the sliders.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ini.h"
#include "engine/list_box.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/front_end/driver_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/page_widgets.h"
#include "game/front_end/single_game_screen.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/tests/screen_fixture.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/palette.h"
#include "render/pixel_colour.h"
#include "render/surface.h"
#include "testkit/message_table_writer.h"
#include "testkit/profile_writer.h"

namespace profile_pages_test {

namespace tp = testkit::profile;

// A function's static, because the hooks are lambdas without captures. It outlives a test, so
// SetUp empties it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class ProfilePagesTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        journal().clear();
        // The options are global; without the reset, an arcade choice made in one test would still
        // hold in the next.
        gameOptions() = GameOptions{};
        FrontEndHooks h;
        h.loadDeviceControls = [] { journal().push_back("load bindings"); };
        h.saveDeviceControls = [] { journal().push_back("save bindings"); };
        // A null name is a new game and is written as "new", so "start new 1" and "start night 1"
        // tell the two kinds of start apart.
        h.startGame = [](const char* name, int frontEnd) {
            journal().push_back(std::string("start ") + (name ? name : "new") + " " +
                                std::to_string(frontEnd));
        };
        installFrontEndHooks(h);
        // Registered before build() makes the menu, which is then asked for these pages by number.
        registerFrontEndPage(kPageDriver, makeDriverScreen);
        registerFrontEndPage(kPageSingleGame, makeSingleGameScreen);
    }
    void TearDown() override {
        // The page registry and the driver's name outlive the fixture, so both are put back before
        // the base tears the screens down.
        registerFrontEndPage(kPageDriver, nullptr);
        registerFrontEndPage(kPageSingleGame, nullptr);
        currentDriverName().clear();
        ScreenFixture::TearDown();
    }
    // Not part of SetUp: a test first writes the ini file and the profiles, because the driver's
    // name is already taken from them when the menu stands.
    void build() {
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        // The casts are right because SetUp registered makeDriverScreen and makeSingleGameScreen
        // under these very numbers.
        driver = static_cast<DriverScreen*>(menu->page(kPageDriver));
        single = static_cast<SingleGameScreen*>(menu->page(kPageSingleGame));
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(single, nullptr);
    }
    void openDriverPage() {
        menu->onScreenCommand(kMenuDriver);
        ASSERT_TRUE(driver->isOpen());
    }
    // Writes straight into the page's buffer without key events; a text longer than the buffer is
    // cut and still ends with a zero.
    void type(const char* text) { std::snprintf(driver->nameBuffer, sizeof driver->nameBuffer, "%s", text); }
    std::vector<std::string> listed(ListBox* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->itemText(i));
        return names;
    }
    // Reads the ini file itself and not the running options, so it shows what was really written.
    // A missing key gives "-", which differs from an empty value.
    std::string effect(const char* key) {
        return platform::profileGetString(kTruckIni, "EFFECTS", key, "-", 64);
    }

    MainMenuScreen* menu = nullptr;
    DriverScreen* driver = nullptr;
    SingleGameScreen* single = nullptr;
};

// No profile exists for "Nobody", so the page starts from the logo 3 and photo 7 of the ini file.
// Leaving the page is what makes the new profile; no OK is pressed.
TEST_F(ProfilePagesTest, ATypedNameBecomesAProfileWhenTheMenuSwitchesAway) {
    writeIni("[EFFECTS]\nlastp=Nobody\nlogo=3\nphoto=7\n");
    build();
    EXPECT_EQ(currentDriverName(), "Nobody");
    openDriverPage();
    type("  Ann B  ");
    driver->onScreenCommand(kDriverNextLogo);
    menu->switchScreen(single);
    // The blanks around the typed name are dropped, the one inside it stays.
    EXPECT_EQ(currentDriverName(), "Ann B");
    EXPECT_EQ(effect("lastp"), "Ann B");
    EXPECT_EQ(effect("logo"), "4");
    // A new profile stores the current bindings. Loading them would be wrong, as it has none yet;
    // compare the next test.
    EXPECT_EQ(journal(), std::vector<std::string>{"save bindings"});
    auto file = openDriverFile("Ann B", kProfileRead);
    ASSERT_NE(file, nullptr);
    // Logo 3 + 1 = 4, and the photo 7 that was not touched: the new profile takes the look shown
    // on the page.
    EXPECT_EQ(*file->root().readStream(kSettingsStream), tp::settingsStream(4, 7));
    EXPECT_EQ(profileFormat(file->root()), 4);
    EXPECT_TRUE(file->root().hasStorage(kGamesStorage));
    EXPECT_TRUE(single->isOpen());
}

// Accepting the name of an existing profile loads its bindings and writes the changed look into
// it, 40 - 1 = 39 for the photo. The saved game must come through that write.
TEST_F(ProfilePagesTest, AnExistingNameLoadsItsBindingsAndKeepsItsGames) {
    tp::Profile p;
    p.settings = tp::settingsStream(2, 40);
    p.games = {tp::soundGame("kept", 8, 0.2)};
    tp::writeProfile("Bob", p);
    writeIni("[EFFECTS]\nlastp=Bob\n");
    build();
    openDriverPage();
    EXPECT_EQ(driver->look.logo, 2);
    EXPECT_EQ(driver->look.photo, 40);
    type("Bob");
    driver->onScreenCommand(kDriverPreviousPhoto);
    driver->onScreenCommand(kCommandAccept);
    EXPECT_EQ(journal(), std::vector<std::string>{"load bindings"});
    EXPECT_FALSE(driver->isOpen());
    auto file = openDriverFile("Bob", kProfileRead);
    EXPECT_EQ(*file->root().readStream(kSettingsStream), tp::settingsStream(2, 39));
    EXPECT_EQ(savedGameNames(file->root()), std::vector<std::string>{"kept"});
}

TEST_F(ProfilePagesTest, NamesOutsideTheGameFolderAreRefusedAndKept) {
    writeIni("[EFFECTS]\nlastp=Ann\n");
    tp::writeProfile("Ann", {});
    build();
    openDriverPage();
    // Path separators, a parent folder, a colon and a wildcard: a name becomes a file name, so
    // none of these may pass.
    for (const char* bad : {"../evil", "a/b", "..", "x:y", "what?"}) {
        type(bad);
        menu->switchScreen(single);
        // The refused text stays in the field, so the player can mend it instead of typing it all
        // again.
        EXPECT_STREQ(driver->nameBuffer, bad);
        EXPECT_EQ(currentDriverName(), "Ann") << bad;
        // The switch to the other page is called off: the driver page stays both current and open
        // until its name is valid.
        EXPECT_EQ(menu->currentPage, driver) << bad;
        EXPECT_TRUE(driver->isOpen()) << bad;
    }
    EXPECT_EQ(listProfiles(), std::vector<std::string>{"Ann"});
    EXPECT_FALSE(platform::fileExists("../evil.pl1"));
}

// A fresh game folder names no driver: its first one gets a name of its
// own, kept once the start has made its profile, so that two fresh installs
// are not refused by each other's network session.
TEST_F(ProfilePagesTest, AFreshFolderNamesItsFirstDriverApart) {
    // The file exists but has no last driver, which sets this case apart from one whose last
    // driver is invalid.
    writeIni("[ENV]\n");
    build();
    const std::string fresh = currentDriverName();
    // rfind with position 0 asks whether the name starts with the fallback and a blank; the check
    // below makes sure something follows.
    EXPECT_EQ(fresh.rfind(std::string(kFallbackDriverName) + " ", 0), 0u) << fresh;
    EXPECT_NE(fresh, kFallbackDriverName);
    EXPECT_TRUE(validDriverName(fresh)) << fresh;
    // What the start does when no profile opens.
    afterIntroCheck();
    // Making the profile also writes lastp. Without it the next start would draw another name and
    // the driver would lose the profile.
    EXPECT_EQ(effect("lastp"), fresh);
    EXPECT_NE(openDriverFile(fresh, kProfileRead), nullptr);

    // Draws differ (three alike would be one chance in billions).
    const std::string a = freshDriverName("Driver"), b = freshDriverName("Driver"),
                      c = freshDriverName("Driver");
    // Fails only if all three draws are alike. Two equal ones are allowed, since the names are
    // random and a pair may happen.
    EXPECT_FALSE(a == b && b == c) << a;
    // A long default is cut so the number still fits a valid name.
    const std::string longName = freshDriverName(std::string(40, 'x'));
    // 40 letters are more than a name may hold. The result has exactly kDriverNameMax characters,
    // so the default is cut just as far as the number needs.
    EXPECT_TRUE(validDriverName(longName)) << longName;
    EXPECT_EQ(longName.size(), kDriverNameMax);
}

// A last driver is given but refused, and the result is the bare fallback name, without the number
// a fresh folder gets in the test above.
TEST_F(ProfilePagesTest, ALastDriverNamingAnotherFolderIsNotTaken) {
    writeIni("[EFFECTS]\nlastp=../../etc/x\n");
    build();
    EXPECT_EQ(currentDriverName(), kFallbackDriverName);  // no message table here
}

// "a" is what remains of "a.b" when a name is cut at its dot, so a delete that handled the dot as
// an extension would hit the wrong file.
TEST_F(ProfilePagesTest, DeletingRemovesExactlyTheListedProfileButNeverTheLast) {
    tp::writeProfile("a", {});
    tp::writeProfile("a.b", {});
    writeIni("[EFFECTS]\nlastp=a.b\n");
    build();
    openDriverPage();
    EXPECT_STREQ(driver->list()->selectedText(), "a.b");
    driver->onScreenCommand(kDriverDelete);
    EXPECT_FALSE(platform::fileExists("./a.b.pl1"));
    EXPECT_TRUE(platform::fileExists("./a.pl1"));
    // The deleted driver was the current one, so the remaining profile takes over, in the global
    // name as well as in the name field.
    EXPECT_EQ(currentDriverName(), "a");
    EXPECT_STREQ(driver->nameBuffer, "a");

    driver->onScreenCommand(kDriverDelete);  // the only one left
    EXPECT_TRUE(platform::fileExists("./a.pl1"));
    EXPECT_EQ(listed(driver->list()), std::vector<std::string>{"a"});
}

TEST_F(ProfilePagesTest, CancelRestoresTheLookButNotADriverPickedInTheList) {
    tp::Profile ann, cy;
    ann.settings = tp::settingsStream(1, 1);
    cy.settings = tp::settingsStream(9, 77);  // damaged: the defaults
    tp::writeProfile("Ann", ann);
    tp::writeProfile("Cy", cy);
    writeIni("[EFFECTS]\nlastp=Ann\n");
    build();
    openDriverPage();
    // select() just moves the mark in the list; the driver changes when the list's command
    // arrives, which a click would send.
    driver->list()->select(1);
    driver->onScreenCommand(kDriverList);
    EXPECT_EQ(currentDriverName(), "Cy");
    EXPECT_EQ(driver->look.logo, kDefaultLogo);
    EXPECT_EQ(driver->look.photo, kDefaultPhoto);
    // Four steps end at 1 after passing 5, so they run 2, 3, 4, 5, 1 from the default logo.
    for (int i = 0; i < 4; ++i) driver->onScreenCommand(kDriverNextLogo);  // 5 -> 1, wrapping
    driver->onScreenCommand(kDriverPreviousPhoto);                         // 0 -> 50
    EXPECT_EQ(driver->look.logo, 1);
    EXPECT_EQ(driver->look.photo, 50);
    // Cancel undoes the logo and photo steps made since the pick. The pick itself took effect at
    // once and stays.
    driver->onScreenCommand(kCommandCancel);
    EXPECT_EQ(driver->look.logo, kDefaultLogo);
    EXPECT_EQ(currentDriverName(), "Cy");
    EXPECT_FALSE(driver->isOpen());
}

TEST_F(ProfilePagesTest, SingleGamePageShowsTheSelectedGamesPreviewReadOnce) {
    tp::Profile p;
    p.games = {tp::soundGame("morning", 7, 0.1), tp::soundGame("night", 23, 0.9)};
    tp::writeProfile("Ann", p);
    writeIni("[EFFECTS]\nlastp=Ann\n");
    build();
    menu->onScreenCommand(kMenuSingle);
    ASSERT_TRUE(single->isOpen());
    EXPECT_EQ(listed(single->games()), (std::vector<std::string>{"morning", "night"}));
    // Drawing asks for the preview in each frame; five frames must still cost a single read of the
    // file.
    for (int frame = 0; frame < 5; ++frame) single->execute();
    ASSERT_NE(single->preview().shown(), nullptr);
    EXPECT_EQ(single->preview().shown()->pixels, tp::countingPixels(72, 54));
    EXPECT_EQ(single->preview().date(), "15-12 09:30");
    EXPECT_EQ(single->preview().reads(), 1);
    // Another selection makes the cached preview stale, so the next frame reads once more, from 1
    // to 2.
    single->games()->select(1);
    single->execute();
    EXPECT_EQ(single->preview().reads(), 2);
    single->onScreenCommand(kSingleLoad);
    EXPECT_EQ(journal(), std::vector<std::string>{"start night 1"});
}

TEST_F(ProfilePagesTest, SingleGamePageRefusesADamagedGameAndCopesWithoutGames) {
    tp::Profile p;
    tp::SavedGame cut = tp::soundGame("cut", 7, 0.1);
    // The stream keeps its name and loses the rest of its content, so the game is still listed and
    // the fault is found when it is loaded.
    cut.streams[3].bytes.resize(100);  // "anm" cut short
    p.games = {cut};
    tp::writeProfile("Ann", p);
    writeIni("[EFFECTS]\nlastp=Ann\n");
    build();
    menu->onScreenCommand(kMenuSingle);
    single->onScreenCommand(kSingleLoad);
    // The check comes before the start: a refused game must not reach startGame at all.
    EXPECT_TRUE(journal().empty());
    EXPECT_NE(log().find("saved game cut refused: stream anm"), std::string::npos);

    // Without games the list says so, and Load takes the saying for no game.
    dir.write("mess.txt", testkit::messageTable({{85, "no saved games"}}));
    // The table is read when this is called, not when the file is written, so it has to come
    // before activate() fills the list.
    loadMessages();
    tp::Profile none;
    none.hasGames = false;
    tp::writeProfile("Ann", none);
    single->activate();
    ASSERT_EQ(single->games()->count(), 1);
    EXPECT_STREQ(single->games()->selectedText(), "no saved games");
    single->execute();
    // The line is a real list item and it is selected, so its text must not be passed on as the
    // name of a game.
    single->onScreenCommand(kSingleLoad);
    EXPECT_TRUE(journal().empty());
    // The messages are global. An empty table puts back the state other tests count on, where
    // names and texts come from the built-in defaults.
    dir.write("mess.txt", "");
    loadMessages();
}

// A cut copy of the profile put in place of a sound one: the single game
// page's Load refuses it and starts nothing; the driver page does not make
// a new, empty profile over it under the same name.
TEST_F(ProfilePagesTest, ACutProfileIsRefusedAndNeverReplaced) {
    tp::Profile p;
    p.games = {tp::soundGame("kept", 8, 0.2)};
    // Kept from before the file is written, so the cut copy is a true first half of a sound
    // profile.
    const std::vector<uint8_t> whole = tp::profileBytes(p);
    tp::writeProfile("Ann", p);
    writeIni("[EFFECTS]\nlastp=Ann\n");
    build();
    menu->onScreenCommand(kMenuSingle);
    // The list is filled while the profile is sound. The file is cut afterwards, so Load works
    // from a list that no longer matches the disk.
    ASSERT_EQ(listed(single->games()), std::vector<std::string>{"kept"});

    const std::vector<uint8_t> cut(whole.begin(),
                                   whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    ASSERT_TRUE(platform::writeFile("./Ann.pl1", cut.data(), cut.size()));
    single->onScreenCommand(kSingleLoad);
    EXPECT_TRUE(journal().empty());
    EXPECT_NE(log().find("Unable open file for player. ./Ann.pl1"), std::string::npos);

    openDriverPage();
    type("Ann");
    driver->onScreenCommand(kCommandAccept);
    // A file that is there but does not open is not the same as no file. The page stays open, and
    // no bindings are loaded or saved.
    EXPECT_TRUE(driver->isOpen());
    EXPECT_TRUE(journal().empty());
    // The damaged bytes are left exactly as they were, since part of the driver's games might
    // still be saved from them.
    EXPECT_EQ(platform::readFile("./Ann.pl1"), cut);
}

// Opening the single game page without a readable profile shows no games
// and says why: a missing profile is "not found", one that is there but
// does not open (cut in half, or nothing but a stub) is named with its path.
TEST_F(ProfilePagesTest, SingleGamePageTellsAMissingProfileFromAnUnreadableOne) {
    tp::Profile p;
    p.games = {tp::soundGame("kept", 8, 0.2)};
    const std::vector<uint8_t> whole = tp::profileBytes(p);
    struct Case {
        const char* name;
        std::optional<size_t> kept;  // bytes of the profile left; none: no file
        const char* report;
        // The report of the other case, which must be absent: printing both reports each time
        // would otherwise pass.
        const char* notReported;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "Ann.pl1 file not found", "Unable open file for player."},
        {"cut in half", whole.size() / 2, "Unable open file for player. ./Ann.pl1", "file not found"},
        {"a stub", size_t{10}, "Unable open file for player. ./Ann.pl1", "file not found"},
    };
    writeIni("[EFFECTS]\nlastp=Ann\n");
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, so that "missing" holds whatever the order of
        // the cases.
        platform::removeFile("./Ann.pl1");
        if (c.kept) {
            ASSERT_TRUE(platform::writeFile("./Ann.pl1", whole.data(), *c.kept));
        }
        // The log keeps growing through the loop, so just the part added by this activate() is
        // searched; an earlier case's report would spoil the notReported check.
        const size_t before = log().size();
        single->activate();
        const std::string said = log().substr(before);
        EXPECT_NE(said.find(c.report), std::string::npos) << said;
        EXPECT_EQ(said.find(c.notReported), std::string::npos) << said;
        EXPECT_EQ(single->games()->count(), 0);
        if (c.kept) {
            // Opening the page must not repair or replace the file: exactly the bytes written
            // above are still there.
            EXPECT_EQ(
                platform::readFile("./Ann.pl1"),
                std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(*c.kept)));
        }
    }
}

// Cancel brings the slider back from 90 to 20 but leaves the arcade choice, which goes into the
// global options at once. New writes both kinds to the ini file and starts without a name.
TEST_F(ProfilePagesTest, SlidersComeBackOnCancelAndAreWrittenByNew) {
    tp::writeProfile("Ann", {});
    writeIni("[EFFECTS]\nlastp=Ann\ntrafs=20\n");
    build();
    menu->onScreenCommand(kMenuSingle);
    EXPECT_EQ(single->traffic, 20);
    single->traffic = 90;
    single->onScreenCommand(kSingleArcade);
    single->onScreenCommand(kCommandCancel);
    EXPECT_EQ(single->traffic, 20);
    EXPECT_EQ(gameOptions().arcadeOption, 1);
    menu->onScreenCommand(kMenuSingle);
    single->weather = 5;
    single->onScreenCommand(kSingleNew);
    EXPECT_EQ(effect("weats"), "5");
    // Chosen before the Cancel and not touched since, so this shows that the choice lasted until
    // New wrote it.
    EXPECT_EQ(effect("arcad"), "1");
    EXPECT_EQ(journal(), std::vector<std::string>{"start new 1"});
}

}  // namespace profile_pages_test

namespace profile_pages_test {

TEST(PreviewCache, DrawsTheSavedPictureThroughThePaletteWithItsDate) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    tp::Profile p;
    p.games = {tp::soundGame("g", 7, 0.1)};
    tp::writeProfile("Ann", p);
    // Static, so that the link's lambda can return its address without a capture.
    static Palette palette;
    // Red rises and blue falls with the index while green is 0, so a wrong index or swapped
    // channels give another colour.
    for (int i = 0; i < 256; ++i) palette.setEntry(i, i, 0, 255 - i);
    SavedGameLink link;
    link.palette = [] { return static_cast<const Palette*>(&palette); };
    installSavedGameLink(link);
    displayChoice() = DisplayChoice{};

    PreviewCache cache;
    ASSERT_NE(cache.savedGame("Ann", "g"), nullptr);
    EXPECT_EQ(cache.savedGame("Nobody", "g"), nullptr);
    ASSERT_NE(cache.savedGame("Ann", "g"), nullptr);
    // Three calls, three reads: the miss counts too, and it displaces the picture held before, so
    // asking for "g" again goes back to the file.
    EXPECT_EQ(cache.reads(), 3);
    Surface screen(200, 100, 2, 0);
    screen.set555(false);
    cache.draw(screen, 10, 20, 10, 80);
    // The fixture's pixels count up from 0: pixel (3, 1) is index 75.
    const uint8_t* at = screen.at(10 + 3, 20 + 1);
    // The 16 bit pixel is put together low byte first. Index 75 is 1 * 72 + 3, and its palette
    // entry has red 75 and blue 255 - 75 = 180.
    EXPECT_EQ(at[0] | at[1] << 8, packRgb(2, 75, 0, 180));
    // The link is global, so an empty one is put back and later tests do not draw with this
    // palette.
    installSavedGameLink({});
}

}  // namespace profile_pages_test
