// Sound data blocks: a RIFF WAVE file held in memory, or raw 8-bit mono
// samples when the block holds no WAVE chunk.
#pragma once

#include "platform/audio.h"

#include <cstddef>
#include <cstdint>

enum class WaveBlockKind {
    Wave,     // PCM data and format taken from the block's WAVE chunk
    Raw,      // no WAVE chunk: the whole block is 8-bit mono at 11025 Hz
    Refused,  // a WAVE chunk that lies about its lengths, is not playable PCM or has no data
};

struct WaveBlock {
    const uint8_t* data = nullptr;  // inside the block
    uint32_t size = 0;
    platform::WaveFormat format;
};

// The format raw blocks play in.
platform::WaveFormat rawSampleFormat();

// Finds the sample inside `block`. Every chunk length is checked against the
// bytes that hold it; nothing outside [block, block + size) is read.
WaveBlockKind parseWaveBlock(const uint8_t* block, size_t size, WaveBlock* out);
