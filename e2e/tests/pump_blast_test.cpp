// A petrol pump of the sample world blown up in play: the truck driven into
// a pump of Town AA's petrol station starts the station's explosion, the
// pump's fireball and fires, and the station keeps the pump as blown. The
// pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 400;

TEST(E2ePumpBlast, TheTruckBlowsUpAPumpOfTownAAsPetrolStation) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "pump-blast", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: pump blast: pump="), std::string::npos) << run.errors();
}

}  // namespace
