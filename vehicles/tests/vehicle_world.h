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
#include "testkit/moving_scene.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_type_nodes.h"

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

inline void box(testkit::IniWriter& ini, const std::string& section, double hx, double y0, double y1,
                double z0, double z1) {
    int k = 1;
    for (double x : {-hx, hx})
        for (double y : {y0, y1})
            for (double z : {z0, z1}) ini.setVec(section, "Corner_Mark_" + std::to_string(k++), x, y, z);
}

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
        box(ini, "test_car", 0.9, -2.1, 2.1, -0.5, 1.0);
        box(ini, "test_lorry", 1.25, -4, 4, -0.5, 3.0);
        box(ini, "small_lorry", 1.2, -2.5, 2.5, -0.5, 2.0);
        box(ini, "test_tractor", 1.2, -2.5, 2.5, -0.5, 2.0);
        box(ini, "test_trailer", 1.25, -5, 5, -0.5, 3.0);
        box(ini, "tanker", 1.25, -5, 5, -0.5, 3.0);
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
            model("test_car_",
                  {{-0.75f, 1.3f, 0.3f}, {0.75f, 1.3f, 0.3f}, {-0.75f, -1.3f, 0.3f}, {0.75f, -1.3f, 0.3f}}),
            model("test_lorry_", {{-1, 2.5f, 0.1f},
                                  {1, 2.5f, 0.1f},
                                  {-1, -2, 0.1f},
                                  {1, -2, 0.1f},
                                  {-1, -3.3f, 0.1f},
                                  {1, -3.3f, 0.1f}}),
            model("small_lorry_", {{-1, 2, 0.3f}, {1, 2, 0.3f}, {-1, -2, 0.3f}, {1, -2, 0.3f}}),
            model("test_tractor_", {{-1, 1.8f, 0.1f}, {1, 1.8f, 0.1f}, {-1, -1.8f, 0.1f}, {1, -1.8f, 0.1f}}),
            trailer("test_trailer_"),
            trailer("tanker_")};
        // The wheel points lie where the model's wheel spaces are.
        for (size_t t = 0; t < specs.size(); ++t) {
            _Car_V_STR& rec = vehicleTech[t];
            for (int i = 0; i < kTechWheelSlots; ++i) rec.wheelPoints[i] = qvVector();
            for (const testkit::WheelSpaceSpec& w : specs[t].wheels)
                rec.wheelPoints[w.number] = qvVector(w.at.x, w.at.y, w.at.z);
        }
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

    static testkit::VehicleModelSpec model(const std::string& prefix,
                                           const std::vector<testkit::Vec3>& wheels) {
        testkit::VehicleModelSpec s;
        s.prefix = prefix;
        for (size_t k = 0; k < wheels.size(); ++k)
            s.wheels.push_back({static_cast<int>(k), false, wheels[k]});
        return s;
    }
    static testkit::VehicleModelSpec trailer(const std::string& prefix) {
        testkit::VehicleModelSpec s = model(prefix, {{-1, -3, -0.1f}, {1, -3, -0.1f}});
        s.booth = false;
        return s;
    }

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
