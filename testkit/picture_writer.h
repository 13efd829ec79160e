// Builds the engine's picture files for tests and the sample world: "PLM"
// colour tables, TGA textures with "LOFF" extension chunks, run-length
// masks, bitmap fonts and picture fonts. Written apart from the game's
// readers so that those are checked against an independent writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct RawChunk {
    std::string tag;  // four characters ("FOG" gets its zero byte added)
    std::vector<uint8_t> body;
};

// A table chunk body: three ints, then the tables.
std::vector<uint8_t> tableChunkBody(int32_t a, int32_t b, int32_t c, const std::vector<uint8_t>& tables);

// "PLM\0", the length, a "PALT" chunk of the triples (when any) and the
// further chunks.
std::vector<uint8_t> plmFile(const std::vector<uint8_t>& rgb, const std::vector<RawChunk>& chunks = {});
// A colour table of 256 greys, black to white.
std::vector<uint8_t> greyPlmFile();
// The worlds' colour table: entry 0 the sky (the clear colour), 1 the
// ground, 2 to 4 walls, 5 the vehicles; greys from entry 6 on, but for the
// vehicle looks' colours at the top (vehicle_looks.h) and black just below
// them, the key of the cut-out pictures. Materials count it from 1 ("col 2"
// is the ground).
constexpr int kWorldBlackEntry = 223;
std::vector<uint8_t> worldPlmFile();

struct TgaLevel {
    int number = 1;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
};

struct TgaPicture {
    int width = 0;
    int height = 0;
    int imageType = 2;  // 1 colour-mapped, 2 true colour
    int pixelBits = 16;
    bool topToBottom = true;
    int colourMapFirst = 0;
    int colourMapEntryBits = 24;
    std::vector<uint8_t> colourMap;  // red, green, blue triples
    // Pixel bytes as stored in the file, rows top to bottom (the writer
    // reverses them for bottom-to-top files).
    std::vector<uint8_t> pixels;

    // Extension chunks behind a "LOFF" pointer (written when any is set).
    std::optional<std::array<uint32_t, 4>> pixelFormat;
    std::vector<uint32_t> pixelFormatExtra;  // more "PFRM" ints
    struct LevelBlock {
        int count = 0;
        int firstWidth = 0;
        int storedBytes = 0;
        std::vector<uint8_t> pixels;
    };
    std::optional<LevelBlock> levelBlock;  // "LVMP"
    std::optional<int> levelHeaderCount;   // "LVLH" inside "LVLS"
    std::vector<TgaLevel> levels;          // "LEVL" inside "LVLS"
    bool levelList = false;                // write "LVLS" even without levels
};
std::vector<uint8_t> tgaFile(const TgaPicture& picture);

// A mask file: pixel value 0 is transparent; values are bytes, or 16-bit
// for "MS16".
std::vector<uint8_t> maskFile(const std::string& tag, int width, int height,
                              const std::vector<uint16_t>& pixels);
// The run-length rows alone.
std::vector<uint8_t> maskRuns(int width, int height, const std::vector<uint16_t>& pixels, int bytesPerValue);

// A bitmap font: glyph rows as text, '#' a set pixel. Empty widths make a
// font of fixed width.
std::vector<uint8_t> bitmapFontFile(int first, int cellWidth, int height, const std::vector<uint8_t>& widths,
                                    const std::vector<std::vector<std::string>>& glyphs);

// A picture font as an 8-bit colour-mapped TGA of 16 x 16 cells. A glyph's
// marker row marks pixels left .. end - 1; its rows ('#' set) follow.
struct PictureGlyph {
    int left = 0;
    int end = 0;
    std::vector<std::string> rows;
};
std::vector<uint8_t> pictureFontFile(int cellWidth, int cellHeight,
                                     const std::map<int, PictureGlyph>& glyphs);

}  // namespace testkit
