#include "testkit/sample_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/rv_world.h"
#include "effects/weather_presets.h"
#include "engine/name_table.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/b3d_reader.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "terrain/terrain_world.h"
#include "testkit/network_trucks.h"
#include "testkit/sample_movies.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"
#include "viewer/device_sections.h"

namespace {

// F5 to F7 stay the game's own keys in the sample world: F6 is the next
// camera car the help panel lists, not the engine's statistics window.
TEST(SampleWorldTest, TheFunctionKeysAreTheGamesOwn) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
    platform::profileFlushCache();
    EXPECT_EQ(platform::profileGetString(dir.file("truck.ini"), "CAR", "f5f6f7", "off"), "off");
}

// A first game is played in daylight: its start hour and the single game
// page's pace of the day (a game day lasts slider / 100 x 0.5 + 0.02 real
// hours) keep the sun above the horizon's twilight, more day than dusk, for
// the first nineteen minutes, time enough to take the first load, deliver it
// and find the pumps.
TEST(SampleWorldTest, AFirstGamesNineteenMinutesAreInDaylight) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
    platform::profileFlushCache();
    const std::string ini = dir.file("truck.ini");
    const double startHour = std::stod(platform::profileGetString(ini, "EFFECTS", "timestart", "10"));
    const int slider =
        std::clamp(std::stoi(platform::profileGetString(ini, "EFFECTS", "days", "50")), 0, 100);
    const double dayHours = slider / 100.0 * 0.5 + 0.02;
    constexpr double kPi = 3.14159265358979;
    for (int minute = 0; minute <= 19; ++minute) {
        const double hour = std::fmod(startHour + minute * 60.0 * 24.0 / (dayHours * 3600.0), 24.0);
        // The sun's height as the weather draws it: 0 at the middle of the
        // twilight band, -0.5 at 02:00, 1.5 at 14:00.
        const double dayFraction = std::fmod(hour - 2.0 + 24.0, 24.0) / 24.0;
        const double sun = std::sin(dayFraction * 2 * kPi - kPi / 2) + 0.5;
        EXPECT_GT(sun, 0.0) << "minute " << minute << " is at " << hour << " h";
    }
}

TEST(SampleWorldTest, ItsFilesReadBackWithTheGamesReaders) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));

    RvWorld roads;
    ASSERT_EQ(roads.loadWorldFile("ENV/sim.way"), 0);
    EXPECT_FALSE(roads.damaged()) << roads.damage();
    EXPECT_EQ(roads.moduleName(), testkit::kSimWorldModule);
    size_t nodes = 0, segments = 0;
    for (const auto& room : roads.rooms()) {
        nodes += room->nodes.size();
        segments += room->segments.size();
    }
    // With the lay-by east of the junction, the road map's two marks,
    // isolated nodes, and the spur road to the beach.
    EXPECT_EQ(nodes, 49u);
    EXPECT_EQ(segments, 49u);

    EXPECT_EQ(readTechFile(".\\trucks.tch"), 0);
    // The world's five types and the network games' trucks.
    EXPECT_EQ(vehicleCount, 5 + static_cast<int>(testkit::networkTruckMakes().size()));
    // Each type's smaller collision set: a corner of the body in each
    // quarter, front left, front right, rear left, rear right, off the
    // road under the wheels and within the body's box.
    for (int k = 0; k < vehicleCount; ++k) {
        const _Car_V_STR& t = vehicleTech[k];
        ASSERT_EQ(t.wheelCornerMarkCount, 4) << k;
        const int sideX[4] = {-1, 1, -1, 1}, sideY[4] = {1, 1, -1, -1};
        for (int c = 0; c < 4; ++c) {
            const qvVector& p = t.wheelCornerMarks[c];
            EXPECT_EQ(p.x > 0 ? 1 : -1, sideX[c]) << k << " " << c;
            EXPECT_EQ(p.y > 0 ? 1 : -1, sideY[c]) << k << " " << c;
            EXPECT_GT(p.z, t.cornerMin.z) << k << " " << c;
            EXPECT_LT(p.z, t.cornerMax.z) << k << " " << c;
            for (int w = 0; w < 4; ++w)
                EXPECT_GT(p.z, t.wheelPoints[w].z - std::max(t.rwheel, t.rwheel1)) << k << " " << c;
        }
    }
    readTrashTech(".\\trucks.tch", false);
    // Four plain kinds, then one of each further class: the falling tree's
    // kind is the first and only one of the last.
    EXPECT_EQ(trashCount, 9);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(trashClassStart[c], 3 + c) << c;
    EXPECT_EQ(trashClassStart[6], 9);
    // The cache a player's first start finds holds every type's hull: a
    // body without planes has no inside to be met in.
    ASSERT_TRUE(testkit::writeSampleTechCache());
    for (int k = 0; k < vehicleCount; ++k) EXPECT_EQ(vehicleTech[k].collisionPlaneCount, 6) << k;

    // The front end's intro and demo (no new game's movie: a new game
    // loads at once), and music for the music player.
    std::vector<std::string> movies;
    for (const platform::FoundFile& movie : platform::findFiles(".\\movie\\*.avi"))
        movies.push_back(movie.name);
    std::sort(movies.begin(), movies.end());
    EXPECT_EQ(movies, (std::vector<std::string>{testkit::kSampleIntroMovie, testkit::kSampleDemoMovie}));
    EXPECT_EQ(platform::findFiles(".\\music\\*.mid").size(), 2u);
    EXPECT_EQ(platform::findFiles(".\\music\\*.wav").size(), 2u);

    read_defFile_kmjIn();
    ASSERT_EQ(deviceSections.size(), 4u);
    const DeviceSection& models = *deviceSections.begin();
    EXPECT_STREQ(models.config.name, "Any joystick");
    EXPECT_EQ(models.config.secondary[VVK_HORN], kJoystickButtonFirst + 2);
    EXPECT_EQ(models.config.secondary[VVK_CAM_RIGHT], kHatRight);

    // Eight weather presets, each with its own fog and switches.
    ASSERT_EQ(readWeatherIni(kWeatherIniFile), 8);
    EXPECT_EQ(weatherPresets.switches[0], kWeatherRain | kWeatherSun | kWeatherThunder);
    EXPECT_EQ(weatherPresets.switches[4], kWeatherSun);
    for (int p = 0; p < 8; ++p) {
        EXPECT_GT(weatherPresets.colours[kWeatherFog][p][kGoodDay].b, 0.3f) << p;
        EXPECT_GT(weatherPresets.numbers[kWeatherFogEnd][p][kNumberGoodDay],
                  weatherPresets.numbers[kWeatherFogStart][p][kNumberGoodDay]);
    }

    startTerrainWorld(false);
    ASSERT_NE(gameTerrain(), nullptr);
    const float ground = gameTerrain()->terrainHeight(3550, -4500);
    EXPECT_GT(ground, 424.9f);
    EXPECT_LT(ground, 524.9f);
    endGameWorld();
}

