// Binding vehicle types to their model nodes.
#include "vehicles/vehicle/vehicle_type_nodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/name_table.h"
#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "physics/tech_rebuild.h"
#include "physics/vehicle_world.h"
#include "platform/profile.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"

namespace {

using testkit::TechClass;
using testkit::VehicleModelSpec;
using testkit::WheelSpaceSpec;

// Names the same file that load() writes as types.tch: the fixture has entered its temporary
// directory, so the relative path resolves there.
constexpr const char* kList = ".\\types.tch";

// Kept at namespace scope so that the captureless end hook can write to it. An empty string after
// InitVehicleNodes means that no restart was asked for.
std::string restartText;

// Tests call add() for the types first, then load(), then InitVehicleNodes(). load() writes out
// the list as it stands, so a key set after it would not reach the file.
class TypeNodes : public testing::Test {
protected:
    void SetUp() override {
        // The name table and the type nodes are global and outlive a test, so they are emptied on
        // both sides of it.
        NameTable::clear();
        clearVehicleTypeNodes();
        restartText.clear();
        TechRebuildHooks hooks;
        // With these hooks a rebuild neither waits nor ends the process: the test carries on after
        // InitVehicleNodes and can read the text that was passed.
        hooks.wait = [](uint32_t) {};
        hooks.end = [](const char* text) { restartText = text; };
        setTechRebuildHooks(hooks);
    }
    void TearDown() override {
        setTechRebuildHooks(TechRebuildHooks());
        // The clusters were defined on the module's nodes, so they go before it. The name table is
        // cleared once both are gone.
        clusters.clear();
        module.reset();
        NameTable::clear();
        clearVehicleTypeNodes();
        techCacheValid = false;
    }

    // Writes the list, reads the tech tables, loads the models.
    void load(const std::vector<VehicleModelSpec>& models, bool fromCache = true) {
        {
            // The inner block closes the stream, so the whole text is on disk before the file is
            // read back.
            std::ofstream out("types.tch", std::ios::binary);
            out << list.text();
        }
        // The path is the same in each test, so profile contents cached from an earlier file must
        // not answer for this one.
        platform::profileFlushCache();
        readTechFile(kList);
        // Set after the read. With false, InitVehicleNodes takes the path that writes points back
        // to the tech file and asks for a restart.
        techCacheValid = fromCache;
        module = testkit::loadVehicleModels(models);
        // A failed ASSERT returns from load() only; the calling test goes on.
        ASSERT_TRUE(module);
    }
    void add(TechClass cls, const std::string& name, double centreY = 0) {
        list.addVehicle(cls, name);
        // The 0.5 is the Z that comes back in the model matrix, and negated in its offset matrix.
        // centreY moves the centre of mass lengthwise for the margin tests.
        list.ini().setVec(name, "CenterMassInB3D", 0, centreY, 0.5).set(name, "prefix", name);
    }

