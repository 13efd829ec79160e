// Feeds arbitrary bytes to the road-file reader and to a plain walk of the
// chunk tree; neither may read outside the bytes given.
#include <cstddef>
#include <cstdint>

#include "ai/world/chunk_file.h"
#include "ai/world/rv_world.h"

namespace {

void walk(const uint8_t*& cursor, const uint8_t* limit, int depth) {
    while (cursor < limit) {
        MemChunkReader r(cursor, limit);
        if (depth < 8 && r.length() >= kChunkHeaderSize) {
            const uint8_t* inner = r.body();
            walk(inner, r.bodyEnd(), depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RvWorld world;
    world.readWorldChunks(data, size);
    const uint8_t* cursor = data;
    walk(cursor, data + size, 0);
    return 0;
}
