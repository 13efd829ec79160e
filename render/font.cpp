// Font readers and text drawing into surfaces.
#include "render/font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/display_device.h"
#include "platform/gfx.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Bitmap font layout.
constexpr uint64_t kFontCountAt = 16;
constexpr uint64_t kFontWidthsAt = 250;
constexpr uint64_t kFontGlyphsAt = 344;
constexpr int kGlyphCellsPerRow = 16;

}  // namespace

// Sizes and zeroes all glyph tables, so it must run before a reader fills them. Rows are whole
// bytes: a cell 8 wide takes one, 9 wide takes two. The zeroed bits let a reader set only the
// pixels that are on.
void Font::setup(uint32_t flags, int first, int count, int cellWidth, int glyphHeight) {
    flags_ = flags;
    first_ = first;
    last_ = first + count - 1;
    cellWidth_ = cellWidth;
    glyphHeight_ = glyphHeight;
    bytesPerRow_ = (cellWidth - 1) / 8 + 1;
    advance_.assign(static_cast<size_t>(count), 0);
    left_.assign(static_cast<size_t>(count), 0);
    glyphs_.assign(static_cast<size_t>(count) * bytesPerRow_ * glyphHeight, 0);
}

const uint8_t* Font::glyphRow(int ch, int r) const {
    if (!contains(ch) || r < 0 || r >= glyphHeight_) return nullptr;
    // Glyphs lie one after another, each with its rows from the top. With first character 32,
    // height 8 and one byte per row, row 2 of 'A' (65) is at byte 33 · 8 + 2 = 266.
    return glyphs_.data() + (static_cast<size_t>(ch - first_) * glyphHeight_ + r) * bytesPerRow_;
}

int Font::charWidth(int ch) const {
    // A space takes the full cell here even in a proportional font, whereas the text measuring
    // below uses its stored advance.
    if (ch == ' ' || !proportional() || !contains(ch)) return cellWidth_;
    return advance_[ch - first_];
}

// Measures at most n characters and stops early at the end of the text or at a line break, so it
// never covers more than one line.
int Font::textWidthN(const char* text, int n) const {
    if (!text) return 0;
    int width = 0;
    for (int i = 0; i < n && text[i] && text[i] != '\n'; ++i) {
        const int ch = static_cast<uint8_t>(text[i]);
        width += proportional() && contains(ch) ? advance_[ch - first_] : cellWidth_;
    }
    return width;
}

int Font::textWidth(const char* text) const {
    if (!text) return 0;
    if (!proportional()) return static_cast<int>(std::strlen(text)) * cellWidth_;
    int widest = 0, line = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        // Going through an unsigned byte keeps characters above 127 from becoming negative where
        // char is signed.
        const int ch = static_cast<uint8_t>(*p);
        line += contains(ch) ? advance_[ch - first_] : cellWidth_;
    }
    // The last line has no line break after it, so it is compared here.
    return std::max(widest, line);
}

std::unique_ptr<Font> readBitmapFont(PictureFile& file) {
    uint8_t header[21];
    if (!file.seek(0) || !file.read(header, sizeof header)) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    const int count = header[kFontCountAt];
    // The first character is stored less 32, so a byte of 0 means the font starts at the space.
    const int first = header[17] + 32;
    const int cellWidth = header[19];
    const int height = header[20];
    if (count == 0 || cellWidth == 0 || height == 0) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    // The size is checked before anything is allocated. With 96 glyphs of 8 by 16 the bitmaps take
    // 1536 bytes, so the file must hold at least 344 + 1536 = 1880.
    const uint64_t glyphBytes = static_cast<uint64_t>(count) * ((cellWidth - 1) / 8 + 1) * height;
    if (file.size() < kFontGlyphsAt + glyphBytes) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    std::vector<uint8_t> widths(static_cast<size_t>(count));
    if (!file.seek(kFontWidthsAt) || !file.read(widths.data(), widths.size())) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    // A nonzero first width marks the font as proportional. The setup has to come before the
    // widths are stored, since it resets them.
    font->setup(widths[0] != 0 ? kFontProportional : 0, first, count, cellWidth, height);
    font->advances() = widths;
    if (!file.seek(kFontGlyphsAt) || !file.read(font->glyphs().data(), font->glyphs().size())) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    return font;
}

