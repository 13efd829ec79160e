// PNG files of pictures; see png_file.h.
#include "testkit/png_file.h"

#include <zlib.h>

#include <fstream>

namespace testkit {

namespace {

// Encodes pixels as a PNG in memory and, on request, writes it to disk. pngFile unpacks the pixels
// into filtered rows, deflates them with zlib and wraps the result in chunks, whose lengths and
// checksums go through bigEndian because PNG stores numbers highest byte first. An empty vector
// signals failure; writePng tests for it before opening the file, so a malformed picture does not
// truncate an existing one.
void bigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    bigEndian(out, static_cast<uint32_t>(data.size()));
    // Taken after the length, because the checksum covers the type and data but not the length
    // field.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    bigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> pngFile(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return {};
    // Each row: filter byte 0 (none), then R, G, B.
    std::vector<uint8_t> raw;
    // One filter byte and three colour bytes a pixel: a row 2 pixels wide takes 7 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    // Goes into compress2 as the buffer's capacity and comes back as the bytes used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
        Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    bigEndian(header, static_cast<uint32_t>(width));
    bigEndian(header, static_cast<uint32_t>(height));
    // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filters, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    return file;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> bytes = pngFile(width, height, pixels);
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here as false, since writing to a failed stream does nothing.
    return static_cast<bool>(out);
}

}  // namespace testkit
