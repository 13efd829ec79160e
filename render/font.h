// Fonts and text drawing.
//
// Two kinds of font file: a name ending in ".fon" is a picture font (a
// texture of 16 x 16 cells for the codes 0..255, the first row of each cell
// a marker row giving the glyph's left offset and width); any other name is
// a bitmap font with a header, a width table and 1-bit glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video.h"

class PictureFile;
class Surface;

constexpr uint32_t kFontProportional = 0x1;

class Font {
public:
    uint32_t flags() const { return flags_; }
    bool proportional() const { return (flags_ & kFontProportional) != 0; }
    int first() const { return first_; }
    int last() const { return last_; }
    int glyphHeight() const { return glyphHeight_; }
    int cellWidth() const { return cellWidth_; }
    int bytesPerRow() const { return bytesPerRow_; }
    bool contains(int ch) const { return ch >= first_ && ch <= last_; }
    int advance(int ch) const { return contains(ch) ? advance_[ch - first_] : cellWidth_; }
    int leftOffset(int ch) const { return contains(ch) ? left_[ch - first_] : 0; }
    // Row r (0 the top) of a glyph's bitmap, bytesPerRow bytes.
    const uint8_t* glyphRow(int ch, int r) const;

    int charWidth(int ch) const;
    int textWidth(const char* text) const;
    int textWidthN(const char* text, int n) const;

    // Builders used by the readers.
    void setup(uint32_t flags, int first, int count, int cellWidth, int glyphHeight);
    std::vector<uint8_t>& advances() { return advance_; }
    std::vector<uint8_t>& leftOffsets() { return left_; }
    std::vector<uint8_t>& glyphs() { return glyphs_; }

    // The picture text is set into for drawing on a 3-D device, at least
    // width × height; kept between calls.
    platform::VideoSurface& maskSurface(int width, int height) const;

private:
    uint32_t flags_ = 0;
    int first_ = 0;
    int last_ = -1;
    int glyphHeight_ = 0;
    int cellWidth_ = 0;
    int bytesPerRow_ = 1;
    std::vector<uint8_t> advance_;
    std::vector<uint8_t> left_;
    std::vector<uint8_t> glyphs_;
    mutable std::unique_ptr<platform::VideoSurface> mask_;
};

// Opens the path itself (not under the home folder).
std::unique_ptr<Font> loadFont(const std::string& path);
std::unique_ptr<Font> readBitmapFont(PictureFile& file);
std::unique_ptr<Font> readPictureFont(PictureFile& file);

// x is the left edge, y the bottom row of the glyphs. colour is a palette
// index (a pixel value with raw, or on an 8-bit surface).
void drawText(Surface& surface, int x, int y, int maxWidth, const Font* font, const char* text, int colour,
              bool raw);
void drawString(Surface& surface, int x, int y, const Font* font, const char* text, int colour, bool raw);
