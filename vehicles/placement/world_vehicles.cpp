// The world vehicle classes and their factory.
#include "vehicles/placement/world_vehicles.h"

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "engine/task_trace.h"
#include "net/event_packet.h"
#include "net/net_world.h"
#include "physics/fatal_report.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "render/node.h"
#include "vehicles/placement/anm_obj_store.h"
#include "vehicles/traffic/car_show.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/police_car.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// The client role and the recording mode decide in `reparentWorldVehicle` how a room change is
// done. Mode 1 is a recording being written, and anything above it counts as a replay.
constexpr int kVehiclesClientRole = 2;
constexpr int kVehiclesRecordingTrack = 1;
constexpr int kStatGears = 0;
constexpr int kStatLamps = 1;

// A player without a record gives kind 0, so callers need no null check of their own.
int kindOf(PlayerId player) {
    const AI_Player* record = findPlayerRecord(player);
    return record ? record->kind : 0;
}

// The frame of a lorry, car or tractor: `step` is the vehicle's own step.
template <class Step>
void worldVehicleFrame(_Vehicle& vehicle, const char* trace, _CarVehicle* car, Step step) {
    // A vehicle without a player keeps flags 0, so `checkPlayerId` is never asked about
    // `noPlayer()`. The same flags then serve the whole frame.
    uint32_t flags = vehicle.player == noPlayer() ? 0 : checkPlayerId(vehicle.player);
    // When this returns false the frame ends here: no police behaviour, no step, and nothing
    // reported back to the player.
    if (!syncVehicleFromPlayer(vehicle, flags)) return;
    // Only `_CarVehicle` passes itself here. The lorry and tractor pass null and skip this stage.
    if (car) runPoliceCar(*car, flags);
    // The trace is mapped only while [ENV] taskdump is on.
    taskTrace().append(trace);
    // The step is a callable that names its base class's `run` outright. A plain `vehicle.run()`
    // would dispatch to the override that called this function and recurse without end.
    step();
    taskTrace().append("_Vehicle::run end\n");
    // Comes after the step, so the player gets the place reached in this frame and not the one
    // before it.
    syncPlayerFromVehicle(vehicle, flags);
}

// A computer player's vehicle in a live game only moves its scene node to
// the new room: its registry object stays with the module the simulation
// placed it in. Everything that a replay or the host decides, and the
// local player's own truck, changes rooms fully.
int reparentWorldVehicle(_Vehicle& vehicle, qvNode* room, const char* moduleName) {
    VehicleGameLink& link = vehicleGameLink();
    // Any one of the three conditions is enough for the full change. The qualified call bypasses
    // the virtual `reparent`, which would lead straight back here.
    if (link.networkRole() == kVehiclesClientRole || link.recordingMode() > kVehiclesRecordingTrack ||
        kindOf(vehicle.player) == kKindLive)
        return vehicle._MotionObject::reparent(room, moduleName);
    // Without a room the node is not detached, so it stays where it hangs and the answer is 0.
    if (!room) return 0;
    vehicle.refNode.detach();
    return room->pushChild(0, &vehicle.refNode);
}

// Writes only in recording mode exactly 1, so a replay does not record its own truck again.
void recordPlayerTruck(qvNetWorld* world, int32_t anmId) {
    if (!world || vehicleGameLink().recordingMode() != kVehiclesRecordingTrack) return;
    uint8_t bytes[kPlayerTruckRecordSize];
    encodePlayerTruckRecord(anmId, bytes);
    EventPacket packet;
    packet.addData(kPlayerTruckRecordId, bytes, kPlayerTruckRecordSize);
    world->sendPacket(packet);
}

}  // namespace

void encodePlayerTruckRecord(int32_t anmId, uint8_t out[kPlayerTruckRecordSize]) {
    platform::ByteWriter w;
    w.i32(anmId);
    for (int i = 0; i < kPlayerTruckRecordSize; ++i) out[i] = w.data()[static_cast<size_t>(i)];
}

bool decodePlayerTruckRecord(const void* data, int length, int32_t* anmId) {
    // The length is checked before anything is read, and `*anmId` stays untouched on this refusal.
    // A longer record is accepted, but only its first 4 bytes count.
    if (!data || length < kPlayerTruckRecordSize) return false;
    platform::ByteReader r(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    *anmId = r.i32();
    return r.ok();
}

// ---- lorry

_LorryVehicle::_LorryVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player_)
    : _Vehicle(world, car, 0, 0) {
    player = player_;
    bindVehicleToPlayer(*this, *car, player_);
    updateDamageLook();
}

_LorryVehicle::~_LorryVehicle() {
    // Stored in this destructor's body because the base parts of the vehicle are still whole here.
    storeVehicleRecord(*this);
}

void _LorryVehicle::run() {
    worldVehicleFrame(*this, "_Vehicle::run lorry\n", nullptr, [this] { _Vehicle::run(); });
}

int _LorryVehicle::renderNode(int flags, RenderContext* context) {
    showCarShow(*this, context);
    return _Vehicle::renderNode(flags, context);
}

