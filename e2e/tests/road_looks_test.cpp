// What a person on the sample world's roads tells apart by eye, judged by
// the pictures: a computer trucker's lorry beside the player's in colours
// of its own, and the warning board before Town BB's crossing in view from
// the cab. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 400;

TEST(E2eRoadLooks, AComputerTruckersLorryWearsColoursOfItsOwn) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "trucker-looks", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: trucker's lorry "), std::string::npos) << run.errors();
}

TEST(E2eRoadLooks, TheBoardBeforeTownBBsCrossingIsInViewFromTheCab) {
    e2e::E2eRun run;
    // The 1.7 km to Town BB's crossing in frames of 0.1 s, so that the drive
    // fits the run's time on a loaded machine.
    run.setSetting("ENV", "debugtime", "100");
    // At the world's own size, where the board's letters can be read.
    const int code = run.run("crossing-sign", {}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: crossing board "), std::string::npos) << run.errors();
}

}  // namespace
