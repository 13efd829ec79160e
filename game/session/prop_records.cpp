/*
 * Turns prop and radar records into byte strings of a fixed layout and back, and does the same for
 * the short id-and-value message. Each writer and its reader go through the fields in the same
 * order, so a change to one needs the same change in the other and in the size constants. The
 * record readers fill a local record first, so a failed read leaves the caller's record as it was.
 */
#include "game/session/prop_records.h"

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

namespace {

void writeNames(platform::ByteWriter& w, const PropRecord& r) {
    // Cut to 31 characters so that the terminator still fits into the 32-byte field; `readNames`
    // refuses a name that fills it.
    w.fixedString(r.moduleName.substr(0, PropRecord::kNameSize - 1), PropRecord::kNameSize);
    w.fixedString(r.nodeName.substr(0, PropRecord::kNameSize - 1), PropRecord::kNameSize);
}

// Both names, each terminated within its field.
bool readNames(platform::ByteReader& r, PropRecord& out) {
    out.moduleName = r.fixedString(PropRecord::kNameSize);
    out.nodeName = r.fixedString(PropRecord::kNameSize);
    return r.ok() && out.moduleName.size() < PropRecord::kNameSize &&
           out.nodeName.size() < PropRecord::kNameSize;
}

}  // namespace

std::vector<uint8_t> writePropRecord(const PropRecord& r) {
    platform::ByteWriter w;
    w.i32(r.id);
    w.i32(r.state);
    w.i32(r.live);
    writeNames(w, r);
    return w.take();
}

std::vector<uint8_t> writeRadarRecord(const PropRecord& r) {
    platform::ByteWriter w;
    w.i32(r.id);
    w.i32(r.live);
    writeNames(w, r);
    return w.take();
}

bool readPropRecord(const uint8_t* data, size_t size, PropRecord& out) {
    if (!data || size != PropRecord::kSize) return false;
    platform::ByteReader r(data, size);
    PropRecord got;
    got.id = r.i32();
    got.state = r.i32();
    got.live = r.i32();
    if (!readNames(r, got)) return false;
    out = std::move(got);
    return true;
}

// The state is not stored, so a successful read puts the default 0 into `out.state`, whatever it
// held before.
bool readRadarRecord(const uint8_t* data, size_t size, PropRecord& out) {
    if (!data || size != PropRecord::kRadarSize) return false;
    platform::ByteReader r(data, size);
    PropRecord got;
    got.id = r.i32();
    got.live = r.i32();
    if (!readNames(r, got)) return false;
    out = std::move(got);
    return true;
}

std::vector<uint8_t> encodeObjectState(int32_t id, int32_t value) {
    platform::ByteWriter w;
    w.i32(id);
    w.i32(value);
    return w.take();
}

bool decodeObjectState(const uint8_t* data, size_t size, int32_t& id, int32_t& value) {
    // Unlike the records, a longer buffer is accepted: the bytes after the first 8 are ignored.
    if (!data || size < 8) return false;
    platform::ByteReader r(data, size);
    id = r.i32();
    value = r.i32();
    return r.ok();
}
