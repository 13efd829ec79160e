// The start-up smoke: the game reaches its main menu on the sample world
// and ends on Alt+F4 with code 0, its logs clean.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eSmoke, ReachesTheMainMenuAndQuitsOnAltF4) {
    e2e::E2eRun run;
    const int code = run.run("smoke");
    e2e::expectCleanRun(run, code, e2e::kStartupWarnings);
    EXPECT_NE(run.errors().find("e2e: main menu at frame"), std::string::npos) << run.errors();
}

}  // namespace
