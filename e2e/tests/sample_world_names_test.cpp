// The sample world checked on its own: every file the game opens on the way
// from the main menu into a single game, and every message number the game
// shows with the numbers it fills in, exist in the sample world — so a
// missing asset fails here with its name instead of ending a start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tests/e2e_run.h"
#include "engine/name_table.h"
#include "engine/pixel_formats.h"
#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/app/vehicle_sound_set.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/driver_screen.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/graphics_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/records_screen.h"
#include "game/front_end/single_game_screen.h"
#include "game/hud/dashboard_board.h"
#include "game/hud/hud_panels.h"
#include "game/hud/pager.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/radio_screen.h"
#include "game/in_game/replay_control_screen.h"
#include "game/in_game/save_screens.h"
#include "game/in_game/service_screen.h"
#include "game/in_game/settings_page_layout.h"
#include "game/in_game/sound_screen.h"
#include "game/in_game/status_screen.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/wheel_screen.h"
#include "game/network_pages/connect_screen.h"
#include "game/network_pages/host_screen.h"
#include "game/network_pages/multiplayer_screen.h"
#include "game/session/confirm_popup.h"
#include "game/session/game_session.h"
#include "game/session/loading_screen.h"
#include "game/wiring/game_app.h"
#include "game/wiring/player_session_wiring.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "platform/fs.h"
#include "render/node.h"
#include "render/world_module.h"
#include "testkit/names_missing_by_design.h"
#include "testkit/network_worlds.h"
#include "testkit/sample_world.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"
#include "viewer/rear_mirror.h"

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
    // The worlds of network games and their terrain.
    for (const char* world : testkit::kNetworkWorldFolders) {
        const std::string folder = std::string(world) + "\\";
        for (const char* file : {"game.cnf", "mod_towns.sch", "mod_roads.sch", testkit::kSimWorldRoadFile})
            files.push_back(folder + file);
        files.push_back(folder + testkit::kNetworkWorldModule + ".b3d");
        for (const std::string& res : testkit::moduleResourceFiles(testkit::kNetworkWorldModule))
            files.push_back(folder + res);
        files.push_back(folder + testkit::kSessionWorldModule + ".b3d");
    }
    for (const char* terrain : {"terrain0.raw", "terrain1.raw", "terrain2.raw"})
        files.push_back(std::string(testkit::kNetworkTerrainFolder) + "\\" + terrain);
    for (const std::string& file : files) EXPECT_TRUE(exists(file)) << "missing: " << file;
}

