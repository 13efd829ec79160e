// The trucks of network games in the sample world: the eleven makes the
// multiplayer page offers, each a type whose tech record and model nodes
// carry the make's prefix ("Peterbilt"), and four models of it for the
// simulation, one per colour ("PETERBILT_TRACTOR1" to "PETERBILT_TRACTOR4";
// the names are the page's). Ten are lorry types of the world's lorry shape
// (six wheels, a load room behind the cab): a station's driver starts
// without a semitrailer, so its truck must carry the goods itself. The
// last, Mack, is a tractor of the world's tractor shape with its fifth
// wheel, for a person who would rather hitch one of the semitrailers that
// wait beside the roads; alone it has no room for goods, which its order
// panel says. Nobody else drives them: their player kind is none, so no
// trucker, dealer or race draws them.
#pragma once

#include <string>
#include <vector>

#include "testkit/sim_data_writers.h"
#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_model_writer.h"

namespace testkit {

struct NetworkTruckMake {
    std::string model;   // the models' stem, the colour number 1 to 4 follows
    std::string prefix;  // the tech record's and the model nodes' prefix
    bool tractor = false;
};
// In the multiplayer page's order.
std::vector<NetworkTruckMake> networkTruckMakes();
constexpr int kNetworkTruckColours = 4;

// The tech name of a make's lorry type: its prefix, which is also the
// name of its model's root node — the name a truck's copy on another
// station is made from.
std::string networkTruckTechName(const NetworkTruckMake& make);
// Adds every make's lorry type to a tech list.
void addNetworkTruckTech(TechListWriter& list);
// Their models for the "trucks" module, under the makes' prefixes.
std::vector<VehicleModelSpec> networkTruckVehicleModels();
// The simulation's models: the make's stem and colour number, tech name,
// kind number = colour number, vehicle kind lorry (tractor for the tractor).
std::vector<VehicleModelEntrySpec> networkTruckModelEntries();

// Writes "evehicles.sch" and "vd.sch" of the program's folder again with
// the network trucks after the world's own models. False when a file cannot
// be written.
bool writeNetworkTruckModels(const std::string& programFolder);

}  // namespace testkit
