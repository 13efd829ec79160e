// The vehicles' placement records kept up to date.
#include "vehicles/placement/anm_obj_store.h"

#include <cstring>

#include "ai/world/player_list.h"
#include "ai/world/player_spacing.h"
#include "engine/anm_registry.h"
#include "moving/moving_item.h"
#include "moving/moving_item_list.h"
#include "moving/roadside_record.h"
#include "net/net_world.h"
#include "physics/collision_query.h"
#include "render/node.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/module_name.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// Offsets of the fields the in-place updates write.
constexpr size_t kRoomOffset = 16;
constexpr size_t kStateOffset = 48;
// The 49 state floats end at 48 + 196 = 244, the damage takes the next four bytes, and the matrix
// runs from 248 to 296, where the player word begins.
constexpr size_t kMatrixOffset = 248;

// Gives an empty string for a missing room or a room without a name, because callers build a
// `std::string` from the result and that must not be done from null.
const char* roomNameOf(const qvNode* room) {
    const char* name = room ? const_cast<qvNode*>(room)->getName() : nullptr;
    return name ? name : "";
}

AnmRegistry* registryOf(const _Vehicle& vehicle) {
    return vehicle.world ? vehicle.world->anmRegistry() : nullptr;
}

// The module the vehicle's room belongs to, or null when the vehicle is in
// no loaded module (its list was cleared with the room, or its room is in
// none).
const char* moduleOf(const _Vehicle& vehicle) {
    // The world is tested before it is used for the lookup, and a vehicle with a negative anm id
    // has no record to write.
    if (!vehicle.begin || !vehicle.world || vehicle.anmIndex < 0) return nullptr;
    const char* name = vehicle.netWorld()->moduleNameOf(vehicle.getRoom());
    return isModuleName(name) ? name : nullptr;
}

// Shifting the bits out one byte at a time gives little-endian order on any host: 1.0f, with the
// bits 0x3F800000, is stored as 00 00 80 3F.
void putFloat(uint8_t* at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Each row takes 12 bytes, so the translation row starts 36 bytes in, at byte 284 of the record.
void putMatrix(uint8_t* at, const qvMatrix& m) {
    for (int row = 0; row < 4; ++row) {
        putFloat(at + 12 * row, m.row[row].x);
        putFloat(at + 12 * row + 4, m.row[row].y);
        putFloat(at + 12 * row + 8, m.row[row].z);
    }
}

// The exact size is what makes the fixed offsets valid; the functions that write in place test it
// before they touch the block.
bool holdsPlacementRecord(const AnmObject& object) {
    return object.data.size() == static_cast<size_t>(kAnmObjRecordSize);
}

// Where a truck's or semitrailer's record puts it: its model's matrix now.
qvMatrix storedMatrixOf(const _Vehicle& vehicle) {
    // The stored translation can differ from that of `getM()`, so callers give both points to
    // `roomAfterMove` to find the room that fits the stored one.
    const qvMatrix model = multiplyMatrix(vehicle.tech().bodyFrame, vehicle.nodeFromBody);
    return multiplyMatrix(model, vehicle.getM());
}

// Id 101007 gives block 101. Division truncates towards zero, so -1 gives block 0 and callers must
// test for negative ids themselves.
int blockOf(int32_t id) {
    return id / kAnmIdsPerBlock;
}

// The roadside objects placed from registry objects keep their own record
// (matrix and room name) current.
void storeRoadsidePlaces(AnmRegistry& registry) {
    for (MovingListLink* link = movingItems; link; link = link->next) {
        _MovingItem* item = link->item;
        if (!item || item->shape != _MovingItem::kShapeBox || item->anmIndex < 0) continue;
        if (vehicleFromMovingItem(item)) continue;  // a vehicle's block is its placement record
        AnmObject* object = registry.getObject(item->anmIndex);
        if (!object) continue;
        RoadsideRecord record;
        // A block the reader refuses is left untouched, since its layout is not known here.
        if (!readRoadsideRecord(object->data.data(), object->data.size(), record)) continue;
        record.M = item->getM();
        setRoadsideName(record.roomName, roomNameOf(item->getRoom()));
        const std::vector<uint8_t> bytes = writeRoadsideRecord(record);
        // Only the two fields change; whatever the block holds beyond the
        // record stays.
        std::memcpy(object->data.data(), bytes.data(), bytes.size());
    }
}

}  // namespace

