// The player's truck of a network game in the "MTB" world: its record at
// the place of each player number, and the two ends of a bad choice.
#include "game/network/mtb_start.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "physics/car_tech.h"
#include "testkit/temp_dir.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

TEST(MtbStartTest, PlayersStandSideBySideFacingAcross) {
    struct Case {
        int player;
        float x, y, facing;  // facing: the sign of the x axis's y after the turn
    };
    const Case cases[] = {{0, -20, -40, -1}, {1, 20, -30, 1}, {2, -20, -20, -1}, {3, 20, -10, 1}};
    for (const Case& c : cases) {
        const AnmObjRecord r = mtbTruckRecord(mtbPlace(c.player), 2003);
        EXPECT_EQ(r.number, c.player);
        EXPECT_EQ(r.roomName, kMtbRoom);
        EXPECT_EQ(r.techIndex(), 3);
        EXPECT_EQ(r.variant(), 2);
        EXPECT_EQ(r.player, noPlayer());
        EXPECT_FLOAT_EQ(r.matrix.row[3].x, c.x) << c.player;
        EXPECT_FLOAT_EQ(r.matrix.row[3].y, c.y) << c.player;
        EXPECT_FLOAT_EQ(r.matrix.row[3].z, 0);
        // A quarter turn about Z: the x axis points along ±y.
        EXPECT_NEAR(r.matrix.row[0].y, c.facing, 1e-6) << c.player;
        EXPECT_NEAR(r.matrix.row[0].x, 0, 1e-6) << c.player;
    }
}

TEST(MtbStartDeathTest, AModelWithoutTechRecordOrClusterEndsTheProgram) {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    setWarningLogName("warn.log");
    AnmRegistry registry;
    const int keptCount = vehicleCount;
    vehicleCount = 1;
    vehicleTypeNodes[0] = VehicleTypeNodes();
    // No tech record 5; record 0 in colour 1 without its cluster.
    EXPECT_EXIT(registerMtbTruck(registry, mtbPlace(1), 5), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Incorrect prefix"), std::string::npos) << dir.read("warn.log");
    EXPECT_EXIT(registerMtbTruck(registry, mtbPlace(1), 1000), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Not found cluster for truck"), std::string::npos);
    vehicleCount = keptCount;
    EXPECT_EQ(registry.getObject(100001), nullptr);
}

}  // namespace
