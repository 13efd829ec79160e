// The world the vehicle tests build vehicles in: the moving bodies' scene
// (a world without network on the fixture road), the fixture vehicles' tech
// data with body boxes, a four-wheel lorry and a tank semitrailer added,
// their models loaded and bound to the types.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/name_table.h"
#include "physics/car_v.h"
#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "platform/profile.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "testkit/fixture_vehicle_models.h"
#include "testkit/moving_scene.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace vehicletest {

// Tech indices: the fixtures' four, then the list's additions by class.
struct Types {
    int car = 0;
    int lorry = 1;       // six wheels
    int smallLorry = 2;  // four wheels
    int tractor = 3;
    int semiTrailer = 4;
    int tanker = 5;
};

class VehicleWorld : public testing::Test {
protected:
    void SetUp() override {
        testkit::TechListWriter list = testkit::fixtureTechList();
        testkit::IniWriter& ini = list.ini();
        // Added after the fixtures' own entries of their classes.
        list.addVehicle(testkit::TechClass::Lorries, "small_lorry");
        testkit::addMinimalVehicle(ini, "small_lorry", "small_lorry_");
        ini.setFloat("small_lorry", "mass", 5000).setFloat("small_lorry", "rwheel", 0.45);
        for (int k = 0; k < 4; ++k)
            ini.setVec("small_lorry", "rs" + std::to_string(k), k % 2 ? 1 : -1, k < 2 ? 2 : -2, -0.2);
        list.addVehicle(testkit::TechClass::SemiTrailers, "tanker");
        testkit::addMinimalVehicle(ini, "tanker", "tanker_");
        ini.setFloat("tanker", "mass", 8000)
            .set("tanker", "trailer_type", "tank")
            .setVec("tanker", "topSaddle", 0, 4, 1.4)
            .setVec("tanker", "flame_place", 0, -2, 1);
        for (int k = 0; k < 4; ++k) ini.setVec("tanker", "rs" + std::to_string(k), k % 2 ? 1 : -1, -3, -0.2);
        const bool solid = solidBodies();
        testkit::addBodyBox(ini, "test_car", testkit::kFixtureCarBox, solid);
        testkit::addBodyBox(ini, "test_lorry", testkit::kFixtureLorryBox, solid);
        testkit::addBodyBox(ini, "small_lorry", testkit::kFixtureTractorBox, solid);
        testkit::addBodyBox(ini, "test_tractor", testkit::kFixtureTractorBox, solid);
        testkit::addBodyBox(ini, "test_trailer", testkit::kFixtureTrailerBox, solid);
        testkit::addBodyBox(ini, "tanker", testkit::kFixtureTrailerBox, solid);
        ini.setVec("test_car", "flame_place", 0, 1.5, 0.5);
        {
            std::ofstream out("types.tch", std::ios::binary);
            out << list.text();
        }
        platform::profileFlushCache();
        readTechFile(".\\types.tch");
        techCacheValid = true;
        vehicleCabDetail = 0;

        const std::vector<testkit::VehicleModelSpec> specs = {
            testkit::fixtureCarModel(),
            solidBodies() ? testkit::withHull(testkit::fixtureLorryModel(), testkit::kFixtureLorryBox)
                          : testkit::fixtureLorryModel(),
            testkit::fixtureModel("small_lorry_",
                                  {{-1, 2, 0.3f}, {1, 2, 0.3f}, {-1, -2, 0.3f}, {1, -2, 0.3f}}),
            testkit::fixtureTractorModel(),
            testkit::fixtureTrailerModel(),
            testkit::fixtureTrailerModel("tanker_")};
        // The wheel points lie where the model's wheel spaces are.
        testkit::placeWheelPoints(specs);
        models = testkit::loadVehicleModels(specs);
        ASSERT_TRUE(models);
        clusters = testkit::defineClusters(models.get(), {"test_car_1_car_cl", "test_car_3_car_cl"});
        InitVehicleNodes();
    }

    void TearDown() override {
        for (_Vehicle* v = firstVehicle(); v; v = firstVehicle()) delete v;
        clusters.clear();
        techCacheValid = false;
        vehicleCabDetail = 1;
    }

    // Bodies whose box is solid for the body tests between vehicles (its
    // faces and a collision radius reaching its corners); the vehicle tests
    // keep the corner marks alone.
    virtual bool solidBodies() const { return false; }

    // A vehicle placed from data (no physical model) at the node matrix;
    // a replica of another station's vehicle with a net id.
    _Vehicle* fromData(int techIndex, const qvMatrix& at = translationMatrix(0, 0, 1), int netId = 0) {
        if (netId) return new _Vehicle(&scene.world, techIndex, scene.room, at, _Vehicle::ReplicaOf{netId});
        return new _Vehicle(&scene.world, techIndex, scene.room, at);
    }
    // A world vehicle on its physical model.
    _Vehicle* onModel(int techIndex, const qvMatrix& at = translationMatrix(0, 0, 1.2f)) {
        return new _Vehicle(&scene.world, new _Car_V(scene.room, at, techIndex), 0, 0);
    }

    // The names of an earlier test's models and clusters are gone before
    // this test's scene is built.
    struct FreshNames {
        FreshNames() { NameTable::clear(); }
        ~FreshNames() { NameTable::clear(); }
    } names;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene;
    Types types;
    std::unique_ptr<qvModule> models;
    std::vector<std::unique_ptr<Cluster>> clusters;
};

}  // namespace vehicletest
