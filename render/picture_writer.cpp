// Screenshot writers.
#include "render/picture_writer.h"

#include <cstdio>

#include "engine/display_device.h"
#include "platform/byte_writer.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "render/palette.h"
#include "render/surface.h"

namespace {

// Turns a surface into a complete TGA or BMP image in memory, then writes it to an open file in
// one call. For the TGA, a surface without pixels that the 3-D device draws is read back from that
// device; the BMP has no such path and comes out black. The TGA keeps 8- and 16-bit pixels close
// to their stored form, while the BMP takes every pixel through pixelRgb. Picking a free file name
// is a separate step that touches no surface.
constexpr int kLastPhoto = 9999;
constexpr uint8_t kTopToBottom = 32;

// Red, green and blue of a surface pixel.
void pixelRgb(Surface& surface, int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t* p = surface.at(x, y);
    switch (surface.bytesPerPixel()) {
        case 1: {
            const Palette* palette = surface.palette();
            // Without a palette the index itself serves as a grey level: index 100 gives 100, 100,
            // 100.
            const uint8_t* e = palette ? palette->rgb() + p[0] * 3 : nullptr;
            r = e ? e[0] : p[0];
            g = e ? e[1] : p[0];
            b = e ? e[2] : p[0];
            return;
        }
        case 2: {
            const int v = p[0] | (p[1] << 8);
            if (surface.is555()) {
                // The shifts bring each field's top bit to bit 7 and the masks drop its
                // neighbours: pure 5-5-5 red, 0x7c00 >> 7, gives 0xf8.
                r = static_cast<uint8_t>((v >> 7) & 0xf8), g = static_cast<uint8_t>((v >> 2) & 0xf8);
            } else {
                r = static_cast<uint8_t>((v >> 8) & 0xf8), g = static_cast<uint8_t>((v >> 3) & 0xfc);
            }
            b = static_cast<uint8_t>((v << 3) & 0xf8);
            return;
        }
        default:
            b = p[0], g = p[1], r = p[2];
    }
}

bool writeAll(const std::vector<uint8_t>& bytes, std::FILE* file) {
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool visible(Surface& surface) {
    return surface.hasPixels() && surface.clipLeft() == 0 && surface.clipTop() == 0;
}

}  // namespace

namespace {

// The picture of a surface the 3-D device draws: its memory holds nothing,
// so the device's target is read (as 24-bit colour, top row first).
std::vector<uint8_t> deviceTgaBytes(const Surface& surface) {
    const int w = surface.width(), h = surface.height();
    const std::vector<uint32_t> frame = d3dDevice->readTarget();
    const int tw = d3dDevice->width();
    platform::ByteWriter out;
    out.u8(0);
    out.u8(0);
    out.u8(2);
    out.u16(0);
    out.u16(0);
    out.u8(0);
    out.u16(0);
    out.u16(0);
    out.u16(static_cast<uint16_t>(w));
    out.u16(static_cast<uint16_t>(h));
    out.u8(24);
    out.u8(kTopToBottom);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x);
            // The target may be smaller than the surface. Testing x against tw keeps a wide row
            // from running on into the next target row; pixels outside become black, so the data
            // still fills the size given in the header.
            const uint32_t rgb = x < tw && at < frame.size() ? frame[at] : 0;
            out.u8(static_cast<uint8_t>(rgb));
            out.u8(static_cast<uint8_t>(rgb >> 8));
            out.u8(static_cast<uint8_t>(rgb >> 16));
        }
    return out.take();
}

}  // namespace

