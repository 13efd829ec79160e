// Saved games: the "env" and "stat" streams, the game's streams written and
// read back, the check that refuses a damaged game before anything changes,
// saving into the driver's profile, deleting and the quick save.
#include "game/saves/saved_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anm_registry.h"
#include "engine/byte_stream.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/saves/driver_profile.h"
#include "game/saves/save_picture.h"
#include "platform/fs.h"
#include "platform/storage.h"
#include "render/palette.h"
#include "testkit/anm_state_writer.h"
#include "testkit/profile_writer.h"
#include "testkit/temp_dir.h"

namespace {

namespace tp = testkit::profile;

// The stream is a count followed by the values. The reader takes the smallest of the count, the
// five places it has and the whole values present, so a wrong count neither reads past the bytes
// nor writes past the array.
TEST(SavedGameStreams, StatTakesAtMostTenValuesAndNeverPassesTheStream) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::array<int, 5> expected;
    } cases[] = {
        {"five", tp::statStream(5, {1, 2, 0, 7, 8}), {1, 2, 0, 7, 8}},
        {"count 3 keeps 4 and 5", tp::statStream(3, {1, 3, 0}), {1, 3, 0, -1, 0}},
        {"count 1000 in 24 bytes", tp::statStream(1000, {4, 4, 4, 4, 4}), {4, 4, 4, 4, 4}},
        {"count 10 of which five are used",
         tp::statStream(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {1, 2, 3, 4, 5}},
        {"negative count", tp::statStream(-3, {9, 9, 9, 9, 9}), {0, 0, 1, -1, 0}},
        {"count 2 with one value", tp::statStream(2, {6}), {6, 0, 1, -1, 0}},
        {"two bytes", {5, 0}, {0, 0, 1, -1, 0}},
    };
    for (const Case& c : cases) {
        // These are the values that stay where the stream has nothing to give. Count 3 with 1, 3,
        // 0 ends as 1, 3, 0, -1, 0, and two bytes, too few for the count itself, change nothing.
        std::array<int, 5> values{0, 0, 1, -1, 0};
        readStatStream(c.bytes, values);
        EXPECT_EQ(values, c.expected) << c.what;
    }
}

TEST(SavedGameStreams, EnvRoundTripsAndRefusesShortOrNonNumbers) {
    // 13.5 and 0.75 have exact binary forms and can be compared as they are. 0.3 has none, so its
    // trip through a float shows as a slightly different double.
    SavedEnvironment env{13.5, 0.75, 0.3};
    SavedEnvironment back;
    ASSERT_TRUE(readEnvStream(writeEnvStream(env), back));
    EXPECT_EQ(back.hour, 13.5);
    EXPECT_EQ(back.weatherPhase, 0.75);
    EXPECT_EQ(back.weatherValue, static_cast<double>(0.3f));  // kept as a float
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One byte less than a whole stream is already refused; there is no partial reading as there
    // is for "stat".
    std::vector<uint8_t> shortEnv = tp::envStream(1, 2, 3);
    shortEnv.pop_back();
    for (const auto& bytes : {tp::envStream(1, 2, nan), tp::envStream(INFINITY, 0, 0), shortEnv}) {
        SavedEnvironment kept{1, 2, 3};
        EXPECT_FALSE(readEnvStream(bytes, kept));
        // With the infinite hour, the 1 shows that the values are checked before they are stored,
        // so the caller's environment survives a refused stream.
        EXPECT_EQ(kept.hour, 1);
    }
}

TEST(SavedGameStreams, ElementNamesLoseTheCharactersCompoundFilesRefuse) {
    EXPECT_EQ(savedGameElementName("a/b\\c:d!e"), "a_b_c_d_e");
    EXPECT_EQ(savedGameElementName("tab\there"), "tab_here");
    // Element names in a compound file hold at most 31 characters, so a longer name is cut. Two
    // long names that differ only after the 31st character therefore become the same element.
    EXPECT_EQ(savedGameElementName(std::string(40, 'g')), std::string(31, 'g'));
    // Both rules at once: 45 characters, four of them refused ones, must come out as a name the
    // storage layer itself accepts.
    EXPECT_TRUE(platform::validStorageName(savedGameElementName("x:/!\\" + std::string(40, 'y'))));
}

