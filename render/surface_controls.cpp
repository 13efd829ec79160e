// The drawing operations of controls on the renderer's surfaces: each one
// sets the draw mode, alpha and draw colour it needs, draws with the
// surface's primitives and puts them back.
#include <algorithm>

#include "render/font.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/surface.h"
#include "render/text_trace.h"
#include "render/texture.h"

namespace {

// Sets a drawing mode for the length of one operation.
class ModeScope {
public:
    // The initialisers run in the order the members are declared, so the old mode, alpha and
    // colour are all saved before the body overwrites the last two. setDrawMode hands back the
    // mode it replaces, which is why one call both sets and saves.
    ModeScope(Surface& surface, int mode, float alpha, int colour)
        : surface_(surface),
          mode_(surface.setDrawMode(mode)),
          alpha_(surface.alpha()),
          colour_(surface.drawColour()) {
        surface.setAlpha(alpha);
        surface.setDrawColour(colour);
    }
    ~ModeScope() {
        surface_.setDrawMode(mode_);
        surface_.setAlpha(alpha_);
        surface_.setDrawColour(colour_);
    }
    // A copy would put the saved state back a second time, at the end of its own life.
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    Surface& surface_;
    int mode_;
    float alpha_;
    int colour_;
};

// Horizontal and vertical lines go through the spans, which draw in the
// surface's mode; other lines are drawn opaquely.
void drawLineInMode(Surface& s, int x0, int y0, int x1, int y1, int colour) {
    // A single point (both ends equal) meets this test first and becomes a horizontal run from x0
    // to x0.
    if (y0 == y1) {
        s.hLine(y0, x0, x1, colour, false);
    } else if (x0 == x1) {
        s.vLine(x0, y0, y1, colour, false);
    } else {
        s.drawLine(x0, y0, x1, y1, colour, false);
    }
}

}  // namespace

void Surface::fillRectOpaque(const SurfaceRect& rect, int colour) {
    // Passing the current alpha and draw colour back in leaves them as they are, so only the mode
    // changes here.
    ModeScope scope(*this, kDrawOpaque, alpha(), drawColour());
    fillRect(rect, colour, false);
}

void Surface::fillRectTranslucent(const SurfaceRect& rect, int colour, float alpha) {
    ModeScope scope(*this, kDrawTranslucent, alpha, drawColour());
    fillRect(rect, colour, false);
}

void Surface::drawLineOpaque(int x0, int y0, int x1, int y1, int colour) {
    ModeScope scope(*this, kDrawOpaque, alpha(), drawColour());
    drawLineInMode(*this, x0, y0, x1, y1, colour);
}

void Surface::drawLineTranslucent(int x0, int y0, int x1, int y1, int colour, float alpha) {
    ModeScope scope(*this, kDrawTranslucent, alpha, drawColour());
    drawLineInMode(*this, x0, y0, x1, y1, colour);
}

void Surface::drawTextureAt(int x, int y, const Texture& texture) {
    // Device surfaces have no pixels to blit into, so they leave before any mode is set.
    if (flags() & kSurfaceDevice) {
        blitImageOnDevice(x, y, texture);
        return;
    }
    ModeScope scope(*this, kDrawOpaque, alpha(), drawColour());
    blitImage(x, y, texture);
}

void Surface::drawTextureTinted(int x, int y, const Texture& texture, int tint) {
    // blitImage takes no colour, so the tint reaches it as the surface's draw colour.
    ModeScope scope(*this, kDrawCoverage, alpha(), tint);
    blitImage(x, y, texture);
}

void Surface::tileTextureTranslucent(const SurfaceRect& rect, const Texture& texture, float alpha) {
    ModeScope scope(*this, kDrawTranslucent, alpha, drawColour());
    tileTexture(rect, texture);
}

void Surface::drawMaskAt(int x, int y, Mask& mask) {
    ModeScope scope(*this, kDrawOpaque, alpha(), drawColour());
    // Done before the blit, and the reason the mask is not const.
    if (flags() & kSurfaceDevice) mask.createSurface();
    blitMask(x, y, mask, 0);
}

void Surface::drawMaskTranslucent(int x, int y, Mask& mask, float alpha) {
    ModeScope scope(*this, kDrawTranslucent, alpha, drawColour());
    if (flags() & kSurfaceDevice) mask.createSurface();
    blitMask(x, y, mask, 0);
}

namespace {
TextTraceSink traceSink = nullptr;
}  // namespace

void setTextTraceSink(TextTraceSink sink) {
    traceSink = sink;
}

TextTraceSink textTraceSink() {
    return traceSink;
}

void Surface::drawTextClipped(const Font& font, int x, int y, int width, int colour, const char* text) {
    drawText(*this, x, y, width, &font, text, colour, false);
    // The trace comes after the drawing and is skipped for null or empty text.
    if (!traceSink || !text || !*text) return;
    // The surface's origin on the screen: toLocal subtracts it.
    int originX = 0, originY = 0;
    // From (0, 0) this gives the negated origin: for a surface at (100, 50) on the screen, originX
    // is -100, and x = 10 gives left = 110.
    toLocal(originX, originY);
    // A negative width counts as 0. Text 80 wide in a width of 50 shows 50, so from left = 110 the
    // inclusive right edge is 159.
    const int shown = std::min(font.textWidth(text), std::max(width, 0));
    if (shown <= 0) return;
    TracedText traced;
    traced.left = x - originX;
    traced.right = traced.left + shown - 1;
    // y is taken as the text's lowest row: a bottom of 70 with glyphs 12 high gives a top of 59,
    // both inclusive.
    traced.bottom = y - originY;
    traced.top = traced.bottom - font.glyphHeight() + 1;
    traced.text = text;
    if (const Palette* p = palette()) {
        // Entries are three bytes each and the mask keeps the index within 0 to 255: colour 0x105
        // reads entry 5, at byte 15.
        const uint8_t* e = p->rgb() + (colour & 0xff) * 3;
        traced.rgb = (static_cast<uint32_t>(e[0]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[2];
        traced.coloured = true;
    }
    traceSink(traced);
}
