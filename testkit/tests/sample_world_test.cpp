#include "testkit/sample_world.h"

#include <gtest/gtest.h>

#include "ai/world/rv_world.h"
#include "effects/weather_presets.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "terrain/terrain_world.h"
#include "testkit/network_trucks.h"
#include "testkit/sim_world.h"
#include "testkit/temp_dir.h"
#include "viewer/device_sections.h"

namespace {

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
    EXPECT_EQ(nodes, 45u);
    EXPECT_EQ(segments, 47u);

    EXPECT_EQ(readTechFile(".\\trucks.tch"), 0);
    // The world's four types and the network games' trucks.
    EXPECT_EQ(vehicleCount, 4 + static_cast<int>(testkit::networkTruckMakes().size()));
    readTrashTech(".\\trucks.tch", false);
    EXPECT_EQ(trashCount, 4);

    // No movies (the game goes on without them), and music for the music
    // player.
    EXPECT_TRUE(platform::findFiles(".\\movie\\*.avi").empty());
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
    endTerrainWorld();
}

}  // namespace
