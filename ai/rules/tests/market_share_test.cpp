// The live player's market share thresholds and the licence bonus.
#include "ai/rules/market_share.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/ai_cycle.h"

namespace {

using MarketShareTest = OrderWorldTest;

// The comparisons are strict: a share of exactly 0.2 is not above 20, and 0.25 is not above 25
// until a little is added. With no live player the answer is false.
TEST_F(MarketShareTest, Thresholds) {
    EXPECT_FALSE(liveShareAbove15());
    AI_Player& live = livePlayer(0.2);
    EXPECT_TRUE(liveShareAbove15());
    EXPECT_FALSE(liveShareAbove20());
    live.marketShare = 0.25;
    EXPECT_TRUE(liveShareAbove20());
    EXPECT_FALSE(liveShareAbove25());
    live.marketShare = 0.2500001;
    EXPECT_TRUE(liveShareAbove25());
}

TEST_F(MarketShareTest, LicenceBonusOddsFollowTheShare) {
    AI_Player& live = livePlayer(0.0);
    AI_Player& trucker = driver("trucker", kLorry);
    worldRandom().initialize(kWorldSeed);
    for (double share : {0.0, 0.15, 0.3}) {
        live.marketShare = share;
        const uint32_t odds = share > 0.2 ? 6 : share > 0.1 ? 12 : 24;
        for (int i = 0; i < 60; ++i) {
            // Drawing from a copy foretells the result without advancing the world's generator, so
            // licenceBonusAfterLoad must make this same draw first. At a share of 0.15 the odds
            // are 12, and a draw of 0 wins.
            SubtractiveRandom expected = worldRandom();
            const bool wins = expected(odds) == 0;
            double after = 0.0;
            // An earlier win would otherwise still count as a licence in this round.
            trucker.licences.clear();
            licenceBonusAfterLoad(trucker.selfId);
            ASSERT_EQ(trucker.licenceTimeLeft(after) == 0, wins) << share << " " << i;
            if (wins) {
                EXPECT_DOUBLE_EQ(after, 300.0);
            }
        }
    }
}

}  // namespace
