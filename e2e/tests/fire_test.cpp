// Fire and explosions in play on the sample world: the truck and a tanker
// semitrailer set on fire. The game starts the explosions where the
// vehicles' fires ask for them: the burning truck's blast and the tanker's
// explosion with its fireballs run as tasks of the room, flames, blast
// pieces and smoke fill the effect pools, and the fire changes the view
// behind the truck. The pictures go to the run's gallery.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "e2e/tests/e2e_run.h"

namespace {

constexpr int kWallSeconds = 300;
// Of the picture's world part, the burning truck changes at least this
// many pixels.
constexpr double kChangedPixels = 500;

TEST(E2eFire, TheTruckAndATankerSetOnFireBurnAndBlowUp) {
    e2e::E2eRun run;
    const int code = e2e::runInSmallWindow(run, "fire", kWallSeconds);
    e2e::expectCleanRun(run, code, e2e::kSessionWarnings);
    std::map<std::string, double> fire = e2e::reportValues(run.errors(), "fire");
    ASSERT_FALSE(fire.empty()) << run.errors();
    EXPECT_GT(fire["blows"], 0);
    EXPECT_EQ(fire["process"], 1);
    EXPECT_GT(fire["fireballs"], 0);
    EXPECT_GT(fire["fires"], 0);
    EXPECT_GT(fire["flames"], 0);
    EXPECT_GT(fire["blast"], 0);
    EXPECT_GT(fire["smoke"], 0);
    EXPECT_GE(fire["changed"], kChangedPixels);
    // The flames, the smoke and the crash's pieces are drawn with their
    // pictures, every material of each.
    EXPECT_GT(fire["fire_materials"], 0);
    EXPECT_EQ(fire["fire_pictured"], fire["fire_materials"]);
    EXPECT_GT(fire["smoke_materials"], 0);
    EXPECT_EQ(fire["smoke_pictured"], fire["smoke_materials"]);
    EXPECT_GT(fire["parts_materials"], 0);
    EXPECT_EQ(fire["parts_pictured"], fire["parts_materials"]);
}

}  // namespace
