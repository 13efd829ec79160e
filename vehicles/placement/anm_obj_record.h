// AnmObjRecord: the placement record of a vehicle's world object (the
// trucks of players, semitrailers, the vehicles of the simulation's
// players). It is the data block of the object in the world room's
// registry and goes into the saved game's "anm" stream, so its 300 bytes
// are a stored format: little-endian, no padding, field by field.
//
//   0 model number (1000 × cluster variant + tech index)
//   4 object number (anm id mod 1000; 0 for another station's object)
//   8 network id of a replicated object (0 otherwise)
//  12 replication role (0 ordinary, 1 a replay's own truck, 2 another
//     station's truck in a live game)
//  16 room name, 32 bytes, NUL-terminated
//  48 the vehicle's 49-word state block
// 244 damage (float)
// 248 world matrix: rotation rows, then translation (12 floats)
// 296 the driving player's word (see storedPlayerWord), -1 for none
//
// While the object is loaded the vehicle is the truth and the record lags
// behind; while it is unloaded the record is the truth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "engine/math.h"
#include "vehicles/vehicle/vehicle_damage.h"

class AnmObject;

constexpr int kAnmObjRecordSize = 300;
constexpr int kAnmRoomNameSize = 32;
constexpr int kAnmModelVariantStep = 1000;  // model number = step × variant + tech index
constexpr int kAnmModelVariants = 6;        // cluster variants 0..5

// Anm id blocks (id / 1000) of vehicle objects.
constexpr int kAnmBlockPlayerTrucks = 100;  // the local player's truck is 100000 + its number
constexpr int kAnmBlockSemitrailers = 101;
constexpr int kAnmBlockSimVehicles = 200;  // 200 + vehicle class
constexpr int kAnmBlockCopters = 300;
constexpr int kAnmIdsPerBlock = 1000;

struct AnmObjRecord {
    int32_t model = 0;
    int32_t number = 0;
    int32_t netId = 0;
    int32_t netRole = 0;
    std::string roomName;  // at most 31 characters are stored
    std::array<float, kVehicleStateWords> state{};
    float damage = 0;
    qvMatrix matrix;
    PlayerId player = noPlayer();

    // An empty record: the reset state block, no player.
    AnmObjRecord();
    // Every field. A null state gives the reset state block, otherwise its
    // 49 words are copied.
    AnmObjRecord(int32_t model, int32_t number, const std::string& roomName, const qvMatrix& matrix,
                 PlayerId player, const float* state, float damage, int32_t netId, int32_t netRole);

    int techIndex() const { return model % kAnmModelVariantStep; }
    int variant() const { return model / kAnmModelVariantStep; }
};

// The player as the record stores it: the handle's slot in the low 16 bits
// and the low 16 bits of its generation above, -1 for no player.
int32_t storedPlayerWord(PlayerId player);
// The player a stored word names: the live handle when the slot still holds
// a player of that generation, else a handle that `checkPlayerId` finds
// stale; -1 gives no player.
PlayerId playerFromStoredWord(int32_t word);

// The 300 bytes (written into `out`, or returned).
void writeAnmObjRecord(const AnmObjRecord& record, uint8_t out[kAnmObjRecordSize]);
std::vector<uint8_t> serialiseAnmObjRecord(const AnmObjRecord& record);

// Reads a stored record and checks it: exactly 300 bytes, a room name that
// ends within its 32 bytes, a tech index below `techCount`, a cluster
// variant 0..5, and numbers only in the matrix, the state block and the
// damage. Null when the record is taken, else what was wrong with it.
const char* readAnmObjRecord(const uint8_t* data, size_t size, int techCount, AnmObjRecord* out);
// The object's data block read as above; a refused record is reported as a
// warning naming the object, and the caller keeps the object as data only.
bool loadAnmObjRecord(const AnmObject& object, int techCount, AnmObjRecord* out);