    // Declared first, so it is destroyed last, after the module and the clusters.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::TechListWriter list;
    std::unique_ptr<qvModule> module;
    std::vector<std::unique_ptr<Cluster>> clusters;
};

VehicleModelSpec car(const std::string& prefix) {
    VehicleModelSpec s;
    s.prefix = prefix;
    s.wheels = testkit::fourWheels(0.8f, -1.4f, 1.4f, 0.3f);
    return s;
}

TEST_F(TypeNodes, ExtraWheelsFollowThePhysicalOnes) {
    add(TechClass::Cars, "car");
    add(TechClass::Lorries, "lorry");
    VehicleModelSpec lorry = car("lorry");
    // The flag marks an extra wheel. Wheels 0 to 3 are physical and 4 and 5 extra, so wheelCount
    // stays 4 while nodeLoaderValue becomes 4 + 2 = 6.
    lorry.wheels.push_back({4, true, {-1, -3, 0.3f}});
    lorry.wheels.push_back({5, true, {1, -3, 0.3f}});
    lorry.wheels.push_back({6, false, {1, -4, 0.3f}});  // after an extra wheel: not taken
    lorry.wheelDamageKeys = 6;
    load({car("car"), lorry});
    InitVehicleNodes(kList);

    EXPECT_EQ(vehicleTech[0].wheelCount, 4);
    EXPECT_EQ(vehicleTech[0].nodeLoaderValue, 4);
    EXPECT_EQ(vehicleTech[1].wheelCount, 4);
    EXPECT_EQ(vehicleTech[1].nodeLoaderValue, 6);
    const VehicleTypeNodes& n = vehicleTypeNodes[1];
    EXPECT_NE(n.wheelSpace[5], nullptr);
    // Wheel 6 is in the model, but the physical run ended at wheel 3 and the extra run at wheel 5,
    // so its slot stays null.
    EXPECT_EQ(n.wheelSpace[6], nullptr);
    EXPECT_FLOAT_EQ(n.wheelMatrix[4].row[3].y, -3);
    EXPECT_NE(n.booth, nullptr);
    EXPECT_NE(n.frontLamp[1], nullptr);
    EXPECT_NE(n.stopLamp[1], nullptr);
    EXPECT_NE(n.collisionSwitch, nullptr);
    EXPECT_NE(n.wheelDamage[5], nullptr);
    EXPECT_FLOAT_EQ(n.modelMatrix.row[3].z, 0.5f);
    // The offset matrix undoes the model matrix: +0.5 in one, -0.5 in the other.
    EXPECT_FLOAT_EQ(n.modelOffsetMatrix.row[3].z, -0.5f);
    EXPECT_FLOAT_EQ(vehicleBodyNodeFrame[1].row[3].z, 0.5f);
    EXPECT_TRUE(restartText.empty());
}

// A lorry's cab inside is drawn from the driver's seat by the cab view
// alone: the world's drawing of every lorry of the model leaves it out.
TEST_F(TypeNodes, TheCabsInsideIsHiddenInTheWorld) {
    add(TechClass::Lorries, "lorry");
    VehicleModelSpec lorry = car("lorry");
    lorry.cabPrefix = "lorry";
    load({lorry});
    InitVehicleNodes(kList);
    const VehicleTypeNodes& n = vehicleTypeNodes[0];
    ASSERT_NE(n.cab, nullptr);
    EXPECT_STREQ(n.cab->getName(), "lorryCab");
    EXPECT_TRUE(n.cab->hidden());
    EXPECT_TRUE(n.dashboardFound[0]);
}

TEST_F(TypeNodes, ClustersGiveTheVariants) {
    add(TechClass::Cars, "one");
    add(TechClass::Cars, "some");
    load({car("one"), car("some")});
    // A number n in the cluster name selects slot n - 1, and a name without one fills slot 0. For
    // "one" the plain name wins over "one1". For "some", numbers 1 and 3 fill slots 0 and 2, and
    // the gap at slot 1 stays null.
    clusters =
        testkit::defineClusters(module.get(), {"one_car_cl", "one1_car_cl", "some1_car_cl", "some3_car_cl"});
    InitVehicleNodes(kList);

    const VehicleTypeNodes& one = vehicleTypeNodes[0];
    EXPECT_EQ(one.cluster[0], clusters[0].get());
    for (int v = 1; v < kVehicleVariants; ++v) EXPECT_EQ(one.cluster[v], nullptr) << v;
    const VehicleTypeNodes& some = vehicleTypeNodes[1];
    EXPECT_EQ(some.cluster[0], clusters[2].get());
    EXPECT_EQ(some.cluster[1], nullptr);
    EXPECT_EQ(some.cluster[2], clusters[3].get());
    for (int v = 3; v < kVehicleVariants; ++v) EXPECT_EQ(some.cluster[v], nullptr) << v;
    for (int v = 0; v < kVehicleVariants; ++v) EXPECT_EQ(some.clusterUsers[v], 0);
}

TEST_F(TypeNodes, SemitrailerNeedsTwoWheelsAndNoBooth) {
    add(TechClass::SemiTrailers, "semi");
    list.ini().setVec("semi", "topSaddle", 0, 4, 1.4);
    VehicleModelSpec semi;
    semi.prefix = "semi";
    semi.booth = false;
    // Two wheels and no booth are accepted for this class, whereas a car that lacks its fourth
    // wheel stops the program.
    semi.wheels = {{0, false, {-1, -3, 0.3f}}, {1, false, {1, -3, 0.3f}}};
    load({semi});
    InitVehicleNodes(kList);
    EXPECT_EQ(vehicleTech[0].wheelCount, 2);
    EXPECT_EQ(vehicleTypeNodes[0].booth, nullptr);
}

TEST_F(TypeNodes, ClassesFollowTheListSections) {
    add(TechClass::Cars, "car");
    add(TechClass::Lorries, "lorry");
    add(TechClass::Lorries, "lorry2");
    load({car("car"), car("lorry"), car("lorry2")});
    // Indices run through the sections in order: 0 is the car, 1 and 2 the lorries. Index 3, one
    // past the end, and -1 both fall back to the class of cars.
    EXPECT_EQ(vehicleClassOf(0), kClassCars);
    EXPECT_EQ(vehicleClassOf(2), kClassLorries);
    EXPECT_EQ(vehicleClassOf(3), kClassCars);
    EXPECT_EQ(vehicleClassOf(-1), kClassCars);
}

TEST_F(TypeNodes, ModelsThatDoNotFitStopTheProgram) {
    add(TechClass::Cars, "car");
    VehicleModelSpec noWheel3 = car("car");
    // Drops wheel 3 and leaves wheels 0 to 2, one short of what a car needs.
    noWheel3.wheels.pop_back();
    load({noWheel3});
    EXPECT_EXIT(InitVehicleNodes(kList), testing::ExitedWithCode(1), "");
}

TEST_F(TypeNodes, CentreOfMassOutOfTheChassisStopsTheProgram) {
    // With the upper limit at 3 and a margin of 0.5, the centre may lie no further than 3 - 0.5 =
    // 2.5, so 2.6 is refused.
    add(TechClass::Cars, "car", 2.6);
    VehicleModelSpec c = car("car");
    c.wheels = testkit::fourWheels(0.8f, -2.7f, 3.4f, 0.3f);  // L -2, H 3, margin 0.5
    load({c});
    EXPECT_EXIT(InitVehicleNodes(kList), testing::ExitedWithCode(1), "");
}

TEST_F(TypeNodes, CentreOfMassJustInsideTheMarginIsAccepted) {
    // 2.4 is below the same bound of 2.5. Together the two tests pin the margin from both sides.
    add(TechClass::Cars, "car", 2.4);
    VehicleModelSpec c = car("car");
    c.wheels = testkit::fourWheels(0.8f, -2.7f, 3.4f, 0.3f);
    load({c});
    InitVehicleNodes(kList);
    EXPECT_EQ(vehicleTech[0].wheelCount, 4);
}

TEST_F(TypeNodes, FreshTechDataGetsAddedPointsAndAsksForARestart) {
    add(TechClass::Lorries, "six");
    list.ini().setFloat("six", "rwheel", 0.5);
    for (int k = 1; k <= 8; ++k) {
        // The three low bits of k pick the signs and ends, so k = 1 to 8 visits the eight corners
        // of a box once each. For example, k = 8 has those bits clear and gives (1.2, 3, -0.3).
        const double x = (k & 1) ? -1.2 : 1.2, y = (k & 2) ? -4 : 3, z = (k & 4) ? 2.5 : -0.3;
        list.ini().setVec("six", "Corner_Mark_" + std::to_string(k), x, y, z);
    }
    // Old values in all eight keys: the rebuild must overwrite the first four and remove the rest,
    // not merely add its own.
    for (int k = 0; k < 8; ++k) list.ini().setVec("six", "AddColPnts" + std::to_string(k), 9, 9, 9);
    list.ini()
        .setVec("six", "rs0", -1, 2.5, -0.2)
        .setVec("six", "rs1", 1, 2.5, -0.2)
        .setVec("six", "rs2", -1, -2, -0.2)
        .setVec("six", "rs3", 1, -2, -0.2);
    VehicleModelSpec six = car("six");
    six.wheels = {{0, false, {-1, 2.5f, 0.3f}}, {1, false, {1, 2.5f, 0.3f}},   {2, false, {-1, -2, 0.3f}},
                  {3, false, {1, -2, 0.3f}},    {4, false, {-1, -3.3f, 0.3f}}, {5, false, {1, -3.3f, 0.3f}}};
    load({six}, false);
    // The node loader gives the record its wheel points before the keys
    // are written: the tech file names only four.
    vehicleTech[0].wheelPoints[4] = qvVector(-1, -3.3f, -0.2f);
    // These two points must be set after load(), which reads the tech file, and before
    // InitVehicleNodes, which computes the added points from them.
    vehicleTech[0].wheelPoints[5] = qvVector(1, -3.3f, -0.2f);
    InitVehicleNodes(kList);

    // The keys have just been rewritten, so the cache is dropped to read what the file now holds.
    platform::profileFlushCache();
    // Under wheels 0, 1, 4 and 5, rwheel below their points.
    EXPECT_EQ(platform::profileGetString(kList, "six", "AddColPnts0", "-"), "-1.000000 2.500000 -0.700000");
    // Key 2 belongs to wheel 4, not wheel 2: the middle pair gets no point. Its height is the
    // wheel point's -0.2 less rwheel 0.5, which gives -0.7.
    EXPECT_EQ(platform::profileGetString(kList, "six", "AddColPnts2", "-"), "-1.000000 -3.300000 -0.700000");
    EXPECT_NE(platform::profileGetString(kList, "six", "AddColPnts3", "-"), "-");
    // Getting the default "-" back shows that the old 9, 9, 9 entries are gone.
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(platform::profileGetString(kList, "six", "AddColPnts" + std::to_string(k), "-"), "-") << k;
    EXPECT_NE(platform::profileGetString(kList, "six", "CollisionPlane0", "-"), "-");
    EXPECT_NE(restartText.find("vehicles.tech"), std::string::npos);
}

}  // namespace
