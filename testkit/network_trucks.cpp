/*
 * Turns one table of truck makes into tech records, drawable models and simulation model entries,
 * and writes two of the simulation's data files again with those entries in them. The builders
 * walk the same table, so a row added there reaches all three outputs, and the tech name ties an
 * entry to its tech record. A row's tractor flag picks the tech class, the fixture shape and the
 * vehicle kind, which must agree. Nothing is kept between calls: the lists are built afresh.
 */
#include "testkit/network_trucks.h"

#include <filesystem>
#include <fstream>

#include "testkit/sim_world.h"
#include "testkit/vehicle_fixtures.h"

namespace testkit {

namespace {

constexpr double kNetworkTruckPrice = 90000.0;

TechClass truckClass(const NetworkTruckMake& make) {
    return make.tractor ? TechClass::Tractors : TechClass::Lorries;
}

}  // namespace

// A row that leaves out the third value takes the member's default, false, and so becomes a lorry.
std::vector<NetworkTruckMake> networkTruckMakes() {
    return {{"PETERBILT_TRACTOR", "Peterbilt"},
            {"MERCEDES_TRACTOR", "Mercedes"},
            {"FREIGHTLINER_TRACTOR", "Freightliner"},
            {"VOLVO_TRACTOR", "Volvo"},
            {"SCANIA_TRACTOR", "Scania"},
            {"ZIL_TRACTOR", "Zil"},
            {"DAF_TRACTOR", "Daf"},
            {"KAMAZ_TRACTOR", "Kamaz"},
            {"RENAULT_TRACTOR", "Renault"},
            {"KENWORTH_TRACTOR", "Kenworth"},
            {"MACK_TRACTOR", "Mack", true}};
}

std::string networkTruckTechName(const NetworkTruckMake& make) {
    return make.prefix;
}

void addNetworkTruckTech(TechListWriter& list) {
    for (const NetworkTruckMake& make : networkTruckMakes())
        addSimWorldTruckTech(list, truckClass(make), networkTruckTechName(make), make.prefix);
}

std::vector<VehicleModelSpec> networkTruckVehicleModels() {
    std::vector<VehicleModelSpec> models;
    for (const NetworkTruckMake& make : networkTruckMakes())
        models.push_back(fixtureVehicleModel(simWorldFixtureOf(truckClass(make)), make.prefix));
    return models;
}

std::vector<VehicleModelEntrySpec> networkTruckModelEntries() {
    std::vector<VehicleModelEntrySpec> entries;
    // Colours count from 1 because the number is part of the model's name: Mack gives
    // "MACK_TRACTOR1" to "MACK_TRACTOR4", and eleven makes give 44 entries.
    for (const NetworkTruckMake& make : networkTruckMakes())
        for (int colour = 1; colour <= kNetworkTruckColours; ++colour)
            entries.push_back({make.model + std::to_string(colour),
                               networkTruckTechName(make),
                               colour,
                               make.tractor ? "tractor" : "lorry",
                               "none",
                               kNetworkTruckPrice,
                               1.0,
                               {},
                               {}});
    return entries;
}

bool writeNetworkTruckModels(const std::string& programFolder) {
    bool ok = true;
    for (const SimWorldFile& f : simProgramFiles(networkTruckModelEntries())) {
        // The other files of the set stay on disk as they are.
        if (f.name != "evehicles.sch" && f.name != "vd.sch") continue;
        std::ofstream out(std::filesystem::path(programFolder) / f.name, std::ios::binary | std::ios::trunc);
        out << f.text;
        // The stream is tested first, so a failure in one file is remembered while the next is
        // still written.
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}

}  // namespace testkit
