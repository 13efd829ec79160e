// The player's truck of a network game in the "MTB" world.
#include "game/network/mtb_start.h"

#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "physics/car_tech.h"
#include "render/overlay.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

// Builds the placement record of a player's truck and registers it as an object in the MTB module.
// registerMtbTruck checks the model before it creates anything, then stores the serialised record
// and sizes the object by its cluster.
AnmObjRecord mtbTruckRecord(const MtbPlace& place, int model) {
    qvMatrix matrix = rotationZ(place.angle);
    matrix.row[3] = qvVector(place.x, place.y, place.z);
    // The record carries the id within its block, while the registry is given the full truckId.
    return AnmObjRecord(model, place.truckId % kAnmIdsPerBlock, kMtbRoom, matrix, noPlayer(), nullptr, 0, 0,
                        0);
}

void registerMtbTruck(AnmRegistry& registry, const MtbPlace& place, int model) {
    const AnmObjRecord record = mtbTruckRecord(place, model);
    const int tech = record.techIndex();
    // These limits guard the table lookups below. Model 2005, for example, means variant 2 and
    // tech index 5.
    if (model < 0 || tech >= vehicleCount || record.variant() >= kAnmModelVariants)
        fatalError("Incorrect prefix", std::to_string(model).c_str());
    const OverlayItem* cluster = vehicleTypeNodes[tech].cluster[record.variant()];
    if (!cluster) fatalError("Not found cluster for truck");
    registry.createObject(place.truckId, kMtbModule);
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
    registry.setObjectData(place.truckId, kMtbModule, kAnmObjRecordSize, bytes.data());
    if (AnmObject* object = registry.getObject(place.truckId))
        object->size = static_cast<uint32_t>(cluster->size());
}