// The nodes the session finds by name are of the kind it takes them as:
// the weather's lamps and light, switches with a child for every index the
// game sets, the rain switch under the foreground root, the roadside
// objects' looks and their collision switch under their hit nodes; and the clusters the
// session switches on are in the overlays read with the modules.
class SampleWorldNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testkit::writeSampleWorld(dir.path()));
        for (const char* module : {"common", "trucks"}) {
            modules.push_back(std::make_unique<qvModule>(module));
            std::FILE* file = std::fopen(dir.file(std::string("COMMON/") + module + ".b3d").c_str(), "rb");
            ASSERT_NE(file, nullptr) << module;
            EXPECT_EQ(readB3d(file, *modules.back()), 1) << module;
            std::fclose(file);
        }
        NameTable::resolveLinks();
    }
    void TearDown() override {
        overlays.clear();
        modules.clear();
        NameTable::clear();
    }
    void readOverlay(const std::string& file, qvModule* module) {
        overlays.push_back(readOverlayFile(dir.file(file).c_str(), module, 0));
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::vector<std::unique_ptr<qvModule>> modules;
    std::vector<std::unique_ptr<OverlaySystem>> overlays;
};

TEST_F(SampleWorldNodesTest, TheSessionsNamedNodesAreOfTheirKinds) {
    struct Expected {
        const char* name;
        int type;
        int lists;  // child lists of a switch; 0: not checked
    };
    const Expected nodes[] = {
        {"sun_lamp", ntLamp, 0},
        {"moon_lamp", ntLamp, 0},
        {"sky_lamp", ntLamp, 0},
        {"sky_lamp1", ntLamp, 0},
        {"sky_env", ntEnv, 0},
        {"sky_space", ntSpace, 0},
        {"SkyDomeSpace", ntSpace, 0},
        {"SkyDomeKey", ntCase, 3},
        {"Faza8Key", ntCase, 8},
        {"english", ntCase, 2},
        {"GeometryKey", ntCase, 3},
        {"TextureSizeKey", ntCase, 3},
        {"RD_Key", ntCase, 2},
        {"RD_LampKey", ntCase, 4},
        {"RedSvetKey", ntCase, 2},
        {"GreenSvetKey", ntCase, 2},
        {"TrafficLightKey0", ntCase, 6},
        {"TrafficLightKey1", ntCase, 6},
        {"IconKey", ntCase, 9},
        {"HeadLightKey", ntCase, 2},
        {"HornKey", ntCase, 2},
        {"FGLKey", ntCase, 2},
        {"BGRKey", ntCase, 2},
        {"CopGlowRed", ntGroupNode, 0},
        {"CopGlowBlue", ntGroupNode, 0},
        {"Background_object", ntGroupNode, 0},
        {"Viewer_object", ntGroupNode, 0},
        {"lorry_HLRSpaceL", ntSpace, 0},
        {"lorry_cgBlueSpace3", ntSpace, 0},
        {"lorry_FuelArrowSpace", ntSpace, 0},
    };
    for (const Expected& e : nodes) {
        qvNode* node = findNodeIn(nullptr, e.name);
        ASSERT_NE(node, nullptr) << e.name;
        EXPECT_EQ(node->getType(), e.type) << e.name;
        if (e.lists) {
            EXPECT_EQ(node->listCount(), e.lists) << e.name;
        }
    }
    // The sky dome's switch is drawn with the background: without a
    // backdrop nothing, with the panorama (backdrop 0) its band.
    qvNode* background = findNodeIn(nullptr, "Background_object");
    ASSERT_NE(background, nullptr);
    qvNode* dome = findNodeIn(background, "SkyDomeKey");
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(dome->childList(0), nullptr);
    ASSERT_NE(dome->childList(1), nullptr);
    EXPECT_NE(findNodeIn(dome->childList(1), "sky_panorama"), nullptr);
    qvNode* foreground = findNodeIn(nullptr, "Foreground_object");
    ASSERT_NE(foreground, nullptr);
    qvNode* rain = findNodeIn(foreground, "rain_key");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->listCount(), 2);
    for (const std::string& object : testkit::simWorldRoadsideNodes()) {
        // A present's object is drawn: its model holds a look.
        qvNode* model = findNodeIn(nullptr, object.c_str());
        ASSERT_NE(model, nullptr) << object;
        qvNode* look = findNodeIn(model, (object + "_look").c_str());
        ASSERT_NE(look, nullptr) << object;
        EXPECT_EQ(look->getType(), ntMesh) << object;
        qvNode* hit = findNodeIn(nullptr, ("hit_" + object).c_str());
        ASSERT_NE(hit, nullptr) << object;
        qvNode* key = findNodeIn(hit, "CollisionKey");
        ASSERT_NE(key, nullptr) << object;
        EXPECT_GE(key->listCount(), 2) << object;  // a hit sets child 1
    }
}

