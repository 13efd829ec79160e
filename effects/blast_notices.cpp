// The blast notices and the watch over the tanker explosions' vehicles.
#include "effects/blast_notices.h"

#include <algorithm>
#include <vector>

#include "effects/effect_vehicle.h"

namespace {

// Keeps the addresses of the vehicle pointers that blast tasks hold, so that one call to
// forgetBlastVehicle can null them all, and runs the two delayed notices. Since the entries point
// into the tasks themselves, a slot must be taken off the list before its owner's memory goes, as
// TankNotify does in its destructor. A task whose slot was nulled finds that out on its next run
// and ends.
std::vector<EffectVehicle**> watched;

float frameStep(const NetSystemBase* room) {
    return room ? static_cast<float>(room->frameStep) : 0.0f;
}

}  // namespace

void watchBlastVehicle(EffectVehicle** slot) {
    watched.push_back(slot);
}

// Takes out every entry equal to the slot, so one call undoes repeated registrations, and an
// unknown slot changes nothing.
void unwatchBlastVehicle(EffectVehicle** slot) {
    watched.erase(std::remove(watched.begin(), watched.end(), slot), watched.end());
}

EffectVehicle* liveBlastVehicle(EffectVehicle* const* slot) {
    EffectVehicle* v = *slot;
    return v && v->exists() ? v : nullptr;
}

void forgetBlastVehicle(EffectVehicle* vehicle) {
    if (!vehicle) return;
    for (EffectVehicle** slot : watched)
        if (*slot == vehicle) *slot = nullptr;
}

TankNotify::TankNotify(NetSystemBase* r, TankBlastCallback cb, EffectVehicle* v, float lifeSeconds)
    : Task(0, "TankNotify"), callback(cb), vehicle(v), room(r), life(lifeSeconds) {
    watchBlastVehicle(&vehicle);
    if (room) {
        room->taskManager().add(this);
        activate(1);
    }
}

TankNotify::~TankNotify() {
    unwatchBlastVehicle(&vehicle);
}

void TankNotify::run() {
    EffectVehicle* v = liveBlastVehicle(&vehicle);
    if (!v) {
        releaseLater(1);
        return;
    }
    age += frameStep(room);
    // The test is strict: with a life of 2 and frame steps of 0.5, age is exactly 2 on the fourth
    // run, and the call comes on the fifth.
    if (!(age > life)) {
        activate(1);
        return;
    }
    if (callback) callback(qvVector(), kBlastFiresDied, v);
    releaseLater(1);
}

BenzoNotify::BenzoNotify(NetSystemBase* r, int p, BenzoBlastCallback cb, void* s, float lifeSeconds)
    : Task(0, "BenzoNotify"), callback(cb), station(s), pump(p), room(r), life(lifeSeconds) {
    if (room) {
        room->taskManager().add(this);
        activate(1);
    }
}

void BenzoNotify::run() {
    age += frameStep(room);
    if (!(age > life)) {
        activate(1);
        return;
    }
    if (callback) callback(pump, kBlastFiresDied, station);
    releaseLater(1);
}
