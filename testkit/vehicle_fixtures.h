// The vehicles the physics tests drive: a car under 2000 kg, a six-wheel
// lorry, a tractor and a one-axle semitrailer. They are written as a tech
// list with the testkit's writers, read into the tech table by the game's
// own reader, and completed with what the world's node loader gives every
// record: its wheel count, its wheel points and its body node frame.
#pragma once

#include <string>

#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_model_writer.h"

namespace testkit {

// Tech indices of the fixture vehicles (the list orders them by class).
struct FixtureVehicles {
    int car = 0;
    int lorry = 1;
    int tractor = 2;
    int semiTrailer = 3;
};

// The four vehicles' tech list, for tests that change a key before reading.
TechListWriter fixtureTechList();

// The model of fixture `techIndex` (a FixtureVehicles index) for the node
// loader: its wheel spaces where the list puts its wheels, and for all but
// the semitrailer a booth, front lamps and a cab. Named by `prefix`, or by
// the fixture's own prefix ("test_car_"..) when empty, so that a world
// naming its types otherwise gets the same four shapes.
VehicleModelSpec fixtureVehicleModel(int techIndex, const std::string& prefix = {});

// Writes the list as "fixtures.tch" into the current folder (a TempDir the
// test entered), reads it and completes the records.
FixtureVehicles loadFixtureVehicles(const TechListWriter& list = fixtureTechList());

}  // namespace testkit
