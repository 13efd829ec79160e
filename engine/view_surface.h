// The drawing surface a view owns: a root surface (the screen: the display's
// back buffer, the 3-D device's target, or a frame in memory) or a clipped
// rectangle of another surface. The engine needs only what views do with it
// (size, rectangle, clear, fill, present, restore); the renderer installs its
// full surfaces through `installSurfaceFactory`, and until then the engine's
// own plain surfaces serve.
#pragma once

#include <cstdint>
#include <memory>

// A rectangle with inclusive edges.
struct SurfaceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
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