// The running game as the fakes present it.
struct FakeGame {
    AnmRegistry registry;
    SavedEnvironment env{21.25, 0.5, 0.8};
    std::array<int, 5> stat{1, 2, 0, 3, 4};
    // Counts the calls, so a test can tell that a save stored the positions once.
    int positionsStored = 0;
    std::vector<uint8_t> screen;  // 16-bit pixels
    int screenWidth = 0, screenHeight = 0;
};
// The link's lambdas capture nothing and reach the running game through this pointer, so it must
// be set before a hook runs. The fixture sets it in SetUp and clears it in TearDown.
FakeGame* game = nullptr;

// A link with every answer a save needs except a palette and a preview source. Saves made through
// it therefore have a picture header without pixels; the preview tests add the two missing hooks
// to a copy.
SavedGameLink fakeLink() {
    SavedGameLink k;
    k.storeObjectPositions = [] { ++game->positionsStored; };
    k.saveSimulation = [](platform::Storage& s) {
        // Four recognisable bytes stand in for the simulation's state. The check looks for this
        // stream's presence, and the tests find it under the name "XAI".
        const uint8_t xai[] = {'X', 'A', 'I', 1};
        return s.writeStream(kSimulationStream, xai) == platform::kStorageOk;
    };
    k.environment = [] { return game->env; };
    k.playerValues = [] { return game->stat; };
    k.registry = [] { return &game->registry; };
    k.localTime = [] {
        std::tm t{};
        t.tm_mday = 24;
        // tm_mon 11 is the twelfth month and tm_year 126 is stored as year 26; the tests read the
        // pair back as "24-12" and 26.
        t.tm_mon = 11;
        t.tm_year = 126;
        t.tm_hour = 18;
        t.tm_min = 5;
        t.tm_sec = 59;
        return t;
    };
    return k;
}

// Puts a driver named Ann and a small registry behind the save functions, in a temporary working
// folder. No profile is written here: a test that needs one calls writeProfile first, and the
// tests of a missing profile rely on its absence.
class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName("warn.log");
        // Set before the link is installed, since the hooks read through it.
        game = &fake;
        installSavedGameLink(fakeLink());
        // The options and the driver's name are global to the program, so they are put back here
        // for whatever test ran before.
        gameOptions() = GameOptions{};
        currentDriverName() = "Ann";
        // An object's id is its class times 1000 plus its number: 1007 is number 7 of class 1,
        // 300001 number 1 of class 300. The classes are added before their objects.
        fake.registry.addClass(1);
        fake.registry.addClass(300);
        fake.registry.createObject(1007, "ab");
        fake.registry.setObjectData(1007, "ab", 3, "\x01\x02\x03");
        fake.registry.createObject(300001, "cd");
    }
    void TearDown() override {
        // The hooks go before the pointer they read is cleared.
        installSavedGameLink({});
        currentDriverName().clear();
        game = nullptr;
    }
    // Gives nullptr when the profile has no games storage or no game of that name. The result
    // points into the open file, so the caller must keep the file open while using it.
    const platform::Storage* savedGame(platform::CompoundFile& file, const std::string& name) {
        const platform::Storage* games = file.root().openStorage(kGamesStorage);
        return games ? games->openStorage(name) : nullptr;
    }
    std::string log() const { return dir.read("warn.log"); }

    // Built before SetUp runs, so the log and the relative path ./Ann.pl1 land in the temporary
    // folder.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    FakeGame fake;
};

TEST_F(SavedGameTest, SavedGameReadsBackIntoAnEmptySession) {
    tp::writeProfile("Ann", {});
    ASSERT_TRUE(saveGame("Evening run", 1));
    EXPECT_EQ(fake.positionsStored, 1);
    auto file = openDriverFile("Ann", kProfileRead);
    const platform::Storage* g = savedGame(*file, "Evening run");
    ASSERT_NE(g, nullptr);
    for (const char* s : {"XAI", "env", "stat", "anm", "cont"}) EXPECT_TRUE(g->hasStream(s)) << s;
    EXPECT_EQ(*g->readStream("stat"), tp::statStream(5, {1, 2, 0, 3, 4}));
    // The check returns the name of the stream it refuses, and "" for a game that can be loaded.
    EXPECT_EQ(checkSavedGame(*g), "");

    SavePicture picture;
    ASSERT_TRUE(readSavePicture(*g->readStream("cont"), picture));
    EXPECT_EQ(savePictureDate(picture), "24-12 18:05");
    EXPECT_EQ(picture.year, 26);
    EXPECT_EQ(picture.width, 0);  // no screen to sample: the header alone

    // A second registry with the same classes but no objects, so whatever is found in it after the
    // read came from the file and not from the running game.
    AnmRegistry loaded;
    loaded.addClass(1);
    loaded.addClass(300);
    LoadedGame values;
    readSavedGame(*g, loaded, values);
    EXPECT_EQ(values.env.hour, 21.25);
    EXPECT_EQ(values.env.weatherPhase, 0.5);
    EXPECT_EQ(values.stat, fake.stat);
    ASSERT_NE(loaded.getObject(1007), nullptr);
    EXPECT_EQ(loaded.getObject(1007)->data, std::vector<uint8_t>({1, 2, 3}));
    EXPECT_STREQ(loaded.getObject(1007)->moduleName(), "ab");
    EXPECT_NE(loaded.getObject(300001), nullptr);
}

