// Hits on a player's vehicle: the share each load loses, the loads lost,
// and what the human driver is shown.
#include "ai/rules/hits.h"

#include <gtest/gtest.h>

#include "ai/rules/competition.h"
#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/game_link_tasks.h"

namespace {

// Puts one load on a truck, strikes its owner with hitPlayer and reads the outcome from the cargo
// list, the owner's money and the calls recorded by the game link. A human driver serves for
// damage and total loss, a competitor for the effect on the competition. The call log grows as
// hits are made, so a check that something was not shown covers everything since the log was last
// cleared.
class HitsTest : public ContestTest {
protected:
    AI_Order& load(AI_Player& p, double robustness) {
        // Robustness belongs to the coal record, not to the load, so this changes it for other
        // coal loads as well.
        merchandiseAt(kCoal).robustness = robustness;
        AI_Order o;
        o.merchandise = kCoal;
        o.kind = kOrderFromTown;
        o.quantity = 10.0;
        o.price = 1000.0;
        p.truck->cargo.push_back(o);
        return p.truck->cargo.back();
    }
};

TEST_F(HitsTest, TheShareLostFollowsImpactAndRobustness) {
    struct Case {
        double impact, robustness;
        double integrity;   // afterwards; 0: the load is gone
        const char* shown;  // the driver's screen message, null for none
    } cases[] = {
        {2.0, 0.5, 1.0, nullptr},
        {50.0, 0.5, 0.5, "message 9 DAMAGED 50% 00"},
        {2.4, 0.8, 1.0, nullptr},
        {300.0, 0.0, 0.0, "message 9 DAMAGED 100% 00"},
    };
    for (const Case& c : cases) {
        // Without this, the 50% message of the second case would still be counted in the third,
        // which expects none.
        reporting.calls.clear();
        AI_Player& live = liveDriver();
        live.money = 5000.0;
        load(live, c.robustness);
        hitPlayer(live.selfId, c.impact, 0);
        if (c.integrity > 0.0) {
            ASSERT_EQ(live.truck->cargo.size(), 1u) << c.impact;
            EXPECT_DOUBLE_EQ(live.truck->cargo[0].integrity, c.integrity) << c.impact;
            EXPECT_EQ(live.money, 5000.0);
            EXPECT_EQ(countShown("pager"), 0) << c.impact;
        } else {
            EXPECT_TRUE(live.truck->cargo.empty());
            EXPECT_LT(live.money, 5000.0);
        }
        if (c.shown)
            EXPECT_TRUE(shown(c.shown)) << c.impact;
        else
            EXPECT_EQ(countShown("message"), 0) << c.impact;
        // Every pass adds its own human driver, so the old one goes first; live must not be used
        // after this.
        erasePlayer(live.selfId);
    }
}

TEST_F(HitsTest, ALostLoadCostsItsValueAndIsTold) {
    AI_Player& live = liveDriver();
    live.money = 5000.0;
    load(live, 0.0);
    hitPlayer(live.selfId, 300.0, 0);
    const double lost = 5000.0 - live.money;
    EXPECT_GT(lost, 0.0);
    // Told in this order: the loss, the forfeit, the banner with the total.
    std::vector<std::string> told;
    // Other calls, such as the cargo mass, are left out, so only the order among these three lines
    // is fixed.
    for (const std::string& c : reporting.calls)
        if (c.rfind("pager", 0) == 0 || c.rfind("banner", 0) == 0) told.push_back(c);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "pager ORDER_LOST");
    EXPECT_EQ(told[1].rfind("pager FORFEIT ", 0), 0u);
    EXPECT_EQ(told[2], "banner 7 " + std::to_string(lost) + " null");
    EXPECT_TRUE(shown("cargo mass"));
}

TEST_F(HitsTest, ACompetitorLosingItsLoadLeavesForGood) {
    AI_Player& a = rival("a");
    load(a, 0.0);
    addToCompetition(a.selfId);
    // The loss takes this from 4 to 3, so no replacement is wanted for the competitor that left.
    simulationState().wantedCompetitors = 4;
    hitPlayer(a.selfId, 300.0, 0);
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(simulationState().wantedCompetitors, 3);
    // A computer player is shown nothing.
    EXPECT_EQ(countShown("pager"), 0);
    EXPECT_EQ(countShown("message"), 0);
}

}  // namespace
