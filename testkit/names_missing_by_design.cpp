#include "testkit/names_missing_by_design.h"

#include <cstdio>
#include <initializer_list>

#include "testkit/network_trucks.h"

namespace testkit {

std::vector<std::string> namesMissingByDesign() {
    std::vector<std::string> names;
    // A type is dressed by one cluster "<prefix>_car_cl" or, when that is
    // missing, by its variants "<prefix><v>_car_cl": the sample world's types
    // have several variants (the trucks' colours), so the single one is
    // asked for first and must stay missing.
    for (const char* prefix : {"car_", "lorry_", "tilt_", "tractor_", "trailer_"})
        names.push_back(std::string(prefix) + "_car_cl");
    // The wheel search reads "<prefix>Wheel<k>Space", then
    // "<prefix>AddWheel<k>Space", until both are missing: the first number
    // past a type's last wheel is always looked up in vain.
    for (const char* name :
         {"car_Wheel4Space", "car_AddWheel4Space", "tractor_Wheel4Space", "tractor_AddWheel4Space",
          "lorry_Wheel6Space", "lorry_AddWheel6Space", "tilt_Wheel6Space", "tilt_AddWheel6Space",
          "trailer_Wheel2Space", "trailer_AddWheel2Space"})
        names.push_back(name);
    // The same of the network games' trucks (six wheels as the lorry's,
    // four as the tractor's), whose prefixes carry no separator.
    for (const NetworkTruckMake& make : networkTruckMakes())
        for (const char* suffix :
             make.tractor ? std::initializer_list<const char*>{"_car_cl", "Wheel4Space", "AddWheel4Space"}
                          : std::initializer_list<const char*>{"_car_cl", "Wheel6Space", "AddWheel6Space"})
            names.push_back(make.prefix + suffix);
    // The weather looks for the street lamps' groups by name every frame,
    // since they stand in modules that stream in and out; the network
    // games' worlds have no street lamps, and the sample world's stand only
    // in its town room.
    for (int group = 0; group < 16; ++group) {
        char name[24];
        std::snprintf(name, sizeof name, "ILLUM_LEVEL_%02d", group);
        names.push_back(name);
    }
    return names;
}

}  // namespace testkit
