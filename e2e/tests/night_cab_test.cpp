// The lorry's lamps at night seen from the cab: the road a driver sees over
// the dashboard is clearly brighter with the lamps on than off. The
// pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;
// A clear night at the start (the lamps shine from 22:00 on).
constexpr const char* kNight = "23";
constexpr const char* kFineWeather = "100";
// With the lamps on the road over the dashboard is at least this many
// times as bright, and this much brighter (of 255), as with them off.
constexpr double kLitFactor = 2.0;
constexpr double kLitMargin = 8.0;

TEST(E2eNightCab, TheLampsLightTheRoadSeenOverTheDashboard) {
    e2e::E2eRun run;
    run.setSetting("EFFECTS", "timestart", kNight);
    run.setSetting("EFFECTS", "weats", kFineWeather);
    const int code = e2e::runInSmallWindow(run, "night-cab", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    std::map<std::string, double> values = e2e::reportValues(run.errors(), "night cab");
    ASSERT_FALSE(values.empty()) << run.errors();
    EXPECT_GE(values["on"], kLitFactor * values["off"]) << run.errors();
    EXPECT_GE(values["on"], values["off"] + kLitMargin) << run.errors();
}

}  // namespace
