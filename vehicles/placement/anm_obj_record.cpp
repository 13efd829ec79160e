// The vehicle object's placement record.
#include "vehicles/placement/anm_obj_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/world/player_list.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "moving/wire_vectors.h"

namespace {

// As unsigned bits this is 0xffffffff, slot and generation both 0xffff, so that pair is reserved
// for "no player".
constexpr int32_t kNoPlayerWord = -1;
constexpr uint32_t kLow16 = 0xffffu;

bool finiteMatrix(const qvMatrix& m) {
    for (const qvVector& row : m.row)
        if (!isFiniteVector(row)) return false;
    return true;
}

}  // namespace

// A fresh record gets the vehicle's reset state, the same block the full constructor uses when it
// is given none.
AnmObjRecord::AnmObjRecord() {
    _Vehicle_reset_state(state.data());
}

AnmObjRecord::AnmObjRecord(int32_t model, int32_t number, const std::string& roomName, const qvMatrix& matrix,
                           PlayerId player, const float* stateBlock, float damage, int32_t netId,
                           int32_t netRole)
    : model(model),
      number(number),
      netId(netId),
      netRole(netRole),
      roomName(roomName.substr(0, kAnmRoomNameSize - 1)),
      damage(damage),
      matrix(matrix),
      player(player) {
    // A block that is given must hold at least kVehicleStateWords floats; its length can't be
    // checked here.
    if (stateBlock)
        std::memcpy(state.data(), stateBlock, sizeof(float) * kVehicleStateWords);
    else
        _Vehicle_reset_state(state.data());
}

int32_t storedPlayerWord(PlayerId player) {
    if (player == noPlayer() || player.slot < 0) return kNoPlayerWord;
    // The slot goes in the low half and the low 16 bits of the generation in the high half: slot 3
    // of generation 2 gives 0x00020003, or 131075.
    const uint32_t word =
        (static_cast<uint32_t>(player.slot) & kLow16) | ((player.generation & kLow16) << 16);
    return static_cast<int32_t>(word);
}

PlayerId playerFromStoredWord(int32_t word) {
    if (word == kNoPlayerWord) return noPlayer();
    const uint32_t bits = static_cast<uint32_t>(word);
    const int32_t slot = static_cast<int32_t>(bits & kLow16);
    const uint32_t generation = bits >> 16;
    // The word holds only 16 bits of the generation, so only those are compared. Generation
    // 0x10002 was stored as 2 and matches here; the live player's handle is returned with its full
    // generation.
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p))
        if (p.slot == slot && (p.generation & kLow16) == generation) return p;
    // No live player answers the word: this handle is stale, since a slot
    // of that generation would have matched above.
    return PlayerId{slot, generation};
}

void writeAnmObjRecord(const AnmObjRecord& r, uint8_t out[kAnmObjRecordSize]) {
    // The copy relies on the serialised record being exactly kAnmObjRecordSize bytes; a field
    // added there needs the constant changed too.
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(r);
    std::memcpy(out, bytes.data(), kAnmObjRecordSize);
}

std::vector<uint8_t> serialiseAnmObjRecord(const AnmObjRecord& r) {
    platform::ByteWriter w;
    // The order and widths of these writes are the format: readAnmObjRecord takes the fields in
    // the same order, so a change here must be made there as well.
    w.i32(r.model);
    w.i32(r.number);
    w.i32(r.netId);
    w.i32(r.netRole);
    // At most 31 characters, so that the terminator always fits.
    w.fixedString(std::string_view(r.roomName).substr(0, kAnmRoomNameSize - 1), kAnmRoomNameSize);
    for (float word : r.state) w.f32(word);
    w.f32(r.damage);
    writeWireMatrix(w, r.matrix);
    w.i32(storedPlayerWord(r.player));
    return w.take();
}

const char* readAnmObjRecord(const uint8_t* data, size_t size, int techCount, AnmObjRecord* out) {
    // The size must match exactly; a longer block is refused just like a shorter one.
    if (!data || size != static_cast<size_t>(kAnmObjRecordSize)) return "the record is not 300 bytes";
    platform::ByteReader r(data, size);
    // Everything is read into a local record and moved to out only after the last check, so a
    // refusal leaves the caller's record unchanged.
    AnmObjRecord c;
    c.model = r.i32();
    c.number = r.i32();
    c.netId = r.i32();
    c.netRole = r.i32();
    const std::span<const uint8_t> name = r.take(kAnmRoomNameSize);
    const void* end = std::memchr(name.data(), 0, name.size());
    // The end must lie within the name's own field; otherwise making the string would run on into
    // the state words.
    if (!end) return "the room name has no end";
    c.roomName.assign(reinterpret_cast<const char*>(name.data()),
                      static_cast<size_t>(static_cast<const uint8_t*>(end) - name.data()));
    for (float& word : c.state) word = r.f32();
    c.damage = r.f32();
    c.matrix = readWireMatrix(r);
    c.player = playerFromStoredWord(r.i32());
    // The reader is asked once, after the last read and before the values are judged, so that a
    // short read is reported as such and not as a bad value.
    if (!r.ok()) return "the record is cut";
    // The upper bound is exclusive: with 4 tech records the indexes 0 to 3 pass. A count of 0
    // refuses every record.
    if (c.techIndex() < 0 || c.techIndex() >= techCount) return "the tech index is outside the tech records";
    if (c.variant() < 0 || c.variant() >= kAnmModelVariants) return "the cluster variant is outside 0..5";
    // Any bit pattern can arrive as a float, so NaN and infinity are turned away here, before they
    // can spread through the vehicle's motion.
    if (!finiteMatrix(c.matrix)) return "the matrix holds a value that is no number";
    for (float word : c.state)
        if (!std::isfinite(word)) return "the state block holds a value that is no number";
    if (!std::isfinite(c.damage)) return "the damage is no number";
    *out = std::move(c);
    // Null means success; any other return is the reason for the refusal.
    return nullptr;
}

// Turns the reader's reason into a logged warning with the object's id and a plain true or false.
// A message too long for the buffer is cut, not overrun.
bool loadAnmObjRecord(const AnmObject& object, int techCount, AnmObjRecord* out) {
    const char* fault = readAnmObjRecord(object.data.data(), object.data.size(), techCount, out);
    if (!fault) return true;
    char text[160];
    std::snprintf(text, sizeof text, "placement record of world object %d refused: %s", object.id, fault);
    warning(text, object.id);
    return false;
}