// The props draw through their objects' switches: each child a state
// shows holds a drawing (the police posts, a mine once laid and its scorch, the speed camera idle and
// flashing, each pump standing and blown); the station's own switch shows
// nothing before a pump has blown and the scorch after. The speed camera
// and the station also draw a body of their own.
TEST_F(SampleWorldNodesTest, ThePropsObjectsDrawEveryStateTheySwitchTo) {
    const struct {
        const char* object;
        const char* key;
        std::vector<int> drawn, empty;
    } props[] = {
        {"AnmObj0001", "MineKey", {1, 2, 3}, {0}}, {"AnmObj0002", "PinKey", {0, 1}, {}},
        {"AnmObj0003", "RadarKey", {0, 1}, {}},    {"AnmObj0004", "BenzoKey", {1}, {0}},
        {"AnmObj0004", "Benzo0Key", {0, 1}, {}},   {"AnmObj0004", "Benzo1Key", {0, 1}, {}},
        {"AnmObj0004", "Benzo2Key", {0, 1}, {}},
    };
    for (const auto& p : props) {
        qvNode* object = findNodeIn(nullptr, p.object);
        ASSERT_NE(object, nullptr) << p.object;
        qvNode* key = findNodeIn(object, p.key);
        ASSERT_NE(key, nullptr) << p.key;
        EXPECT_EQ(key->getType(), ntCase) << p.key;
        for (int child : p.drawn) EXPECT_NE(key->childList(child), nullptr) << p.key << " " << child;
        for (int child : p.empty) EXPECT_EQ(key->childList(child), nullptr) << p.key << " " << child;
    }
    // The speed camera's post and the station's price sign are drawn by the
    // objects themselves, beside their switches, in every state.
    EXPECT_NE(findNodeIn(findNodeIn(nullptr, "AnmObj0003"), testkit::kRadarBodyName), nullptr);
    EXPECT_NE(findNodeIn(findNodeIn(nullptr, "AnmObj0004"), testkit::kPetrolBodyName), nullptr);
}

TEST_F(SampleWorldNodesTest, TheClustersTheSessionSwitchesOnAreRead) {
    // A module's overlay sits beside its resource file, whose pictures its
    // clusters name.
    for (size_t m = 0; m < modules.size(); ++m) {
        const std::string res = testkit::moduleResourceFiles(m == 0 ? "common" : "trucks").front();
        const std::string path = dir.file("COMMON/" + res);
        ASSERT_EQ(modules[m]->readResourceMap(".\\", std::fopen(path.c_str(), "rb"), kResourceMapBinary,
                                              path.c_str()),
                  nullptr)
            << res;
        readOverlay("COMMON/" + res.substr(0, res.size() - 3) + "ovl", modules[m].get());
    }
    readOverlay("load.ovl", modules.front().get());
    for (const char* cluster : {"fon_main_cl", "fon_mount_cl", "sky_max_cl", "sky_min_cl", "2Dmenu_cl"})
        EXPECT_NE(findObject(cluster), nullptr) << cluster;
    // The roadside objects have one model each, whose picture gives it
    // bytes of the object budget; the vehicles six variants.
    for (const std::string& object : testkit::simWorldRoadsideNodes()) {
        const auto* cluster = static_cast<const OverlayItem*>(findObject((object + "_car_cl").c_str()));
        ASSERT_NE(cluster, nullptr) << object;
        EXPECT_GT(cluster->size(), 0u) << object;
    }
    EXPECT_NE(findObject("lorry_6_car_cl"), nullptr);
}

}  // namespace
