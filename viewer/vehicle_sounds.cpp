// The viewer's sound set, and the reader that gathers what the vehicle
// sounds read from the vehicle and its physical model.
#include "viewer/vehicle_sounds.h"

#include "physics/car_v.h"
#include "physics/damage_channel.h"
#include "physics/hit_records.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// Keeps the viewer's table of sound sources and a replaceable pair of functions that exchange one
// frame's sound data with a vehicle. Binding fills the table by name, so the order of these names
// must follow the VehicleSound enumeration, whose values serve as indices. For a frame, the
// installed reader first copies vehicle and model state into the input, and its counterpart later
// writes back what was used up. Table and reader are both function-local statics, shared by the
// whole program.
constexpr const char* kSoundNames[kVehicleSoundSlots] = {
    "breakSound",
    "hitSound",
    "crash2Sound",
    "crash4aSound",
    "crash9Sound",
    "hitmeSound",
    "startSound",
    "start0Sound",
    "stop_engSound",
    "idleSound",
    "fullSound",
    "jidleSound",
    "jfullSound",
    "gearSound",
    "extcarSound",
    "helicopterSound",
    "stonesSound",
    "pssSound",
    "pss2Sound",
    "antiradarSound",
    "startglochSound",
    "kriakSound",
    "",
};

VehicleSoundReader& installedReader() {
    static VehicleSoundReader reader{readVehicleSoundInput, consumeVehicleSoundInput};
    return reader;
}

}  // namespace

ViewerSoundSet& viewerSounds() {
    static ViewerSoundSet set;
    return set;
}

const char* viewerSoundName(VehicleSound s) {
    const int i = static_cast<int>(s);
    return i >= 0 && i < kVehicleSoundSlots ? kSoundNames[i] : "";
}

void bindViewerSounds(ViewerSoundLookup lookup) {
    ViewerSoundSet& set = viewerSounds();
    // Emptying the set first means that a rebind keeps no pointer from the previous one, and that
    // a null lookup amounts to clearing.
    set = ViewerSoundSet{};
    if (!lookup) return;
    for (int i = 0; i < kVehicleSoundSlots; ++i)
        if (*kSoundNames[i]) set.slot[i] = static_cast<SoundSource*>(lookup(kSoundNames[i]));
    // This must follow the loop, because it needs both looked-up results: Pss decides whether the
    // air slot is filled, Pss2 supplies the source. With Pss present and Pss2 null, the slot stays
    // null.
    if (set[VehicleSound::Pss]) set.slot[static_cast<int>(VehicleSound::Air)] = set[VehicleSound::Pss2];
}

void clearViewerSounds() {
    viewerSounds() = ViewerSoundSet{};
}

VehicleSoundReader& vehicleSoundReader() {
    return installedReader();
}

void installVehicleSoundReader(const VehicleSoundReader& reader) {
    // Only `read` is tested, so installing a default-constructed reader restores the built-in
    // pair.
    installedReader() =
        reader.read ? reader : VehicleSoundReader{readVehicleSoundInput, consumeVehicleSoundInput};
}

// What the vehicle and its model keep today. The radar detector itself, the
// hit records and the creak, air, quiet-gear and skid events have no keeper
// yet and read as absent; the radar level is the warning a radar police car
// gave the vehicle; a front wheel's load is taken as its full share.
void readVehicleSoundInput(_Vehicle* vehicle, VehicleSoundInput& in) {
    in.hasRadarDetector = 0;
    in.radarLevel = vehicle->radarWarning;
    // Zeroing all words first gives the events that are not filled below a defined value,
    // including the gear change when there is no model.
    for (float& word : in.events) word = 0;
    in.worldM = vehicle->getM();
    in.secondM = vehicle->nodeFromBody;
    in.typeWord = 0;
    in.horn = static_cast<SoundSource*>(vehicle->hornSound());
    in.neighbourCount = 0;
    // Null items, items that belong to no vehicle and the vehicle itself take no slot. The count
    // is tested before it is used as an index, so a seventh neighbour is dropped.
    for (_MovingItem* item : vehicle->neighbours) {
        _Vehicle* other = item ? findVehicleOfItem(item) : nullptr;
        if (!other || other == vehicle || in.neighbourCount >= kSoundNeighbours) continue;
        SoundNeighbour& n = in.neighbours[in.neighbourCount++];
        // A neighbour counts only when both states are 2.
        n.state[0] = n.state[1] = 2;
        n.kind = other->vehicleClass;
        n.mass = other->mass;
        n.origin = other->getM().row[3];
    }
    for (SoundHit& h : in.hits) h.flag = 0;

    const VehicleReadouts& r = vehicle->readouts;
    in.events[kSoundEngineSpeed] = r.engineSpeed;
    in.events[kSoundEngineRange] = vehicle->instruments[kInstrumentTachWord];
    in.events[kSoundThrottle] = r.throttle;
    in.events[kSoundStartState] = 1;
    in.events[kSoundEngineState] = static_cast<float>(r.engineState);

    _Car_V* model = vehicle->physicalModel();
    in.hasModel = model != nullptr;
    in.mass = model ? model->mass : vehicle->mass;
    // Without a model the fields below keep whatever the caller's input held before, so `hasModel`
    // has to be tested before they are used.
    if (!model) return;
    in.events[kSoundGearChange] = model->shownShiftCode != 0 ? 1.0f : 0.0f;
    in.speed = model->speed;
    in.forwardSpeed = model->vel;
    in.bodySpeed = model->speed;
    for (int i = 0; i < 4; ++i) {
        const WheelContact& c = model->shownWheel[i];
        const SurfaceRecord rec = surfaceRecordOf(c.query.hitTag);
        in.wheels[i].onGround = c.onGround;
        in.wheels[i].contactKind = rec.type;
        in.wheels[i].surface = rec.kind;
    }
    for (int i = 0; i < 2; ++i) {
        in.frontFlag[i] = model->shownWheelOff[i] != 0;
        in.frontLoad[i] = 1.0f;
        in.front[i].position = model->restPoint[i];
        in.front[i].normal = model->shownWheel[i].normal;
        in.front[i].steerAngle = model->shownSteerAngle;
        in.front[i].load = model->staticLoad[i];
        in.front[i].referenceLoad = model->staticLoad[i];
    }
    const DamageChannel& steering = model->damage[DC_STEERING];
    in.steerDamage = steering.level;
    in.steerDamageMax = steering.maxLevel;
    in.steerKick = model->steerKick;
    in.exploded = 0;
    in.auxFlag = 0;
    in.brakePressure = model->shownBrake;
    in.brakeHeld = model->parkingBrakeOn;
    in.ffbEnabled = model->shownPlayerDriven ? 1 : 0;
}

// The radar warning is heard once: the frame used it up.
void consumeVehicleSoundInput(_Vehicle* vehicle, const VehicleSoundInput& in) {
    // The level left in the input is written back, not a fixed zero, so this belongs after the
    // frame has lowered it.
    vehicle->radarWarning = in.radarLevel;
}
