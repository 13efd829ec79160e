// The player's side as the session wires it, on small fixtures: the truck
// object loaded once, the names of the in-game pictures of each pixel mode
// and how missing pictures are reported.
#include "game/wiring/player_session_wiring.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/front_end/game_screen.h"
#include "render/mask.h"
#include "render/texture.h"
#include "testkit/temp_dir.h"

namespace {

std::vector<int> loadedIds;

int recordLoad(AnmObject* object, int flag) {
    if (flag) loadedIds.push_back(object->id);
    return 1;
}
int recordUnload(AnmObject*, int) {
    return 1;
}

class PlayerTruckTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadedIds.clear();
        registry.setBudget(1 << 20);
        registry.setLoadCallback(recordLoad);
        registry.setUnloadCallback(recordUnload);
        registry.addClass(100);
        registry.createStateMod("aa");
        registry.loadModule("aa");
    }
    // An object of the module with a record, waiting to be loaded.
    void addTruck(int id) {
        registry.createObject(id, "aa");
        const uint8_t record[4] = {1, 2, 3, 4};
        registry.setObjectData(id, "aa", 4, record);
        registry.getObject(id)->flags |= AnmObject::kLoadOnRequest;
    }
    AnmRegistry registry;
};

TEST_F(PlayerTruckTest, TheTruckObjectIsLoadedOnceAndOnlyWhenRegistered) {
    EXPECT_FALSE(loadPlayerTruck(registry, -1));  // no truck announced yet
    EXPECT_FALSE(loadPlayerTruck(registry, 100003));
    EXPECT_TRUE(loadedIds.empty());

    addTruck(100003);
    EXPECT_TRUE(loadPlayerTruck(registry, 100003));
    EXPECT_EQ(loadedIds, std::vector<int>{100003});
    // A restart finds it loaded and leaves it.
    EXPECT_TRUE(loadPlayerTruck(registry, 100003));
    EXPECT_EQ(loadedIds, std::vector<int>{100003});
}

TEST(SessionPictureNamesTest, EachPixelModeHasItsFolders) {
    const std::vector<std::string> m15 = roadMapMaskNames(2);
    const std::vector<std::string> m16 = roadMapMaskNames(3);
    // Two flags, 24 × 6 truck icons, two marks, 4 town and 4 fuel levels,
    // eight service icons and eight numbered icons.
    ASSERT_EQ(m15.size(), 2u + 144u + 2u + 8u + 8u + 8u);
    ASSERT_EQ(m16.size(), m15.size());
    EXPECT_EQ(m15.front(), "m15\\ic_flagw.msk");
    EXPECT_EQ(m16.front(), "m16\\ic_flagw.msk");
    EXPECT_EQ(m15[2], "m_15\\I_tr_my00_0.msk");
    EXPECT_EQ(m15[2 + 143], "m_15\\I_tr_my23_5.msk");
    EXPECT_EQ(m16[2 + 7], "m_16\\I_tr_my01_1.msk");
    EXPECT_EQ(m15.back(), "m_15\\icon8.msk");
    const std::vector<std::string> back = backgroundNames(1);
    ASSERT_EQ(back.size(), 8u);
    EXPECT_EQ(back.front(), "m_16\\BackOrder.txr");
    EXPECT_EQ(backgroundNames(2)[6], "m_15\\BackF2Tball.txr");
}

std::map<std::string, std::unique_ptr<Mask>>& knownMasks() {
    static std::map<std::string, std::unique_ptr<Mask>> masks;
    return masks;
}

void* lookUpMask(const char* name) {
    auto found = knownMasks().find(name);
    return found == knownMasks().end() ? nullptr : found->second.get();
}

TEST(SessionPicturesTest, MissingPicturesAreCountedWithOneWarning) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    setWarningLogName("warn.log");
    knownMasks().clear();
    knownMasks()["m16\\ic_flagw.msk"] = std::make_unique<Mask>("ic_flagw");
    setPictureLookup(lookUpMask);
    EXPECT_EQ(findSessionPictures({"m16\\ic_flagw.msk"}, false), 0);
    EXPECT_EQ(findSessionPictures({"m16\\ic_flagw.msk", "m16\\ic_flagr.msk", "m_16\\icon1.msk"}, false), 2);
    setPictureLookup(nullptr);
    knownMasks().clear();
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("2 in-game pictures not found, the first m16\\ic_flagr.msk"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("icon1"), std::string::npos);
}

}  // namespace
