// Picture files opened from disk by name: colour tables, textures (whole,
// and header then pixels), masks (whole, and header then runs), fonts chosen
// by their extension, textures and masks used in place from the mapped
// file, and the sector reader taking the file at offsets the input gives.
// No reader may read past the file or trust its own lengths.
//
// Input: a byte choosing the texture format, four little-endian offsets and
// four counts for the sector reader (32 bytes), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/file_mapping.h"
#include "render/display_format.h"
#include "render/font.h"
#include "render/picture_reader.h"
#include "render/sector_reader.h"
#include "testkit/temp_dir.h"

namespace {

constexpr size_t kHeaderBytes = 1 + 32;
DisplayFormat fuzzFormat;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Unusable pictures are warned of: keep the log from growing run after run.
    std::remove("warn.log");
    static const int depths[] = {1, 2, 3, 4};
    fuzzFormat = DisplayFormat{};
    fuzzFormat.textureBytesPerPixel = depths[data[0] & 3];
    fuzzFormat.textureFormat = (data[0] & 4) ? kTextureFormat555 : kTextureFormat565;
    setDisplayFormatSource([] { return fuzzFormat; });
    platform::ByteReader params(data + 1, 32);
    uint64_t offsets[4];
    uint32_t counts[4];
    for (uint64_t& o : offsets) o = params.u32();
    for (uint32_t& c : counts) c = params.u32() % (2 * kSectorBufferBytes);

    const uint8_t* file = data + kHeaderBytes;
    const size_t fileSize = size - kHeaderBytes;
    for (const char* name : {"p.txr", "p.fon", "p.sft"}) dir.write(name, file, fileSize);
    const std::string folder = dir.path() + "/";

    // Colour tables are parsed for a texture format no table is built for.
    const int textureBytes = fuzzFormat.textureBytesPerPixel;
    fuzzFormat.textureBytesPerPixel = 3;
    loadPaletteFile(folder, "p.txr");
    fuzzFormat.textureBytesPerPixel = textureBytes;

    loadTextureFile(folder, "p.txr");
    Texture later("later");
    if (readTextureHeaderFile(later, folder, "p.txr")) readTexturePixelsFile(later, folder, "p.txr");
    loadMaskFile(folder, "p.txr");
    Mask mask("m");
    if (readMaskHeaderFile(mask, folder, "p.txr")) readMaskDataFile(mask, folder, "p.txr");
    for (const char* name : {"p.fon", "p.sft", "p.txr"}) loadFont(dir.file(name));

    // Mapped: the texture's pixels and the mask's runs used in place.
    platform::FileMapping mapping;
    if (mapping.openReadOnly(dir.file("p.txr"))) {
        const std::span<const uint8_t> bytes(mapping.data(), mapping.size());
        if (auto opened = PictureFile::open(dir.file("p.txr"))) {
            Texture mapped("mapped");
            readTextureChunks(mapped, *opened, bytes);
        }
        if (auto opened = PictureFile::open(dir.file("p.txr"))) {
            Mask mappedMask("mapped");
            readMask(mappedMask, *opened, opened->size(), bytes);
        }
    }

    static SectorReader sectors;  // its buffer is made once, as in the game
    sectors.open(dir.file("p.txr"));
    static std::vector<uint8_t> out(2 * kSectorBufferBytes);
    sectors.read(offsets[0], out.data(), counts[0]);
    sectors.prefetch(offsets[1], counts[1]);
    for (int i = 2; i < 4; ++i) sectors.read(offsets[i], out.data(), counts[i]);
    sectors.read(offsets[1], out.data(), counts[1]);
    sectors.close();
    setDisplayFormatSource(nullptr);
    return 0;
}
