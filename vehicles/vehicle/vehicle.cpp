// The vehicle object: construction, destruction and the vehicle list.
#include "vehicles/vehicle/vehicle.h"

#include <cstdio>

#include "engine/anm_registry.h"
#include "net/net_world.h"
#include "net/replica_table.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "render/overlay.h"
#include "vehicles/vehicle/copter_body_keeper.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

ListHead vehicleList = nullptr;

namespace {

// A copy of another station's vehicle (or a replay's) that goes while its
// object still holds it (its owner ended it): the object keeps the copy's
// record as data, so the owner's next announcement makes the copy anew.
void forgetCopyObject(_Vehicle& copy) {
    AnmRegistry* registry = copy.world ? copy.world->anmRegistry() : nullptr;
    AnmObject* object = registry && copy.anmIndex >= 0 ? registry->getObject(copy.anmIndex) : nullptr;
    if (object) object->forgetLoaded(*registry, &copy);
}

_Car_V* requireModel(_Car_V* model) {
    if (!model) fatalDynamicError("_Vehicle::_Vehicle()  cv==NULL");
    return model;
}

int requireTechIndex(int techIndex) {
    if (techIndex < 0 || techIndex >= vehicleCount || techIndex >= kMaxVehicleTech) {
        char text[96];
        std::snprintf(text, sizeof text, "_Vehicle::_Vehicle(): tech index %d outside 0..%d", techIndex,
                      vehicleCount - 1);
        fatalDynamicError(text);
    }
    return techIndex;
}

// The model node of a vehicle whose body stands at `bodyMatrix`.
qvMatrix nodeMatrixOf(int techIndex, const qvMatrix& bodyMatrix) {
    return multiplyMatrix(vehicleTypeNodes[techIndex].modelOffsetMatrix, bodyMatrix);
}

qvMatrix bodyMatrixOf(int techIndex, const qvMatrix& nodeMatrix) {
    return multiplyMatrix(vehicleTypeNodes[techIndex].modelMatrix, nodeMatrix);
}

}  // namespace

_Vehicle::_Vehicle(qvNetWorld* world, _Car_V* carModel, int simLink_, int /*word*/)
    : SelfListItem(&vehicleList),
      _MovingBox(world, requireModel(carModel)->room, vehicleTypeNodes[carModel->numtech].root,
                 nodeMatrixOf(carModel->numtech, carModel->pos), carModel->pos,
                 vehicleTech[carModel->numtech].collisionRadius, _MotionObject::AO_BY_NODE,
                 vehicleTech[carModel->numtech].rubberCollisionCoeff,
                 vehicleTech[carModel->numtech].slideCollisionCoeff) {
    commonInit();
    simLink = simLink_;
    techIndex = carModel->numtech;
    model.reset(carModel);
    vehicleClass = vehicleClassOf(techIndex);
    initInstance();
    vehinMode = kVehinPhysics;
    createRoom = carModel->room;
    createMatrix = carModel->pos;
    setMinimumLoad(1);
}

_Vehicle::_Vehicle(qvNetWorld* world, int techIndex_, qvNode* room_, const qvMatrix& nodeMatrix,
                   qvNode* copterRoot)
    : SelfListItem(&vehicleList),
      _MovingBox(world, room_, copterRoot ? copterRoot : vehicleTypeNodes[requireTechIndex(techIndex_)].root,
                 nodeMatrix, bodyMatrixOf(techIndex_, nodeMatrix), vehicleTech[techIndex_].collisionRadius,
                 _MotionObject::AO_BY_NODE, vehicleTech[techIndex_].rubberCollisionCoeff,
                 vehicleTech[techIndex_].slideCollisionCoeff) {
    initFromData(techIndex_, room_, nodeMatrix, copterRoot);
}

_Vehicle::_Vehicle(qvNetWorld* world, int techIndex_, qvNode* room_, const qvMatrix& nodeMatrix,
                   ReplicaOf replica, qvNode* copterRoot)
    : SelfListItem(&vehicleList),
      _MovingBox(world, room_, copterRoot ? copterRoot : vehicleTypeNodes[requireTechIndex(techIndex_)].root,
                 nodeMatrix, bodyMatrixOf(techIndex_, nodeMatrix), vehicleTech[techIndex_].collisionRadius,
                 replica.netId, _MotionObject::AO_BY_NODE, vehicleTech[techIndex_].rubberCollisionCoeff,
                 vehicleTech[techIndex_].slideCollisionCoeff) {
    initFromData(techIndex_, room_, nodeMatrix, copterRoot);
}

void _Vehicle::initFromData(int techIndex_, qvNode* room_, const qvMatrix& nodeMatrix, qvNode* copterRoot) {
    commonInit();
    createRoom = room_;
    createMatrix = nodeMatrix;
    techIndex = techIndex_;
    vehicleClass = copterRoot ? static_cast<int>(kClassHelicopters) : vehicleClassOf(techIndex);
    initFromType();
    openDataChannel();
    vehinMode = kVehinFromData;
    setMinimumLoad(1);
}

