// Readers of colour tables, TGA textures with extension chunks, and masks.
#include "render/picture_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/warning_log.h"
#include "render/display_format.h"

namespace {

// Compares exactly four bytes; tags read from a file have no terminating zero.
bool tagIs(const char* tag, const char* want) {
    return std::memcmp(tag, want, 4) == 0;
}

// Lets a failing path set the code and return in one statement. `T` may be `nullptr_t`, which then
// converts to the caller's pointer type.
template <typename T>
T fail(int code, T result) {
    setPictureError(code);
    return result;
}

// Rounds up to a multiple of four, the spacing of chunks: 5 gives 8, and 8 stays 8.
uint64_t padded(uint64_t n) {
    return (n + 3) & ~uint64_t{3};
}

// ---- colour tables ----

// Reads `count` tables of `bytesEach` bytes of the given width into a kind.
bool readTables(PictureFile& file, Palette& palette, Palette::TableKind kind, int count, int levels,
                int width, uint64_t available) {
    const uint64_t entries = width == 2 ? Palette::kEntries16 : Palette::kEntries;
    // For fog and intensity `levels` is 1. At width 2 such a table takes 65536 bytes.
    const uint64_t bytesEach = static_cast<uint64_t>(levels) * entries * width;
    // Checked before allocating, so a damaged count can't ask for more memory than the chunk has
    // bytes. The limits on count and levels also keep the product within 64 bits.
    if (count <= 0 || levels <= 0 || levels > 256 || bytesEach * static_cast<uint64_t>(count) > available) {
        return fail(kPictureUnsupported, false);
    }
    if (!palette.allocateTables(kind, count, levels, width)) return fail(kPictureNoMemory, false);
    for (int t = 0; t < count; ++t) {
        uint8_t* out = palette.tableData(kind, t);
        if (!file.read(out, bytesEach)) return fail(kPictureUnsupported, false);
        if (width == 2) {
            // Stored little-endian; turned into native 16-bit entries.
            uint16_t* out16 = reinterpret_cast<uint16_t*>(out);
            // Works in place because entry i is built from the very two bytes it then overwrites.
            for (uint64_t i = 0; i < bytesEach / 2; ++i) {
                out16[i] = static_cast<uint16_t>(out[i * 2] | (out[i * 2 + 1] << 8));
            }
        }
    }
    return true;
}

// ---- textures ----

struct ChunkRef {
    char tag[4] = {};
    // Absolute file position of the chunk's contents, just past its tag and length.
    uint64_t data = 0;
    // As stored, without the padding that may follow.
    uint64_t length = 0;
};

// The extension pointer of a TGA's ID field: absent, damaged, or the
// absolute position of its chunk list.
enum class Loff { None, Bad, Found };
// Looks in the ID field, right after the 18-byte header, for "LOFF", the number 4 and an offset,
// 12 bytes together. An ID with other text is None; one that starts with "LOFF" but is cut short
// or inconsistent is Bad. The file position moves, so callers seek again afterwards.
Loff findChunkList(PictureFile& file, uint64_t start, const TgaHeader& header, uint64_t& listPosition) {
    if (header.idLength < 4) return Loff::None;
    if (!file.seek(start + 18)) return Loff::Bad;
    char magic[4];
    if (!file.read(magic, 4)) return Loff::Bad;
    if (!tagIs(magic, "LOFF")) return Loff::None;
    int32_t four = 0, offset = 0;
    if (header.idLength < 12 || !file.readI32(four) || four != 4 || !file.readI32(offset) || offset < 0) {
        return Loff::Bad;
    }
    // The offset counts from the start of the TGA, not of the file, so a picture embedded at 1000
    // with offset 5000 has its list at 6000.
    listPosition = start + static_cast<uint64_t>(offset);
    return listPosition <= file.size() ? Loff::Found : Loff::Bad;
}

// Reads the chunk list at `position` up to its first tag that is none of
// "LVLS", "LVMP", "PFRM" (or the end of the file). False when a chunk's
// length runs past the file.
bool readChunkList(PictureFile& file, uint64_t position, std::vector<ChunkRef>& chunks) {
    // Each pass needs 8 bytes for a tag and a length; fewer end the list without an error.
    while (file.seek(position) && file.remaining() >= 8) {
        ChunkRef c;
        uint32_t length = 0;
        if (!file.read(c.tag, 4) || !file.readU32(length)) return false;
        // Tested before the length, because bytes that follow the list needn't be a chunk at all
        // and their length would mean nothing.
        if (!tagIs(c.tag, "LVLS") && !tagIs(c.tag, "LVMP") && !tagIs(c.tag, "PFRM")) return true;
        if (length > file.remaining()) return false;
        c.data = file.position();
        c.length = length;
        chunks.push_back(c);
        position = c.data + padded(length);
        // The last chunk may lack its padding at the end of the file; that is accepted.
        if (position > file.size()) return true;
    }
    return true;
}

// Chooses the texture kind from four channel masks: red, green, blue, alpha. Answers -1 when the
// chunk is too short or the masks match no known kind.
int kindOfMasks(const ChunkRef& chunk, PictureFile& file, const std::string& name) {
    uint32_t r = 0, g = 0, b = 0, a = 0;
    if (chunk.length < 16 || !file.seek(chunk.data) || !file.readU32(r) || !file.readU32(g) ||
        !file.readU32(b) || !file.readU32(a)) {
        return -1;
    }
    if (r == 0x7c00 && g == 992 && b == 31 && a == 0) return kTextureKind555;
    if (r == 0xf800 && g == 2016 && b == 31 && a == 0) return kTextureKind565;
    if (r == 3840 && g == 240 && b == 15 && a == 61440) return kTextureKind4444;
    if (r == 0xff0000 && g == 65280 && b == 255 && a == 0) return kTextureKindRgb;
    if (r == 0xff0000 && g == 65280 && b == 255 && a == 0xff000000u) return kTextureKindRgba;
    uint32_t g2 = 0, b2 = 0;
    // The reads carry on from the four masks above, so these are the fifth and sixth fields; the
    // bump kind is recognised by them alone.
    if (chunk.length >= 24 && file.readU32(g2) && file.readU32(b2) && g2 == 65280 && b2 == 255) {
        return kTextureKindBump;
    }
    // Reported here and failed, so that the caller's own report (a resource
    // map's fatal message) decides whether the program goes on.
    const std::string text = name + " - unsupported texture format";
    warning(text.c_str(), 0);
    return -1;
}

// A provisional kind from the display's texture depth, which a "PFRM" chunk may replace. At three
// bytes a 32-bit picture is given the alpha kind, which later widens the texture to four bytes.
int initialKind(int textureBytes, int pixelBits) {
    switch (textureBytes) {
        case 1:
            return kTextureKind8;
        case 2:
            return kTextureKind555;
        case 3:
            return pixelBits == 32 ? kTextureKindRgba : kTextureKindRgb;
        case 4:
            return kTextureKindRgba;
        default:
            return kTextureKindNone;
    }
}

// Bytes of `levels` mip levels below a picture of the given size.
uint64_t mipLevelBytes(int width, int height, int bytesPerPixel, int levels) {
    // Sums levels 1 to `levels`, leaving out the full-size picture. For 64 x 64 at 2 bytes and two
    // levels: 32 x 32 x 2 + 16 x 16 x 2 = 2560. A side that shrinks to 0 adds nothing.
    uint64_t total = 0;
    for (int n = 1; n <= levels && n < 31; ++n) {
        total += static_cast<uint64_t>(width >> n) * static_cast<uint64_t>(height >> n) * bytesPerPixel;
    }
    return total;
}

// Expects the file to stand at the colour map. A picture without one succeeds and leaves the
// texture's palette untouched.
bool readColourMap(PictureFile& file, const TgaHeader& header, Texture& texture) {
    if (header.colourMapType == 0) return true;
    if (header.colourMapEntryBits != 24 || header.colourMapLength > 256) return false;
    Palette& palette = texture.ensurePalette();
    for (int i = 0; i < header.colourMapLength; ++i) {
        uint8_t bgr[3];
        if (!file.read(bgr, 3)) return false;
        // Stored as blue, green, red. Slots are filled from 0 whatever `colourMapFirst` says;
        // `mapColour` subtracts it again.
        palette.setEntry(i, bgr[2], bgr[1], bgr[0]);
    }
    return true;
}

// The colour of a colour-map index, or false outside the map.
bool mapColour(const TgaHeader& header, const Palette* palette, int index, const uint8_t*& rgb) {
    // With a first index of 16 and a length of 32, index 20 reads slot 4, while 15 and 48 are
    // outside.
    if (!palette || index < header.colourMapFirst ||
        index >= header.colourMapFirst + header.colourMapLength) {
        return false;
    }
    rgb = palette->rgb() + (index - header.colourMapFirst) * 3;
    return true;
}

// The "LVMP" block: all levels at once.
bool readLevelBlock(Texture& texture, PictureFile& file, const ChunkRef& chunk, const TgaHeader& header) {
    // The block opens with four 32-bit fields. The level count isn't needed here, as both callers'
    // paths set it on the texture themselves.
    int32_t count = 0, firstWidth = 0, unused = 0, storedBytes = 0;
    if (chunk.length < 16 || !file.seek(chunk.data) || !file.readI32(count) || !file.readI32(firstWidth) ||
        !file.readI32(unused) || !file.readI32(storedBytes)) {
        return false;
    }
    const uint64_t length = chunk.length - 16;
    const int bpp = texture.bytesPerPixel();
    uint8_t* mip = texture.mipPixels();
    if (!mip) return false;
    // Levels already at the texture's pixel size are copied whole; a block shorter than the mip
    // buffer fills only its beginning.
    if (storedBytes == bpp) {
        if (length > texture.mipBytes()) return false;
        return file.read(mip, length);
    }
    // Otherwise the levels must be 8-bit colour-map indices, expanded below through the picture's
    // own map.
    if (storedBytes != 1 || firstWidth <= 0 || firstWidth > 65535) return false;
    uint64_t pixels = 0;
    // Levels are square and halve down to 1: a first width of 4 gives 16 + 4 + 1 = 21 indices. The
    // width limit above keeps the sum within 64 bits.
    for (uint64_t w = static_cast<uint64_t>(firstWidth); w > 0; w >>= 1) pixels += w * w;
    // All sizes are checked before the index buffer is allocated or a mip byte is written.
    if (pixels > length || pixels * bpp > texture.mipBytes() || (bpp != 2 && bpp != 4)) return false;
    std::vector<uint8_t> indices(pixels);
    if (!file.read(indices.data(), pixels)) return false;
    for (uint64_t i = 0; i < pixels; ++i) {
        const uint8_t* rgb = nullptr;
        // An index outside the map gives a zero pixel here, whereas `convertRow` fails the picture
        // for it.
        const bool inMap = mapColour(header, texture.palette(), indices[i], rgb);
        if (bpp == 2) {
            const uint16_t v = inMap ? pack555(rgb[0], rgb[1], rgb[2]) : 0;
            mip[i * 2] = static_cast<uint8_t>(v);
            mip[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
        } else {
            mip[i * 4] = inMap ? rgb[2] : 0;
            mip[i * 4 + 1] = inMap ? rgb[1] : 0;
            mip[i * 4 + 2] = inMap ? rgb[0] : 0;
            mip[i * 4 + 3] = 0;
        }
    }
    return true;
}

// One "LEVL": its "DIMS" and "DATA" sub-chunks. False when "DATA" comes
// before "DIMS" or a level does not fit the mip buffer.
bool readLevelChunk(Texture& texture, PictureFile& file, uint64_t position, uint64_t end, int sourceBytes,
                    const TgaHeader& header) {
    const int bpp = texture.bytesPerPixel();
    bool haveDims = false;
    int32_t level = 0, width = 0, height = 0;
    // Needs `position` <= `end`, since the subtraction is unsigned; the break at the bottom of the
    // loop keeps that true.
    while (end - position >= 8) {
        char tag[4];
        uint32_t length = 0;
        if (!file.seek(position) || !file.read(tag, 4) || !file.readU32(length)) return false;
        const uint64_t data = file.position();
        // A sub-chunk may not reach past its parent, even where the file goes on.
        if (length > end - data) return false;
        if (tagIs(tag, "DIMS")) {
            if (length < 12 || !file.readI32(level) || !file.readI32(width) || !file.readI32(height))
                return false;
            // Level 0 is the picture itself and can't be given here. The upper limits bound the
            // sizes computed from these fields.
            if (level < 1 || level > 30 || width <= 0 || height <= 0 || width > 65535 || height > 65535) {
                return false;
            }
            haveDims = true;
        } else if (tagIs(tag, "DATA")) {
            if (!haveDims) return false;
            const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
            const uint64_t levelBytes = pixels * bpp;
            uint64_t offset = 0;
            for (int k = 1; k < level; ++k) {
                // Finds where the level starts by adding the larger ones before it, each four
                // times the next. Level 3 at 8 x 8 and one byte is 64 bytes, so it starts at 64 x
                // 4 + 64 x 16 = 1280.
                offset += levelBytes << (2 * k);
                // Tested at every step, so the loop leaves before the growing shift can wrap.
                if (offset > texture.mipBytes()) return false;
            }
            if (offset + levelBytes > texture.mipBytes() || !texture.mipPixels()) return false;
            uint8_t* out = texture.mipPixels() + offset;
            // Data in the texture's own pixel size is read straight into place; indices for a
            // four-byte texture are expanded in the next branch.
            if ((sourceBytes == 1 && bpp == 1) || (sourceBytes == 2 && bpp == 2)) {
                if (levelBytes > length || !file.read(out, levelBytes)) return false;
            } else if (sourceBytes == 1 && bpp == 4) {
                // One index byte per pixel must be present before a buffer of that size is made.
                if (pixels > length) return false;
                std::vector<uint8_t> indices(pixels);
                if (!file.read(indices.data(), pixels)) return false;
                for (uint64_t i = 0; i < pixels; ++i) {
                    const uint8_t* rgb = nullptr;
                    const bool inMap = mapColour(header, texture.palette(), indices[i], rgb);
                    out[i * 4] = inMap ? rgb[2] : 0;
                    out[i * 4 + 1] = inMap ? rgb[1] : 0;
                    out[i * 4 + 2] = inMap ? rgb[0] : 0;
                    out[i * 4 + 3] = 0;
                }
            }
        }
        position = data + padded(length);
        // Missing padding after the last sub-chunk would put `position` beyond `end`, and the
        // loop's subtraction would wrap.
        if (position > end) break;
    }
    return true;
}

// Walks the "LVLS" chunk: one "LVLH" with the level count, then a "LEVL" for each level. Unknown
// tags are stepped over.
bool readLevelList(Texture& texture, PictureFile& file, const ChunkRef& chunk, const TgaHeader& header) {
    const uint64_t end = chunk.data + chunk.length;
    uint64_t position = chunk.data;
    bool haveHeader = false;
    while (end - position >= 8) {
        char tag[4];
        uint32_t length = 0;
        if (!file.seek(position) || !file.read(tag, 4) || !file.readU32(length)) return false;
        const uint64_t data = file.position();
        if (length > end - data) return false;
        if (tagIs(tag, "LVLH")) {
            int32_t unused = 0, count = 0;
            if (length < 8 || !file.readI32(unused) || !file.readI32(count) || count < 0 || count > 30)
                return false;
            // The stored count leaves out the full-size picture, while the texture's count
            // includes it.
            texture.setLevelCount(count + 1);
            haveHeader = true;
        } else if (tagIs(tag, "LEVL")) {
            // A level before the header is refused, as the level count isn't known yet.
            if (!haveHeader) return false;
            // The level's data has the depth of the main picture, so its bytes per pixel come from
            // the TGA header.
            if (!readLevelChunk(texture, file, data, data + length, header.pixelBits / 8, header))
                return false;
        }
        position = data + padded(length);
        if (position > end) break;
    }
    return true;
}

void storeBgra(uint8_t* out, int bpp, int r, int g, int b, int a) {
    out[0] = static_cast<uint8_t>(b);
    out[1] = static_cast<uint8_t>(g);
    out[2] = static_cast<uint8_t>(r);
    // With three bytes per pixel there is no alpha byte; writing one would hit the next pixel or
    // run past the row.
    if (bpp == 4) out[3] = static_cast<uint8_t>(a);
}

// Converts one file row of pixels into a texture row. False (with the error
// code set) when the picture cannot be turned into the texture's pixels.
bool convertRow(Texture& texture, const TgaHeader& header, const uint8_t* in, uint8_t* out) {
    const int bpp = texture.bytesPerPixel();
    const int w = header.width;
    // Type 1 is an uncompressed colour-mapped TGA and type 2 an uncompressed true-colour one.
    // Run-length types are refused further down.
    if (header.imageType == 1) {
        if (header.pixelBits != 8) return fail(kPictureUnsupported, false);
        const bool is555 = displayFormat().texture555();
        // Indexed pictures have no 16-bit layout of their own, so they take the display's, and the
        // kind must say which. Repeating this for each row sets the same value.
        if (bpp == 2) texture.setKind(is555 ? kTextureKind555 : kTextureKind565);
        for (int x = 0; x < w; ++x) {
            const uint8_t* rgb = nullptr;
            // Applies to one-byte textures too, where the index is copied unchanged but must still
            // lie in the map.
            if (!mapColour(header, texture.palette(), in[x], rgb)) return fail(kPictureUnsupported, false);
            switch (bpp) {
                case 1:
                    out[x] = in[x];
                    break;
                case 2: {
                    const uint16_t v =
                        is555 ? pack555(rgb[0], rgb[1], rgb[2]) : pack565(rgb[0], rgb[1], rgb[2]);
                    out[x * 2] = static_cast<uint8_t>(v);
                    out[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                case 3:
                case 4:
                    // Mapped colours are fully opaque.
                    storeBgra(out + x * bpp, bpp, rgb[0], rgb[1], rgb[2], 255);
                    break;
                default:
                    return fail(kPictureUnsupported, false);
            }
        }
        return true;
    }
    if (header.imageType != 2) return fail(kPictureUnsupported, false);
    switch (header.pixelBits) {
        case 16:
            if (bpp == 2) {
                // Copied in the stored layout; `readTexturePixels` calls `toSoftwareFormat` once
                // all rows are in.
                std::memcpy(out, in, static_cast<size_t>(w) * 2);
                return true;
            }
            if (bpp != 3 && bpp != 4) return fail(kPictureUnsupported, false);
            for (int x = 0; x < w; ++x) {
                const int p = in[x * 2] | (in[x * 2 + 1] << 8);
                int r, g, b, a = 0;
                // The kind still describes the stored layout here. In 4-4-4-4 the nibbles are
                // alpha, red, green, blue: 0xFA53 gives a = 0xF0, r = 0xA0, g = 0x50, b = 0x30.
                if (texture.kind() == kTextureKind4444) {
                    r = (p >> 4) & 0xf0, g = p & 0xf0, b = (p << 4) & 0xf0, a = (p >> 8) & 0xf0;
                } else if (texture.kind() == kTextureKind565) {
                    // Fields move to the top of their byte and the low bits stay 0, so full red
                    // becomes 248, not 255.
                    r = (p >> 8) & 0xf8, g = (p >> 3) & 0xfc, b = (p << 3) & 0xf8;
                } else {
                    r = (p >> 7) & 0xf8, g = (p >> 2) & 0xf8, b = (p << 3) & 0xf8;
                }
                storeBgra(out + x * bpp, bpp, r, g, b, a);
            }
            return true;
        case 24:
            if (bpp != 3 && bpp != 4) return fail(kPictureUnsupported, false);
            // The file has no alpha, and a fourth byte is written as 0.
            for (int x = 0; x < w; ++x)
                storeBgra(out + x * bpp, bpp, in[x * 3 + 2], in[x * 3 + 1], in[x * 3], 0);
            return true;
        case 32:
            if (bpp != 4) return fail(kPictureUnsupported, false);
            // A 32-bit TGA is already in blue, green, red, alpha order, the order `storeBgra`
            // writes.
            std::memcpy(out, in, static_cast<size_t>(w) * 4);
            return true;
        default:
            return fail(kPictureUnsupported, false);
    }
}

// True when the file holds `pixels` pixels of the TGA at `start` after its
// header, ID field and colour map.
bool readStoredDepth(PictureFile& file, uint64_t start, uint64_t pixels) {
    TgaHeader header;
    if (!file.seek(start) || !readTgaHeader(file, header)) return false;
    // Counted from `start`, with three bytes for each colour-map entry.
    const uint64_t pixelsAt = 18 + static_cast<uint64_t>(header.idLength) +
                              (header.colourMapType ? 3 * static_cast<uint64_t>(header.colourMapLength) : 0);
    if (header.pixelBits != 8 && header.pixelBits != 16 && header.pixelBits != 24 && header.pixelBits != 32) {
        return false;
    }
    const uint64_t bytes = pixels * static_cast<uint64_t>(header.pixelBits / 8);
    // The first comparison must come first: it keeps the unsigned subtraction in the second from
    // wrapping.
    return start + pixelsAt <= file.size() && bytes <= file.size() - start - pixelsAt;
}

}  // namespace

// Leaves the file just past the 18 bytes, where the ID field begins. Bytes 8 to 11, the picture's
// origin, are not kept.
bool readTgaHeader(PictureFile& file, TgaHeader& h) {
    uint8_t b[18];
    if (!file.read(b, sizeof b)) return false;
    h.idLength = b[0];
    h.colourMapType = b[1];
    h.imageType = b[2];
    // Two-byte fields are little-endian: bytes 0x40 0x01 make 320.
    h.colourMapFirst = b[3] | (b[4] << 8);
    h.colourMapLength = b[5] | (b[6] << 8);
    h.colourMapEntryBits = b[7];
    h.width = b[12] | (b[13] << 8);
    h.height = b[14] | (b[15] << 8);
    h.pixelBits = b[16];
    h.descriptor = b[17];
    return true;
}

// Reads "PLM", a total length, then chunks of tag, length and contents. Afterwards the palette is
// fitted to the display: tables it can use are kept, missing ones are built, and unusable ones are
// replaced.
std::unique_ptr<Palette> readColorTables(PictureFile& file) {
    setPictureError(0);
    char magic[4];
    // A different magic gives null with the error code still 0, so callers can tell "not a
    // palette" from a damaged one.
    if (!file.read(magic, 4) || std::memcmp(magic, "PLM\0", 4) != 0) return nullptr;
    std::unique_ptr<Palette> palette(new (std::nothrow) Palette());
    if (!palette) return fail(kPictureNoMemory, nullptr);
    uint32_t total = 0;
    if (!file.readU32(total) || total > file.remaining()) return fail(kPictureUnsupported, nullptr);
    const uint64_t end = file.position() + total;
    // Stays 1 when the file has no tables; otherwise the last table chunk read decides.
    int width = 1;
    while (file.position() < end) {
        char tag[4];
        uint32_t n = 0;
        // The space left is tested first, so a chunk header can't be read across the end of the
        // block.
        if (end - file.position() < 8 || !file.read(tag, 4) || !file.readU32(n) ||
            n > end - file.position()) {
            return fail(kPictureUnsupported, nullptr);
        }
        const uint64_t data = file.position();
        int32_t a = 0, b = 0, c = 0;
        // Table chunks begin with three integers, read ahead for every chunk. This leaves the file
        // at the table bytes, which is why `n - 12` remain available.
        const bool fields = n >= 12 && file.readI32(a) && file.readI32(b) && file.readI32(c);
        bool ok = true;
        using Kind = Palette::TableKind;
        if (tagIs(tag, "PALT")) {
            // Colours have no leading integers, so the read goes back to the start of the
            // contents.
            file.seek(data);
            // A short chunk sets only the entries it holds, and triples beyond 256 are ignored.
            const int count = static_cast<int>(std::min<uint32_t>(n / 3, Palette::kEntries));
            for (int i = 0; i < count && ok; ++i) {
                uint8_t rgb[3];
                ok = file.read(rgb, 3);
                palette->setEntry(i, rgb[0], rgb[1], rgb[2]);
            }
        } else if (tagIs(tag, "OPAC") || tagIs(tag, "OP16")) {
            // The third character tells the widths apart: '1' in "OP16", 'A' in "OPAC". The fog
            // and intensity tags work the same way.
            width = tag[2] == '1' ? 2 : 1;
            // For opacity the first integer is the table count and the second the levels.
            ok = fields && readTables(file, *palette, Kind::Opacity, a, b, width, n - 12);
        } else if (tagIs(tag, "FOG\0") || tagIs(tag, "FO16")) {
            width = tag[2] == '1' ? 2 : 1;
            // For fog the first integer is the fog colour index and the second the table count.
            ok = fields && readTables(file, *palette, Kind::Fog, b, 1, width, n - 12);
            palette->setFogColourIndex(a & 0xff);
        } else if (tagIs(tag, "INTE") || tagIs(tag, "IN16")) {
            width = tag[2] == '1' ? 2 : 1;
            ok = fields && readTables(file, *palette, Kind::Intensity, b, 1, width, n - 12);
        }
        if (!ok) {
            // Keeps a code set deeper down, such as out of memory, and fills one in only when
            // there is none.
            if (pictureError() == 0) setPictureError(kPictureUnsupported);
            return nullptr;
        }
        // Goes to the next chunk however much of this one was read, which also skips unknown tags.
        // The limit allows for missing padding at the end.
        file.seek(std::min<uint64_t>(data + padded(n), end));
    }
    // Tables of another width than the last one read cannot be looked up
    // with the same index and are dropped.
    for (Palette::TableKind kind :
         {Palette::TableKind::Opacity, Palette::TableKind::Fog, Palette::TableKind::Intensity}) {
        if (palette->table(kind, 0) && palette->tableWidth(kind) != width) palette->releaseTables(kind);
    }
    palette->setEntryWidth(width);
    const int textureBytes = displayFormat().textureBytesPerPixel;
    bool built = true;
    // Stored tables are usable only when their entries are as wide as a texture pixel.
    if (width == textureBytes) {
        // One half-and-half table for the first five palette entries.
        if (!palette->opacityTable(0)) built = built && palette->buildOpacityTables(1, 5);
        if (!palette->fogTable(0)) built = built && palette->buildFogTables(32, 4);
        if (!palette->table(Palette::TableKind::Intensity, 0))
            built = built && palette->buildIntensityTables(32);
    } else {
        // The stored tables don't fit the display, so all kinds are rebuilt from the colours.
        palette->releaseTables();
        // Must precede the builders, which work at the current entry width. At 3 or 4 bytes they
        // build nothing and succeed, and lookups then return colours unchanged.
        palette->setEntryWidth(textureBytes);
        built = palette->buildOpacityTables(1, 5) && palette->buildFogTables(8, 4) &&
                palette->buildIntensityTables(8);
    }
    if (!built) return fail(kPictureNoMemory, nullptr);
    return palette;
}

// Reads all but the pixels: kind, mip layout, colour map, size and pixel offset. The order
// matters, as chunks may replace the first guess at the kind, and the kind decides the bytes per
// pixel. With a mapping, whose first byte must be file position 0, the pixels are also attached in
// place.
bool readTextureChunks(Texture& texture, PictureFile& file, std::span<const uint8_t> mapping) {
    const uint64_t start = file.position();
    TgaHeader header;
    if (!readTgaHeader(file, header)) return fail(kPictureUnsupported, false);
    const DisplayFormat format = displayFormat();
    texture.setKind(initialKind(format.textureBytesPerPixel, header.pixelBits));
    uint64_t listPosition = 0;
    const Loff loff = findChunkList(file, start, header, listPosition);
    if (loff == Loff::Bad) return fail(kPictureUnsupported, false);
    if (loff == Loff::Found) {
        std::vector<ChunkRef> chunks;
        if (!readChunkList(file, listPosition, chunks)) return fail(kPictureUnsupported, false);
        for (const ChunkRef& c : chunks) {
            if (tagIs(c.tag, "LVLS")) {
                // These levels are separated by chunk headers, so they don't form the one
                // continuous block that use in place needs.
                if (!mapping.empty()) {
                    warning("Mapped file can't be used", 0);
                    return fail(kPictureUnsupported, false);
                }
                // The level count inside this chunk is read only with the pixels, by
                // `readLevelList`.
                texture.setFlags(kTextureMipLevels);
            } else if (tagIs(c.tag, "LVMP")) {
                int32_t count = 0;
                if (c.length < 16 || !file.seek(c.data) || !file.readI32(count) || count < 0 || count > 30) {
                    return fail(kPictureUnsupported, false);
                }
                texture.setFlags(kTextureMipLevels);
                texture.setLevelCount(count + 1);
                // Counted from the start of the TGA and past the block's four leading integers,
                // straight to the level pixels.
                texture.setMipOffset(c.data + 16 - start);
            } else {
                const int kind = kindOfMasks(c, file, texture.name());
                if (kind < 0) return fail(kPictureUnsupported, false);
                texture.setKind(kind);
            }
        }
    }
    // The chunk list left the file elsewhere; the colour map follows the header and the ID field.
    if (!file.seek(start + 18 + static_cast<uint64_t>(header.idLength)) ||
        !readColourMap(file, header, texture)) {
        return fail(kPictureUnsupported, false);
    }
    int bpp = format.textureBytesPerPixel;
    // Kinds with alpha need a fourth byte even when the display's textures use three.
    if (bpp == 3 && (texture.kind() == kTextureKindRgba || texture.kind() == kTextureKind4444)) bpp = 4;
    texture.setGeometry(header.width, header.height, bpp);
    // Relative to the start of the TGA, like the mip offset, so both still need `start` added.
    texture.setPixelOffset(18 + static_cast<uint64_t>(header.idLength) +
                           (header.colourMapType ? 3 * static_cast<uint64_t>(header.colourMapLength) : 0));
    if (!mapping.empty()) {
        // Pixels used in place: they must already be in the texture format.
        const uint64_t pixelsAt = start + texture.pixelOffset();
        const uint64_t bytes = texture.dataSize();
        // Comparing the position first keeps the subtraction from wrapping; the mip check below
        // does the same.
        if (pixelsAt > mapping.size() || bytes > mapping.size() - pixelsAt)
            return fail(kPictureUnsupported, false);
        uint8_t* pixels = const_cast<uint8_t*>(mapping.data() + pixelsAt);
        uint8_t* mip = nullptr;
        uint64_t mipBytes = 0;
        if (texture.flags() & kTextureMipLevels) {
            const uint64_t mipAt = start + texture.mipOffset();
            // The texture's level count includes the full-size picture, which is not in the mip
            // block.
            mipBytes = mipLevelBytes(header.width, header.height, bpp, texture.levelCount() - 1);
            if (mipAt > mapping.size() || mipBytes > mapping.size() - mipAt)
                return fail(kPictureUnsupported, false);
            mip = const_cast<uint8_t*>(mapping.data() + mipAt);
        }
        if (!texture.setData(pixels, bytes, mip, mipBytes, true)) return fail(kPictureUnsupported, false);
        // Marks the bytes as belonging to the mapping: `toSoftwareFormat` won't repack them and
        // `readTexturePixels` won't replace them with a new buffer.
        texture.setFlags(kTextureMapped);
    }
    return true;
}

namespace {

// To 5-5-5 the lowest green bit is dropped: 0xFFFF becomes 0x7FFF. To 5-6-5 the top green bit is
// repeated as the new lowest one, so 0x7FFF becomes 0xFFC0 | 0x20 | 0x1F = 0xFFFF and white stays
// white.
void repack16(uint8_t* pixels, size_t bytes, bool to555) {
    // An odd last byte is left alone.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const unsigned p = pixels[i] | (pixels[i + 1] << 8);
        const unsigned v =
            to555 ? ((p >> 1) & 0x7FE0) | (p & 0x1F) : ((p << 1) & 0xFFC0) | ((p >> 4) & 0x20) | (p & 0x1F);
        pixels[i] = static_cast<uint8_t>(v);
        pixels[i + 1] = static_cast<uint8_t>(v >> 8);
    }
}

// The software renderer copies texels into the frame as they are, so a
// 16-bit picture stored in the other of 5-6-5 and 5-5-5 is repacked into the
// texture format the display chose; the 3-D device takes either as it is.
void toSoftwareFormat(Texture& texture) {
    const DisplayFormat format = displayFormat();
    if (format.direct3D || (texture.flags() & kTextureMapped)) return;
    const bool want555 = format.texture555();
    const bool stored555 = texture.kind() == kTextureKind555, stored565 = texture.kind() == kTextureKind565;
    // Goes on only for the opposite of the two layouts; other 16-bit kinds, such as 4-4-4-4, keep
    // their pixels.
    if (!(want555 ? stored565 : stored555)) return;
    if (texture.pixels()) repack16(texture.pixels(), texture.pixelBytes(), want555);
    if (texture.mipPixels()) repack16(texture.mipPixels(), texture.mipBytes(), want555);
    // Set after both buffers are repacked. It also makes a second call do nothing, where repacking
    // twice would spoil the colours.
    texture.setKind(want555 ? kTextureKind555 : kTextureKind565);
}

}  // namespace

// Second half of loading: `readTextureChunks` must have set the size and kind first. May be called
// again for the same texture, and then reuses buffers that are large enough.
bool readTexturePixels(Texture& texture, PictureFile& file, uint64_t start) {
    TgaHeader header;
    if (!file.seek(start) || !readTgaHeader(file, header)) return fail(kPictureUnsupported, false);
    // The texture was laid out for the earlier header, so a file whose size has since changed is
    // refused.
    if (header.width != texture.width() || header.height != texture.height()) {
        return fail(kPictureUnsupported, false);
    }
    std::vector<ChunkRef> chunks;
    if (header.idLength > 0) {
        // The mip flag is worked out afresh from the chunks in the file.
        texture.clearFlags(kTextureMipLevels);
        uint64_t listPosition = 0;
        const Loff loff = findChunkList(file, start, header, listPosition);
        if (loff == Loff::Bad || (loff == Loff::Found && !readChunkList(file, listPosition, chunks))) {
            return fail(kPictureUnsupported, false);
        }
        for (const ChunkRef& c : chunks) {
            if (tagIs(c.tag, "LVMP") || tagIs(c.tag, "LVLS")) texture.setFlags(kTextureMipLevels);
        }
    }
    if (!file.seek(start + 18 + static_cast<uint64_t>(header.idLength)) ||
        !readColourMap(file, header, texture)) {
        return fail(kPictureUnsupported, false);
    }
    // The pixels follow the colour map directly. The position is kept because reading the mip
    // levels moves the file.
    const uint64_t pixelsAt = file.position();
    const int w = header.width, h = header.height;
    const int inBytes = header.pixelBits / 8;
    const uint64_t rowIn = static_cast<uint64_t>(w) * (inBytes > 0 ? inBytes : 0);
    if (w > 0 && h > 0) {
        // Depths that aren't whole bytes are refused: 15 bits would otherwise count as one byte.
        if (inBytes <= 0 || header.pixelBits % 8 != 0) return fail(kPictureUnsupported, false);
        // The buffers are sized by the header: the file must hold the pixels
        // before it is trusted with an allocation.
        if (pixelsAt > file.size() || rowIn * h > file.size() - pixelsAt)
            return fail(kPictureUnsupported, false);
    }
    const bool wantMip = (texture.flags() & kTextureMipLevels) != 0;
    if (!texture.pixels() || texture.pixelBytes() < texture.dataSize() || (wantMip && !texture.mipPixels())) {
        // A mapped texture has its pixels in the mapping, so no buffer is allocated for it.
        if (texture.flags() & kTextureMapped) return fail(kPictureUnsupported, false);
        if (!texture.allocatePixels()) return fail(kPictureNoMemory, false);
    }
    // Comes after the colour map and the allocation, because level indices are expanded through
    // the one and written into the other.
    for (const ChunkRef& c : chunks) {
        if (tagIs(c.tag, "LVMP")) {
            int32_t count = 0;
            if (!file.seek(c.data) || !file.readI32(count) || count < 0 || count > 30) {
                return fail(kPictureUnsupported, false);
            }
            texture.setLevelCount(count + 1);
            if (!readLevelBlock(texture, file, c, header)) return fail(kPictureUnsupported, false);
        } else if (tagIs(c.tag, "LVLS")) {
            if (!readLevelList(texture, file, c, header)) return fail(kPictureUnsupported, false);
        }
    }
    // An empty picture has no rows to read and counts as loaded.
    if (w == 0 || h == 0) {
        texture.setFlags(kTextureLoaded);
        return true;
    }
    if (!file.seek(pixelsAt)) return fail(kPictureUnsupported, false);
    const size_t rowOut = static_cast<size_t>(w) * texture.bytesPerPixel();
    if (rowOut == 0) return fail(kPictureUnsupported, false);
    // Bit 0x20 of the descriptor marks a picture stored from the top row down. Otherwise the
    // bottom row comes first: with four rows, file row 0 goes to memory row 3.
    const bool topDown = (header.descriptor & 0x20) != 0;
    std::vector<uint8_t> row(rowIn);
    for (int y = 0; y < h; ++y) {
        if (!file.read(row.data(), rowIn)) return fail(kPictureUnsupported, false);
        const int memoryRow = topDown ? y : h - 1 - y;
        // `convertRow` has set the error code itself, so it isn't replaced here.
        if (!convertRow(texture, header, row.data(),
                        texture.pixels() + static_cast<size_t>(memoryRow) * rowOut)) {
            return false;
        }
    }
    // The widened pixels get their new kind only after the last row, since `convertRow` reads the
    // kind to decode each stored row.
    if (header.imageType == 2 && header.pixelBits == 16 && texture.bytesPerPixel() >= 3) {
        texture.setKind(texture.bytesPerPixel() == 4 ? kTextureKindRgba : kTextureKindRgb);
    }
    // Only rows copied as stored need this; indexed pictures were packed in the display's layout
    // from the start.
    if (header.imageType == 2 && header.pixelBits == 16 && texture.bytesPerPixel() == 2)
        toSoftwareFormat(texture);
    // Set last, so a read that fails part way never sets it.
    texture.setFlags(kTextureLoaded);
    return true;
}

// Reads the header part, then either leaves the pixels for later or allocates and reads them now.
// The caller's flags go on first, and a failure returns null and drops the half-read texture.
std::unique_ptr<Texture> readTexture(PictureFile& file, const std::string& name, uint32_t flags) {
    setPictureError(0);
    const uint64_t start = file.position();
    std::unique_ptr<Texture> texture(new (std::nothrow) Texture(name));
    if (!texture) return fail(kPictureNoMemory, nullptr);
    texture->setFlags(flags);
    if (!readTextureChunks(*texture, file, {})) return nullptr;
    if ((flags & kTextureDeferred) && displayFormat().direct3D) {
        // The texture is handed the file's address and start position rather than pixels, so the
        // caller must keep the file alive for it.
        texture->setFileSource(&file, start);
        texture->clearFlags(kTextureLoaded | kTextureHasSurface);
        // Put back after the clearing, so flags the caller asked for win.
        texture->setFlags(flags);
        return texture;
    }
    // The buffers are sized by the header: make sure the file holds the
    // pixels before trusting it with an allocation.
    const uint64_t stored = static_cast<uint64_t>(texture->width()) * texture->height();
    if (!file.seek(start + 12) || !readStoredDepth(file, start, stored))
        return fail(kPictureUnsupported, nullptr);
    if (!texture->allocatePixels()) return fail(kPictureNoMemory, nullptr);
    if (!readTexturePixels(*texture, file, start)) return nullptr;
    return texture;
}

namespace {

// Every reader by name: the picture error cleared, the file opened in the
// folder and handed to `read`. A missing file gives the read's empty result
// (null or false) with the error code the open set.
template <typename Read>
auto withHomeFile(const std::string& folder, const std::string& name, Read read)
    -> decltype(read(std::declval<PictureFile&>())) {
    setPictureError(0);
    std::unique_ptr<PictureFile> file = openHomeFile(folder, name);
    if (!file) return {};
    // The file closes when this returns, so `read` must not leave a reference to it behind.
    return read(*file);
}

}  // namespace

std::unique_ptr<Texture> loadTextureFile(const std::string& folder, const std::string& name) {
    // Flags of 0 rule out deferred loading, which would keep the address of a file that closes on
    // return.
    return withHomeFile(folder, name, [&](PictureFile& file) { return readTexture(file, name, 0); });
}

// The empty mapping means no pixels are attached; `readTexturePixelsFile` brings them in
// afterwards.
bool readTextureHeaderFile(Texture& texture, const std::string& folder, const std::string& name) {
    return withHomeFile(folder, name,
                        [&](PictureFile& file) { return readTextureChunks(texture, file, {}); });
}

bool readTexturePixelsFile(Texture& texture, const std::string& folder, const std::string& name) {
    // In a file of its own the TGA starts at position 0.
    return withHomeFile(folder, name, [&](PictureFile& file) { return readTexturePixels(texture, file, 0); });
}

std::unique_ptr<Palette> loadPaletteFile(const std::string& folder, const std::string& name) {
    return withHomeFile(folder, name, [](PictureFile& file) { return readColorTables(file); });
}

// ---- masks ----

namespace {

bool maskTag(const char* tag, int& kind, bool& raw) {
    // `raw` is written even for an unknown tag, `kind` only for a known one.
    raw = false;
    if (tagIs(tag, "MASK")) {
        kind = kMaskKind8;
    } else if (tagIs(tag, "MSKR") || tagIs(tag, "MSK8")) {
        kind = kMaskKind8;
        raw = true;
    } else if (tagIs(tag, "MS16")) {
        kind = kMaskKind16;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Reads the header of a mask whose `length` includes it, and attaches the runs only when there is
// a mapping. Otherwise `readMaskData` must follow with the same start position.
bool readMask(Mask& mask, PictureFile& file, uint64_t length, std::span<const uint8_t> mapping) {
    const uint64_t start = file.position();
    char tag[4];
    uint16_t width = 0, height = 0;
    if (!file.read(tag, 4)) return fail(kPictureUnsupported, false);
    int kind = kMaskKind8;
    bool raw = false;
    // An unknown tag answers false without setting an error code, unlike the failures around it.
    if (!maskTag(tag, kind, raw)) return false;
    // The file position never exceeds the size, so `file.size() - start` can't wrap. The first
    // test does the same for the subtraction of the header below.
    if (length < kMaskHeaderBytes || length > file.size() - start || !file.readU16(width) ||
        !file.readU16(height)) {
        return fail(kPictureUnsupported, false);
    }
    mask.setHeader(kind, width, height);
    if (raw) mask.setFlags(kMaskRaw);
    const uint64_t stored = length - kMaskHeaderBytes;
    mask.setStoredLength(stored);
    // Room for the runs as 16-bit pixels once converted for the display.
    mask.setDataSize(displayFormat().textureBytesPerPixel == 2 ? stored * 2 : stored);
    if (!mapping.empty()) {
        const uint64_t at = start + kMaskHeaderBytes;
        // As with textures, the mapping's first byte is file position 0.
        if (at > mapping.size() || stored > mapping.size() - at) return fail(kPictureUnsupported, false);
        if (!mask.setData(mapping.data() + at, stored, true)) return fail(kPictureUnsupported, false);
        mask.setFlags(kMaskMapped);
        // Runs are checked as soon as they are attached, and bad ones take the loaded flag away
        // again.
        if (!mask.runsValid()) {
            mask.clearFlags(kMaskLoaded);
            return fail(kPictureUnsupported, false);
        }
    }
    return true;
}

// Relies on the size and stored length that `readMask` recorded. May be called again after the
// data was released.
bool readMaskData(Mask& mask, PictureFile& file, uint64_t start) {
    char tag[4];
    int kind = kMaskKind8;
    bool raw = false;
    if (!file.seek(start) || !file.read(tag, 4) || !maskTag(tag, kind, raw))
        return fail(kPictureUnsupported, false);
    if (raw) mask.setFlags(kMaskRaw);
    // The runs are read as stored: a mask converted before its release
    // takes the stored kind again.
    mask.setHeader(kind, mask.width(), mask.height());
    const uint64_t stored = mask.storedLength();
    if (!mask.buffer() || mask.dataSize() < stored) {
        // Only ever raised, so the double room `readMask` set aside for 16-bit pixels is kept.
        if (mask.dataSize() < stored) mask.setDataSize(stored);
        if (!mask.allocateData()) return fail(kPictureNoMemory, false);
    }
    if (!file.seek(start + kMaskHeaderBytes) || !file.read(mask.buffer(), stored)) {
        return fail(kPictureUnsupported, false);
    }
    mask.setDataLength(stored);
    if (!mask.runsValid()) {
        // Bad runs stay in the buffer, but a length of 0 marks it as holding none.
        mask.setDataLength(0);
        return fail(kPictureUnsupported, false);
    }
    mask.setFlags(kMaskLoaded);
    return true;
}

std::unique_ptr<Mask> readMaskFromFile(PictureFile& file, uint64_t length) {
    setPictureError(0);
    const uint64_t start = file.position();
    std::unique_ptr<Mask> mask(new (std::nothrow) Mask());
    if (!mask) return fail(kPictureNoMemory, nullptr);
    if (!readMask(*mask, file, length, {})) return nullptr;
    // Allocated at the size `readMask` chose, so 100 stored bytes get 200 on a display with
    // two-byte textures.
    if (!mask->allocateData()) return fail(kPictureNoMemory, nullptr);
    if (!readMaskData(*mask, file, start)) return nullptr;
    return mask;
}

std::unique_ptr<Mask> loadMaskFile(const std::string& folder, const std::string& name) {
    // The mask is the whole file, so its length is the file size.
    return withHomeFile(folder, name, [](PictureFile& file) { return readMaskFromFile(file, file.size()); });
}

bool readMaskHeaderFile(Mask& mask, const std::string& folder, const std::string& name) {
    return withHomeFile(folder, name,
                        [&](PictureFile& file) { return readMask(mask, file, file.size(), {}); });
}

bool readMaskDataFile(Mask& mask, const std::string& folder, const std::string& name) {
    return withHomeFile(folder, name, [&](PictureFile& file) {
        // Without a header read first the stored length is still 0, so it is taken from the file
        // size. The size test keeps that subtraction from wrapping.
        if (mask.storedLength() == 0 && file.size() >= kMaskHeaderBytes) {
            mask.setStoredLength(file.size() - kMaskHeaderBytes);
        }
        return readMaskData(mask, file, 0);
    });
}