int _LorryVehicle::reparent(qvNode* room, const char* moduleName) {
    return reparentWorldVehicle(*this, room, moduleName);
}

// ---- car

_CarVehicle::_CarVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player_)
    : _ChaserVehicle(world, car, 0, 0) {
    player = player_;
    // The kind is taken once at construction, and `renderNodeAt` relies on it for the light bar.
    // Without a player the field keeps what the base class gave it.
    if (player_ != noPlayer()) playerKind = kindOf(player_);
    bindVehicleToPlayer(*this, *car, player_);
    updateDamageLook();
}

_CarVehicle::~_CarVehicle() {
    storeVehicleRecord(*this);
}

void _CarVehicle::run() {
    // The car's step is `_Vehicle::run`, named past the direct base `_ChaserVehicle`; the police
    // behaviour comes from the shared frame instead.
    worldVehicleFrame(*this, "_Vehicle::run car\n", this, [this] { _Vehicle::run(); });
}

int _CarVehicle::renderNode(int flags, RenderContext* context) {
    showCarShow(*this, context);
    return _Vehicle::renderNode(flags, context);
}

int _CarVehicle::reparent(qvNode* room, const char* moduleName) {
    return reparentWorldVehicle(*this, room, moduleName);
}

int _CarVehicle::renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                              RenderContext* context) {
    // The alarm is copied right before drawing, so the light bar matches its state at this draw.
    // For other kinds `sirenFlag` is left alone.
    if (playerKind == kKindPolice) sirenFlag = policeAlarm;
    return _Vehicle::renderNodeAt(flags, matrix, reference, context);
}

// ---- tractor

_TractorVehicle::_TractorVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player_)
    : _VEH_Tractor(world, car, 0, 0) {
    player = player_;
    bindVehicleToPlayer(*this, *car, player_);
}

_TractorVehicle::~_TractorVehicle() {
    storeVehicleRecord(*this);
}

void _TractorVehicle::run() {
    worldVehicleFrame(*this, "_Vehicle::run tractor\n", nullptr, [this] { _VEH_Tractor::run(); });
}

int _TractorVehicle::renderNode(int flags, RenderContext* context) {
    showCarShow(*this, context);
    return _Vehicle::renderNode(flags, context);
}

int _TractorVehicle::reparent(qvNode* room, const char* moduleName) {
    return reparentWorldVehicle(*this, room, moduleName);
}

// ---- semitrailer

_TrailerVehicle::_TrailerVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player_)
    : _VEH_SemiTrailer(world, car, 0, 0) {
    player = player_;
    // `createVehicle` has no case for a semitrailer, so this class activates itself, where the
    // other three are activated by the factory.
    activateDirect(1);
}

_TrailerVehicle::~_TrailerVehicle() {
    storeSemitrailerRecord(*this);
}

// ---- the factory

int worldVehicleClassOf(int techIndex) {
    // Entry 1 + class is the first tech index of a class and entry 2 + class the first one past
    // it. With entries 10 and 14, for example, 10 to 13 would be tractors and 14 would not.
    if (techIndex >= vehicleClassStart[1 + kClassTractors] &&
        techIndex < vehicleClassStart[2 + kClassTractors])
        return kClassTractors;
    if (techIndex < vehicleClassStart[1 + kClassCars] || techIndex >= vehicleClassStart[2 + kClassCars])
        return kClassLorries;
    return kClassCars;
}

_Vehicle* createVehicle(qvNetWorld* world, _SecondCar* car, PlayerId player) {
    if (!car) fatalDynamicError("Can not create _Vehicle");
    VehicleGameLink& link = vehicleGameLink();
    // True for a player of the live kind. Vehicles of computer players, or of none, skip the
    // settings and the recording below.
    const bool local = player != noPlayer() && kindOf(player) == kKindLive;
    if (local) {
        // Set on the physical vehicle before the world vehicle is built over it; any nonzero
        // setting becomes 1.
        car->setAutoGear(link.statValue(kStatGears) != 0 ? 1 : 0);
        recordPlayerTruck(world, car->anmId);
    }
    _Vehicle* vehicle = nullptr;
    switch (worldVehicleClassOf(car->numtech)) {
        case kClassTractors:
            vehicle = new _TractorVehicle(world, car, player);
            break;
        case kClassCars:
            vehicle = new _CarVehicle(world, car, player);
            break;
        default:
            vehicle = new _LorryVehicle(world, car, player);
            break;
    }
    if (!vehicle) fatalDynamicError("Can not create _Vehicle");
    if (local) {
        link.applyPlayerVehicleState(*vehicle);
        // Follows `applyPlayerVehicleState`, so the lamp setting has the last word over whatever
        // that call leaves in the field.
        vehicle->headlampMode = link.statValue(kStatLamps);
    }
    // Activation waits until the player's state and lamps are in place.
    vehicle->activateDirect(1);
    vehicle->refNode.flags |= kWorldVehicleNodeFlag;
    return vehicle;
}
