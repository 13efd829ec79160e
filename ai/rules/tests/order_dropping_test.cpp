// Seized, forfeited and quietly dropped loads.
#include "ai/rules/order_dropping.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/loading_fixture.h"

namespace {

using OrderDroppingTest = LoadingTest;

TEST_F(OrderDroppingTest, DroppingWithoutLoadsCostsNothing) {
    AI_Player& live = liveDriver();
    live.money = 50.0;
    // Drops whatever the setup reported, so the loop below judges dropOrders alone.
    reporting.calls.clear();
    EXPECT_EQ(dropOrders(live.selfId), 0);
    EXPECT_EQ(live.money, 50.0);
    for (const std::string& c : reporting.calls) {
        // rfind with start 0 gives 0 only when the entry begins with the word; other kinds of
        // report are allowed.
        EXPECT_NE(c.rfind("pager", 0), 0u) << c;
        EXPECT_NE(c.rfind("banner", 0), 0u) << c;
    }
}

TEST_F(OrderDroppingTest, DroppedLoadsAreForfeited) {
    AI_Player& live = liveDriver(kLorry, kTrailer);
    // With a trailer attached, the trailer's loads set the penalty. The truck's load adds nothing
    // to it but is removed all the same.
    live.semitrailer->cargo = {carried(kCoal, TownId(1), 4.0), carried(kGrain, TownId(2), 16.0)};
    live.truck->cargo = {carried(kGrain, TownId(2), 1.0)};  // not the loaded vehicle
    live.violations.illegalCargo = live.violations.racketeerMark = 1;
    // 20 * 10 for the coal plus 32 * 10 for the grain gives 520, the sum the pager shows.
    const double value = std::sqrt(400.0) * 10.0 + std::sqrt(64.0 * 16.0) * 10.0;
    EXPECT_EQ(dropOrders(live.selfId), 0);
    EXPECT_DOUBLE_EQ(live.money, -value);
    EXPECT_TRUE(shown("pager FORFEIT 520"));
    // std::to_string writes six decimals, so the banner entry holds 520.000000 where the pager has
    // 520.
    EXPECT_TRUE(shown("banner 6 " + std::to_string(value) + " null"));
    EXPECT_TRUE(live.semitrailer->cargo.empty());
    EXPECT_TRUE(live.truck->cargo.empty());
    EXPECT_EQ(live.violations.illegalCargo, 0);
    EXPECT_EQ(live.violations.racketeerMark, 0);
    // The forfeit can push the driver into debt, so the last rule call queued must be the
    // bankruptcy check.
    EXPECT_STREQ(pendingRuleCalls().keptRuleCalls().back().rule, "scheduleBankruptcyCheck");

    // Quietly: no penalty, nothing shown.
    AI_Player& ai = driver("ai", kLorry);
    ai.truck->cargo = {carried(kCoal, TownId(1), 4.0)};
    reporting.calls.clear();
    EXPECT_EQ(dropOrdersQuietly(ai.selfId), 0);
    EXPECT_TRUE(ai.truck->cargo.empty());
    EXPECT_EQ(ai.money, 0.0);
    for (const std::string& c : reporting.calls) EXPECT_NE(c.rfind("pager", 0), 0u) << c;
}

TEST_F(OrderDroppingTest, ThePoliceSeizeDisguisedLoads) {
    AI_Player& live = liveDriver();
    AI_Order disguised = carried(kContraband, TownId(1), 1.0);
    disguised.hiddenMerchandise = kContraband;
    disguised.coverMerchandise = kGrain;
    // The disguised loads stand on both sides of the legal one, so removal has to handle the first
    // and last places and keep the middle.
    live.truck->cargo = {disguised, carried(kCoal, TownId(1), 1.0), disguised};
    live.violations.illegalCargo = 1;
    reporting.calls.clear();
    EXPECT_EQ(cancelIllegalOrders(live.selfId), 0);
    ASSERT_EQ(live.truck->cargo.size(), 1u);
    EXPECT_EQ(live.truck->cargo[0].merchandise, kCoal);
    // The count was 1 with two loads seized, so it is reset to zero and not lowered per load.
    EXPECT_EQ(live.violations.illegalCargo, 0);
    int seized = 0;
    // Adds one for each exact match: every seized load gets its own message.
    for (const std::string& c : reporting.calls) seized += c == "pager LOAD_SEIZED";
    EXPECT_EQ(seized, 2);
    // The mass is reported last, once the cargo has its final content.
    EXPECT_EQ(reporting.calls.back(), "cargo mass");
}

}  // namespace
