// The drawing surface a view owns: a root surface (the screen: the display's
// back buffer, the 3-D device's target, or a frame in memory) or a clipped
// rectangle of another surface. The engine needs what views do with it
// (size, rectangle, clear, fill, present, restore) and the 2-D drawing that
// controls do (translucent fills, lines, pictures, masks and text). The
// renderer installs its full surfaces through `installSurfaceFactory`; until
// then the engine's own plain surfaces serve, and they draw fills only.
#pragma once

#include <cstdint>
#include <memory>

class Font;
class Mask;
class Texture;

// A rectangle with inclusive edges.
struct SurfaceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SurfaceRect&) const = default;
};
bool rectContains(const SurfaceRect& rect, int x, int y);

// Surface flags shared with the display flags word.
constexpr uint32_t kSurfaceSub = 0x20;
constexpr uint32_t kSurfaceDisplay = 0x200;
constexpr uint32_t kSurfaceDevice = 0x1000;
constexpr uint32_t kSurfaceZBuffer = 0x4000;

class ViewSurface {
public:
    virtual ~ViewSurface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int depth() const = 0;  // bytes per pixel
    virtual uint32_t flags() const = 0;
    // The rectangle in the parent, or (0, 0, width, height) for a root.
    virtual SurfaceRect getRect() const = 0;
    // Subtracts the rectangle origins of this surface and its ancestors.
    virtual void toLocal(int& x, int& y) const = 0;
    // Fills the whole surface with a palette colour; a negative one: nothing.
    virtual void clear(int colour) = 0;
    // Fills an inclusive rectangle (clipped) with a palette colour.
    virtual void fillRect(const SurfaceRect& rect, int colour) = 0;
    virtual int present() = 0;
    virtual void restoreLost() = 0;

    // The drawing of controls. Colours are palette indices; `alpha` is the
    // opacity of a translucent operation (1 draws opaquely, 0 nothing).
    // Each operation leaves the surface's own drawing mode as it found it.
    // The defaults draw nothing, but for the opaque fill, which fills.
    virtual void fillRectOpaque(const SurfaceRect& rect, int colour) { fillRect(rect, colour); }
    virtual void fillRectTranslucent(const SurfaceRect& rect, int colour, float alpha) {
        (void)rect, (void)colour, (void)alpha;
    }
    virtual void drawLineOpaque(int x0, int y0, int x1, int y1, int colour) {
        (void)x0, (void)y0, (void)x1, (void)y1, (void)colour;
    }
    virtual void drawLineTranslucent(int x0, int y0, int x1, int y1, int colour, float alpha) {
        (void)x0, (void)y0, (void)x1, (void)y1, (void)colour, (void)alpha;
    }
    // The picture with its top-left corner at (x, y).
    virtual void drawTextureAt(int x, int y, const Texture& texture) { (void)x, (void)y, (void)texture; }
    // The picture's non-zero pixels drawn in the tint colour by their coverage.
    virtual void drawTextureTinted(int x, int y, const Texture& texture, int tint) {
        (void)x, (void)y, (void)texture, (void)tint;
    }
    // The picture repeated over the rectangle, centred in it.
    virtual void tileTextureTranslucent(const SurfaceRect& rect, const Texture& texture, float alpha) {
        (void)rect, (void)texture, (void)alpha;
    }
    // Masks are not const: drawing on a 3-D device makes the mask's picture
    // for the device the first time.
    virtual void drawMaskAt(int x, int y, Mask& mask) { (void)x, (void)y, (void)mask; }
    virtual void drawMaskTranslucent(int x, int y, Mask& mask, float alpha) {
        (void)x, (void)y, (void)mask, (void)alpha;
    }
    // One line of text: x is its left edge, y the bottom row of its glyphs;
    // glyphs that would reach `width` pixels or more from x are left out.
    virtual void drawTextClipped(const Font& font, int x, int y, int width, int colour, const char* text) {
        (void)font, (void)x, (void)y, (void)width, (void)colour, (void)text;
    }
};

struct SurfaceFactory {
    std::unique_ptr<ViewSurface> (*makeRoot)(int width, int height, int depth, uint32_t flags) = nullptr;
    std::unique_ptr<ViewSurface> (*makeSub)(ViewSurface& parent, const SurfaceRect& rect,
                                            uint32_t flags) = nullptr;
};
// Null members keep the engine's own surfaces.
void installSurfaceFactory(const SurfaceFactory& factory);

std::unique_ptr<ViewSurface> makeRootSurface(int width, int height, int depth, uint32_t flags);
std::unique_ptr<ViewSurface> makeSubSurface(ViewSurface& parent, const SurfaceRect& rect, uint32_t flags);