TEST_F(SavedGameTest, SavingTwiceUnderOneNameKeepsOneStorageWithTheNewerContent) {
    tp::writeProfile("Ann", {});
    ASSERT_TRUE(saveGame("Run", 0));
    // Other values than at the first save, so the test can tell whether the second save replaced
    // the stream or left the old one.
    fake.stat = {0, 1, 1, 9, 9};
    ASSERT_TRUE(saveGame("Run", 0));
    ASSERT_TRUE(saveGame("a/b:c", 0));
    auto file = openDriverFile("Ann", kProfileRead);
    // The list follows neither the order of saving nor plain byte order: a_b_c was saved last, and
    // 'R' (82) is below 'a' (97) as a byte, yet it comes first. Letters are ordered without regard
    // to case.
    EXPECT_EQ(savedGameNames(file->root()), (std::vector<std::string>{"a_b_c", "Run"}));
    EXPECT_EQ(*savedGame(*file, "Run")->readStream("stat"), tp::statStream(5, {0, 1, 1, 9, 9}));
}

TEST_F(SavedGameTest, SaveWithoutAUsableProfileWarnsAndWritesNothing) {
    EXPECT_FALSE(saveGame("Run", 0));
    // A save does not create a profile; the driver's file must already exist.
    EXPECT_FALSE(platform::fileExists("./Ann.pl1"));
    // A failed save names the driver in this message, while a refused load, tested further down,
    // names the profile's path.
    EXPECT_NE(log().find("Unable open file for player. Ann"), std::string::npos);

    tp::Profile old;
    // A profile without the games storage counts as an older format. It is refused, not upgraded,
    // and its bytes must stay the same.
    old.hasGames = false;
    tp::writeProfile("Ann", old);
    const auto before = platform::readFile("./Ann.pl1");
    EXPECT_FALSE(saveGame("Run", 0));
    EXPECT_EQ(platform::readFile("./Ann.pl1"), before);
    EXPECT_NE(log().find("old version of format"), std::string::npos);

    // A profile another holds is left as it is.
    tp::writeProfile("Ann", {});
    // Read before the holder opens the file, so the comparison also covers opening for writing and
    // closing again without a change.
    const auto unlocked = platform::readFile("./Ann.pl1");
    {
        // The holder lives to the end of this block. Once it is gone the same save succeeds, which
        // shows that the open handle was the cause of the refusal.
        auto holder = openDriverFile("Ann", kProfileReadWrite);
        ASSERT_NE(holder, nullptr);
        EXPECT_FALSE(saveGame("Run", 0));
    }
    EXPECT_EQ(platform::readFile("./Ann.pl1"), unlocked);
    EXPECT_TRUE(saveGame("Run", 0));
}

TEST_F(SavedGameTest, DeleteRemovesExactlyTheNamedGame) {
    tp::Profile p;
    p.games = {tp::soundGame("one", 8, 0.1), tp::soundGame("two", 9, 0.2)};
    tp::writeProfile("Ann", p);
    EXPECT_TRUE(deleteSavedGame("one"));
    // An unknown name gives false and leaves the other game in place.
    EXPECT_FALSE(deleteSavedGame("three"));
    EXPECT_EQ(currentSavedGames(), std::vector<std::string>{"two"});
}

TEST_F(SavedGameTest, QuickSaveOnlyInASingleGame) {
    tp::writeProfile("Ann", {});
    // A host is refused before anything is written: the list of games stays empty though the
    // profile is usable.
    gameOptions().networkRole = kRoleHost;
    EXPECT_FALSE(quickSave());
    EXPECT_TRUE(currentSavedGames().empty());
    gameOptions().networkRole = kRoleSingle;
    EXPECT_TRUE(quickSave());
    EXPECT_EQ(currentSavedGames(), std::vector<std::string>{"Quick save"});
}

