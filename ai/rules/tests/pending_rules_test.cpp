// The placeholder bodies keep a bounded record of their calls.
#include "ai/rules/pending_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingRules, OtherRulesKeepTheirNamesAndPlayers) {
    pendingRuleCalls() = PendingRuleCalls();
    markAmbushes();
    markAmbushes();
    const std::vector<RuleCall> kept = pendingRuleCalls().keptRuleCalls();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_STREQ(kept[0].rule, "markAmbushes");
    EXPECT_EQ(kept[0].player, noPlayer());
    EXPECT_STREQ(kept[1].rule, "markAmbushes");
}

}  // namespace
