// The simulation's questions and commands by anm id.
#include "vehicles/placement/anm_obj_queries.h"

#include "engine/anm_registry.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// The object's vehicle while it is loaded.
_Vehicle* loadedVehicle(const AnmObject& object) {
    // A loaded object whose pointer is not in the vehicle list also gives null, so callers fall
    // back to their answer for an object without a vehicle.
    return object.state == AnmObject::kLoaded ? findVehicle(object.loaded) : nullptr;
}

// The record's damage field, read where it lies.
double recordDamage(const AnmObject& object) {
    if (object.data.size() != static_cast<size_t>(kAnmObjRecordSize)) return 0.0;
    AnmObjRecord record;
    // A returned text means the record was refused. That counts as no damage and is not logged,
    // unlike in loadAnmObjRecord.
    if (readAnmObjRecord(object.data.data(), object.data.size(), kAnmModelVariantStep, &record)) return 0.0;
    return record.damage;
}

}  // namespace

double getAnmObjDamage(const AnmRegistry& registry, int32_t id) {
    const AnmObject* object = registry.getObject(id);
    if (!object) return 0.0;
    // The live vehicle goes first, since the stored record may be older than its present damage.
    if (const _Vehicle* vehicle = loadedVehicle(*object)) return vehicle->damageLevel();
    return recordDamage(*object);
}

int anmObjHasPhys(const AnmRegistry& registry, int32_t id) {
    const AnmObject* object = registry.getObject(id);
    return object && loadedVehicle(*object) ? 1 : 0;
}

int anmObjModuleFlag(const AnmRegistry& registry, int32_t id) {
    const AnmObject* object = registry.getObject(id);
    return object && object->module && (object->module->state() & 1) ? 1 : 0;
}

int anmObjCanLoad(const AnmRegistry& registry, int32_t id) {
    const uint32_t budget = registry.budget();
    const AnmObject* object = registry.getObject(id);
    // Either test is enough. With a budget of 120, a size of 150 and a minimum of 100 the first
    // fails and the second allows the load; with a budget of 60 and a size of 50 the first allows
    // it.
    if (object && budget >= object->size) return 1;
    return budget >= registry.minimumFreeBudget() ? 1 : 0;
}

void unloadAnmObj(AnmRegistry& registry, int32_t id) {
    AnmObject* object = registry.getObject(id);
    // The state test makes a repeated command harmless: an object that is not loaded is left
    // alone.
    if (object && object->state == AnmObject::kLoaded) object->unload(registry);
}

void loadAnmObj(AnmRegistry& registry, int32_t id) {
    AnmObject* object = registry.getObject(id);
    if (object && object->state != AnmObject::kLoaded) object->load(registry);
}
