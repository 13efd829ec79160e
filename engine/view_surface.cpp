// The engine's plain surfaces: frames in memory, the display's back buffer
// and the 3-D device's target, and clipped rectangles of them.
#include "engine/view_surface.h"
#include "engine/installed_hooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/display_device.h"

// All four edges belong to the rectangle, so even 0, 0, 0, 0 contains one point.
bool rectContains(const SurfaceRect& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

namespace {

SurfaceFactory factory;

// A root or a rectangle of another plain surface. Only a root in memory owns pixels; a sub-surface
// holds an unowned pointer to its parent, which must outlive it, and finds its pixels by walking
// up to the root.
class PlainSurface : public ViewSurface {
public:
    // A root surface.
    PlainSurface(int width, int height, int depth, uint32_t flags)
        : width_(std::max(width, 0)), height_(std::max(height, 0)), depth_(depth), flags_(flags) {
        rect_ = {0, 0, width_, height_};
        // Display and device roots keep no pixels of their own; their drawing goes to the back
        // buffer.
        if (!(flags_ & (kSurfaceDisplay | kSurfaceDevice)))
            memory_.assign(static_cast<size_t>(width_) * height_ * std::max(depth_, 1), 0);
    }
    // A clipped rectangle of `parent`.
    PlainSurface(PlainSurface& parent, const SurfaceRect& rect, uint32_t flags)
        : parent_(&parent), rect_(rect) {
        // Only the size is clipped; rect_ keeps the rectangle as asked for. So 600..700 is 40 wide
        // in a 640-wide parent, yet a view that reads getRect() and cuts it again from an 800-wide
        // one gets all 101 columns.
        int right = std::min(rect.right, parent.width_ - 1);
        int bottom = std::min(rect.bottom, parent.height_ - 1);
        int left = rect.left, top = rect.top;
        if (right < 0) left = 0;
        if (bottom < 0) top = 0;
        if (right < left || bottom < top || right < 0 || bottom < 0) {
            width_ = height_ = 0;
        } else {
            width_ = right - left + 1;
            height_ = bottom - top + 1;
        }
        depth_ = parent.depth_;
        // The display bit is not inherited, so code that needs it must ask the root. The z-buffer
        // bit comes from the caller's flags alone.
        flags_ = flags | (parent.flags_ & ~(0x1u | 0x100u | kSurfaceDisplay | 0x800u | kSurfaceZBuffer)) |
                 kSurfaceSub;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const override { return depth_; }
    uint32_t flags() const override { return flags_; }
    SurfaceRect getRect() const override { return parent_ ? rect_ : SurfaceRect{0, 0, width_, height_}; }
    // Takes root coordinates. For a surface at (100, 50) in one at (10, 20), the point (115, 75)
    // becomes (5, 5).
    void toLocal(int& x, int& y) const override {
        for (const PlainSurface* s = this; s->parent_; s = s->parent_) {
            x -= s->rect_.left;
            y -= s->rect_.top;
        }
    }
    void clear(int colour) override {
        if (colour < 0) return;
        fillRect({0, 0, width_ - 1, height_ - 1}, colour);
    }
    void fillRect(const SurfaceRect& rect, int colour) override {
        if (colour < 0) return;
        // Clips to this surface first, in its own coordinates; the walk below then sums the
        // origins up to the root, where the pixels are.
        int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
        int x1 = std::min(rect.right, width_ - 1), y1 = std::min(rect.bottom, height_ - 1);
        if (x1 < x0 || y1 < y0) return;
        int ox = 0, oy = 0;
        const PlainSurface* root = this;
        for (; root->parent_; root = root->parent_) {
            ox += root->rect_.left;
            oy += root->rect_.top;
        }
        // The root's flags are passed because a sub-surface lacks the display bit that decides the
        // 16-bit layout.
        const uint32_t raw = pixelOf(colour, root->flags_);
        if (root->flags_ & kSurfaceDevice) {
            // The + 1 turns the inclusive right and bottom edges into exclusive ones.
            fillBackBufferRect(ox + x0, oy + y0, ox + x1 + 1, oy + y1 + 1, raw);
            return;
        }
        int pitch = 0;
        uint8_t* base = root->pixels(&pitch);
        if (!base) return;
        // The rectangle may reach outside the root where a sub-surface starts
        // left of or above it.
        const int rx0 = std::max(ox + x0, 0), ry0 = std::max(oy + y0, 0);
        const int rx1 = std::min(ox + x1, root->width_ - 1), ry1 = std::min(oy + y1, root->height_ - 1);
        if (rx1 < rx0 || ry1 < ry0 || depth_ <= 0) return;
        // The first row is filled a pixel at a time, the others copy it.
        const int depth = depth_;
        // The span covers just the filled pixels, while rows are stepped by the pitch, which on
        // the display may be larger.
        const size_t span = static_cast<size_t>(rx1 - rx0 + 1) * static_cast<size_t>(depth);
        uint8_t* first = base + static_cast<size_t>(ry0) * pitch + static_cast<size_t>(rx0) * depth;
        fillPixels(first, rx1 - rx0 + 1, depth, raw);
        for (int y = ry0 + 1; y <= ry1; ++y)
            std::memcpy(base + static_cast<size_t>(y) * pitch + static_cast<size_t>(rx0) * depth, first,
                        span);
    }
    int present() override {
        // Only a root can be presented; 0 tells the caller that nothing was shown.
        if (parent_) return 0;
        if (flags_ & (kSurfaceDisplay | kSurfaceDevice)) {
            presentFrame(0);
            return 1;
        }
        drawDib(memory_.data());
        return 1;
    }
    void restoreLost() override {
        if (!parent_ && (flags_ & kSurfaceDisplay)) acquireBackBuffer(0);
    }

private:
    // Writes the pixel's low byte first, so 0x7C00 at depth 2 is stored as 00 7C. One-byte pixels
    // need no loop.
    static void fillPixels(uint8_t* out, int count, int depth, uint32_t raw) {
        uint8_t bytes[4];
        for (int b = 0; b < 4; ++b) bytes[b] = static_cast<uint8_t>(raw >> (8 * b));
        if (depth == 1) {
            std::memset(out, bytes[0], static_cast<size_t>(count));
            return;
        }
        for (int x = 0; x < count; ++x, out += depth)
            std::memcpy(out, bytes, static_cast<size_t>(std::min(depth, 4)));
    }
    // Returns null when there is nothing to write to, as for a root of zero size; callers must
    // check before using the pitch.
    uint8_t* pixels(int* pitch) const {
        if (flags_ & kSurfaceDisplay) {
            uint8_t* p = acquireBackBuffer(0);
            *pitch = backBufferPitch();
            return p;
        }
        *pitch = width_ * depth_;
        return memory_.empty() ? nullptr : const_cast<uint8_t*>(memory_.data());
    }
    // A palette colour as a pixel of the surface's depth.
    uint32_t pixelOf(int colour, uint32_t rootFlags) const {
        // At one byte a pixel the palette index itself is stored.
        if (depth_ == 1) return static_cast<uint32_t>(colour) & 0xFF;
        const uint32_t rgb = currentDisplayPalette()->rgb(colour);
        const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (depth_ == 2) {
            // Frames in memory are 5-5-5 whatever the display uses. For 0xFF8040 the 5-6-5 pixel
            // is 0xFC08 and the 5-5-5 one 0x7E08.
            const bool is565 = (rootFlags & (kSurfaceDisplay | kSurfaceDevice)) && displayIs565();
            return is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        }
        return rgb;
    }

    // Null marks a root; the walks up the chain stop there.
    PlainSurface* parent_ = nullptr;
    int width_ = 0, height_ = 0, depth_ = 0;
    uint32_t flags_ = 0;
    SurfaceRect rect_;
    std::vector<uint8_t> memory_;
};

}  // namespace

const SurfaceFactory& installedSurfaceFactory() {
    return factory;
}

// Affects only surfaces made afterwards; views keep the ones they have until their next setMode or
// setRect.
void installSurfaceFactory(const SurfaceFactory& f) {
    factory = f;
}

std::unique_ptr<ViewSurface> makeRootSurface(int width, int height, int depth, uint32_t flags) {
    if (factory.makeRoot) return factory.makeRoot(width, height, depth, flags);
    return std::make_unique<PlainSurface>(width, height, depth, flags);
}

std::unique_ptr<ViewSurface> makeSubSurface(ViewSurface& parent, const SurfaceRect& rect, uint32_t flags) {
    if (factory.makeSub) return factory.makeSub(parent, rect, flags);
    // The cast is unchecked: without makeSub the parent must be a PlainSurface, so a factory that
    // sets makeRoot has to set makeSub as well.
    return std::make_unique<PlainSurface>(static_cast<PlainSurface&>(parent), rect, flags);
}
