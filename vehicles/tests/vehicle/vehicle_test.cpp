// The vehicle object: construction, the list, set-up from the type.
#include "vehicles/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include "vehicles/tests/vehicle_world.h"

namespace {

using vehicletest::VehicleWorld;
using VehicleObject = VehicleWorld;

// Two vehicles are enough to show both ends of the list. With a made first and b second, the walk
// from firstVehicle() gives b, then a, then null, and deleting b makes a the head again.
TEST_F(VehicleObject, ListLookups) {
    EXPECT_EQ(firstVehicle(), nullptr);
    EXPECT_EQ(findVehicle(&scene), nullptr);
    _Vehicle* a = fromData(types.car);
    _Vehicle* b = fromData(types.smallLorry, translationMatrix(10, 0, 1));
    EXPECT_EQ(firstVehicle(), b);  // the newest first
    EXPECT_EQ(nextVehicle(b), a);
    EXPECT_EQ(nextVehicle(a), nullptr);
    EXPECT_EQ(findVehicle(a), a);
    EXPECT_EQ(findVehicle(static_cast<_MovingItem*>(a)), nullptr);  // not the vehicle's own address
    EXPECT_EQ(findVehicleOfItem(static_cast<_MovingItem*>(a)), a);
    EXPECT_EQ(vehicleFromMovingItem(static_cast<_MovingItem*>(b)), b);
    EXPECT_EQ(vehicleFromMovingItem(nullptr), nullptr);
    testkit::TestCrate crate(scene, qvVector(20, 0, 1));
    EXPECT_EQ(vehicleFromMovingItem(&crate), nullptr);
    delete b;
    EXPECT_EQ(firstVehicle(), a);
    // After the delete, b serves only as an address to look up; the test must not read through it.
    EXPECT_EQ(findVehicle(b), nullptr);
}

TEST_F(VehicleObject, ClassesAndCornerWheels) {
    struct Case {
        int type;
        int cls;
        // Wheel index expected at corners 0 to 3. The six-wheel lorry skips its middle pair, so
        // its last two corners take wheels 4 and 5. The semitrailer gives its first two corners
        // the same index 2 and puts wheels 0 and 1 at the last two.
        int corners[4];
    };
    const Case cases[] = {
        {types.car, kClassCars, {0, 1, 2, 3}},
        {types.lorry, kClassLorries, {0, 1, 4, 5}},
        {types.semiTrailer, kClassSemiTrailers, {2, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        _Vehicle* v = fromData(c.type);
        EXPECT_EQ(v->vehicleClass, c.cls);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(v->cornerWheel[j], c.corners[j]) << c.type << " " << j;
        EXPECT_EQ(v->boxKind, _MovingBox::kVehicle);
        EXPECT_EQ(v->vehinMode, kVehinFromData);
        EXPECT_EQ(v->nDamageEntries, 9);
        EXPECT_TRUE(v->flags & kVehicleFlagDamageTable);
        delete v;
    }
    _Vehicle* lorry = fromData(types.lorry);
    EXPECT_EQ(lorry->visualWheelCount, 6);
    EXPECT_EQ(lorry->netVehIn.shortSize, 42);
    EXPECT_TRUE(lorry->flags & kVehicleFlagHeavy);
}

TEST_F(VehicleObject, WorldVehicleOwnsItsModel) {
    // The model that onModel() creates is handed to the vehicle, so the test deletes the vehicle
    // alone.
    _Vehicle* v = onModel(types.car);
    EXPECT_EQ(v->vehinMode, kVehinPhysics);
    ASSERT_NE(v->physicalModel(), nullptr);
    EXPECT_EQ(v->techIndex, types.car);
    EXPECT_FLOAT_EQ(v->mass, 1400);
    EXPECT_FLOAT_EQ(v->physicalModel()->mass, 1400);
    EXPECT_EQ(v->createRoom, scene.room);
    delete v;
}

TEST_F(VehicleObject, NullModelStopsTheProgram) {
    // EXPECT_EXIT runs the constructor in a child process, so the exit with code 1 neither ends
    // the test run nor touches this process's vehicle list.
    EXPECT_EXIT(new _Vehicle(&scene.world, nullptr, 0, 0), testing::ExitedWithCode(1), "");
}

}  // namespace
