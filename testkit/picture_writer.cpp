// Test-side writers of the picture files.
#include "testkit/picture_writer.h"

#include <stdexcept>

#include "platform/byte_writer.h"
#include "testkit/vehicle_looks.h"

namespace testkit {

namespace {

// Turns in-memory descriptions of colour tables, textures, masks and fonts into file bytes. In the
// chunked formats each body is built in a ByteWriter of its own and then handed to chunk as
// payload, so a length is known before it is written and chunks can nest. The palette builders
// fill 768 bytes and pass them to plmFile; pictureFontFile paints an index picture and passes it
// to tgaFile. No state is kept between calls. The tag helper forces its text to exactly four
// bytes, cutting a longer one and filling a shorter one with zeros.
void tag(platform::ByteWriter& out, const std::string& t) {
    std::string four = t;
    four.resize(4, '\0');
    out.text(four);
}

// The length field holds the body size without the padding. Zeros then fill the body up to a
// multiple of four: 5 bytes get 3 zeros, while 8 get none, which is what the outer % 4 is for.
void chunk(platform::ByteWriter& out, const std::string& t, const std::vector<uint8_t>& body) {
    tag(out, t);
    out.u32(static_cast<uint32_t>(body.size()));
    out.bytes(body.data(), body.size());
    out.zeros((4 - body.size() % 4) % 4);
}

}  // namespace

std::vector<uint8_t> tableChunkBody(int32_t a, int32_t b, int32_t c, const std::vector<uint8_t>& tables) {
    platform::ByteWriter out;
    out.i32(a);
    out.i32(b);
    out.i32(c);
    out.bytes(tables.data(), tables.size());
    return out.take();
}

std::vector<uint8_t> greyPlmFile() {
    std::vector<uint8_t> rgb(768);
    // Dividing by 3 gives the three bytes of a triple the same value: bytes 0 to 2 hold 0, bytes
    // 765 to 767 hold 255.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i / 3);
    return plmFile(rgb);
}

std::vector<uint8_t> worldPlmFile() {
    std::vector<uint8_t> rgb(768);
    const uint8_t colours[6][3] = {{135, 175, 215}, {90, 110, 70}, {170, 90, 60},
                                   {200, 180, 120}, {120, 95, 80}, {150, 150, 150}};
    // The base table, in which entry i is grey i unless it has a colour of its own. It must be
    // filled first, because the loops below overwrite parts of it.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[static_cast<size_t>(3 * i + c)] =
                i < 6 ? colours[i][c] : (i == kWorldBlackEntry ? 0 : static_cast<uint8_t>(i));
    // The screens over the game draw with this table: their texts (6) and
    // the text under the pointer (7) are the front end's light colours, not
    // the grey ramp's near black.
    const uint8_t screenText[2][3] = {{215, 225, 240}, {255, 230, 80}};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) rgb[static_cast<size_t>(3 * (6 + i) + c)] = screenText[i][c];
    // Written last, so a look's colour wins over whatever the entry held. Entries must lie in 0 to
    // 255, as the three bytes go straight into the 768-byte table.
    for (const PaletteColour& look : vehicleLookColours()) {
        uint8_t* entry = &rgb[static_cast<size_t>(3 * look.entry)];
        entry[0] = look.r, entry[1] = look.g, entry[2] = look.b;
    }
    return plmFile(rgb);
}

// The chunks are gathered in a body first because their total size stands before them. That size
// includes chunk headers and padding, but not the eight bytes of signature and length.
std::vector<uint8_t> plmFile(const std::vector<uint8_t>& rgb, const std::vector<RawChunk>& chunks) {
    platform::ByteWriter body;
    if (!rgb.empty()) chunk(body, "PALT", rgb);
    for (const RawChunk& c : chunks) chunk(body, c.tag, c.body);
    platform::ByteWriter out;
    // The explicit length keeps the closing zero byte, at which a view made from the bare literal
    // would stop.
    out.text(std::string_view("PLM\0", 4));
    out.u32(static_cast<uint32_t>(body.size()));
    out.bytes(body.data().data(), body.size());
    return out.take();
}

