// Sound files and the sound blocks of resource files read through the
// sound layer: a whole file by name, and a block of a given size at a given
// offset of an open file, at once or on demand. Sizes and offsets that run
// past the file are refused; nothing is read outside it.
//
// Input: a little-endian offset and size (4 bytes each), a flags byte (bit 0
// on demand), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/audio.h"
#include "platform/byte_reader.h"
#include "sound/sound_layer.h"
#include "testkit/temp_dir.h"

namespace {

constexpr size_t kHeaderBytes = 9;
constexpr int kEntries = 4;

bool startLayer() {
    platform::audioUseOfflineOutput(true);
    return soundProbe() == nullptr && soundInit() == nullptr && (soundCreateTable(kEntries), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    static const bool layerUp = startLayer();
    platform::ByteReader params(data, kHeaderBytes);
    const long offset = static_cast<long>(params.u32() % (size + 16));
    const int blockSize = static_cast<int>(params.u32() % (size + 16));
    const bool onDemand = (params.u8() & 1) != 0;
    dir.write("s.wav", data + kHeaderBytes, size - kHeaderBytes);

    if (auto file = readSoundFile("s.wav")) {
        if (!file->loaded() || file->size != static_cast<int>(size - kHeaderBytes)) __builtin_trap();
    }
    std::FILE* stream = std::fopen("s.wav", "rb");
    if (!stream) return 0;
    SoundFile probe;
    probe.size = blockSize;
    readSoundData(&probe, stream, offset);
    if (layerUp) {
        std::fseek(stream, offset, SEEK_SET);
        if (SoundFile* entry = soundLoadFromStream(stream, 1, blockSize, onDemand)) entry->ensureLoaded();
        soundLoad("s.wav", 2, onDemand);
        if (SoundFile* entry = soundTableEntry(2)) entry->ensureLoaded();
        // The table is freed with every entry before the stream goes.
        soundShutdown();
        soundInit();
        soundCreateTable(kEntries);
    }
    std::fclose(stream);
    return 0;
}
