// A truck bought in play on the sample world: the dealers' trucks stand in
// their slots at Town BB from a new game's start; at the dealer of new
// vehicles the sale panel shows the truck and the banner offers it, the
// buy key buys it for its worth less the worth of the truck handed in, and
// the player drives the bought truck away while the old one stays parked.
// The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// The drive to Town BB is most of the run.
constexpr int kWallSeconds = 420;
// The sample world's two dealers: of new vehicles and of used ones.
constexpr double kDealers = 2;
// The sample world's banner at a vehicle for sale.
constexpr const char* kOfferText = "A vehicle for sale: press the buy key";
// Below the cab's roof the truck for sale covers at least this many pixels
// of the picture.
constexpr double kForSalePixels = 300;
// The old truck, left in drive with its brakes on, settles by less than
// this; the bought one drives off by more than this.
constexpr double kSettles = 2;
constexpr double kDrivesOff = 10;

TEST(E2eDealer, ATruckBoughtAtTheDealerIsDrivenAway) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "dealer", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    const std::string errors = run.errors();
    std::map<std::string, double> dealer = e2e::reportValues(errors, "dealer");
    ASSERT_FALSE(dealer.empty()) << errors;
    EXPECT_EQ(dealer["stood"], kDealers);
    EXPECT_GT(dealer["loaded"], 0);
    EXPECT_EQ(dealer["offered"], 1);
    EXPECT_EQ(dealer["panel"], 1);
    EXPECT_NE(errors.find(std::string("banner \"") + kOfferText + "\""), std::string::npos) << errors;
    EXPECT_GT(dealer["worth"], 0);
    EXPECT_NEAR(dealer["paid"], dealer["worth"] - dealer["handed"], 0.01);
    EXPECT_EQ(dealer["changed"], 1);
    EXPECT_EQ(dealer["owner"], 1);
    EXPECT_GT(dealer["driven"], kDrivesOff);
    EXPECT_LT(dealer["parked"], kSettles);
    EXPECT_GE(dealer["forsale"], kForSalePixels);
}

}  // namespace
