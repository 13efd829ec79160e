// The placeholder bodies keep a bounded record of their calls.
#include "ai/rules/pending_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingRules, NodePassesAreKeptInOrderAndBounded) {
    pendingRuleCalls() = PendingRuleCalls();
    std::array<NodePass, PendingRuleCalls::kKept> kept;
    EXPECT_EQ(pendingRuleCalls().keptNodePasses(kept), 0u);
    onNodePass(PlayerId{2, 5}, NodeId(7), dvector3(1, 0, 0));
    onNodePass(noPlayer(), NodeId(8), dvector3());
    ASSERT_EQ(pendingRuleCalls().keptNodePasses(kept), 2u);
    EXPECT_EQ(kept[0].player, (PlayerId{2, 5}));
    EXPECT_EQ(kept[0].node, NodeId(7));
    EXPECT_EQ(kept[0].direction, dvector3(1, 0, 0));
    EXPECT_EQ(kept[1].node, NodeId(8));
    for (int i = 0; i < 40; ++i) onNodePass(noPlayer(), NodeId(100 + i), dvector3());
    EXPECT_EQ(pendingRuleCalls().nodePasses, 42u);
    ASSERT_EQ(pendingRuleCalls().keptNodePasses(kept), PendingRuleCalls::kKept);
    EXPECT_EQ(kept.front().node, NodeId(124));
    EXPECT_EQ(kept.back().node, NodeId(139));
}

}  // namespace
