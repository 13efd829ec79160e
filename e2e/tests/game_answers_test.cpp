// The game's answers in a new single game on the sample world: the guarded
// zone south of Town AA, the road's return point and its speed camera, the
// cargo scanner on the state panel, the simulation's race and time-out
// messages, and the main menu's palette at its first show and after the
// game.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eGameAnswers, TheGuardedZoneTheReturnPointTheScannerAndTheRaceMessagesAreAnsweredInTheGame) {
    e2e::E2eRun run;
    const int code = run.run("game-answers", {}, 240);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    for (const char* line :
         {"e2e: the guarded zone and the return point answered",
          "e2e: the race and time-out messages answered", "e2e: the menu shows the front end's palette"})
        EXPECT_NE(run.errors().find(line), std::string::npos) << line << "\n" << run.errors();
}

}  // namespace