// A cut copy of the profile in its place (a copy broken off, a full disk):
// every load refuses it with the profile's path, a save does not write over
// it, and the file stays as it is for the player to mend.
TEST_F(SavedGameTest, ACutProfileIsRefusedAndLeftAsItIs) {
    tp::Profile p;
    p.games = {tp::soundGame("kept", 8, 0.1), tp::soundGame(defaultSaveName(), 9, 0.2)};
    const std::vector<uint8_t> whole = tp::profileBytes(p);
    // From a short beginning down to a single missing byte at the end: the last case shows that a
    // file which is nearly whole is still refused, not read as far as it goes.
    for (const size_t kept : {size_t{512}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(kept);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept));
        ASSERT_TRUE(platform::writeFile("./Ann.pl1", cut.data(), cut.size()));
        EXPECT_FALSE(checkCurrentSavedGame("kept"));
        EXPECT_NE(log().find("Unable open file for player. ./Ann.pl1"), std::string::npos);
        // A refused profile shows an empty list of games, so an empty list alone does not mean
        // that the driver has none.
        EXPECT_TRUE(currentSavedGames().empty());
        EXPECT_FALSE(quickSave());
        EXPECT_FALSE(saveGame("kept", 0));
        // Compared after both kinds of save have been tried on the cut file.
        EXPECT_EQ(platform::readFile("./Ann.pl1"), cut);
    }
    // The whole copy put back: nothing of it was lost.
    ASSERT_TRUE(platform::writeFile("./Ann.pl1", whole.data(), whole.size()));
    EXPECT_TRUE(checkCurrentSavedGame("kept"));
    EXPECT_EQ(currentSavedGames().size(), 2u);
}

