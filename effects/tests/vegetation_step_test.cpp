// The room entry's vegetation step: the graphics settings become the
// terrain's vegetation grids, its lists are made for the room and find
// their materials in the room's "aa" module; without a terrain nothing
// happens.
#include "effects/vegetation_step.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/room_effects.h"
#include "engine/name_table.h"
#include "render/world_module.h"
#include "terrain/terrain_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_terrain_target.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace {

using Target = testkit::RecordingTerrainTarget;

TEST(VegetationStepTest, SettingsGoToTheTerrainAndTheListsFindTheRoomsModule) {
    testkit::RecordingEffectsLink link;
    RoomEffects fx;
    vegetationStep(fx);  // no terrain yet: nothing asked, nothing made
    EXPECT_EQ(link.asked("gameSettings"), 0);

    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ASSERT_TRUE(testkit::writeTerrainFiles(dir.file("ENV"), testkit::terrainHills));
    startTerrainWorld(false);
    ASSERT_NE(gameTerrain(), nullptr);
    link.settings = {50, 50};
    vegetationStep(fx);
    EXPECT_EQ(gameTerrain()->nearGrid().countX, 5);
    EXPECT_EQ(gameTerrain()->farGrid().countY, 10);
    VegetationList* bushes = gameTerrain()->vegetationList(kBushList);
    ASSERT_NE(bushes, nullptr);
    EXPECT_EQ(bushes->capacity(), kVegetationItemVertices * 25);

    // At full settings a second entry keeps the lists made first.
    link.settings = {100, 100};
    vegetationStep(fx);
    EXPECT_EQ(gameTerrain()->nearGrid().countX, 20);
    EXPECT_EQ(gameTerrain()->vegetationList(kBushList), bushes);

    qvModule aa(1, 1, 0, 0, 0, 0, 0);
    std::snprintf(aa.materials()[0].name, sizeof aa.materials()[0].name, "%s", "kust");
    link.modules["aa"] = &aa;
    bushes->addItem(qvVector(), qvVector(1, 0, 0), 1, 1, 0);
    Target target;
    bushes->draw(target);
    EXPECT_EQ(target.vegetationMaterials, (std::vector<const MaterialRecord*>{&aa.materials()[0]}));
    EXPECT_EQ(link.asked("findModule aa"), 1);
    endGameWorld();
    NameTable::clear();
}

}  // namespace
