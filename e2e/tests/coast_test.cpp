// The sea a person sees from the beach at the end of the spur road north
// of Town CC, after driving there from Town AA in a single game. The
// picture goes to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 440;

TEST(E2eCoast, TheSeaShowsFromTheBeachAtTheEndOfTheSpurRoad) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "coast", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: coast: sea"), std::string::npos) << run.errors();
}

}  // namespace
