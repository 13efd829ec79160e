// Reading the tech list file and the vehicles' tech files into the vehicle
// tech table.
#pragma once

#include <string>

#include "physics/car_tech.h"

// Reads the list file and every vehicle's section into `vehicleTech`, sets
// `vehicleCount` and `vehicleClassStart`, then writes the vehicle part of the
// tech cache. 0 when the cache was written, -1 when it could not be.
int readTechFile(const std::string& listFile);

// Reads one vehicle's section (the record's class and names already set)
// from its tech file; `techFile` is the file's full path.
void readCarTechRecord(_Car_V_STR& rec, const std::string& techFile);