// A vehicle without a player replaces the whole block, while a player's vehicle patches two byte
// ranges of the existing one. When the module or the registry is missing, the record keeps its
// last contents.
void storeVehicleRecord(_Vehicle& vehicle) {
    const char* module = moduleOf(vehicle);
    AnmRegistry* registry = registryOf(vehicle);
    if (!module || !registry) return;
    float state[kVehicleStateWords];
    vehicle.get_state(state);
    const int32_t id = vehicle.anmIndex;

    if (vehicle.player == noPlayer()) {
        const AnmObjRecord record(kAnmModelVariantStep * vehicle.variant + vehicle.techIndex,
                                  vehicle.objectNumber, roomNameOf(vehicle.getRoom()), vehicle.getM(),
                                  noPlayer(), state, vehicle.damageLevel(), 0, 0);
        const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
        registry->setObjectData(id, module, kAnmObjRecordSize, bytes.data());
        return;
    }

    AnmObject* object = registry->getObject(id);
    if (!object) return;
    // The player is looked up first because the vehicle may still carry the handle of a player who
    // is gone; the record is renewed either way.
    if (findPlayerRecord(vehicle.player)) resetPlayerCollisionGroup(vehicle.player);
    // The stored place, model, number and network fields stay; a block that
    // is no placement record starts from the vehicle's own.
    std::vector<uint8_t> bytes =
        holdsPlacementRecord(*object)
            ? object->data
            : serialiseAnmObjRecord(AnmObjRecord(kAnmModelVariantStep * vehicle.variant + vehicle.techIndex,
                                                 vehicle.objectNumber, roomNameOf(vehicle.getRoom()),
                                                 vehicle.getM(), noPlayer(), nullptr, 0, 0, 0));
    // A scratch record is serialised so that the state, damage and player word get their stored
    // form from the one serialiser. Its other fields are only defaults and must not be copied
    // across.
    AnmObjRecord renewed;
    std::memcpy(renewed.state.data(), state, sizeof state);
    renewed.damage = vehicle.damageLevel();
    renewed.player = vehicle.player;
    const std::vector<uint8_t> fresh = serialiseAnmObjRecord(renewed);
    // Copies 4 × 49 + 4 = 200 bytes, from 48 up to 248: the state block and the damage, stopping
    // just before the stored matrix.
    std::memcpy(bytes.data() + kStateOffset, fresh.data() + kStateOffset, 4 * kVehicleStateWords + 4);
    // The player word is the last four bytes, 296 to 299.
    std::memcpy(bytes.data() + kAnmObjRecordSize - 4, fresh.data() + kAnmObjRecordSize - 4, 4);
    // The object's own module is used here, to go with the room name kept in the block; the
    // vehicle's `module` only decided whether to store at all.
    const char* objectModule = object->moduleName();
    if (isModuleName(objectModule)) {
        registry->setObjectData(id, objectModule, kAnmObjRecordSize, bytes.data());
    } else {
        object->data = std::move(bytes);
        // The pointer is cleared only while it still refers to this vehicle, so an object that has
        // been loaded as something else keeps its own.
        if (object->loaded == static_cast<void*>(&vehicle)) object->loaded = nullptr;
    }
}

