// A vehicle message from a peer, read by the message readers and delivered
// to a replica and to an owner's vehicle: each reader takes a message only
// at its exact length, and no message ends the game or breaks the vehicle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/warning_log.h"
#include "physics/tech_cache.h"
#include "render/world_module.h"
#include "testkit/moving_scene.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_messages.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// One world for every input: two car types, a replica and an owner's car.
struct World {
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene;
    std::unique_ptr<qvModule> models = testkit::loadCarTypes(2);
    _Vehicle* replica = nullptr;
    _Vehicle* owner = nullptr;
    World() {
        techCacheValid = true;
        InitVehicleNodes(".\\cars.tch");
        replica =
            new _Vehicle(&scene.world, 0, scene.room, translationMatrix(0, 0, 1), _Vehicle::ReplicaOf{70000});
        owner = new _Vehicle(&scene.world, 1, scene.room, translationMatrix(10, 0, 1));
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

void checkReaders(const uint8_t* data, size_t size) {
    VehicleLoad load;
    if (decodeLoadMessage(data, size, &load)) {
        if (size != kLoadMessageSize || !std::isfinite(load.mass) || load.mass <= 0) __builtin_trap();
    }
    EventSlot slots[kEventSlotCount];
    if (decodeEventSlotsMessage(data, size, slots) && size != kEventSlotsMessageSize) __builtin_trap();
    VehicleMember member;
    if (decodeMemberMessage(data, size, &member)) {
        const bool valued = member.kind == kMemberObjectNumber || member.kind == kMemberVariant;
        if (size != static_cast<size_t>(valued ? kMemberMessageSize : kMemberMessageShortSize))
            __builtin_trap();
    }
    VehicleDamageStates states;
    if (decodeDamageStatesMessage(data, size, &states) && size != kDamageStatesMessageSize) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setWarningLogName(nullptr);
    if (size > 4096) return 0;
    checkReaders(data, size);
    World& w = world();
    // Half the inputs are addressed to the vehicle that gets them.
    std::vector<uint8_t> message(data, data + size);
    for (_Vehicle* v : {w.replica, w.owner}) {
        if (size >= 4 && (data[0] & 1)) {
            const uint32_t id = static_cast<uint32_t>(v->netId);
            for (int b = 0; b < 4; ++b) message[static_cast<size_t>(b)] = static_cast<uint8_t>(id >> (8 * b));
        }
        v->receiveNetMessage(message.data(), static_cast<int>(message.size()));
        if (v->objectNumber < 0 || v->objectNumber > 999) __builtin_trap();
        if (v->variant < 0 || v->variant >= kVehicleVariants) __builtin_trap();
        if (!(v->mass > 0) || !std::isfinite(v->mass)) __builtin_trap();
        for (int i = 0; i < v->nDamageEntries; ++i)
            if (v->damageTable[i].index > v->damageTable[i].maxIndex) __builtin_trap();
    }
    return 0;
}
