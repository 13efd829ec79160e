// Delivery on the sample world: main menu -> Single -> New; the buy key at
// Town AA's loading point takes one load and shows the state panel; the
// petrol station fills the tank for 5 a unit it lacked; in the load's town
// the truck stops in the unloading zone, the cash grows by what the load
// was reported to pay, no load is left and the pager shows the payment.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

// Disabled until the game can play it: `rovan` does not install the
// simulation's rules yet, so a new game has no player and no truck (the
// run waits for the player's truck in vain). With the rules installed by
// hand the truck stands at Town AA's loading point, its engine starts on
// its key and the offer's banner shows, but the load is not taken: the
// player's tractor reports no load capacity (no semitrailer coupled in the
// sample world) and the buy key's request does not reach the world events'
// state in the run; the road to Town BB is also closed by the sample
// world's road works at the start.
TEST(E2eDelivery, DISABLED_LoadRefuelDriveAndUnload) {
    e2e::E2eRun run;
    const int code = run.run("delivery", {}, 240);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: delivered"), std::string::npos) << run.errors();
}

}  // namespace
