// The helicopter's data block.
#include "vehicles/helicopters/copter_record.h"

#include <cstring>

#include "moving/wire_vectors.h"

namespace {

// Cutting at 31 characters keeps one byte of the field for the zero that readName requires.
void writeName(platform::ByteWriter& w, const std::string& name) {
    w.fixedString(name.substr(0, kCopterNameSize - 1), kCopterNameSize);
}

// A field without a zero is refused, as the name would have no end; bytes after the first zero are
// ignored.
bool readName(platform::ByteReader& r, std::string* out) {
    std::span<const uint8_t> field = r.take(kCopterNameSize);
    if (field.empty()) return false;
    const void* end = std::memchr(field.data(), 0, field.size());
    if (!end) return false;
    *out = std::string(reinterpret_cast<const char*>(field.data()),
                       static_cast<size_t>(static_cast<const uint8_t*>(end) - field.data()));
    return true;
}

}  // namespace

// The order here must match parseCopterRecord field by field, since nothing in the block marks
// them. Six 4-byte values and two 32-byte names take 88 of the 160 bytes.
std::vector<uint8_t> serialiseCopterRecord(const CopterRecord& c) {
    platform::ByteWriter w;
    w.i32(c.techIndex);
    w.i32(c.controllerState);
    w.i32(c.targetNumber);
    w.i32(c.replica);
    w.i32(c.bodyWord);
    writeWireVector(w, c.V);
    writeWireVector(w, c.W);
    writeWireMatrix(w, c.M);
    w.f32(c.controllerValue);
    writeName(w, c.roomName);
    writeName(w, c.modelName);
    return w.take();
}

bool parseCopterRecord(const uint8_t* data, size_t size, CopterRecord* out) {
    if (!data || size != static_cast<size_t>(kCopterRecordSize)) return false;
    platform::ByteReader r(data, size);
    // Filled as a local copy, so a block that fails leaves *out untouched.
    CopterRecord c;
    c.techIndex = r.i32();
    c.controllerState = r.i32();
    c.targetNumber = r.i32();
    c.replica = r.i32();
    c.bodyWord = r.i32();
    c.V = readWireVector(r);
    c.W = readWireVector(r);
    c.M = readWireMatrix(r);
    c.controllerValue = r.f32();
    if (!readName(r, &c.roomName) || !readName(r, &c.modelName) || !r.ok()) return false;
    *out = std::move(c);
    return true;
}