std::vector<uint8_t> tgaBytes(Surface& surface) {
    // This test comes first because the path below yields no pixel rows for a surface without
    // pixels.
    if (!surface.hasPixels() && (surface.flags() & kSurfaceDevice) && d3dDevice)
        return deviceTgaBytes(surface);
    platform::ByteWriter out;
    const int bpp = surface.bytesPerPixel();
    const bool indexed = bpp == 1;
    out.u8(0);
    out.u8(indexed ? 1 : 0);
    out.u8(indexed ? 1 : 2);
    out.u16(0);
    out.u16(256);
    out.u8(24);
    out.u16(0);
    out.u16(0);
    out.u16(static_cast<uint16_t>(surface.width()));
    out.u16(static_cast<uint16_t>(surface.height()));
    out.u8(static_cast<uint8_t>(bpp == 4 ? 24 : bpp * 8));
    out.u8(kTopToBottom);
    if (indexed) {
        const Palette* palette = surface.palette();
        for (int i = 0; i < Palette::kEntries; ++i) {
            const uint8_t* e = palette ? palette->rgb() + i * 3 : nullptr;
            // TGA palettes are stored blue first. Without a palette, 256 black entries still go
            // out, because the header announces them.
            out.u8(e ? e[2] : 0);
            out.u8(e ? e[1] : 0);
            out.u8(e ? e[0] : 0);
        }
    }
    // With no pixels, or a clip origin other than 0, 0, the result is the header and any palette,
    // not an empty vector.
    if (!visible(surface)) return out.take();
    const bool fromDisplay565 = (surface.flags() & kSurfaceDisplay) && !surface.is555();
    for (int y = 0; y < surface.height(); ++y) {
        const uint8_t* row = surface.at(0, y);
        if (bpp == 1) {
            out.bytes(row, static_cast<size_t>(surface.width()));
        } else if (bpp == 2) {
            for (int x = 0; x < surface.width(); ++x) {
                uint16_t p = static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
                // Red and green move down one bit and green loses its lowest, while blue stays:
                // pure green 0x07e0 becomes 0x03e0, and white 0xffff becomes 0x7fff.
                if (fromDisplay565) p = static_cast<uint16_t>(((p >> 1) & 0x7fe0) | (p & 0x1f));
                out.u16(p);
            }
        } else {
            for (int x = 0; x < surface.width(); ++x) out.bytes(row + x * 4, 3);
        }
    }
    return out.take();
}

bool writeTga(Surface& surface, std::FILE* file) {
    return writeAll(tgaBytes(surface), file);
}

// The 40-byte header of a 24-bit picture of w × h pixels whose rows take
// `imageBytes` together.
static void makeBitmapInfo(platform::ByteWriter& out, int w, int h, uint32_t imageBytes) {
    out.u32(40);
    out.i32(w);
    out.i32(h);
    out.u16(1);
    out.u16(24);
    out.u32(0);
    out.u32(imageBytes);
    out.i32(0);
    out.i32(0);
    out.u32(0);
    out.u32(0);
}

std::vector<uint8_t> bmpBytes(Surface& surface) {
    const int w = surface.width(), h = surface.height();
    // Rounds the row up to whole 32-bit words: for w = 5, (120 + 31) / 32 * 4 = 16 bytes, 15 of
    // pixels and 1 of padding.
    const uint32_t rowBytes = static_cast<uint32_t>((w * 24 + 31) / 32 * 4);
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
    constexpr uint32_t kHeaders = 14 + 40;
    platform::ByteWriter out;
    out.text("BM");
    out.u32(kHeaders + imageBytes);
    out.u16(0);
    out.u16(0);
    out.u32(kHeaders);
    makeBitmapInfo(out, w, h, imageBytes);
    const bool have = visible(surface);
    // A positive height in the BMP header means the bottom row is stored first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (have) pixelRgb(surface, x, y, r, g, b);
            out.u8(b);
            out.u8(g);
            out.u8(r);
        }
        out.zeros(rowBytes - static_cast<uint32_t>(w) * 3);
    }
    return out.take();
}

bool writeScreenBmp(Surface& surface, std::FILE* file) {
    return writeAll(bmpBytes(surface), file);
}

std::string nextPhotoName(const std::string& folder, int& counter) {
    char name[32];
    for (; counter < kLastPhoto; ++counter) {
        std::snprintf(name, sizeof name, "photo%04d.tga", counter);
        const std::string path = folder + name;
        // Returning here skips the increment, so counter still holds the returned number; the next
        // call moves past it only once that file exists.
        if (!platform::fileExists(path)) return path;
    }
    return std::string();
}