void _Vehicle::commonInit() {
    for (qvMatrix& m : wheelMatrix) m = qvMatrix();
    ninthFrame = qvMatrix();
    setDamageWeights(damageWeights, kTechWheelSlots);
    for (TechSystem& t : ownTech) t.init();
    for (EventSlot& s : eventSlots) s = EventSlot();
    initInstruments(instruments);
}

_Vehicle::~_Vehicle() {
    if (detachCallback) detachCallback(0);
    VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    if (isHelicopter()) {
        if (copterKeeper) copterKeeper->bodyGoes(*this);
        VehicleGlobalNodes& g = vehicleGlobalNodes;
        if (g.copterBodies > 0 && --g.copterBodies == 0 && g.copterCluster) g.copterCluster->unload();
    } else {
        if (isReplica) forgetCopyObject(*this);
        model.reset();
        if (variant >= 0 && variant < kVehicleVariants && type.clusterUsers[variant] > 0 &&
            --type.clusterUsers[variant] == 0 && type.cluster[variant])
            type.cluster[variant]->unload();
    }
    fire.bind(nullptr);
}

void _Vehicle::setVip(bool vip) {
    if (vip) {
        flags |= kVehicleFlagVip;
        netVehIn.signal |= _NetVehIn::kSignalVip;
    } else {
        flags &= ~kVehicleFlagVip;
        netVehIn.signal &= ~_NetVehIn::kSignalVip;
    }
}

// ---- the replicated record's channel

void _Vehicle::openDataChannel() {
    qvNetWorld* w = netWorld();
    if (!w || nNetEntries >= kMaxNetEntries) return;
    if (isReplica) {
        nextNetId = netId + 2;
        netVehIn.channelId = nextNetId++;
        dataChannel_ =
            w->replicas.addCallbackChannel(netVehIn.channelId, this, takeRecord, netVehIn.fullSize);
    } else {
        // An owner without network and recording has no ids: nothing to send.
        if (netId == 0) return;
        nextNetId = netId + 2;
        netVehIn.channelId = nextNetId++;
        dataChannel_ =
            w->sendList.linkNewCallbackChannel(netVehIn.channelId, this, packRecord, netVehIn.fullSize);
    }
    if (dataChannel_) netEntries[nNetEntries++] = dataChannel_;
}

void _Vehicle::packRecord(void* vehicle, void* buffer, int size) {
    auto* self = static_cast<_Vehicle*>(vehicle);
    if (!buffer || size <= 0) return;
    const int n = size < _NetVehIn::NETVAR_SIZE ? size : _NetVehIn::NETVAR_SIZE;
    for (int i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = self->netVehIn.buffer[i];
}

void _Vehicle::takeRecord(void* vehicle, void* data, int size) {
    auto* self = static_cast<_Vehicle*>(vehicle);
    if (!data || size <= 0) return;
    self->netVehIn.get(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
}

// ---- the vehicle list

_Vehicle* findVehicle(const void* p) {
    if (!p) return nullptr;
    for (ListItem* i = vehicleList; i; i = i->next) {
        _Vehicle* v = vehicleFromEntry(i);
        if (v == p) return v;
    }
    return nullptr;
}

_Vehicle* findVehicleOfItem(_MovingItem* item) {
    // The item may name a body that is gone: it is looked up by its address
    // among the moving bodies first (an index, no walk over the vehicles),
    // and only a body of that list is asked what it is. A vehicle is a
    // moving body for as long as it is in the vehicle list.
    _MovingItem* body = validMovingItem(item);
    auto* vehicle = body ? dynamic_cast<_Vehicle*>(body) : nullptr;
    return vehicle && vehicle->begin == &vehicleList ? vehicle : nullptr;
}

_Vehicle* vehicleFromMovingItem(_MovingItem* item) {
    if (!item || item->shape != _MovingItem::kShapeBox) return nullptr;
    _MovingBox* box = asMovingBox(item);
    if (!box || box->boxKind != _MovingBox::kVehicle) return nullptr;
    // The body itself says whether it is a vehicle, and a vehicle names the
    // list it is in: no walk over the vehicles (every vehicle asks this of
    // its neighbours every frame).
    auto* vehicle = dynamic_cast<_Vehicle*>(box);
    return vehicle && vehicle->begin == &vehicleList ? vehicle : nullptr;
}

namespace {
float referenceReach = 0;
float longestLength = 0;
}  // namespace

float largestReferenceReach() {
    return referenceReach;
}

float longestVehicle() {
    return longestLength;
}

void noteVehicleExtent(float reach, float length) {
    if (reach > referenceReach) referenceReach = reach;
    if (length > longestLength) longestLength = length;
}

_Vehicle* firstVehicle(ListHead* list) {
    return list && *list ? vehicleFromEntry(*list) : nullptr;
}

_Vehicle* vehicleFromEntry(ListItem* entry) {
    return entry ? static_cast<_Vehicle*>(static_cast<SelfListItem*>(entry)) : nullptr;
}

_Vehicle* nextVehicle(const _Vehicle* vehicle) {
    return vehicle ? vehicleFromEntry(static_cast<const SelfListItem*>(vehicle)->next) : nullptr;
}
