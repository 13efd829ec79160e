// The board's race indicator as the game fills it from the simulation: the
// glyph of the racer's slot and the truck's distance beyond its road's edge
// while the player races; nothing otherwise.
#include <gtest/gtest.h>

#include <memory>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "game/hud/game_hud_link.h"
#include "testkit/recording_game_link.h"
#include "vehicles/traffic/second_car.h"

namespace race_indicator_test {

class CurrentPlayerLink : public testkit::RecordingGameLink {
public:
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

class RaceIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        installGameLink(&link);
        resetAI();
        // The simulation answers only for a player with a truck of a known
        // model.
        worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
        worldTables().vehicleModels.back()->index = VehicleId(0);
        AI_Player& me = addPlayer("me");
        me.kind = kKindLive;
        me.truck = std::make_unique<VehicleInstance>();
        me.truck->model = VehicleId(0);
        link.current = me.selfId;
        roadEdgeDistance = 75.0;
    }
    void TearDown() override {
        roadEdgeDistance = 0.0;
        resetAI();
        worldTables().vehicleModels.clear();
        installGameLink(nullptr);
    }
    AI_Player& me() { return playerRecord(link.current); }

    CurrentPlayerLink link;
};

TEST_F(RaceIndicatorTest, ARacerSeesItsSlotsGlyphAndHowFarItStrays) {
    me().flags |= kPlayerRacing;
    for (int slot = 0; slot < 4; ++slot) {
        me().racerSlot = slot;
        const HudPlayer p = gameHudLink().player();
        EXPECT_TRUE(p.competing);
        EXPECT_EQ(p.indicator, slot + 1);
        EXPECT_DOUBLE_EQ(p.raceProximity, 75.0);
    }
    // A slot the board has no glyph for shows none.
    me().racerSlot = 4;
    EXPECT_EQ(gameHudLink().player().indicator, 0);
}

TEST_F(RaceIndicatorTest, NobodyElseHasAnIndicator) {
    me().racerSlot = 2;
    const HudPlayer p = gameHudLink().player();
    EXPECT_FALSE(p.competing);
    EXPECT_EQ(p.indicator, 0);
    EXPECT_GT(p.raceProximity, 100.0);  // hidden
}

}  // namespace race_indicator_test
