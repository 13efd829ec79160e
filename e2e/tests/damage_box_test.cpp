// A damage box of the sample world hit in play: the truck driven into the
// box beside the road from Town AA damages it, throws car parts off it and
// knocks it off its place. The dented truck is then towed from the Esc
// menu's "911": repaired, put back on the road, the bill paid and shown.
// The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "e2e/tests/e2e_run.h"
#include "game/in_game/tow_service.h"

namespace {

constexpr int kWallSeconds = 360;

TEST(E2eDamageBox, TheTruckDamagesTheBoxBesideTheRoad) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "damage-box", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: damage box: damaged="), std::string::npos) << run.errors();
    std::map<std::string, double> tow = e2e::reportValues(run.errors(), "tow");
    ASSERT_FALSE(tow.empty()) << run.errors();
    // The tow leaves the truck whole, whatever the hit did to it.
    EXPECT_GE(tow["damage"], 0);
    EXPECT_NEAR(tow["after"], 0, 1e-3);
    // The menu's tow costs its base and the damage's price; the tank is
    // full, so no fuel is charged. The bill shows the whole figure paid.
    EXPECT_NEAR(tow["paid"], kMenuTowBase + tow["damage"] * kTowDamagePrice, 1.0);
    EXPECT_EQ(tow["bill"], std::floor(tow["paid"]));
    EXPECT_NE(run.errors().find("pager \"The tow truck brought you back to the road for "), std::string::npos)
        << run.errors();
}

}  // namespace
