// The vehicle's damage state block and its messages to the replicas.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/warning_log.h"
#include "moving/item_messages.h"
#include "net/net_hooks.h"
#include "physics/car_v.h"
#include "physics/fatal_report.h"
#include "platform/byte_reader.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr int kHighestObjectNumber = 999;

// What a hit reported by another station may give a vehicle. The body's
// own checks stop the game at a contact speed of 100 m/s across the ground
// (and the step adds its acceleration on top), so a reported velocity stays
// well inside that; a vehicle's spin stays below a few turns a second.
constexpr float kHitSpeedLimit = 50;
constexpr float kHitSpinLimit = 20;

bool withinCube(const qvVector& v, float limit) {
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

qvVector readVector(platform::ByteReader& r) {
    const float x = r.f32(), y = r.f32();
    return qvVector(x, y, r.f32());
}

// Whether a hit message carries values this vehicle can take: the moving
// item's own check allows what a light box may take, not what the vehicle's
// motion survives.
bool hitWithinVehicleLimits(const uint8_t* message, size_t size) {
    if (size < static_cast<size_t>(item_message::kHitSize)) return true;  // the item refuses it
    platform::ByteReader r(message, size);
    r.seek(item_message::kVOffset);
    const qvVector v = readVector(r);
    const qvVector w = readVector(r);
    return r.ok() && withinCube(v, kHitSpeedLimit) && withinCube(w, kHitSpinLimit);
}

}  // namespace

int _Vehicle::applyDamageTable() {
    ::applyDamageTable(damageTable, nDamageEntries);
    return nDamageEntries;
}

int _Vehicle::get_state(float block[kVehicleStateWords]) const {
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i)
        block[i] = damageTable && i < nDamageEntries ? damageTable[i].value : 0.0f;
    for (int i = 0; i < MAX_VEHICLE_TECHSYS; ++i) block[MAX_VEHDEFORMATION + i] = ownTech[i].state();
    block[kStateExtraWord] = getSpareValue();
    if (model)
        model->get_state(block + kStateCarWord);
    else
        std::fill(block + kStateCarWord, block + kVehicleStateWords, 0.0f);
    return kVehicleStateWords;
}

int _Vehicle::set_state(const float block[kVehicleStateWords]) {
    for (int i = 0; i < MAX_VEHDEFORMATION && damageTable && i < nDamageEntries; ++i)
        setDeformation(damageTable[i], block[i]);
    for (int i = 0; i < MAX_VEHICLE_TECHSYS; ++i) ownTech[i].setState(block[MAX_VEHDEFORMATION + i]);
    setSpareValue(block[kStateExtraWord]);
    if (!model) return kStateCarWord;
    if (model->set_state(block + kStateCarWord) != kCarStateSize)
        fatalDynamicError(
            "_Vehicle::set_state();i!=MAX_VEHDEFORMATION+MAX_VEHICLE_TECHSYS+MAX_CARV_TECHSYS+MAX_CARV_"
            "DAMAGE");
    return kVehicleStateWords;
}

// ---- senders

// A vehicle without a net id is neither replicated nor recorded: nobody is
// told.
void _Vehicle::sendToReplicas(const VehicleMessage& m) {
    sendMessage(m.data(), static_cast<int>(m.size()));
}

void _Vehicle::sendNetMember(int kind) {
    const int value = kind == kMemberObjectNumber ? objectNumber : variant;
    if (netId != 0) sendToReplicas(encodeMemberMessage(netId, kind, value));
}

void _Vehicle::sendLoad() {
    if (netId != 0) sendToReplicas(encodeLoadMessage(netId, VehicleLoad{mass, inertia, nodeFromBody}));
}

void _Vehicle::sendDamageStates(float value) {
    netVehIn.vehicleValue = value;
    VehicleDamageStates states;
    for (int i = 0; i < kDamageZoneStates; ++i) states.zone[i] = static_cast<uint8_t>(damageStates[i]);
    for (int k = 0; k < kWheelDamageStates; ++k)
        states.wheel[k] = static_cast<uint8_t>(damageStates[kDamageZoneStates + k]);
    states.value = value;
    if (netId != 0) sendToReplicas(encodeDamageStatesMessage(netId, states));
}

