// The module description files "mod_*.sch" of the world folder, which put
// the simulation's business on the road network: towns with their road
// nodes and the goods they deal in, parkings with their slots, services with
// the resources they sell, and obstacles, people, ambushes and node events
// (module_sections.h). They are read at every start, after the game
// configuration, and followed by the steps that settle what they filled:
// the towns' unload nodes, the ambushes' links, the sort of the tables and
// the town distances.
#pragma once

#include <memory>
#include <string>

#include "ai/world/data_file_reader.h"
#include "ai/world/parking_records.h"
#include "ai/world/service_record.h"
#include "ai/world/town_records.h"

constexpr const char* kModuleDescriptionPattern = "mod_*.sch";

// Every "mod_*.sch" of the world folder, in the order of their paths
// compared without regard to case; no file at all is no error.
void loadModuleDescriptions();
// One file; one that cannot be opened is "Cannot open" (the program ends).
void loadModuleDescription(const std::string& path);
// The sections of one file's datum: each handed to the reader its keyword
// names (town, parking, service, obstacle, people, ambush, nodeevent);
// other sections are passed over.
void readModuleDescription(const std::string& file, const SchemeRef& sections);

// (town NAME TEXT INDEX FLAGS NODES SKIPPED MERCHANDISE LINKS)
std::unique_ptr<AI_Town> readTown(const DataEntry& section);
// (parking NAME TEXT VALUE SKIPPED SLOTS [LEVEL])
std::unique_ptr<AI_Parking> readParking(const DataEntry& section);
// (service KEY TEXT NUMBER NODE RESOURCES [OBJECTS])
std::unique_ptr<ServiceRecord> readService(const DataEntry& section);

// Every town's unload node is its last town node with the unload flag;
// then every ambush's linked names become the ambushes they name.
void resolveUnloadNodesAndAmbushLinks();
// Towns by engine index, parkings by value, services by number; equal keys
// keep the order the files gave them, so every station numbers them alike.
void sortModuleTables();
// Every town's route distance to every town (its own 0), between their
// coordinate nodes; the loading screen advances once per computed pair.
void buildTownDistances();
