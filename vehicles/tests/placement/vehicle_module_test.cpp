// The vehicles' room hooks.
#include "vehicles/placement/vehicle_module.h"

#include <gtest/gtest.h>

#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

using testkit::RecordingVehicleGameLink;

using VehicleModule = vehicletest::VehicleWorld;

// Runs the vehicle module's room hooks against a recording game link, first entering and leaving,
// then unloading. Entering makes the world current and binds the type nodes, which the test clears
// beforehand so that the binding can be seen. Unloading empties the vehicle list but deletes
// nothing: the vehicles still belong to whoever made them.
TEST_F(VehicleModule, RoomLifeCallsTheCabViewAndBindsTheTypes) {
    RecordingVehicleGameLink link;
    clearVehicleTypeNodes();
    initVehicleModule(&scene.world, 980);
    EXPECT_EQ(link.dashboards, 1);
    EXPECT_EQ(currentVehicleWorld(), &scene.world);
    EXPECT_NE(vehicleTypeNodes[types.car].root, nullptr);
    EXPECT_EQ(movingItemChannelId, 980);
    vehicleModuleLeave();
    EXPECT_EQ(link.leaves, 1);
}

TEST_F(VehicleModule, UnloadingUnlinksVehiclesTheirOwnersStillHold) {
    RecordingVehicleGameLink link;
    _Vehicle* a = fromData(types.car);
    _Vehicle* b = fromData(types.car, translationMatrix(10, 0, 1));
    unloadVehicleModule();
    EXPECT_EQ(link.unloads, 1);
    EXPECT_EQ(firstVehicle(), nullptr);
    EXPECT_EQ(findVehicle(a), nullptr);
    EXPECT_EQ(currentVehicleWorld(), nullptr);
    // Deletion comes after the list and the current world are gone, and must still give back the
    // type's cluster use, which is why the count is 0 at the end.
    delete a;  // the owners delete them afterwards
    delete b;
    EXPECT_EQ(firstVehicle(), nullptr);
    EXPECT_EQ(vehicleTypeNodes[types.car].clusterUsers[0], 0);
}

}  // namespace
