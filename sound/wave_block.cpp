// Chunk search over a sound block. A chunk id is looked for at every even
// offset of a range; the first place it turns up decides, and its declared
// length must fit the bytes left in that range.
#include "sound/wave_block.h"

#include "platform/byte_reader.h"

#include <cstring>

namespace {

constexpr uint32_t kRawRate = 11025;

struct Chunk {
    size_t body = 0;  // offset of the chunk's body in the block
    uint32_t size = 0;
};

enum class Found { Yes, No, Bad };

// Looks for `id` in [begin, end) of the block.
Found findChunk(const uint8_t* block, size_t begin, size_t end, const char* id, Chunk* out) {
    for (size_t at = begin; at + 4 <= end; at += 2) {
        if (std::memcmp(block + at, id, 4) != 0) continue;
        if (end - at < 8) return Found::Bad;
        platform::ByteReader r(block + at + 4, 4);
        uint32_t size = r.u32();
        size_t left = end - (at + 8);
        if (size > left || left <= 3) return Found::Bad;
        out->body = at + 8;
        out->size = size;
        return Found::Yes;
    }
    return Found::No;
}

size_t padded(uint32_t size) {
    return static_cast<size_t>(size) + (size & 1u);
}

bool playable(const platform::WaveFormat& f) {
    return f.formatTag == platform::kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec != 0 &&
           f.blockAlign == f.channels * f.bitsPerSample / 8;
}

}  // namespace

platform::WaveFormat rawSampleFormat() {
    return platform::pcmFormat(kRawRate, 8, 1);
}

WaveBlockKind parseWaveBlock(const uint8_t* block, size_t size, WaveBlock* out) {
    *out = WaveBlock{};
    if (!block || size == 0) return WaveBlockKind::Refused;

    Chunk riff;
    Found found = findChunk(block, 0, size, "RIFF", &riff);
    if (found == Found::No || (found == Found::Yes && std::memcmp(block + riff.body, "WAVE", 4))) {
        // Not a WAVE file (a RIFF of another form counts as raw data too).
        out->data = block;
        out->size = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
        out->format = rawSampleFormat();
        return WaveBlockKind::Raw;
    }
    // A "RIFF" whose length does not fit is a damaged file, not raw data.
    if (found == Found::Bad) return WaveBlockKind::Refused;

    const size_t riffEnd = riff.body + riff.size;
    Chunk fmt;
    if (findChunk(block, riff.body + 4, riffEnd, "fmt ", &fmt) != Found::Yes || fmt.size < 16)
        return WaveBlockKind::Refused;
    platform::ByteReader r(block + fmt.body, fmt.size);
    platform::WaveFormat f;
    f.formatTag = r.u16();
    f.channels = r.u16();
    f.samplesPerSec = r.u32();
    f.avgBytesPerSec = r.u32();
    f.blockAlign = r.u16();
    f.bitsPerSample = r.u16();
    if (!r.ok() || !playable(f)) return WaveBlockKind::Refused;

    size_t afterFmt = fmt.body + padded(fmt.size);
    if (afterFmt > riffEnd) afterFmt = riffEnd;
    Chunk data;
    if (findChunk(block, afterFmt, riffEnd, "data", &data) != Found::Yes) return WaveBlockKind::Refused;
    if (data.size < f.blockAlign) return WaveBlockKind::Refused;

    out->data = block + data.body;
    out->size = data.size;
    out->format = f;
    return WaveBlockKind::Wave;
}
