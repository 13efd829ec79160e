// The sample world checked on its own: every file the game opens on the way
// from the main menu into a single game, and every message number the game
// shows with the numbers it fills in, exist in the sample world — so a
// missing asset fails here with its name instead of ending a start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/warning_log.h"
#include "game/checked_message.h"
#include "game/game_app.h"
#include "game/game_session.h"
#include "platform/fs.h"
#include "testkit/sample_world.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"

namespace {

class SampleWorldNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path(), testkit::kSamplePlayerLorry));
        platform::noteFileSystemChange();
        loadMessages();
        setWarningLogName("warn.log");
        resetMessageWarnings();
    }
    void TearDown() override { setWarningLogName("warn.log"); }

    bool exists(const std::string& path) { return platform::fileExists(platform::resolvePath(path.c_str())); }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(SampleWorldNames, EveryFileTheGameOpensIsThere) {
    std::vector<std::string> files = {
        ".\\truck.ini", ".\\kmjin.ini", ".\\weather.ini", ".\\mess.txt", ".\\trucks.tch", ".\\menu.fon",
        std::string(".\\") + kStartupResources,
        // The simulation's data files, the program's and the world's.
        ".\\ms.sch", ".\\vd.sch", ".\\names.sch", ".\\merchandise.sch", ".\\restable.sch", ".\\evehicles.sch",
        ".\\etrashboxes.sch", "ENV\\game.cnf", "ENV\\mod_towns.sch", "ENV\\mod_roads.sch",
        std::string("ENV\\") + testkit::kSimWorldRoadFile,
        // The terrain.
        "ENV\\terrain0.raw", "ENV\\terrain1.raw", "ENV\\terrain2.raw",
        // The picture sets of the session for both pixel modes.
        "COMMON\\esc15.res", "COMMON\\esc16.res", "COMMON\\IND15.res", "COMMON\\IND16.res"};
    // The session's fonts.
    for (const char* font : kSessionFontNames) files.push_back(std::string(".\\") + font);
    // The common modules and the world modules with the resource file of
    // every texture state.
    for (const char* module : {"common", "trucks", "cabines"}) {
        files.push_back(std::string("COMMON\\") + module + ".b3d");
        for (const std::string& res : testkit::moduleResourceFiles(module)) files.push_back("COMMON\\" + res);
    }
    files.push_back(std::string("ENV\\") + testkit::kSimWorldModule + ".b3d");
    for (const std::string& res : testkit::moduleResourceFiles(testkit::kSimWorldModule))
        files.push_back("ENV\\" + res);
    files.push_back(std::string("ENV\\") + testkit::kSessionWorldModule + ".b3d");
    for (const std::string& file : files) EXPECT_TRUE(exists(file)) << "missing: " << file;
}

// The message numbers the game shows, each with the kinds of the numbers
// it fills in ('d' a whole number, 'f' a real one): the game's own filler
// takes each text without a warning.
TEST_F(SampleWorldNames, EveryMessageTheGameShowsFitsItsNumbers) {
    struct Use {
        int number;
        const char* kinds;
    };
    const Use uses[] = {
        {0, ""},   {3, "dd"}, {4, ""},   {5, ""},   {6, "d"},  {7, ""},   {8, ""},   {9, "d"},
        {10, "d"}, {11, "d"}, {12, ""},  {48, ""},  {56, ""},  {57, ""},  {60, ""},  {70, "f"},
        {71, "f"}, {74, ""},  {81, ""},  {85, ""},  {86, "d"}, {88, ""},  {98, ""},  {99, ""},
        {100, ""}, {103, ""}, {117, ""}, {118, ""}, {119, ""}, {123, ""}, {124, ""}, {125, "d"},
    };
    for (const Use& use : uses) {
        const char* text = messageText(use.number);
        if (!text) {
            ADD_FAILURE() << "message " << use.number << " is missing";
            continue;
        }
        std::vector<MessageNumber> numbers;
        for (const char* k = use.kinds; *k; ++k)
            numbers.push_back(*k == 'f' ? MessageNumber(1.5) : MessageNumber(1));
        const std::string filled = formatCheckedText(text, use.number, numbers);
        EXPECT_FALSE(filled.empty()) << use.number;
    }
    EXPECT_EQ(dir.read("warn.log"), "") << "a message whose conversions do not fit its numbers";
}

// The event nodes of the world module sit in its rooms, each loading point
// names a town of the simulation and a node of its list.
TEST_F(SampleWorldNames, TheWorldsEventNodesNameItsTownsAndRooms) {
    std::vector<long> towns;
    for (const testkit::SimTown& town : testkit::simWorldTowns()) towns.push_back(town.index);
    int unloading = 0;
    for (const testkit::SimEventNode& e : testkit::simWorldEventNodes()) {
        bool roomKnown = false;
        for (const char* room : testkit::kSimWorldRooms) roomKnown = roomKnown || e.room == room;
        EXPECT_TRUE(roomKnown) << e.name << " in " << e.room;
        if (e.code != testkit::kSimEventLoadingPoint) continue;
        bool townKnown = false;
        for (long town : towns) townKnown = townKnown || e.value / 100 == town;
        EXPECT_TRUE(townKnown) << e.name << " value " << e.value;
        EXPECT_LT(e.value % 100, 3) << e.name;  // a town has three nodes
        unloading += e.value % 100 == 0;
    }
    EXPECT_EQ(unloading, static_cast<int>(towns.size()));
}

}  // namespace