TEST_F(SavedGameTest, DamagedGamesAreRefusedBeforeAnythingChanges) {
    // Works on its own copy of the game, so the good one stays good for the next case. The stream
    // is taken out by name and, when bytes are given, put back at the end.
    auto replaced = [](tp::SavedGame g, const std::string& stream,
                       std::optional<std::vector<uint8_t>> bytes) {
        std::erase_if(g.streams, [&](const tp::Stream& s) { return s.name == stream; });
        if (bytes) g.streams.push_back({stream, *bytes});
        return g;
    };
    const tp::SavedGame good = tp::soundGame("g", 12, 0.5);
    const std::vector<uint8_t> anm = testkit::anm::stateStream({1}, {{1005, "ab", {1, 2}}});
    // Overwrites four bytes, lowest first, at an offset that need not be a multiple of four.
    auto anmWithWord = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> b = anm;
        for (int i = 0; i < 4; ++i)
            b[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    // Class 1 starts at byte 8 (class 0 is absent: 0, -2); its object 1005
    // follows the presence word and five empty slots.
    const size_t id = 8 + 4 + 5 * 4;
    // The third field is the stream the check must name. Ids 2005 and 1500 fail for different
    // reasons: the first belongs to class 2, the second to class 1 but with number 500. The word
    // 0x61616161 fills the name's three bytes with 'a', which removes the terminator.
    struct Case {
        const char* what;
        tp::SavedGame game;
        const char* stream;
    } cases[] = {
        {"no simulation stream", replaced(good, "XAI", std::nullopt), "XAI"},
        {"no env", replaced(good, "env", std::nullopt), "env"},
        {"short env", replaced(good, "env", std::vector<uint8_t>(23, 0)), "env"},
        {"no anm", replaced(good, "anm", std::nullopt), "anm"},
        {"anm presence word 7", replaced(good, "anm", anmWithWord(8, 7)), "anm"},
        {"anm id of another class", replaced(good, "anm", anmWithWord(id, 2005)), "anm"},
        {"anm object number 500", replaced(good, "anm", anmWithWord(id, 1500)), "anm"},
        {"anm name length 0", replaced(good, "anm", anmWithWord(id + 4, 0)), "anm"},
        {"anm name length 33", replaced(good, "anm", anmWithWord(id + 4, 33)), "anm"},
        {"anm name without terminator", replaced(good, "anm", anmWithWord(id + 8, 0x61616161)), "anm"},
        {"anm data past the end", replaced(good, "anm", anmWithWord(id + 11, 1 << 20)), "anm"},
        {"anm absent class closed by -1", replaced(good, "anm", anmWithWord(4, -1)), "anm"},
        {"anm cut short", replaced(good, "anm", std::vector<uint8_t>(anm.begin(), anm.end() - 4)), "anm"},
    };
    for (const Case& c : cases) {
        tp::Profile p;
        p.games = {c.game};
        tp::writeProfile("Ann", p);
        {
            // The block closes this file before checkCurrentSavedGame opens the profile by itself.
            auto file = openDriverFile("Ann", kProfileRead);
            EXPECT_EQ(checkSavedGame(*savedGame(*file, "g")), c.stream) << c.what;
        }
        EXPECT_FALSE(checkCurrentSavedGame("g")) << c.what;
        // The log names the game and the stream, so the second way of checking is held to the same
        // answer as the first.
        EXPECT_NE(log().find(std::string("saved game g refused: stream ") + c.stream), std::string::npos)
            << c.what;
    }
    // The untouched "anm" put through the same replacement passes, so the refusals above come from
    // the changed bytes and not from the way the games were put together.
    tp::Profile p;
    p.games = {replaced(good, "anm", anm)};
    tp::writeProfile("Ann", p);
    EXPECT_TRUE(checkCurrentSavedGame("g"));
    EXPECT_FALSE(checkCurrentSavedGame("missing"));
}

TEST_F(SavedGameTest, PreviewSamplesTheStillPictureWhenOneIsOffered) {
    tp::writeProfile("Ann", {});
    // Static, so that the lambda below can give its address without capturing anything.
    static Palette palette;
    for (int i = 0; i < 256; ++i) palette.setEntry(i, i, i, i);
    fake.screenWidth = 100;
    fake.screenHeight = 80;
    // Both bytes 0xFF make red 248, green 252 and blue 248. Grey 248 is 4 away and grey 249 is 5
    // away, so entry 248 is the nearest.
    fake.screen.assign(100 * 80 * 2, 0xFF);  // white in 5-6-5
    SavedGameLink k = fakeLink();
    k.palette = [] { return static_cast<const Palette*>(&palette); };
    // The second argument of saveGame arrives here as the flag. This source has a picture for 1
    // and refuses 0, so the two saves below differ in nothing else but their names.
    k.previewSource = [](int flag, PreviewSource& s) {
        if (flag != 1) return false;
        s = {game->screen.data(), game->screenWidth, game->screenHeight, game->screenWidth * 2, 2};
        return true;
    };
    installSavedGameLink(k);
    ASSERT_TRUE(saveGame("still", 1));
    // A refused source does not fail the save; the game is written with a picture that has no
    // pixels.
    ASSERT_TRUE(saveGame("screen", 0));
    auto file = openDriverFile("Ann", kProfileRead);
    SavePicture still, screen;
    ASSERT_TRUE(readSavePicture(*savedGame(*file, "still")->readStream("cont"), still));
    ASSERT_TRUE(readSavePicture(*savedGame(*file, "screen")->readStream("cont"), screen));
    EXPECT_EQ(still.width, 72);
    EXPECT_EQ(still.pixels, std::vector<uint8_t>(72 * 54, 248));  // 5-6-5 white has its low bits zero
    EXPECT_TRUE(screen.pixels.empty());
}

TEST_F(SavedGameTest, RecordingPreviewIsTakenFromTheScreen) {
    static Palette palette;
    // Smaller than the 72 by 54 preview, so the sampling step is below one pixel (62 / 72 across)
    // and neighbouring samples repeat. The full number of pixels must come out all the same.
    fake.screenWidth = 64;
    fake.screenHeight = 48;
    fake.screen.assign(64 * 48 * 2, 0);
    SavedGameLink k = fakeLink();
    k.palette = [] { return static_cast<const Palette*>(&palette); };
    k.previewSource = [](int flag, PreviewSource& s) {
        // The other way round from the test above: a recording asks with flag 0, and a source that
        // refused it would leave the preview without pixels.
        if (flag != 0) return false;
        s = {game->screen.data(), game->screenWidth, game->screenHeight, game->screenWidth * 2, 2};
        return true;
    };
    installSavedGameLink(k);
    ASSERT_TRUE(openSaveContext("trip"));
    SavePicture p;
    ASSERT_TRUE(readRecordingPreview("trip", p));
    EXPECT_EQ(p.pixels.size(), 72u * 54u);
    EXPECT_EQ(savePictureDate(p), "24-12 18:05");
    // The folder does not exist, so the preview cannot be written; the call reports false and logs
    // the name it was given.
    EXPECT_FALSE(openSaveContext("no folder/trip"));
    EXPECT_NE(log().find("can not open context for saving game no folder/trip"), std::string::npos);
}

}  // namespace
