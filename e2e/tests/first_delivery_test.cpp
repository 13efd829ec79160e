// The first delivery as a person plays it, on a fresh sample world: the
// keyboard alone, the frame as long as the machine takes (no fixed step),
// steering by taps of at most 0.3 s, the way read off the screen's lines
// and the map's marks. The load is taken at Town AA, the pager shows the
// pay at the destination, a petrol station fills the tank and the quick
// save key keeps the game; the gallery gets the map with the destination's
// mark, the unloading point's sign ahead and the payment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

// A small window: the way is long and a person's pace is the point, and the
// cost of showing a frame grows with the window.
constexpr const char* kWidth = "400";
constexpr const char* kHeight = "300";
// The end-to-end tests' own limit. The game's clock follows the wall clock
// only while a frame takes at most 0.3 s (a longer one counts 0.05 s), so
// on a machine too busy to draw three frames a second under the sanitizers
// the drive slows down with it and does not end within the limit.
constexpr int kWallSeconds = 420;
constexpr double kLongestTap = 0.3;

TEST(E2eFirstDelivery, ByKeyboardAndByEyeOnTheWallClock) {
    e2e::E2eRun run;
    // The frame lasts what the machine takes, as on a person's machine.
    run.setSetting("ENV", "debugtime", "0");
    run.setSetting("ENV", "xres", kWidth);
    run.setSetting("ENV", "yres", kHeight);
    const int code = run.run("first-delivery", {}, kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    const std::map<std::string, double> report = e2e::reportValues(run.errors(), "first delivery");
    ASSERT_FALSE(report.empty()) << run.errors();
    EXPECT_GT(report.at("paid"), 0) << run.errors();
    EXPECT_GT(report.at("taps"), 0) << run.errors();
    EXPECT_LE(report.at("longest_tap"), kLongestTap) << run.errors();
}

}  // namespace