// The picture is a grid of 16 by 16 cells, one for each character code. The top pixel row of a
// cell is a marker whose run of set pixels gives the glyph's left offset and advance; the rows
// below it are the glyph.
std::unique_ptr<Font> readPictureFont(PictureFile& file) {
    std::unique_ptr<Texture> picture = readTexture(file, std::string(), 0);
    if (!picture) return nullptr;
    const int cellWidth = picture->width() / kGlyphCellsPerRow;
    const int cellHeight = picture->height() / kGlyphCellsPerRow;
    const int bpp = picture->bytesPerPixel();
    // A cell needs two rows at least, one for the marker and one for the glyph.
    if (cellWidth < 1 || cellHeight < 2 || bpp < 1 || !picture->pixels()) {
        setPictureError(kPictureUnsupported);
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->setup(kFontProportional, 0, 256, cellWidth, cellHeight - 1);
    const size_t pitch = static_cast<size_t>(picture->width()) * bpp;
    auto isSet = [&](int px, int py) {
        const uint8_t* p =
            picture->pixels() + static_cast<size_t>(py) * pitch + static_cast<size_t>(px) * bpp;
        if (bpp == 2) return (p[0] | p[1]) != 0;
        return p[0] != 0;
    };
    for (int ch = 0; ch < 256; ++ch) {
        const int x0 = (ch % kGlyphCellsPerRow) * cellWidth;
        const int y0 = (ch / kGlyphCellsPerRow) * cellHeight;
        int left = 0;
        while (left < cellWidth && !isSet(x0 + left, y0)) ++left;
        int end = left;
        while (end < cellWidth && isSet(x0 + end, y0)) ++end;
        if (left == cellWidth) end = cellWidth;
        // In a cell 8 wide with columns 2 to 5 marked, left is 2 and end is 6, giving offset 2 and
        // advance 7. Layout moves on by 7 - 2 = 5, the four marked columns and one of spacing.
        // Both values are capped to fit a byte.
        font->leftOffsets()[ch] = static_cast<uint8_t>(std::min(left, 255));
        font->advances()[ch] = static_cast<uint8_t>(end == 0 ? 0 : std::min(end + 1, 255));
        for (int r = 1; r < cellHeight; ++r) {
            // Picture row r goes to glyph row r - 1 because the marker row is not stored. Both
            // arguments are in range here, so the pointer is never null.
            uint8_t* row = const_cast<uint8_t*>(font->glyphRow(ch, r - 1));
            for (int c = 0; c < cellWidth; ++c) {
                // The leftmost pixel is the highest bit: column 10 sets 0x20 in the second byte.
                if (isSet(x0 + c, y0 + r)) row[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return font;
}

std::unique_ptr<Font> loadFont(const std::string& path) {
    // Cleared first so that an error from an earlier load is not taken for one of this call.
    setPictureError(0);
    std::unique_ptr<PictureFile> file = PictureFile::open(path);
    if (!file) {
        setPictureError(kPictureNotFound);
        return nullptr;
    }
    // The extension is the text after the last dot of the file's own name.
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "fonts.d/main" has no extension and
    // gives no font, with the error left at 0.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    if (path.compare(dot, std::string::npos, ".fon") == 0) return readPictureFont(*file);
    return readBitmapFont(*file);
}

namespace {

// Walks the text as drawn from (x, y): calls place(ch, left, top, width) for
// every glyph that is drawn.
template <typename Place>
void layoutText(const Surface& surface, int x, int y, int maxWidth, const Font* font, const char* text,
                Place&& place) {
    // Positions are kept wide: text may start anywhere in the int range.
    const int64_t height = font->glyphHeight();
    const int64_t startX = x;
    // The given y is the bottom row of the line: at y = 100 a font 16 high covers rows 85 to 100.
    int64_t left = x, base = y;
    int remaining = maxWidth;
    for (const char* p = text; *p; ++p) {
        const int ch = static_cast<uint8_t>(*p);
        const bool inRange = font->contains(ch);
        int w = font->cellWidth(), o = 0;
        if (font->proportional() && inRange) {
            w = font->advance(ch);
            o = font->leftOffset(ch);
        }
        // Glyph bitmaps keep the empty columns at their left, so the start moves back by the
        // offset to bring the first marked column to the pen position.
        left -= o;
        // Glyphs are drawn whole or not at all. One that does not fit is skipped, but the position
        // still moves on past it.
        const bool drawable = inRange && left >= surface.clipLeft() && left + w - 1 < surface.width() &&
                              base - height + 1 >= surface.clipTop() && base < surface.height();
        if (drawable) {
            if (ch == '\n') {
                left = startX;
                base += height;
                remaining = maxWidth;
                w = 0;
            }
            // The width left must exceed the glyph's width, not just equal it. Two glyphs of 8
            // need a maximum of 17, since with 16 the second finds 8 left and ends the whole text.
            if (w >= remaining) break;
            // The drawn width is held to 16 because the glyph writer looks at no more than two
            // bytes of a row.
            if (w > 0)
                place(ch, static_cast<int>(left), static_cast<int>(base - height + 1), std::min(w, 16));
        }
        left += w;
        remaining -= w - o;
    }
}

// Sets the glyph's pixels of a rows-of-pixels target to `value`.
void writeGlyph(const Font* font, int ch, uint8_t* out, size_t pitch, int bpp, int drawn, uint32_t value) {
    for (int r = 0; r < font->glyphHeight(); ++r) {
        const uint8_t* bits = font->glyphRow(ch, r);
        // Two bytes are joined with the leftmost column in bit 15: 0x81 and 0x40 make 0x8140,
        // which sets columns 0, 7 and 9. Clear bits leave the target pixel as it was.
        const unsigned word = (bits[0] << 8) | (font->bytesPerRow() > 1 ? bits[1] : 0);
        uint8_t* row = out + r * pitch;
        for (int i = 0; i < drawn; ++i) {
            if (!(word & (0x8000u >> i))) continue;
            uint8_t* px = row + i * bpp;
            if (bpp == 1) *px = static_cast<uint8_t>(value);
            if (bpp == 2) *reinterpret_cast<uint16_t*>(px) = static_cast<uint16_t>(value);
            if (bpp == 4) *reinterpret_cast<uint32_t*>(px) = value;
        }
    }
}

// A device surface has no pixels: the glyphs are set into the font's mask
// surface, keyed on zero, which the device copies over the target at once.
void drawTextDevice(Surface& surface, int x, int y, int maxWidth, const Font* font, const char* text,
                    int colour, bool raw) {
    if (!d3dDevice) return;
    uint32_t rgb = 0;
    if (raw) {
        rgb = static_cast<uint32_t>(colour) & 0xFFFFFF;
    } else {
        const Palette* p = surface.palette();
        if (!p) return;
        const uint8_t* e = p->rgb() + (colour & 0xff) * 3;
        rgb = (static_cast<uint32_t>(e[0]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[2];
    }
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    // The first pass only measures the box around the drawn glyphs. The second must use the same
    // arguments, or glyphs could land outside that box.
    layoutText(surface, x, y, maxWidth, font, text, [&](int, int gx, int gy, int w) {
        left = std::min(left, gx);
        top = std::min(top, gy);
        right = std::max(right, gx + w);
        bottom = std::max(bottom, gy + font->glyphHeight());
    });
    // When no glyph was placed the bounds are still inverted, and there is nothing to copy.
    if (right <= left || bottom <= top) return;
    platform::VideoSurface& mask = font->maskSurface(right - left, bottom - top);
    // The mask is kept between calls and may be larger than this text, so glyphs of an earlier
    // text have to be wiped.
    mask.fill({0, 0, mask.width(), mask.height()}, 0);
    int pitch = 0;
    uint8_t* pixels = mask.lock(&pitch);
    if (!pixels) return;
    // The top byte keeps black glyphs apart from the zero key.
    const uint32_t value = 0xFF000000u | rgb;
    layoutText(surface, x, y, maxWidth, font, text, [&](int ch, int gx, int gy, int w) {
        writeGlyph(font, ch,
                   pixels + static_cast<size_t>(gy - top) * pitch + static_cast<size_t>(gx - left) * 4,
                   static_cast<size_t>(pitch), 4, w, value);
    });
    // Writing must be finished and the lock released before the device copies from the mask.
    mask.unlock();
    mask.setColourKey(0);
    int ox = 0, oy = 0;
    surface.rootOrigin(ox, oy);
    // Only the measured box is copied, moved by the surface's origin within its root.
    d3dDevice->blitFrom(ox + left, oy + top, mask, {0, 0, right - left, bottom - top}, true, nullptr);
}

}  // namespace

// The cached mask never shrinks in either direction: after 100 by 16, a request for 40 by 32 makes
// one of 100 by 32. A larger request frees the old surface, so an earlier reference must not be
// kept.
platform::VideoSurface& Font::maskSurface(int width, int height) const {
    if (!mask_ || mask_->width() < width || mask_->height() < height) {
        const int w = mask_ ? std::max(mask_->width(), width) : width;
        const int h = mask_ ? std::max(mask_->height(), height) : height;
        mask_ = std::make_unique<platform::VideoSurface>(w, h, platform::PixelFormat::Xrgb8888);
    }
    return *mask_;
}

void drawText(Surface& surface, int x, int y, int maxWidth, const Font* font, const char* text, int colour,
              bool raw) {
    if (!font || !text) return;
    if (surface.flags() & kSurfaceDevice) {
        drawTextDevice(surface, x, y, maxWidth, font, text, colour, raw);
        return;
    }
    uint32_t value = 0;
    if (!surface.pixelValue(colour, raw, value) || !surface.hasPixels()) return;
    const int bpp = surface.bytesPerPixel();
    // The glyph writer does no clipping; it relies on the layout passing only glyphs that lie
    // wholly inside the surface.
    layoutText(surface, x, y, maxWidth, font, text, [&](int ch, int gx, int gy, int w) {
        writeGlyph(font, ch, surface.at(gx, gy), static_cast<size_t>(surface.pitch()), bpp, w, value);
    });
}

void drawString(Surface& surface, int x, int y, const Font* font, const char* text, int colour, bool raw) {
    if (!font || !text) return;
    // The extra pixel meets the strict width test of the layout, which would otherwise leave out a
    // last glyph that fits exactly.
    drawText(surface, x, y, font->textWidth(text) + 1, font, text, colour, raw);
}
