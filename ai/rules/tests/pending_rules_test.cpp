// The placeholder bodies keep a bounded record of their calls.
#include "ai/rules/pending_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingRules, OtherRulesKeepTheirNamesAndPlayers) {
    pendingRuleCalls() = PendingRuleCalls();
    markAmbushes();
    restoreDealerPosition(PlayerId{2, 0});
    markAmbushes();
    const std::vector<RuleCall> kept = pendingRuleCalls().keptRuleCalls();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_STREQ(kept[0].rule, "markAmbushes");
    EXPECT_EQ(kept[0].player, noPlayer());
    EXPECT_STREQ(kept[1].rule, "restoreDealerPosition");
    EXPECT_EQ(kept[1].player, (PlayerId{2, 0}));
    EXPECT_STREQ(kept[2].rule, "markAmbushes");
    EXPECT_EQ(kept[2].player, noPlayer());
}

}  // namespace