// Builds the whole record anew in both cases, so unlike `storeVehicleRecord` it keeps nothing of
// the old block, not even the place when there is a player.
void storeSemitrailerRecord(_Vehicle& vehicle) {
    const char* module = moduleOf(vehicle);
    AnmRegistry* registry = registryOf(vehicle);
    if (!module || !registry) return;
    qvMatrix matrix = vehicle.getM();
    qvNode* room = vehicle.getRoom();
    if (vehicle.player == noPlayer()) {
        matrix = storedMatrixOf(vehicle);
        // The model's origin may lie across a room border from the body's, so the room is found
        // again for the point that is stored.
        room = roomAfterMove(vehicle.getRoom(), vehicle.getM().row[3], matrix.row[3]);
    } else if (!registry->getObject(vehicle.anmIndex)) {
        return;
    }
    float state[kVehicleStateWords];
    vehicle.get_state(state);
    const AnmObjRecord record(kAnmModelVariantStep * vehicle.variant + vehicle.techIndex,
                              vehicle.objectNumber, roomNameOf(room), matrix, vehicle.player, state,
                              vehicle.damageLevel(), 0, 0);
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
    registry->setObjectData(vehicle.anmIndex, module, kAnmObjRecordSize, bytes.data());
}

void setAnmObjRecordPlace(AnmObject& object, const char* roomName, const qvMatrix& matrix,
                          const float* state) {
    if (!holdsPlacementRecord(object)) return;
    if (roomName) {
        uint8_t* field = object.data.data() + kRoomOffset;
        std::memset(field, 0, kAnmRoomNameSize);
        // At most 31 bytes are copied into the zeroed field, so its last byte stays NUL: a name of
        // 40 characters is cut to its first 31.
        std::memcpy(field, roomName, strnlen(roomName, kAnmRoomNameSize - 1));
    }
    setAnmObjRecordPose(object, matrix, state);
}

// Tests the size itself because it is also called directly, not only through
// `setAnmObjRecordPlace`. A null state leaves the stored state block as it was.
void setAnmObjRecordPose(AnmObject& object, const qvMatrix& matrix, const float* state) {
    if (!holdsPlacementRecord(object)) return;
    putMatrix(object.data.data() + kMatrixOffset, matrix);
    if (state)
        for (int i = 0; i < kVehicleStateWords; ++i)
            putFloat(object.data.data() + kStateOffset + 4 * i, state[i]);
}

void storeAnmObjPositions(AnmRegistry& registry) {
    _Vehicle* local = vehicleGameLink().followedVehicle();
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        const int block = blockOf(v->anmIndex);
        // Only blocks 100 and 101 are handled, so a simulation vehicle with an id such as 200005
        // is passed over.
        if (v->anmIndex < 0 || (block != kAnmBlockPlayerTrucks && block != kAnmBlockSemitrailers)) continue;
        AnmObject* object = registry.getObject(v->anmIndex);
        if (!object) continue;
        const qvMatrix stored = storedMatrixOf(*v);
        qvNode* room = roomAfterMove(v->getRoom(), v->getM().row[3], stored.row[3]);
        float state[kVehicleStateWords];
        v->get_state(state);
        if (v == local) {
            // Without a room or a world the name is empty, which is no module name, so the object
            // stays bound where it is.
            const char* module = room && v->world ? v->netWorld()->moduleNameOf(room) : "";
            // Comparing the names first avoids binding the object again to the module it is
            // already in.
            if (isModuleName(module) && std::strcmp(module, object->moduleName()) != 0)
                registry.bindObject(module, object, 0);
            // When no room was found, null is passed and the old room name stays, while the matrix
            // and state are still renewed.
            setAnmObjRecordPlace(*object, room ? roomNameOf(room) : nullptr, stored, state);
        } else if (block == kAnmBlockSemitrailers) {
            setAnmObjRecordPlace(*object, room ? roomNameOf(room) : nullptr, stored, state);
        } else {
            // Trucks other than the followed one keep their stored room name and module; just the
            // matrix and state follow the vehicle.
            setAnmObjRecordPose(*object, stored, state);
        }
    }
    storeRoadsidePlaces(registry);
}
