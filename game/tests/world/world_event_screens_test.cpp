/*
 * Checks the table of world event screens through its reset, install and read calls. A reset table
 * answers without effect, installing replaces just the entries that were filled, and a separate
 * table tells which entries were really installed. The state outlives the test, so it is reset on
 * entry and again on leaving.
 */
#include "game/world/world_event_screens.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WorldEventScreensTest, DefaultsDoNothingAndInstalledEntriesReplaceOnlyTheirOwn) {
    resetWorldEventScreens();
    worldEventScreens().openServiceScreen();
    worldEventScreens().closeServiceScreen();
    worldEventScreens().showResult(3);
    EXPECT_FALSE(worldEventScreens().serviceScreenActive());

    std::vector<int> results;
    WorldEventScreens screens;
    screens.showResult = [&](int type) { results.push_back(type); };
    screens.serviceScreenActive = nullptr;  // left empty: keeps the default
    installWorldEventScreens(screens);
    worldEventScreens().showResult(4);
    EXPECT_EQ(results, std::vector<int>{4});
    EXPECT_FALSE(worldEventScreens().serviceScreenActive());
    // Only the entry given is recorded as answered: a default is no answer.
    EXPECT_TRUE(answeredWorldEventScreens().showResult);
    EXPECT_FALSE(answeredWorldEventScreens().serviceScreenActive);
    EXPECT_FALSE(answeredWorldEventScreens().openServiceScreen);

    // The installed lambda holds a reference to the local results, so it must be gone before the
    // test returns; the 5 not arriving shows that it is.
    resetWorldEventScreens();
    worldEventScreens().showResult(5);
    EXPECT_EQ(results, std::vector<int>{4});
    EXPECT_FALSE(answeredWorldEventScreens().showResult);
}