// Writes the 18-byte TGA header, the id field (only with extensions), the colour map, the pixel
// rows and last the extension chunks. Header fields are taken from the picture as given, without
// checking them against the pixel data.
std::vector<uint8_t> tgaFile(const TgaPicture& p) {
    // pixelFormatExtra and levelHeaderCount do not count here: they only add to a chunk that
    // another field asks for.
    const bool extended = p.pixelFormat || p.levelBlock || p.levelList || !p.levels.empty();
    const bool mapped = p.imageType == 1 || !p.colourMap.empty();
    const size_t mapEntries = p.colourMap.size() / 3;
    // Twelve bytes: the "LOFF" tag, its length of 4 and the offset itself.
    const int idLength = extended ? 12 : 0;
    platform::ByteWriter out;
    out.u8(static_cast<uint8_t>(idLength));
    out.u8(mapped ? 1 : 0);
    out.u8(static_cast<uint8_t>(p.imageType));
    out.u16(static_cast<uint16_t>(p.colourMapFirst));
    out.u16(static_cast<uint16_t>(mapEntries));
    out.u8(static_cast<uint8_t>(mapped ? p.colourMapEntryBits : 0));
    out.u16(0);
    out.u16(0);
    out.u16(static_cast<uint16_t>(p.width));
    out.u16(static_cast<uint16_t>(p.height));
    out.u8(static_cast<uint8_t>(p.pixelBits));
    // Bit 5 of the TGA image descriptor says that the first stored row is the top one.
    out.u8(p.topToBottom ? 32 : 0);
    size_t offsetAt = 0;
    if (extended) {
        out.text("LOFF");
        out.u32(4);
        // The offset is not known until the colour map and pixels are out, so a zero holds its
        // place and is patched below.
        offsetAt = out.size();
        out.u32(0);
    }
    if (mapped) {
        for (size_t i = 0; i < mapEntries; ++i) {
            // The triples come in as red, green, blue, but TGA stores blue first. Three bytes are
            // written whatever colourMapEntryBits says.
            out.u8(p.colourMap[i * 3 + 2]);
            out.u8(p.colourMap[i * 3 + 1]);
            out.u8(p.colourMap[i * 3]);
        }
    }
    const size_t rowBytes = static_cast<size_t>(p.width) * (p.pixelBits / 8);
    // Here the pixels are copied whole, whatever their number. A row size of zero (no width, or
    // fewer than 8 bits a pixel) also ends up here, as there are no rows to reverse.
    if (p.topToBottom || rowBytes == 0) {
        out.bytes(p.pixels.data(), p.pixels.size());
    } else {
        // Last row first: a height of 3 writes rows 2, 1, 0. Too few pixels therefore throw on the
        // first turn, and bytes beyond the last row are dropped.
        for (int y = p.height - 1; y >= 0; --y) {
            if ((y + 1) * rowBytes > p.pixels.size()) throw std::invalid_argument("too few pixels");
            out.bytes(p.pixels.data() + y * rowBytes, rowBytes);
        }
    }
    if (!extended) return out.take();
    // The first extension chunk starts here, counted from the start of the file.
    out.patchU32(offsetAt, static_cast<uint32_t>(out.size()));
    if (p.pixelFormat) {
        platform::ByteWriter body;
        for (uint32_t m : *p.pixelFormat) body.u32(m);
        for (uint32_t m : p.pixelFormatExtra) body.u32(m);
        chunk(out, "PFRM", body.take());
    }
    if (p.levelBlock) {
        // The counts go out as given and need not agree with the pixel bytes that follow.
        platform::ByteWriter body;
        body.i32(p.levelBlock->count);
        body.i32(p.levelBlock->firstWidth);
        body.i32(0);
        body.i32(p.levelBlock->storedBytes);
        body.bytes(p.levelBlock->pixels.data(), p.levelBlock->pixels.size());
        chunk(out, "LVMP", body.take());
    }
    // Levels nest three deep: "LVLS" holds an optional "LVLH" and one "LEVL" per level, which in
    // turn holds "DIMS" and "DATA". The header's count is independent of the number of levels.
    if (p.levelList || !p.levels.empty()) {
        platform::ByteWriter body;
        if (p.levelHeaderCount) {
            platform::ByteWriter header;
            header.i32(0);
            header.i32(*p.levelHeaderCount);
            chunk(body, "LVLH", header.take());
        }
        for (const TgaLevel& level : p.levels) {
            platform::ByteWriter levelBody;
            platform::ByteWriter dims;
            dims.i32(level.number);
            dims.i32(level.width);
            dims.i32(level.height);
            chunk(levelBody, "DIMS", dims.take());
            chunk(levelBody, "DATA", level.data);
            chunk(body, "LEVL", levelBody.take());
        }
        chunk(out, "LVLS", body.take());
    }
    chunk(out, "ENDR", {});
    return out.take();
}

