// Encoding and decoding the world-object records.
#include "net/world_object_record.h"

#include <cstring>
#include <string>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

using platform::ByteReader;
using platform::ByteWriter;

namespace {

// The gaps between the named fields carry no meaning.
constexpr size_t kAfterMatrix = 10;  // 120 … 129
// With the 4 bytes of a field this gives steps of ten: 130, 140, 150, 160.
constexpr size_t kAfterField = 6;    // after the push factor, priority and preset

// `out` needs kNameSize + 1 bytes, because a name that fills all 24 puts its zero at index 24.
void takeName(ByteReader& r, char* out) {
    const std::string s = r.fixedString(WorldObjectRecord::kNameSize);
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = 0;
}

}  // namespace

void WorldObjectRecord::encode(uint8_t out[kSize]) const {
    ByteWriter w;
    // strnlen stops at 24, so a full-length name goes out without a terminator.
    w.fixedString(std::string_view(module, strnlen(module, kNameSize)), kNameSize);
    w.fixedString(std::string_view(room, strnlen(room, kNameSize)), kNameSize);
    w.fixedString(std::string_view(object, strnlen(object, kNameSize)), kNameSize);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) w.f32(matrix.row[r][c]);
    w.fixedString("", kAfterMatrix);
    w.f32(pushFactor);
    w.fixedString("", kAfterField);
    w.i32(priority);
    w.fixedString("", kAfterField);
    w.i32(preset);
    w.fixedString("", kAfterField);
    w.i32(netId);
    // 164 bytes are written by now, so this fills the last 86; the copy below needs all 250 to be
    // there.
    w.fixedString("", kSize - w.size());
    std::memcpy(out, w.data().data(), kSize);
}

bool WorldObjectRecord::decode(const void* data, int length) {
    // A negative length is refused here too, before the cast to size_t could make it huge. The
    // record's fields are still untouched at this point.
    if (!data || length < kMinSize) return false;
    ByteReader r(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    takeName(r, module);
    takeName(r, room);
    takeName(r, object);
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) matrix.row[row][c] = r.f32();
    r.skip(kAfterMatrix);
    pushFactor = r.f32();
    r.skip(kAfterField);
    priority = r.i32();
    r.skip(kAfterField);
    preset = r.i32();
    r.skip(kAfterField);
    netId = r.i32();
    // The reads and skips add up to exactly 164 bytes, so a longer record's tail is ignored.
    return r.ok();
}

void encodeVisibility(uint8_t out[WorldObjectRecord::kVisibilitySize], int32_t netId, bool visible) {
    ByteWriter w;
    w.i32(netId);
    w.u8(visible ? 1 : 0);
    std::memcpy(out, w.data().data(), WorldObjectRecord::kVisibilitySize);
}
