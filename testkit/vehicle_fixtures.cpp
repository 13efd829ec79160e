// The fixture vehicles of the physics tests.
#include "testkit/vehicle_fixtures.h"

#include <fstream>
#include <string>
#include <vector>

#include "physics/car_tech.h"
#include "physics/car_v.h"
#include "physics/tech_file.h"
#include "platform/profile.h"
#include "testkit/fixture_vehicle_models.h"

namespace testkit {

namespace {

// Builds four test vehicles from one table of names, classes and wheel positions. fixtureTechList
// turns the table into tech list text, loadFixtureVehicles writes that text to disk, has it read
// into the global vehicleTech records and then fills in their wheels, and fixtureVehicleModel
// describes matching shapes. A vehicle's place in the table is also its index in vehicleTech, so
// table, list and records must keep the same order. Wheel data is filled in after the read, from
// the table and not from the list passed in.
constexpr const char* kListName = "fixtures.tch";

struct Wheel {
    float x, y, z;  // model frame; the centre of mass is 0.5 above the model's origin
};

// One vehicle's identity and wheels; its mass, gears and other keys are set by name in
// fixtureTechList, so a renamed entry must be renamed there too.
struct Fixture {
    const char* name;
    TechClass cls;
    std::vector<Wheel> wheels;
};

// Indexed by the numbers in FixtureVehicles (car 0 to semitrailer 3): reordering or inserting an
// entry means changing those as well. Wheels run in left and right pairs from front to rear, the
// order the per-wheel strings such as "1 1 0 0" follow.
const Fixture kFixtures[] = {
    {"test_car",
     TechClass::Cars,
     {{-0.75f, 1.3f, 0.3f}, {0.75f, 1.3f, 0.3f}, {-0.75f, -1.3f, 0.3f}, {0.75f, -1.3f, 0.3f}}},
    {"test_lorry",
     TechClass::Lorries,
     {{-1, 2.5f, 0.1f}, {1, 2.5f, 0.1f}, {-1, -2, 0.1f}, {1, -2, 0.1f}, {-1, -3.3f, 0.1f}, {1, -3.3f, 0.1f}}},
    {"test_tractor",
     TechClass::Tractors,
     {{-1, 1.8f, 0.1f}, {1, 1.8f, 0.1f}, {-1, -1.8f, 0.1f}, {1, -1.8f, 0.1f}}},
    {"test_trailer", TechClass::SemiTrailers, {{-1, -3, -0.1f}, {1, -3, -0.1f}}},
};

// Writes exactly four points, rs0 to rs3, whatever the wheel count. The lorry's wheels 4 and 5
// therefore get no key here and reach the record only through loadFixtureVehicles.
void addWheelPoints(IniWriter& ini, const Fixture& f) {
    for (int k = 0; k < 4; ++k) {
        // With too few wheels the first pair is repeated: the semitrailer's rs2 and rs3 equal its
        // wheels 0 and 1. This needs at least two wheels in every entry.
        const Wheel& w = f.wheels[static_cast<size_t>(k) < f.wheels.size() ? k : k % 2];
        // Moves the height from the model's origin to the centre of mass: the car's 0.3 becomes
        // -0.2.
        ini.setVec(f.name, "rs" + std::to_string(k), w.x, w.y, w.z - 0.5f);
    }
}

}  // namespace

// `techIndex` is not range-checked and must be 0 to 3. Wheel positions stay in the model frame,
// without the 0.5 shift of the rs keys.
VehicleModelSpec fixtureVehicleModel(int techIndex, const std::string& prefix) {
    const Fixture& f = kFixtures[techIndex];
    VehicleModelSpec model;
    model.prefix = prefix.empty() ? std::string(f.name) + "_" : prefix;
    for (size_t k = 0; k < f.wheels.size(); ++k)
        model.wheels.push_back({static_cast<int>(k), false, {f.wheels[k].x, f.wheels[k].y, f.wheels[k].z}});
    model.booth = f.cls != TechClass::SemiTrailers;
    // The tech list names no cab of its own: the cab is under the prefix.
    if (model.booth) model.cabPrefix = model.prefix;
    return model;
}

TechListWriter fixtureTechList() {
    TechListWriter list;
    // A reference into `list`, so every key set through it below is part of the list returned.
    IniWriter& ini = list.ini();
    for (const Fixture& f : kFixtures) {
        list.addVehicle(f.cls, f.name);
        addMinimalVehicle(ini, f.name, std::string(f.name) + "_");
        addWheelPoints(ini, f);
    }

    // A light front-driven car.
    ini.setFloat("test_car", "mass", 1400)
        .setVec("test_car", "I", 2200, 600, 2400)
        .setFloat("test_car", "rwheel", 0.32)
        .setFloat("test_car", "rwheel1", 0.22)
        .setFloat("test_car", "maxrotmomentum", 250)
        .setFloat("test_car", "tach_with_max_power", 5500)
        .setFloat("test_car", "rear_axle_coeff", 4.1)
        .setFloat("test_car", "reverse_trans_coeff", -3.5)
        .setFloat("test_car", "gear_trans_coeff1", 3.6)
        .setFloat("test_car", "gear_trans_coeff2", 2.1)
        .setFloat("test_car", "gear_trans_coeff3", 1.4)
        .setFloat("test_car", "gear_trans_coeff4", 1.0)
        .setFloat("test_car", "gear_trans_coeff5", 0.8)
        .set("test_car", "suspension", "0.2 0.2 0.2 0.2")
        .set("test_car", "driving_wheels", "1 1 0 0")
        .setFloat("test_car", "tank", 60);

    // A six-wheel lorry: a steered front axle and a driven tandem.
    ini.setFloat("test_lorry", "mass", 12000)
        .setVec("test_lorry", "I", 40000, 9000, 42000)
        .setFloat("test_lorry", "rwheel", 0.5)
        .setFloat("test_lorry", "rwheel1", 0.35)
        .setFloat("test_lorry", "maxrotmomentum", 1500)
        .setFloat("test_lorry", "tach_with_max_power", 2000)
        .setFloat("test_lorry", "rear_axle_coeff", 4.5)
        .setFloat("test_lorry", "reverse_trans_coeff", -6)
        .setFloat("test_lorry", "gear_trans_coeff1", 7.5)
        .setFloat("test_lorry", "gear_trans_coeff2", 5)
        .setFloat("test_lorry", "gear_trans_coeff3", 3.5)
        .setFloat("test_lorry", "gear_trans_coeff4", 2.5)
        .setFloat("test_lorry", "gear_trans_coeff5", 1.8)
        .setFloat("test_lorry", "gear_trans_coeff6", 1.3)
        .setFloat("test_lorry", "gear_trans_coeff7", 1.0)
        .set("test_lorry", "suspension", "0.3 0.3 0.3 0.3 0.3 0.3")
        .set("test_lorry", "driving_wheels", "0 0 1 1 1 1")
        .setFloat("test_lorry", "tank", 300);

    // A tractor with a fifth wheel over its rear axle; a semitrailer's
    // kingpin sits 0.25 further forward on its axis when coupled to it.
    ini.setFloat("test_tractor", "mass", 7000)
        .setVec("test_tractor", "I", 20000, 6000, 21000)
        .setFloat("test_tractor", "rwheel", 0.5)
        .setFloat("test_tractor", "maxrotmomentum", 1800)
        .setFloat("test_tractor", "tach_with_max_power", 1900)
        .setFloat("test_tractor", "rear_axle_coeff", 4.2)
        .setFloat("test_tractor", "reverse_trans_coeff", -6)
        .setFloat("test_tractor", "gear_trans_coeff1", 7)
        .setFloat("test_tractor", "gear_trans_coeff2", 4.5)
        .setFloat("test_tractor", "gear_trans_coeff3", 3)
        .setFloat("test_tractor", "gear_trans_coeff4", 2)
        .setFloat("test_tractor", "gear_trans_coeff5", 1.4)
        .setFloat("test_tractor", "gear_trans_coeff6", 1)
        .set("test_tractor", "suspension", "0.3 0.3 0.3 0.3")
        .set("test_tractor", "driving_wheels", "0 0 1 1")
        .setFloat("test_tractor", "tank", 400);
    addFifthWheel(ini, "test_tractor");

    // A semitrailer on one axle; its kingpin 4 m ahead of the centre of
    // mass, as high above the ground as the tractor's fifth wheel.
    ini.setFloat("test_trailer", "mass", 6000)
        .setVec("test_trailer", "I", 30000, 5000, 31000)
        .setFloat("test_trailer", "rwheel", 0.5)
        .set("test_trailer", "suspension", "0.3 0.3 0.3")
        .set("test_trailer", "driving_wheels", "0 0 0")
        .set("test_trailer", "steering_wheels", "0 0 0");
    addKingpin(ini, "test_trailer");
    return list;
}

// Overwrites the file and the first four records on each call. A list with its vehicles in another
// order would get the wrong wheels.
FixtureVehicles loadFixtureVehicles(const TechListWriter& list) {
    {
        // The inner block closes the stream, so the whole text is in the file before the reader
        // opens it.
        std::ofstream out(kListName, std::ios::binary);
        out << list.text();
    }
    // The same file name is reused by each load, so cached contents have to go before the read.
    platform::profileFlushCache();
    // The explicit current folder matters: Windows profile calls look for a bare file name in the
    // Windows folder.
    readTechFile(std::string(".\\") + kListName);

    // What the world's node loader gives each record.
    int index = 0;
    for (const Fixture& f : kFixtures) {
        _Car_V_STR& rec = vehicleTech[index];
        rec.wheelCount = static_cast<int32_t>(f.wheels.size());
        for (int i = 0; i < kTechWheelSlots; ++i) {
            // Slots past the last wheel are reset to a default vector, so nothing from an earlier
            // load remains in them.
            rec.wheelPoints[i] = static_cast<size_t>(i) < f.wheels.size()
                                     ? qvVector(f.wheels[i].x, f.wheels[i].y, f.wheels[i].z)
                                     : qvVector();
        }
        // Copies the frame out of the record, so it has to follow readTechFile.
        vehicleBodyNodeFrame[index] = rec.bodyFrame;
        ++index;
    }
    // The indices are the struct's fixed defaults, not looked up from the list just read.
    return FixtureVehicles{};
}

}  // namespace testkit
