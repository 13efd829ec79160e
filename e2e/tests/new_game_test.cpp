// A new single game from the menu on the sample world: main menu -> Single
// -> New enters the world without a movie (the sample world ships none),
// 20 frames of it run, and Alt+F4 ends the program with code 0.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eNewGame, EntersTheWorldRunsAndQuitsOnAltF4) {
    e2e::E2eRun run;
    const int code = run.run("new-game", {"frames=20"});
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: 20 world frames end"), std::string::npos) << run.errors();
}

}  // namespace
