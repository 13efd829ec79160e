// Delivery on the sample world: main menu -> Single -> New; the buy key at
// Town AA's loading point takes one load and shows the state panel; along
// the roads to the load's town, whose petrol station fills the tank for 5 a
// unit it lacked; the truck stops in the town's unloading zone, the cash
// grows by what the load was reported to pay, no load is left and the pager
// shows the payment.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// The load's town lies about 3 km along the roads. The run checks the
// business, not the picture: a small window keeps the cost of showing a
// frame small (the world itself is drawn at the game's display size), and a
// long fixed frame step (the physics still takes its own sub-steps) covers
// the way in fewer frames.
constexpr int kDeliveryFrameStepMs = 200;
constexpr const char* kDeliveryWidth = "320";
constexpr const char* kDeliveryHeight = "240";
// The way passes the terrain's hills and their plants, which cost more to
// draw than the flat land did; on two busy cores under the sanitizers the
// whole way takes four to five minutes.
constexpr int kWallSeconds = 420;

TEST(E2eDelivery, LoadRefuelDriveAndUnload) {
    e2e::E2eRun run;
    run.setSetting("ENV", "debugtime", std::to_string(kDeliveryFrameStepMs));
    run.setSetting("ENV", "xres", kDeliveryWidth);
    run.setSetting("ENV", "yres", kDeliveryHeight);
    const int code = run.run("delivery", {}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    EXPECT_NE(run.errors().find("e2e: delivered"), std::string::npos) << run.errors();
}

}  // namespace
