// The device's picture: read, saved and counted.
#include "e2e/driver/screen_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/display_device.h"
#include "platform/gfx.h"

namespace e2e {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A PNG chunk: length, type, data, and the CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + from, static_cast<uInt>(out.size() - from));
    putU32(out, static_cast<uint32_t>(crc));
}

struct Bounds {
    int x0, y0, x1, y1;
};

Bounds boundsOf(const ScreenPicture& p, const PictureRegion& r) {
    auto clampTo = [](double v, int n) { return std::clamp(static_cast<int>(v * n), 0, n); };
    return {clampTo(r.left, p.width), clampTo(r.top, p.height), clampTo(r.right, p.width),
            clampTo(r.bottom, p.height)};
}

}  // namespace

ScreenPicture grabScreen() {
    ScreenPicture picture;
    if (!d3dDevice) return picture;
    picture.pixels = d3dDevice->readTarget();
    picture.width = d3dDevice->width();
    picture.height = d3dDevice->height();
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) picture = {};
    return picture;
}

bool savePng(const ScreenPicture& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    // Rows of a filter byte (none) and the RGB triples.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(picture.height) * (1 + 3 * static_cast<size_t>(picture.width)));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.at(x, y);
            raw.insert(raw.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c)});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(picture.width));
    putU32(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    return out && std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
}

int countPixels(const ScreenPicture& picture, const ColourTest& test, const PictureRegion& region) {
    const Bounds b = boundsOf(picture, region);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const uint32_t c = picture.at(x, y);
            if (test(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)))
                ++n;
        }
    return n;
}

}  // namespace e2e
