// Reading one road file into rooms, nodes and segments.
#include "ai/world/rv_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/world/ai_report.h"
#include "platform/fs.h"

namespace {


// Builds the 64-bit pattern from two words, the one at the lower address being the low half. The
// high word is widened before the shift, because shifting a 32-bit value by 32 is undefined. The
// caller must have 8 readable bytes at `p`.
double loadF64(const uint8_t* p) {
    const uint64_t bits = static_cast<uint64_t>(loadWord(p)) | (static_cast<uint64_t>(loadWord(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Takes 24 bytes at `p` without a length check; the callers compare the chunk's length with that
// size first.
dvector3 loadPoint(const uint8_t* p) {
    return {loadF64(p), loadF64(p + 8), loadF64(p + 16)};
}

// The first character of a tag sits in its lowest byte, so 0x4D4F5247 gives "GROM". A byte outside
// printable ASCII becomes '?', which keeps a damaged tag readable in a report.
std::string tagText(uint32_t tag) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i));
        s += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return s;
}

}  // namespace

// The default room exists before any file is read, so `rooms_` is not empty even when loading
// fails, and rooms from a file start at index 1.
RvWorld::RvWorld() : routeName_(kDefaultRouteName) {
    auto room = std::make_unique<WorldRoom>();
    room->name = kDefaultRoomName;
    rooms_.push_back(std::move(room));
}

// Nothing is cleared here: a second load on the same object adds its rooms and module names to
// those already held, and the first recorded damage stays.
int RvWorld::loadWorldFile(const char* path) {
    if (!path) return -1;
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) return -1;
    // The size is looked at first: a file padded far past any road file is
    // read as empty (the default room only), never taken into memory.
    const int64_t size = platform::bytesLeftWithin(f, kMaxRoadFileBytes, path);
    std::vector<uint8_t> image(size > 0 ? static_cast<size_t>(size) : 0);
    const size_t got = image.empty() ? 0 : std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    // A read that ends early leaves fewer bytes than the size promised; trimming the image keeps
    // the parser from taking the zero-filled rest for file data.
    image.resize(got);
    if (size < 0) {
        AI_REPORT(0, kAiSeverityWarning, "Road file not read: its size is beyond any road file's", path, "");
        return 0;
    }
    readWorldChunks(image.data(), image.size());
    if (damaged()) AI_REPORT(0, kAiSeverityWarning, "Damaged road file", path, damage_.c_str());
    return 0;
}

// Only the first fault is kept, since later ones are often consequences of it.
void RvWorld::markDamaged(const char* what, uint32_t tag) {
    if (damage_.empty()) damage_ = std::string(what) + " in " + tagText(tag);
}

// Called right after each chunk reader is built. It records a fault but does not stop the parse;
// the caller goes on with whatever the reader could reach.
void RvWorld::check(const MemChunkReader& chunk) {
    if (chunk.ok() || !damage_.empty()) return;
    if (!chunk.shortHeader()) {
        markDamaged("chunk cut short or running past its parent", chunk.tag());
        return;
    }
    // Only the bytes that were there are named: a cut header has no tag of
    // its own.
    const uint32_t n = chunk.headerBytes();
    damage_ = "short chunk header of " + std::to_string(n) + " of its " + std::to_string(kChunkHeaderSize) +
              " bytes";
    // At most the first four header bytes belong to the tag, so a header cut after 2 bytes shows
    // two characters, and one cut after 6 shows four.
    if (n > 0) damage_ += " (\"" + tagText(chunk.tag()).substr(0, std::min<uint32_t>(n, 4)) + "\")";
}

// On an overlong name `out` is left as it was. A name that fills its field with no NUL is accepted
// whole, because `strnlen` stops at the chunk's length.
bool RvWorld::readText(const MemChunkReader& chunk, size_t field, std::string& out) {
    if (chunk.length() > field) {
        markDamaged("name longer than its field", chunk.tag());
        return false;
    }
    const char* text = reinterpret_cast<const char*>(chunk.body());
    out.assign(text, strnlen(text, chunk.length()));
    return true;
}

// One cursor is shared by reference through all nested readers, so each level resumes where the
// level below stopped. Only the first top-level chunk is examined, and one with another tag adds
// nothing.
int RvWorld::readWorldChunks(const uint8_t* data, size_t size) {
    using namespace road_tags;
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    if (size == 0) return 0;
    MemChunkReader top(cursor, end);
    check(top);
    if (top.tag() == GDAT) {
        readGdat(top, cursor);
    } else if (top.tag() == WTWR) {
        while (top.more()) {
            MemChunkReader child(cursor, top.bodyEnd());
            check(child);
            if (child.tag() == MNAM) {
                std::string name;
                if (readText(child, kRoadNameField, name)) moduleNames_.push_back(std::move(name));
            } else if (child.tag() == GDAT) {
                readGdat(child, cursor);
            }
        }
    }
    return 0;
}

void RvWorld::readGdat(MemChunkReader& gdat, const uint8_t*& cursor) {
    while (gdat.more()) {
        MemChunkReader child(cursor, gdat.bodyEnd());
        check(child);
        if (child.tag() == road_tags::GROM) readRoom(child, cursor);
    }
}