// Every truck make and colour the multiplayer page offers has its tech
// record (by the make's prefix) and its model in the simulation's vehicle
// models: a network game starts in whichever the player chose.
TEST_F(SampleWorldNames, EveryTruckTheMultiplayerPageOffersIsThere) {
    ASSERT_EQ(readTechFile(".\\trucks.tch"), 0);
    const std::string models = dir.read("evehicles.sch");
    for (int make = 0; make < kTruckMakes; ++make) {
        const TruckMake& m = truckMake(make);
        bool techFound = false;
        for (int i = 0; i < vehicleCount && !techFound; ++i)
            techFound = std::string(vehicleTech[i].prefix) == m.prefix;
        EXPECT_TRUE(techFound) << "no tech record of the prefix " << m.prefix;
        for (int colour = 1; colour <= kTruckColours; ++colour) {
            const std::string model = std::string(m.model) + std::to_string(colour);
            EXPECT_NE(models.find(" " + model + " "), std::string::npos) << "no vehicle model " << model;
        }
    }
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
        // The system view's installation checks and the banner.
        {0, ""},
        {1, ""},
        {2, ""},
        {3, "dd"},
        {4, ""},
        {5, ""},
        {6, "d"},
        {7, ""},
        {8, ""},
        // The bills of the tow service, the repair place and the pump.
        {9, "d"},
        {10, "d"},
        {11, "d"},
        {12, ""},
        {119, ""},
        // The help panel's fixed rows.
        {14, ""},
        {16, ""},
        {19, ""},
        {20, ""},
        {31, ""},
        {32, ""},
        {66, ""},
        {84, ""},
        {97, ""},
        {104, ""},
        {105, ""},
        {106, ""},
        {107, ""},
        {108, ""},
        // The key-binding page's labels.
        {17, ""},
        {18, ""},
        {21, ""},
        {22, ""},
        {23, ""},
        {24, ""},
        {25, ""},
        {26, ""},
        {29, ""},
        {30, ""},
        {35, ""},
        {36, ""},
        {37, ""},
        {38, ""},
        {39, ""},
        {40, ""},
        {41, ""},
        {62, ""},
        {63, ""},
        {64, ""},
        {65, ""},
        {102, ""},
        // The front end's popups and lists.
        {43, ""},
        {44, ""},
        {45, ""},
        {46, ""},
        {47, ""},
        {48, ""},
        {67, ""},
        {68, ""},
        {74, ""},
        {75, ""},
        {76, ""},
        {77, ""},
        {78, ""},
        {79, ""},
        {80, ""},
        {81, ""},
        {85, ""},
        {96, ""},
        {98, ""},
        {99, ""},
        {103, ""},
        {120, ""},
        {121, ""},
        {122, ""},
        {123, ""},
        {124, ""},
        {125, "d"},
        {309, ""},
        // The pager, the info panel, the road map, the dashboard and the
        // radio.
        {54, ""},
        {55, ""},
        {73, ""},
        {86, "d"},
        {87, ""},
        {100, ""},
        {56, ""},
        {57, ""},
        {58, ""},
        {60, ""},
        {70, "f"},
        {71, "f"},
        {72, ""},
        {350, ""},
        {351, ""},
        {352, ""},
        {353, ""},
        {354, ""},
        {109, ""},
        {110, ""},
        {88, ""},
        {89, ""},
        {90, ""},
        {93, ""},
        {94, ""},
        {95, ""},
        {101, ""},
        {111, ""},
        {112, ""},
        {113, ""},
        {114, ""},
        {115, ""},
        {116, ""},
        {117, ""},
        {118, ""},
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

// The dashboard's gear texts take the gear's letter in their one "%c".
TEST_F(SampleWorldNames, TheGearTextsTakeTheGearsLetter) {
    for (int number : {91, 92}) {
        const std::string text = formatCharacterMessage(number, 'R');
        EXPECT_NE(text.find('R'), std::string::npos) << number << ": " << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << number << ": " << text;
    }
}

// The board's rev counter shows the engine's revolutions a second times
// 0.6, which is hundreds of revolutions a minute: its unit says so, or a
// lorry cruising at 1800 rpm reads "18 rpm".
TEST_F(SampleWorldNames, TheRevCounterCountsHundredsOfRpm) {
    const char* unit = messageText(94);
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(std::string(unit).find("100"), std::string::npos) << unit;
}

// Every control of the game's screens that shows a tool tip has a text of
// its own, not the placeholder.
TEST_F(SampleWorldNames, EveryControlHasAToolTip) {
    struct Ids {
        int first, last;
    };
    const Ids ranges[] = {
        {kMenuRecords, kMenuExit},
        {kSingleNew, kHostNext},
        {kDriverList, kDriverPreviousPhoto},
        {kGraphicsDetect, kGraphicsSizeFirst + kSizeCount - 1},
        {kControlsDefault, kControlsNextDevice},
        {kRecordsReplay, kRecordsList},
        {kRecordsDelete, kRecordsDelete},
        {kHostWorldFirst, kHostWorldFirst + 2},
        {kExitOk, kConfirmNo},
        {kConnectStart, kEscLeave},
        {kExitSaveLeave, kSaveName},
        {kWheelSensitivity, kSettingsOk},
        {kStatusTakeOver, kRadioTalk},
        {kTalkOk, kTalkCancel},
        {kReplayFaster, kReplayEnd},
        {kServiceFirstCommand, kServiceLastCommand},
        {2, 2},
        {kControlsEntryFirst, kControlsEntryFirst},
    };
    std::vector<int> ids;
    for (const Ids& r : ranges)
        for (int id = r.first; id <= r.last; ++id) ids.push_back(id);
    for (int id = kTalkFirstQuestion; id < kTalkFirstQuestion + kTalkQuestionIds; ++id)
        if (talkQuestionHasButton(id)) ids.push_back(id);
    for (int id : ids) {
        const char* tip = toolTipText(id);
        EXPECT_TRUE(tip && tip != kToolTipPlaceholder)
            << "control " << id << ", message " << toolTipMessage(id);
    }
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

// The resource sets a game reads in a pixel mode (2: the 15-bit folders,
// 3: the 16-bit ones), read with the game's own reader: the start-up
// resources, the session's set "esc" and the start of a game's set "IND"
// (the cab module's glass is checked by the runs into the world, which
// warn about a missing drop material, mask or key).
class SampleWorldSets : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        platform::noteFileSystemChange();
        setWarningLogName("warn.log");
        displayChoice().pixelFormat = GetParam() == 2 ? kPixelFormat555 : 0;
        ASSERT_EQ(displayPixelMode(), GetParam());
        const std::string bits = GetParam() == 2 ? "15" : "16";
        for (const std::string& file :
             {std::string("load.res"), "COMMON/esc" + bits + ".res", "COMMON/IND" + bits + ".res"}) {
            modules.push_back(std::make_unique<qvModule>(file.c_str()));
            const std::string path = dir.file(file);
            EXPECT_EQ(modules.back()->readResourceMap(".\\", std::fopen(path.c_str(), "rb"),
                                                      kResourceMapBinary, path.c_str()),
                      nullptr)
                << file;
        }
    }
    void TearDown() override {
        modules.clear();
        NameTable::clear();
        displayChoice().pixelFormat = 0;
        setWarningLogName("warn.log");
    }
    // The names of `names` nothing is defined under.
    static std::vector<std::string> missing(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (!findObject(name.c_str())) out.push_back(name);
        return out;
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::vector<std::unique_ptr<qvModule>> modules;
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += name + " ";
    return out;
}

TEST_P(SampleWorldSets, TheSessionFindsItsPictures) {
    const int mode = GetParam();
    EXPECT_EQ(findSessionPictures(roadMapMaskNames(mode), false), 0) << dir.read("warn.log");
    EXPECT_EQ(findSessionPictures(backgroundNames(mode), true), 0) << dir.read("warn.log");
    const LoadingPictures loading = findLoadingPictures(mode);
    EXPECT_NE(loading.picture, nullptr);
    EXPECT_NE(loading.runner, nullptr);
    std::vector<std::string> names;
    for (const char* name : {"pager_a.msk", "pager_p.msk", "tablo.txr"})
        names.push_back(hudPicturePath(name));
    const std::string screens = std::string(pictureFolder()) + "\\";
    for (const char* name :
         {"MessTop.txr", "cursor.msk", "cursor_a.msk", "tip1_left.msk", "tip1_midd.msk", "tip1_right.msk",
          "BackService.txr", "BackConnect.txr", "BackEscMain.txr", "BackEscSnd.txr", "BackEscCtrl.txr",
          "BackEscSave.txr", "BackEscLoad.txr", "BackWin.txr", "BackLoose1.txr"})
        names.push_back(screens + name);
    for (int group = 0x10; group <= 0x40; group += 0x10)
        for (MirrorSide side : {MirrorSide::Left, MirrorSide::Right, MirrorSide::Top})
            names.push_back(mirrorMaskName(group, mode, side));
    EXPECT_EQ(joined(missing(names)), "");
}

TEST_P(SampleWorldSets, TheTalkScreensFindTheirPicturesAndVoices) {
    const int mode = GetParam();
    const std::string screens = std::string(pictureFolder()) + "\\";
    std::vector<std::string> names;
    for (int kind = 0; kind < kTalkKinds; ++kind) {
        const TalkKind& k = *talkKind(kind);
        names.push_back(screens + k.dialogue);
        for (const char* picture : {k.intro, k.price, k.refusal, k.playerSide, k.partnerSide})
            if (picture) names.push_back(screens + picture);
        for (int i = 0; i < kTalkQuestionsPerKind; ++i)
            if (talkQuestionHasButton(talkQuestionId(kind, i)))
                for (const char* state : {"_p", "_a", "_ap", "_f"})
                    names.push_back(screens + talkQuestionPicture(kind, i) + state + ".txr");
        for (bool ok : {true, false}) names.push_back(screens + talkAnswerPicture(kind, ok) + "_p.txr");
        for (int line = 1; line <= kTalkPartnerLines; ++line)
            for (char voice : {'m', 'f'}) names.push_back(talkPartnerVoice(kind, line, voice));
    }
    for (int number = 1; number <= kTalkPickerDecline; ++number)
        for (char voice : {'m', 'f'}) names.push_back(talkPlayerVoice(number, voice));
    for (int model = 0; model < kPickerModels; ++model)
        for (int colour = 0; colour < kPickerColours; ++colour)
            names.push_back(pickerPicture(mode == 2 ? "m15" : "m16", model, colour));
    EXPECT_EQ(joined(missing(names)), "");
}

// The sounds the session, the weather, the world's objects and the
// player's vehicle look up.
TEST_P(SampleWorldSets, TheSessionFindsItsSounds) {
    static std::vector<std::string> notFound;
    notFound.clear();
    loadVehicleSoundSet([](const char* name) -> void* {
        void* sound = findObject(name);
        if (!sound) notFound.push_back(name);
        return sound;
    });
    EXPECT_EQ(joined(notFound), "");
    EXPECT_EQ(
        joined(missing({"splashSound",     "wipersSound",  "pagerSound",  "emptytankSound", "police_01Sound",
                        "police_02Sound",  "orderSound",   "refuelSound", "repairSound",    "youwinSound",
                        "youlostSound",    "photoSound",   "mineSound",   "windSound",      "rainSound",
                        "thunderSound",    "shootSound",   "alarmSound",  "shieldSound",    "hornupgrSound",
                        "blowkapot3Sound", "burning1Sound"})),
        "");
}

INSTANTIATE_TEST_SUITE_P(PixelModes, SampleWorldSets, ::testing::Values(2, 3));

// A new game on the sample world, its helicopters' bases loaded and a few
// seconds run: every name the game looks up (nodes, clusters, pictures,
// sounds, materials) is found, each missing one a failure with its name,
// and the six police helicopters fly.
TEST(SampleWorldLookups, ANewGameFindsEveryNameItLooksUp) {
    e2e::E2eRun run;
    // The bases load one module after the other: slow under the sanitizers.
    constexpr int kWallSeconds = 240;
    const int code = run.run("missing-names", {"frames=60"}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    const std::vector<std::string> known = testkit::namesMissingByDesign();
    std::istringstream missed(run.read("missing-names.txt"));
    for (std::string name; std::getline(missed, name);)
        if (std::find(known.begin(), known.end(), name) == known.end())
            ADD_FAILURE() << "looked up in vain: \"" << name << "\"";
    EXPECT_NE(run.errors().find("e2e: helicopters placed 6 flying 6 at"), std::string::npos)
        << run.errors() << run.read("warn.log");
}

}  // namespace
