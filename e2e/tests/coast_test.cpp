// The sea a person sees from the beach at the end of the spur road north
// of Town CC, after driving there from Town AA in a single game. The
// picture goes to the run's gallery.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 440;
// The beach lies some 4 km along the roads. A longer fixed frame step than
// the runs' own (the physics still takes its own sub-steps) covers the way
// in a third of the frames; at it the truck still keeps to the road at the
// coast road's pace and stops on the spur road's end, where the shorter
// step stopped it.
constexpr int kCoastFrameStepMs = 120;

TEST(E2eCoast, TheSeaShowsFromTheBeachAtTheEndOfTheSpurRoad) {
    e2e::E2eRun run;
    run.setSetting("ENV", "debugtime", std::to_string(kCoastFrameStepMs));
    const int code = e2e::runInSmallWindow(run, "coast", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: coast: sea"), std::string::npos) << run.errors();
}

}  // namespace