void RvWorld::readRoom(MemChunkReader& grom, const uint8_t*& cursor) {
    auto room = std::make_unique<WorldRoom>();
    if (grom.more()) {
        // The first child names the room when it is an "RNAM"; it is
        // consumed whatever it is.
        MemChunkReader first(cursor, grom.bodyEnd());
        check(first);
        if (first.tag() == road_tags::RNAM) readText(first, kRoadNameField, room->name);
    }
    // The reference stays good after the move into `rooms_`: the room lives on the heap, and
    // growing the vector moves only its pointer.
    WorldRoom& added = *room;
    rooms_.push_back(std::move(room));
    while (grom.more()) readRoomItemChunk(added, cursor, grom.bodyEnd());
}

void RvWorld::readRoomItemChunk(WorldRoom& room, const uint8_t*& cursor, const uint8_t* limit) {
    MemChunkReader item(cursor, limit);
    check(item);
    if (item.tag() == road_tags::RNOD) {
        readNode(room, item, cursor);
    } else if (item.tag() == road_tags::RSEG) {
        readSegments(room, item, cursor);
    }
}

void RvWorld::readNode(WorldRoom& room, MemChunkReader& rnod, const uint8_t*& cursor) {
    using namespace road_tags;
    auto node = std::make_unique<WorldNode>();
    // The first child is the only place a name is looked for. It is used up here whatever its tag,
    // so the loop below starts at the second child and ignores a later "NNAM".
    if (rnod.more()) {
        MemChunkReader first(cursor, rnod.bodyEnd());
        check(first);
        if (first.tag() == NNAM) readText(first, kRoadNameField, node->name);
    }
    WorldNode& n = *node;
    room.nodes.push_back(std::move(node));
    while (rnod.more()) {
        MemChunkReader child(cursor, rnod.bodyEnd());
        check(child);
        if (child.tag() == POSN) {
            if (child.length() < 24) {
                markDamaged("body too short", child.tag());
                // Skipping with `continue` needs no cursor step, as `child` itself works on the
                // shared cursor and its scope ends here.
                continue;
            }
            n.position = loadPoint(child.body());
        } else if (child.tag() == ORTN) {
            // Twelve doubles of 8 bytes make 96; a longer body is accepted and its tail ignored.
            if (child.length() < 96) {
                markDamaged("body too short", child.tag());
                continue;
            }
            for (size_t i = 0; i < n.frame.size(); ++i) n.frame[i] = loadF64(child.body() + 8 * i);
            // The origin in the last three values also becomes the position, so between "POSN" and
            // "ORTN" the later chunk decides `position`. A later "POSN" does not alter `frame`.
            n.position = {n.frame[9], n.frame[10], n.frame[11]};
            n.hasFrame = true;
        } else if (child.tag() == FLAG) {
            if (child.length() < 4) {
                markDamaged("body too short", child.tag());
                continue;
            }
            n.flags = loadWord(child.body());
        }
    }
}

void RvWorld::readSegments(WorldRoom& room, MemChunkReader& rseg, const uint8_t*& cursor) {
    using namespace road_tags;
    // The segment that following data chunks belong to. It starts null for each "RSEG", so data
    // cannot attach to a segment of an earlier one. The room owns the object.
    WorldSegment* last = nullptr;
    while (rseg.more()) {
        MemChunkReader child(cursor, rseg.bodyEnd());
        check(child);
        const uint32_t tag = child.tag();
        if (tag == ATTR) {
            if (child.length() < 16) {
                markDamaged("body too short", tag);
                continue;
            }
            auto segment = std::make_unique<WorldSegment>();
            uint32_t attributes = loadWord(child.body());
            // Kind B is the fallback: 0x4 becomes 0x6, while 0x1 and 0x3 stay as they are.
            if (!(attributes & kSegmentKindA)) attributes |= kSegmentKindB;
            segment->attributes = attributes;
            segment->value = loadF64(child.body() + 4);
            segment->segmentClass = static_cast<int32_t>(loadWord(child.body() + 12));
            last = segment.get();
            room.segments.push_back(std::move(segment));
        } else if (tag == RTEN || tag == VDAT || tag == WDTH) {
            if (!last) {
                markDamaged("segment data before its attributes", tag);
                continue;
            }
            if (tag == RTEN) {
                std::string name;
                if (readText(child, kRouteNameField, name)) last->routeNames.push_back(std::move(name));
            } else if (tag == VDAT) {
                if (child.length() < 4) {
                    markDamaged("body too short", tag);
                    continue;
                }
                const int32_t count = static_cast<int32_t>(loadWord(child.body()));
                // An empty or negative count is passed over without being marked as damage.
                if (count <= 0) continue;
                // Dividing the bytes left avoids overflow in a multiplication and bounds the
                // reserve below. A 100-byte body holds (100 - 4) / 24 = 4 points, so a count of 5
                // drops the whole list.
                if (static_cast<uint64_t>(count) > (child.length() - 4) / 24) {
                    markDamaged("point count larger than its body", tag);
                    continue;
                }
                last->points.reserve(last->points.size() + static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i)
                    last->points.push_back(loadPoint(child.body() + 4 + 24 * i));
            } else {
                // The count comes from the length alone. A 20-byte body yields two widths and is
                // then marked damaged for its 4 odd bytes; unlike a bad point list, the whole
                // values are kept.
                const uint32_t count = child.length() / 8;
                for (uint32_t i = 0; i < count; ++i) last->widths.push_back(loadF64(child.body() + 8 * i));
                if (child.length() % 8 != 0) markDamaged("width list not a whole number of values", tag);
            }
        }
    }
}
