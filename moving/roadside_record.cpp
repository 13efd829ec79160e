// The state record of an unloaded roadside object.
#include "moving/roadside_record.h"

#include <cstring>

#include "moving/wire_vectors.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

// Fills exactly kNameSize bytes: at most 31 characters, then at least one zero, so the fields
// after it keep their offsets. "tree" gives 4 characters and 28 zeros.
void writeName(platform::ByteWriter& w, const char* name) {
    const size_t n = strnlen(name, RoadsideRecord::kNameSize - 1);
    w.bytes(name, n);
    w.zeros(RoadsideRecord::kNameSize - n);
}

void readName(platform::ByteReader& r, char (&out)[RoadsideRecord::kNameSize]) {
    uint8_t raw[RoadsideRecord::kNameSize] = {};
    r.bytes(raw, sizeof raw);
    const size_t n = strnlen(reinterpret_cast<const char*>(raw), RoadsideRecord::kNameSize - 1);
    std::memcpy(out, raw, n);
    std::memset(out + n, 0, RoadsideRecord::kNameSize - n);
}

}  // namespace

// A null name gives an empty field. The tail is cleared to the end, so no part of a longer earlier
// name survives.
void setRoadsideName(char (&field)[RoadsideRecord::kNameSize], const char* name) {
    const size_t n = name ? strnlen(name, RoadsideRecord::kNameSize - 1) : 0;
    if (n) std::memcpy(field, name, n);
    std::memset(field + n, 0, RoadsideRecord::kNameSize - n);
}

// The order of these calls is the format, and readRoadsideRecord must repeat it: 5 * 4 + 12 + 12 +
// 48 + 2 * 32 = 156 bytes.
std::vector<uint8_t> writeRoadsideRecord(const RoadsideRecord& record) {
    platform::ByteWriter w;
    w.i32(record.aoNumber);
    w.i32(record.subtype);
    w.i32(record.guest);
    w.i32(record.scheduled);
    w.i32(record.extra);
    writeWireVector(w, record.V);
    writeWireVector(w, record.iW);
    for (const qvVector& row : record.M.row) writeWireVector(w, row);
    writeName(w, record.roomName);
    writeName(w, record.nodeName);
    return w.data();
}

// Bytes past the first 156 are ignored. Reading goes into a local copy, so on false the caller's
// record is left as it was.
bool readRoadsideRecord(const uint8_t* data, size_t size, RoadsideRecord& record) {
    if (!data || size < RoadsideRecord::kSize) return false;
    platform::ByteReader r(data, size);
    RoadsideRecord out;
    out.aoNumber = r.i32();
    out.subtype = r.i32();
    out.guest = r.i32();
    out.scheduled = r.i32();
    out.extra = r.i32();
    out.V = readWireVector(r);
    out.iW = readWireVector(r);
    for (qvVector& row : out.M.row) row = readWireVector(r);
    readName(r, out.roomName);
    readName(r, out.nodeName);
    if (!r.ok()) return false;
    record = out;
    return true;
}
