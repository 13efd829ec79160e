// The game's own keys in a new single game on the sample world: the wiper
// key with its sound, F1 to F3 opening and closing their pages, the sell
// key giving up a load taken with the buy key, the extinguishing sound of a
// fire put out, the police stop's clip over the game, and F5's screenshot
// and F6's statistics report, which [CAR] f5f6f7 turned on hands to the
// engine's keys (the sample world leaves it off: there F6 is only the next
// camera car the help panel names).
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eGameKeys, TheWiperKeyF1ToF3AndTheSellKeyWorkInTheGame) {
    e2e::E2eRun run;
    run.setSetting("CAR", "f5f6f7", "on");
    const int code = run.run("game-keys", {}, 240);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: F1 to F3 answered"), std::string::npos) << run.errors();
    EXPECT_NE(run.errors().find("e2e: the sell key answered"), std::string::npos) << run.errors();
    EXPECT_NE(run.errors().find("e2e: F5 and F6 answered"), std::string::npos) << run.errors();
    // Headless, no box can be shown: the report goes to the standard error.
    EXPECT_NE(run.errors().find("[Statistic] length frame : "), std::string::npos) << run.errors();
    EXPECT_NE(run.errors().find("e2e: the police stop's clip played over the game"), std::string::npos)
        << run.errors();
}

}  // namespace
