// Sound blocks from anywhere: the parser must stay inside the block, and
// what it accepts must be playable through SoundLib's table.
#include "sound/sound_lib.h"
#include "sound/wave_block.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy, so any read past the end is caught by the sanitizer.
    std::vector<uint8_t> block(data, data + size);
    WaveBlock wave;
    WaveBlockKind kind = parseWaveBlock(block.data(), block.size(), &wave);
    if (kind != WaveBlockKind::Refused) {
        const uint8_t* end = block.data() + block.size();
        if (wave.data < block.data() || wave.data + wave.size > end || wave.size == 0) std::abort();
        if (kind == WaveBlockKind::Wave && wave.format.blockAlign == 0) std::abort();
    }
    static bool tableMade = soundLibCreateTable(1) == 1;
    if (tableMade && size > 0) {
        soundLibLoadSample(0, block.data(), static_cast<int>(block.size()));
        soundLibFreeSample(0);
    }
    return 0;
}