void _Vehicle::sendEffectSlots() {
    if (!isVip() || isReplica) return;
    if (netId != 0) sendToReplicas(encodeEventSlotsMessage(netId, eventSlots));
}

// ---- the receiver

// A refusal of a peer's message: limited per peer while it is applied.
void _Vehicle::refuse(const char* text, long number) {
    net::netWarning(text, number);
}

int _Vehicle::receiveNetMessage(const uint8_t* message, int length) {
    int32_t id = 0, type = 0;
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    if (!readVehicleMessageHead(message, size, &id, &type)) {
        refuse("_Vehicle::receiveNetMessage(): a message without its head refused", length);
        return 0;
    }
    // A foreign id is a peer's fault, not this station's: warned, not fatal.
    if (id != netId) {
        refuse("_Vehicle::receiveNetMessage():receivednetid!=netID", id);
        return 0;
    }
    // A peer's hit never reaches the vehicle's consistency checks, whose
    // failure ends the game: it is checked here, where it enters.
    if (type == item_message::kHit && !hitWithinVehicleLimits(message, size)) {
        refuse("_Vehicle::receiveNetMessage(): a hit beyond the vehicle's limits refused", netId);
        return 1;
    }
    if (_MovingBox::receiveNetMessage(message, length)) return 1;
    switch (type) {
        case kVehicleMessageLoad:
        case kVehicleMessageEventSlots:
        case kVehicleMessageMember:
        case kVehicleMessageDamageStates:
            break;
        case kVehicleMessageRawMember:
            // Raw bytes at a peer-chosen offset of this object: never taken.
            if (!warnedRawMember_) refuse("_Vehicle::receiveNetMessage(): message 9 refused", netId);
            warnedRawMember_ = 1;
            return 1;
        default:
            return 0;
    }
    // The owner sends these; only its replicas take them.
    if (!isReplica) {
        refuse("_Vehicle::receiveNetMessage(): a message for the owner's vehicle refused", type);
        return 1;
    }
    switch (type) {
        case kVehicleMessageLoad: {
            VehicleLoad load;
            if (decodeLoadMessage(message, size, &load))
                receiveLoad(load);
            else
                refuse("_Vehicle::receiveLoad(): a load that cannot be used refused", length);
            return 1;
        }
        case kVehicleMessageEventSlots: {
            EventSlot slots[kEventSlotCount];
            std::copy(eventSlots, eventSlots + kEventSlotCount, slots);
            if (decodeEventSlotsMessage(message, size, slots))
                std::copy(slots, slots + kEventSlotCount, eventSlots);
            else
                refuse("_Vehicle::receiveNetMessage(): effect slots of a wrong length refused", length);
            return 1;
        }
        case kVehicleMessageMember: {
            VehicleMember member;
            if (!decodeMemberMessage(message, size, &member)) {
                refuse("_Vehicle::receiveNetMessage(): a member message of a wrong length refused", length);
            } else if (member.kind == kMemberObjectNumber) {
                if (member.value >= 0 && member.value <= kHighestObjectNumber)
                    objectNumber = member.value;
                else
                    refuse("_Vehicle::receiveNetMessage(): object number refused", member.value);
            } else if (member.kind == kMemberVariant) {
                setVariant(member.value);
            }
            return 1;
        }
        default: {
            VehicleDamageStates states;
            if (decodeDamageStatesMessage(message, size, &states))
                receiveDamageStates(states);
            else
                refuse("_Vehicle::receiveNetMessage(): damage states of a wrong length refused", length);
            return 1;
        }
    }
}

void _Vehicle::receiveLoad(const VehicleLoad& load) {
    mass = out.mass = load.mass;
    inertia = out.inertia = load.inertia;
    nodeFromBody = load.modelOffset;
    bodyFromNode = inverse(load.modelOffset);
    placeCollisionPoints();
    updateCollisionPlanes();
}

void _Vehicle::receiveDamageStates(const VehicleDamageStates& states) {
    for (int i = 0; i < kDamageZoneStates && damageTable && i < nDamageEntries; ++i)
        damageTable[i].index = std::min(static_cast<int>(states.zone[i]), damageTable[i].maxIndex);
    for (int k = 0; k < kWheelDamageStates; ++k) wheelDamageState[k] = states.wheel[k];
    netVehIn.vehicleValue = states.value;
}
