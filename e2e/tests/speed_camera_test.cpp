// The speed camera a person meets first: a new single game driven east from
// the start on the accelerator passes the camera's sign and the camera, and
// is fined with the speeding banner.
#include <gtest/gtest.h>

#include "e2e/tests/e2e_run.h"

namespace {

TEST(E2eSpeedCamera, ALorryDrivenEastFromTheStartOnTheAcceleratorIsFinedByTheMainRoadsCamera) {
    e2e::E2eRun run;
    const int code = run.run("speed-camera", {}, 300);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: the main road's speed camera fined"), std::string::npos)
        << run.errors();
}

}  // namespace
