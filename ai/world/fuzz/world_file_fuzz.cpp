// Road files read from disk: the world reader takes a file of any content
// (reporting a damaged one) and a walk of its chunks through the file
// reader never reads past a body's end or the file's.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ai/world/chunk_file.h"
#include "ai/world/rv_world.h"
#include "testkit/temp_dir.h"

namespace {

// Reads a few bytes of each chunk and walks its children as chunks too.
void walk(std::FILE* f, long limit, int depth) {
    while (std::ftell(f) < limit) {
        const long before = std::ftell(f);
        FileChunkReader chunk(f, limit);
        uint8_t head[8];
        chunk.read(head, chunk.length() < sizeof head ? chunk.length() : sizeof head);
        if (depth < 6 && chunk.ok()) walk(f, chunk.bodyEnd(), depth + 1);
        // Each chunk leaves the file past its header, or at the limit.
        if (std::ftell(f) <= before || std::ftell(f) > limit) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("fuzz.way", data, size);
    // Damage is reported to the logs: keep them from growing run after run.
    std::remove("aimsg.log");
    std::remove("warn.log");

    RvWorld world;
    world.loadWorldFile(".\\fuzz.way");

    std::FILE* f = std::fopen("fuzz.way", "rb");
    if (!f) return 0;
    const long size_ = fileLength(f);
    walk(f, size_, 0);
    std::fclose(f);
    return 0;
}