// Codes each row by itself, so no run crosses a row end. A byte with the top bit set skips that
// many clear pixels; otherwise it counts the values that follow. With one-byte values the row 0 0
// 5 7 0 becomes 82 02 05 07 81 in hex. Counts have seven bits, so 200 clear pixels split into 127
// and 73: FF C9.
std::vector<uint8_t> maskRuns(int width, int height, const std::vector<uint16_t>& pixels, int bytesPerValue) {
    if (pixels.size() < static_cast<size_t>(width) * height)
        throw std::invalid_argument("too few mask pixels");
    platform::ByteWriter out;
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels.data() + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < width) {
            const bool clear = row[x] == 0;
            int n = 0;
            while (x + n < width && n < 127 && (row[x + n] == 0) == clear) ++n;
            if (clear) {
                out.u8(static_cast<uint8_t>(0x80 | n));
            } else {
                out.u8(static_cast<uint8_t>(n));
                for (int i = 0; i < n; ++i) {
                    if (bytesPerValue == 2) {
                        out.u16(row[x + i]);
                    } else {
                        out.u8(static_cast<uint8_t>(row[x + i]));
                    }
                }
            }
            x += n;
        }
    }
    return out.take();
}

std::vector<uint8_t> maskFile(const std::string& t, int width, int height,
                              const std::vector<uint16_t>& pixels) {
    platform::ByteWriter out;
    tag(out, t);
    out.u16(static_cast<uint16_t>(width));
    out.u16(static_cast<uint16_t>(height));
    out.zeros(768);
    // Only the exact tag "MS16" selects two-byte values; with others just the low byte of each
    // value is kept.
    const std::vector<uint8_t> runs = maskRuns(width, height, pixels, t == "MS16" ? 2 : 1);
    out.bytes(runs.data(), runs.size());
    return out.take();
}

std::vector<uint8_t> bitmapFontFile(int first, int cellWidth, int height, const std::vector<uint8_t>& widths,
                                    const std::vector<std::vector<std::string>>& glyphs) {
    const size_t count = glyphs.size();
    // Rounds up to whole bytes: a cell 8 pixels wide takes 1 byte a row, one of 9 takes 2.
    const int bytesPerRow = (cellWidth - 1) / 8 + 1;
    std::vector<uint8_t> out(344 + count * bytesPerRow * height, 0);
    out[16] = static_cast<uint8_t>(count);
    out[17] = static_cast<uint8_t>(first - 32);
    out[19] = static_cast<uint8_t>(cellWidth);
    out[20] = static_cast<uint8_t>(height);
    if (250 + count > out.size()) out.resize(250 + count, 0);
    for (size_t i = 0; i < count && i < widths.size(); ++i) out[250 + i] = widths[i];
    for (size_t g = 0; g < count; ++g) {
        // Rows and columns outside the cell are ignored, and missing ones stay blank because the
        // buffer starts zeroed.
        for (int r = 0; r < height && r < static_cast<int>(glyphs[g].size()); ++r) {
            const std::string& row = glyphs[g][r];
            for (int c = 0; c < cellWidth && c < static_cast<int>(row.size()); ++c) {
                // The leftmost pixel is the top bit of its byte: column 10 sets bit 0x20 of the
                // row's second byte.
                if (row[c] == '#')
                    out[344 + (g * height + r) * bytesPerRow + c / 8] |=
                        static_cast<uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return out;
}

std::vector<uint8_t> pictureFontFile(int cellWidth, int cellHeight,
                                     const std::map<int, PictureGlyph>& glyphs) {
    TgaPicture p;
    p.width = cellWidth * 16;
    p.height = cellHeight * 16;
    p.imageType = 1;
    p.pixelBits = 8;
    p.colourMap = {0, 0, 0, 255, 255, 255};
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
    for (const auto& [ch, glyph] : glyphs) {
        // The code picks the cell: 65 lands in column 1, row 4. Codes must lie in 0 to 255 to stay
        // on the 16 x 16 sheet.
        const int x0 = (ch % 16) * cellWidth, y0 = (ch / 16) * cellHeight;
        for (int x = glyph.left; x < glyph.end && x < cellWidth; ++x)
            p.pixels[static_cast<size_t>(y0) * p.width + x0 + x] = 1;
        // The cell's top line is taken by the marker row, so glyph rows start one line down and at
        // most cellHeight - 1 of them fit.
        for (int r = 0; r + 1 < cellHeight && r < static_cast<int>(glyph.rows.size()); ++r) {
            for (int c = 0; c < cellWidth && c < static_cast<int>(glyph.rows[r].size()); ++c) {
                if (glyph.rows[r][c] == '#') p.pixels[static_cast<size_t>(y0 + 1 + r) * p.width + x0 + c] = 1;
            }
        }
    }
    return tgaFile(p);
}

}  // namespace testkit
