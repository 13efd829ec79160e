// The placeholder bodies keep a bounded record of their calls.
#include "ai/rules/pending_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingRules, NodePassesAreKeptInOrderAndBounded) {
    pendingRuleCalls() = PendingRuleCalls();
    EXPECT_TRUE(pendingRuleCalls().keptNodePasses().empty());
    onNodePass(PlayerId{2, 5}, NodeId(7), dvector3(1, 0, 0));
    onNodePass(noPlayer(), NodeId(8), dvector3());
    std::vector<NodePass> kept = pendingRuleCalls().keptNodePasses();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].player, (PlayerId{2, 5}));
    EXPECT_EQ(kept[0].node, NodeId(7));
    EXPECT_EQ(kept[0].direction, dvector3(1, 0, 0));
    EXPECT_EQ(kept[1].node, NodeId(8));
    for (int i = 0; i < 40; ++i) onNodePass(noPlayer(), NodeId(100 + i), dvector3());
    EXPECT_EQ(pendingRuleCalls().nodePasses, 42u);
    kept = pendingRuleCalls().keptNodePasses();
    ASSERT_EQ(kept.size(), PendingRuleCalls::kKept);
    EXPECT_EQ(kept.front().node, NodeId(124));
    EXPECT_EQ(kept.back().node, NodeId(139));
}

TEST(PendingRules, OtherRulesKeepTheirNamesAndPlayers) {
    pendingRuleCalls() = PendingRuleCalls();
    markAmbushes();
    restoreDealerPosition(PlayerId{2, 0});
    stockParkingPlaces();
    const std::vector<RuleCall> kept = pendingRuleCalls().keptRuleCalls();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_STREQ(kept[0].rule, "markAmbushes");
    EXPECT_EQ(kept[0].player, noPlayer());
    EXPECT_STREQ(kept[1].rule, "restoreDealerPosition");
    EXPECT_EQ(kept[1].player, (PlayerId{2, 0}));
    EXPECT_STREQ(kept[2].rule, "stockParkingPlaces");
    EXPECT_EQ(kept[2].player, noPlayer());
}

}  // namespace
