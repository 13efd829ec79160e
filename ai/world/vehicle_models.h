// The vehicle models the simulation gives its players and offers for sale
// ("evehicles.sch") and the roadside entity kinds that presents use
// ("etrashboxes.sch"), both read from the program's folder when a world is
// loaded and bound by name to the tech records the game read from its tech
// files before; the lookups of models; and what the simulation reads of a
// model's tech record.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/vehicle_records.h"

constexpr const char* kVehicleModelFile = "evehicles.sch";
constexpr const char* kEntityKindFile = "etrashboxes.sch";

// Empties the model table and reads the file: every description (SKIPPED
// ID TECHNAME KINDNUMBER VKIND PKIND PRICE VALUE2 COMBINATIONS [EXTRA]) a
// model, bound to the vehicle tech record of its tech name.
void loadEVehicles();
void readVehicleModel(const DataEntry& description);
// The player-kind code of a keyword: dumb 7, ghost 8, dealer 9, trucker 2,
// police 5, mafia 6, none 0; any other value ends the program
// ("Unsupported type", code 4).
int32_t playerKindByName(const DataEntry& description, const SchemeRef& name);

// Empties the entity kind table and reads the file, which may be missing:
// (SKIPPED ID NAME KINDNUMBER EKIND ...), bound to the roadside-object tech
// record of that name.
void loadETrashboxes();
void readEntityKind(const DataEntry& description);

// Turns every model's combination source (a list of model ids) into model
// ids; called after both files are read.
void resolveVehicleCombinations();

// The first model whose id is `id` itself or an Identifier equal to it
// without regard to case; none ends the program ("Cannot find vehicle with
// id", code 35).
VehicleId findVehicleModelById(const SchemeRef& id);
// The first model whose id equals the name without regard to case; none
// ends the program ("Vehicle not found", code 5).
VehicleId findVehicleModel(const char* name);
// The first model whose tech name equals the name exactly and whose kind
// number equals `kindNumber`; none ends the program ("Vehicle not found").
VehicleId findVehicleModelOfKind(const char* techName, int kindNumber);
inline VehicleId vehicleIdFromIndex(int index) {
    return VehicleId(index);
}

// What the simulation reads of a model's tech record: the load mass, the
// load volume (the cargo box's height times its floor area) and the fuel
// used per unit of distance; 0 for a model without a tech record.
double modelLoadMass(const VehicleModel& model);
double modelLoadVolume(const VehicleModel& model);
double modelFuelConsumption(const VehicleModel& model);
