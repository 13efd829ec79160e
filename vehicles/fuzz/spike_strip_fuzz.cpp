// A spike strip's event record as a module gives it (the tag's code and
// value, then its data words): never a read past the words, and a strip
// taken only within its allowed sizes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "physics/hit_records.h"
#include "render/collision_shape.h"
#include "vehicles/vehicle/vehicle_events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    TagRecord tag;
    std::memcpy(&tag.code, data, 4);
    std::memcpy(&tag.value, data + 4, 4);
    const size_t words = (size - 8) / 4;
    tag.wordCount = static_cast<int32_t>(words);
    if (words) {
        // Exactly as many words as the bytes hold: a read beyond is caught.
        tag.words = std::make_unique<uint32_t[]>(words);
        std::memcpy(tag.words.get(), data + 8, words * 4);
    }
    const SpikeStripRecord r = readSpikeStrip(eventRecordOf(&tag));
    if (r.status == SpikeStripRecord::kTaken) {
        const float len = length(r.p2 - r.p1);
        if (!(r.width >= 0.01f && r.width <= 1.5f && len >= 0.1f && len <= 100.0f)) __builtin_trap();
    }
    if (words < 8 && r.status != SpikeStripRecord::kTooShort) __builtin_trap();
    return 0;
}
