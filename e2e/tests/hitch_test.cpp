// A semitrailer hitched in play on the sample world: the host of a network
// game drives a tractor to the lay-by east of the junction, where a
// semitrailer waits, hitches it with the coupling key (the coupling draws
// the kingpin onto the fifth wheel and the pair drives off together), lets
// it go with the key again and drives on alone while it stands. The
// pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 420;
// The coupled pair: the kingpin drawn onto the fifth wheel stays within
// this of it while they drive; they drive some 60 m together, and the
// tractor as far again alone while the semitrailer, let go, stands (it
// rolls clear of the fifth wheel as they part, no farther).
constexpr double kCoupledGap = 0.5;
constexpr double kDrivenOff = 40;
constexpr double kStands = 5;

TEST(E2eHitch, TheHostsTractorHitchesTheSemitrailerWaitingOnTheLayBy) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "hitch", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    std::map<std::string, double> hitch = e2e::reportValues(run.errors(), "hitch");
    ASSERT_FALSE(hitch.empty()) << run.errors();
    EXPECT_EQ(hitch["check"], 0) << run.errors();
    EXPECT_EQ(hitch["coupled"], 1);
    EXPECT_EQ(hitch["settled"], 1);
    EXPECT_LT(hitch["gap"], kCoupledGap);
    EXPECT_GT(hitch["towed"], kDrivenOff);
    EXPECT_EQ(hitch["released"], 1);
    EXPECT_LT(hitch["left"], kStands) << run.errors();
    EXPECT_GT(hitch["away"], kDrivenOff);
}

}  // namespace
