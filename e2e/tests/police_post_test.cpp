// The police post on the loop road: a new single game's lorry, loaded at
// Town AA and driven to Town CC, waits there until the post east of the
// town is manned, then drives over the spike strip laid before it, which
// tears its tyres.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2ePolicePost, ALorryDrivenOverTheMannedPostsSpikeStripHasItsTyresTorn) {
    e2e::E2eRun run;
    const int code = run.run("police-post", {}, 400);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: the spike strip tore the lorry's tyres"), std::string::npos) << run.errors();
}

}  // namespace
