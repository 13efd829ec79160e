// Surfaces and their software 2-D primitives.
#include "render/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/display_device.h"
#include "engine/dx_errors.h"
#include "engine/warning_log.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "platform/video.h"
#include "render/display_format.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/picture_reader.h"
#include "render/span.h"
#include "render/texture.h"

namespace {

// Pixels processed at a time when a source must be copied to be aligned.
constexpr int kChunkPixels = 512;

// A 5-6-5 pixel as 5-5-5 (green loses its low bit) and back (green's top
// bit repeated below, so full green stays full).
inline uint32_t convert565To555(uint32_t p) {
    // Red and green move down one bit together, and green's lowest bit lands on bit 4, where the
    // mask removes it before blue is put in. 0xffff becomes 0x7fff.
    return ((p >> 1) & 0x7fe0u) | (p & 0x1fu);
}
// Green's top bit, bit 9, is moved to bit 5, the place the shift leaves empty. 0x7fff becomes
// 0xffff, and 0x0200 becomes 0x0420.
inline uint32_t convert555To565(uint32_t p) {
    return ((p << 1) & 0xffc0u) | ((p >> 4) & 0x20u) | (p & 0x1fu);
}

inline bool aligned(const void* p, int bytes) {
    return reinterpret_cast<uintptr_t>(p) % bytes == 0;
}

// blendRun16() wants a run of source pixels, so one buffer of the repeated colour serves all
// chunks. A count of 1200 goes out as 512, 512 and 176; a short run fills only as much of the
// buffer as it needs.
void blendFillWeighted16(uint16_t* at, int count, uint16_t value, int weight32, bool is555) {
    uint16_t colour[kChunkPixels];
    const int n = std::min(count, kChunkPixels);
    for (int i = 0; i < n; ++i) colour[i] = value;
    for (int done = 0; done < count; done += kChunkPixels) {
        blendRun16(at + done, colour, std::min(kChunkPixels, count - done), weight32, is555);
    }
}

}  // namespace

// Makes a surface with its own memory, zeroed. Device surfaces get no pixel memory here, and their
// buffer count is left as it is.
Surface::Surface(int width, int height, int bytesPerPixel, uint32_t flags) : flags_(flags) {
    initSize(width, height, bytesPerPixel);
    const size_t bytes = static_cast<size_t>(pitch_) * static_cast<size_t>(height_);
    if (!(flags & kSurfaceDevice) && (flags & kSurfaceBuffers))
        bufferCount_ = (flags & kSurfaceSixBuffers) ? kSurfaceBufferStereo : kSurfaceBufferTriple;
    if (!(flags & kSurfaceDevice) && bytes > 0) {
        // The buffers lie one after another, each width × height pixels.
        ownPixels_.reset(new (std::nothrow) uint8_t[bytes * bufferCount_]());
        // A failed allocation leaves base_ null, which clip() and the blits take as nothing to
        // draw on.
        base_ = ownPixels_.get();
        for (int i = 0; base_ && i < bufferCount_; ++i) buffers_[i] = base_ + bytes * i;
    }
    // Zero is the farthest depth, because drawRun() lets larger values win, so the new buffer
    // accepts whatever is drawn first. zPitch_ counts entries, not bytes.
    if ((flags & kSurfaceZBuffer) && width_ > 0 && height_ > 0) {
        ownZ_.reset(new (std::nothrow) uint16_t[static_cast<size_t>(width_) * height_]());
        zBase_ = ownZ_.get();
        zPitch_ = width_;
    }
}

// Draws into memory owned by the caller, which must outlive the surface's use of it. The size is
// set first because setExternalPixels() checks the pitch against it.
Surface::Surface(int width, int height, int bytesPerPixel, uint8_t* pixels, int pitch, uint32_t flags)
    : flags_(flags) {
    initSize(width, height, bytesPerPixel);
    setExternalPixels(pixels, pitch);
}

// Negative sizes become 0 and a pixel size other than 2 or 4 becomes 1, so later code can rely on
// one of three sizes. The pitch starts out without padding.
void Surface::initSize(int width, int height, int bytesPerPixel) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bytesPerPixel_ = bytesPerPixel == 2 || bytesPerPixel == 4 ? bytesPerPixel : 1;
    pitch_ = width_ * bytesPerPixel_;
    is555_ = displayFormat().texture555();
}

// A pitch too short for a row is replaced by the tight one: for 100 pixels of 2 bytes, a pitch of
// 0 becomes 200.
void Surface::setExternalPixels(uint8_t* pixels, int pitch) {
    base_ = pixels;
    origin_ = 0;
    pitch_ = pitch >= width_ * bytesPerPixel_ ? pitch : width_ * bytesPerPixel_;
}

// A window onto part of the parent, sharing its pixels. The rectangle's right and bottom are
// inclusive, and the parent must outlive this surface because only a pointer to it is kept.
Surface::Surface(Surface& parent, const SurfaceRect& rect, uint32_t flags) : parent_(&parent), rect_(rect) {
    bytesPerPixel_ = parent.bytesPerPixel_;
    pitch_ = parent.pitch_;
    zPitch_ = parent.zPitch_;
    is555_ = parent.is555_;
    // Flags about buffers, display and depth describe the parent's own memory and are not
    // inherited; a sub-surface has them only if its creator passes them in.
    flags_ = flags |
             (parent.flags_ & ~(kSurfaceBuffers | kSurfaceSixBuffers | kSurfaceDisplay |
                                kSurfaceBlitTextures | kSurfaceZBuffer)) |
             kSurfaceSub;
    // Worked out in 64 bits, since the difference of two far-apart int edges may not fit in an
    // int.
    int64_t left = rect.left, top = rect.top;
    const int64_t right = std::min(rect.right, parent.width_ - 1);
    const int64_t bottom = std::min(rect.bottom, parent.height_ - 1);
    if (right < 0) left = 0;
    if (bottom < 0) top = 0;
    // An inverted rectangle, or one that misses the parent, leaves before any size or pixel
    // pointer is set.
    if (right < left || bottom < top || right < 0 || bottom < 0) return;
    // A rectangle reaching so far out that its size is no int stays empty.
    constexpr int64_t kLargest = std::numeric_limits<int>::max();
    if (right - left + 1 > kLargest || bottom - top + 1 > kLargest) return;
    // The size counts from the rectangle's own left and top even where these are negative, so (0,
    // 0) stays at its corner. A rectangle from -10 to 49 on a wide enough parent is 60 pixels
    // wide, and with the parent unclipped its clipLeft_ is 10.
    width_ = static_cast<int>(right - left + 1);
    height_ = static_cast<int>(bottom - top + 1);
    // The part left of or above the parent has no pixels and is clipped.
    clipLeft_ = static_cast<int>(std::clamp<int64_t>(std::max(parent.clipLeft_, 0) - left, 0, width_));
    clipTop_ = static_cast<int>(std::clamp<int64_t>(std::max(parent.clipTop_, 0) - top, 0, height_));
    // Returns before restoreLost(), which would set the device's viewport, so merely creating a
    // sub-surface leaves the viewport alone.
    if (parent.flags_ & kSurfaceDevice) {
        flags_ |= kSurfaceDevice;
        return;
    }
    restoreLost();
    // Depth is shared only on request. The origin counts entries and may point before the parent's
    // first one for a negative left or top; the clip edges keep drawing off that part.
    if ((flags & kSurfaceZBuffer) && parent.zBase_) {
        zBase_ = parent.zBase_;
        zOrigin_ = parent.zOrigin_ + static_cast<ptrdiff_t>(top) * parent.zPitch_ + left;
    } else {
        zPitch_ = 0;
    }
}

// Builds a surface of the texture's size and gives the texture that surface's memory in place of
// its own pixels. If the texture's pixels are absent or too short, the surface stays zeroed.
std::unique_ptr<Surface> Surface::fromTexture(Texture& texture) {
    std::unique_ptr<Surface> surface =
        std::make_unique<Surface>(texture.width(), texture.height(), texture.bytesPerPixel(), 0);
    if (surface->base_ && texture.pixels() && texture.pixelBytes() >= texture.dataSize()) {
        std::memcpy(surface->base_, texture.pixels(), texture.dataSize());
    }
    // Only after the copy above, because the texture's old pixels are given up here.
    texture.dropPixels();
    texture.setData(surface->base_, static_cast<size_t>(surface->pitch_) * surface->height_, nullptr, 0,
                    true);
    return surface;
}

Surface::~Surface() = default;

// The outermost parent's palette counts, so a whole tree of sub-surfaces shares one.
Palette* Surface::palette() const {
    const Surface* s = this;
    while (s->parent_) s = s->parent_;
    return s->palette_;
}

// Stores the palette in every surface up to the root, the one palette() reads. Siblings therefore
// change with it. The previous palette is returned so a caller can put it back.
Palette* Surface::setPalette(Palette* palette) {
    Palette* previous = this->palette();
    for (Surface* s = this; s; s = s->parent_) s->palette_ = palette;
    return previous;
}

// Returns the mode it replaces, for a caller that wants to restore it.
int Surface::setDrawMode(int mode) {
    const int previous = drawMode_;
    drawMode_ = mode;
    return previous;
}

// A sub-surface answers with the rectangle it was made from, in its parent's coordinates and not
// clipped.
SurfaceRect Surface::getRect() const {
    if (!parent_) return SurfaceRect{0, 0, width_, height_};
    return rect_;
}

// Turns root coordinates into this surface's own by subtracting each rectangle's corner on the way
// up. With a left of 10 inside a parent whose left is 100, root x 130 becomes 20.
void Surface::toLocal(int& x, int& y) const {
    for (const Surface* s = this; s->parent_; s = s->parent_) {
        x -= s->rect_.left;
        y -= s->rect_.top;
    }
}

// Works out again where the pixels are. A root display surface fetches the back buffer, a device
// sub-surface sets the viewport, and a memory sub-surface takes the pointers from its parent.
void Surface::restoreLost() {
    if (!parent_) {
        // Several buffers are this surface's own memory, shown by present.
        if ((flags_ & kSurfaceDisplay) && !(flags_ & kSurfaceDevice) && bufferCount_ == 1) {
            // The back buffer may be locked at another place after a present.
            ownPixels_.reset();
            // Without a back buffer base_ becomes null, and the memory drawing methods do nothing
            // until a later call obtains one.
            uint8_t* p = acquireBackBuffer(0);
            setExternalPixels(p, p ? backBufferPitch() : 0);
        }
        return;
    }
    if (flags_ & kSurfaceDevice) {
        int x = 0, y = 0;
        rootOrigin(x, y);
        if (d3dDevice) {
            // The viewport keeps to the target: left and top clamped at 0.
            const int left = std::max(x, 0), top = std::max(y, 0);
            // What lies left of the target is taken off the size: with x = -20 and a width of 100,
            // the viewport starts at 0 and is at most 80 wide.
            const int w = std::min(width_ - (left - x), d3dDevice->width() - left);
            const int h = std::min(height_ - (top - y), d3dDevice->height() - top);
            if (w > 0 && h > 0) d3dDevice->setViewport(left, top, w, h, 0.0f, 1.0f);
        }
        return;
    }
    // These are copies of the parent's values, not lookups. When the parent's base_ moves, this
    // must run again, and in a nested tree the outer surface has to go first.
    base_ = parent_->base_;
    origin_ = parent_->origin_ + static_cast<ptrdiff_t>(rect_.top) * parent_->pitch_ +
              static_cast<ptrdiff_t>(rect_.left) * bytesPerPixel_;
    pitch_ = parent_->pitch_;
}

// The root position of this surface's (0, 0), the offset toLocal() takes away. Device calls need
// it because they work in target coordinates.
void Surface::rootOrigin(int& x, int& y) const {
    x = 0;
    y = 0;
    for (const Surface* s = this; s->parent_; s = s->parent_) {
        x += s->rect_.left;
        y += s->rect_.top;
    }
}

// Makes the next buffer the one drawn into. Sub-surfaces hold a copy of base_ and follow only
// after their restoreLost().
void Surface::advanceBuffer() {
    if (bufferCount_ == kSurfaceBufferStereo) {
        // Left then right eye of a frame; the frame moves on after the right.
        int frame = bufferIndex_ % kSurfaceBufferTriple;
        // Right-eye buffers lie kSurfaceBufferTriple places after the left-eye ones. Calling that
        // distance T, index 0 with the parity clear is followed by T, 1 and T + 1.
        stereoParity_ = !stereoParity_;
        if (!stereoParity_) frame = (frame + 1) % kSurfaceBufferTriple;
        bufferIndex_ = frame + (stereoParity_ ? kSurfaceBufferTriple : 0);
    } else {
        bufferIndex_ = (bufferIndex_ + 1) % bufferCount_;
    }
    base_ = buffers_[bufferIndex_];
}

// The window shows a whole display-sized frame: a smaller buffer is not
// read past its end.
void Surface::drawIntoWindow() const {
    const size_t frameBytes = static_cast<size_t>(std::max(displayWidth(), 0)) *
                              static_cast<size_t>(std::max(displayHeight(), 0)) *
                              static_cast<size_t>(std::max(displayBytesPerPixel(), 0));
    if (base_ && static_cast<size_t>(pitch_) * static_cast<size_t>(height_) >= frameBytes) drawDib(base_);
}

// Returns 1 after the frame was handed on, and 0 for a sub-surface or a buffered surface without
// memory. Only a root can be presented.
int Surface::present() {
    if (parent_) return 0;
    if (bufferCount_ > 1) {
        // The device takes no buffer offset: the current buffer is shown as
        // a memory frame.
        if (!base_) return 0;
        // Shown before the step to the next buffer, since drawIntoWindow() reads base_ and
        // advanceBuffer() changes it.
        drawIntoWindow();
        advanceBuffer();
        return 1;
    }
    if (flags_ & (kSurfaceDisplay | kSurfaceDevice)) {
        presentFrame(0);
        // The back buffer's address may differ after the present, so a display surface fetches it
        // again before anyone draws.
        restoreLost();
        return 1;
    }
    drawIntoWindow();
    return 1;
}

// Turns a colour into opaque 0xAARRGGBB for the device. A raw value is split by channel, otherwise
// the low 8 bits index the palette; without a palette it fails.
bool Surface::deviceColour(int colour, bool raw, uint32_t& argb) const {
    uint32_t r = 0, g = 0, b = 0;
    if (raw) {
        const uint32_t v = static_cast<uint32_t>(colour);
        if (bytesPerPixel_ == 2) {
            const bool is565 = displayIs565() != 0;
            // Five-bit channels are widened by a plain shift, so full red of 31 becomes 248. In
            // the 5-5-5 layout 0x7C00 gives 0xFFF80000.
            r = ((v >> (is565 ? 11 : 10)) & 0x1F) << 3;
            g = is565 ? ((v >> 5) & 0x3F) << 2 : ((v >> 5) & 0x1F) << 3;
            b = (v & 0x1F) << 3;
        } else {
            r = (v >> 16) & 0xFF;
            g = (v >> 8) & 0xFF;
            b = v & 0xFF;
        }
    } else {
        const Palette* p = palette();
        if (!p) return false;
        const uint8_t* e = p->rgb() + (colour & 0xff) * 3;
        r = e[0];
        g = e[1];
        b = e[2];
    }
    argb = 0xFF000000u | (r << 16) | (g << 8) | b;
    return true;
}

// Adds the draw mode to deviceColour(). Modes other than opaque and translucent return false, and
// the callers then draw nothing.
bool Surface::deviceModeColour(int colour, bool raw, uint32_t& argb) const {
    if (drawMode_ != kDrawOpaque && drawMode_ != kDrawTranslucent) return false;
    if (!deviceColour(colour, raw, argb)) return false;
    if (drawMode_ == kDrawTranslucent && alpha_ < 1.0f) {
        // Rounded to the nearest step: an alpha_ of 0.5 gives 128. One that rounds to 0 would be
        // invisible, so the draw is dropped.
        const int a = static_cast<int>(alpha_ * 255.0f + 0.5f);
        if (a <= 0) return false;
        argb = (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24);
    }
    return true;
}

// Takes this surface's coordinates with right and bottom exclusive and moves them to the target's.
// A failure is only warned about.
void Surface::deviceFill(int x0, int y0, int x1, int y1, uint32_t argb) const {
    if (!d3dDevice || x1 <= x0 || y1 <= y0) return;
    int ox = 0, oy = 0;
    rootOrigin(ox, oy);
    const platform::PixelRect r{ox + x0, oy + y0, ox + x1, oy + y1};
    // An opaque fill is a clear; a translucent one is blended.
    const uint32_t rc =
        (argb >> 24) == 0xFF ? d3dDevice->fillRect(r, argb) : d3dDevice->fillRects(&r, 1, argb);
    if (platform::failed(rc)) {
        char name[128];
        dxErrorName(rc, name, sizeof name);
        warning(name, static_cast<long>(rc));
    }
}

// Takes the colour from deviceColour(), so device lines are opaque whatever the draw mode. Both
// ends are drawn.
void Surface::deviceLine(int x0, int y0, int x1, int y1, int colour, bool raw) {
    uint32_t argb = 0;
    if (!d3dDevice || !deviceColour(colour, raw, argb)) return;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx == 0 || dy == 0) {
        // A horizontal or vertical line is a single rectangle; the + 1 brings in the last pixel,
        // because deviceFill() leaves out its right and bottom edges.
        deviceFill(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1, argb);
        return;
    }
    // The device has no line primitive: the line's pixels go as one set of
    // one-pixel rectangles.
    int ox = 0, oy = 0;
    rootOrigin(ox, oy);
    std::vector<platform::PixelRect> pixels;
    pixels.reserve(static_cast<size_t>(std::max(dx, dy)) + 1);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // `err` weighs the steps in x against those in y, and one turn may take both. From (0, 0) to
    // (4, 2) it starts at 2 and yields (0,0), (1,0), (2,1), (3,1), (4,2).
    int err = dx - dy;
    int x = x0, y = y0;
    // The loop normally leaves at the end point; dx + dy is the most single steps a line can need
    // and so bounds it.
    for (int steps = 0; steps <= dx + dy; ++steps) {
        pixels.push_back({ox + x, oy + y, ox + x + 1, oy + y + 1});
        if (x == x1 && y == y1) break;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    const uint32_t rc = d3dDevice->fillRects(pixels.data(), static_cast<int>(pixels.size()), argb);
    if (platform::failed(rc)) {
        char name[128];
        dxErrorName(rc, name, sizeof name);
        warning(name, static_cast<long>(rc));
    }
}

// Gives the value to store for a colour in this surface's pixel format. Raw values pass unchanged,
// and 8-bit surfaces store the index itself, so only 16- and 32-bit ones need a palette.
bool Surface::pixelValue(int colour, bool raw, uint32_t& value) const {
    if (raw) {
        value = static_cast<uint32_t>(colour);
        return true;
    }
    if (bytesPerPixel_ == 1) {
        value = static_cast<uint32_t>(colour) & 0xff;
        return true;
    }
    const Palette* p = palette();
    if (!p) return false;
    const uint8_t* e = p->rgb() + (colour & 0xff) * 3;
    if (bytesPerPixel_ == 2) {
        value = is555_ ? pack555(e[0], e[1], e[2]) : pack565(e[0], e[1], e[2]);
    } else {
        value = (static_cast<uint32_t>(e[0]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[2];
    }
    return true;
}

// Cuts an inclusive rectangle to the drawable part, or returns false when it misses. On a
// 100-pixel surface with clipLeft_ at 0, columns -5 to 200 become 0 to 99. A null base_ is refused
// here too, which spares the fills their own test.
bool Surface::clip(int& x0, int& y0, int& x1, int& y1) const {
    if (!base_ || x1 < x0 || y1 < y0 || x1 < clipLeft_ || y1 < clipTop_ || x0 >= width_ || y0 >= height_) {
        return false;
    }
    x0 = std::max(x0, clipLeft_);
    y0 = std::max(y0, clipTop_);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    return true;
}

// False means draw nothing. True may still come with a null table, so callers test it before use.
// The table is chosen by scaling alpha_: 0.5 with 10 tables asks for number 5.
bool Surface::translucentReady(const uint8_t*& table) const {
    table = nullptr;
    const Palette* p = palette();
    if (!p || alpha_ <= 0.0f) return false;
    table = p->opacityTable(static_cast<int>(alpha_ * static_cast<float>(p->opacityCount())));
    return true;
}

// Fills one clipped run in the current mode. `value` is the pixel to store and `colour` the
// palette index that picks an opacity row; a negative `colour`, as raw fills pass, means no row.
void Surface::fillRun(uint8_t* at, int count, uint32_t value, int colour) {
    if (drawMode_ == kDrawOpaque || (drawMode_ == kDrawTranslucent && alpha_ >= 1.0f)) {
        if (bytesPerPixel_ == 1) fillSpan8(at, static_cast<uint8_t>(value), count);
        if (bytesPerPixel_ == 2)
            fillSpan16(reinterpret_cast<uint16_t*>(at), static_cast<uint16_t>(value), count);
        if (bytesPerPixel_ == 4) fillSpan32(reinterpret_cast<uint32_t*>(at), value, count);
        return;
    }
    // The coverage and keyed modes need source pixels, so a plain fill draws nothing in them.
    if (drawMode_ != kDrawTranslucent) return;
    const uint8_t* table = nullptr;
    if (!translucentReady(table)) return;
    const Palette* p = palette();
    const bool hasLevel = table && colour >= 0 && colour < p->opacityLevels();
    if (bytesPerPixel_ == 1) {
        // A colour without a row in the table is drawn opaquely.
        if (hasLevel && p->tableWidth(Palette::TableKind::Opacity) == 1) {
            blendFillSpan8(at, count, table, colour);
        } else {
            fillSpan8(at, static_cast<uint8_t>(value), count);
        }
    } else if (bytesPerPixel_ == 2) {
        uint16_t* at16 = reinterpret_cast<uint16_t*>(at);
        // A 16-bit table serves only if its layout matches the surface's, because both its indices
        // and its entries depend on it. Otherwise the blend is calculated.
        if (hasLevel && p->tableWidth(Palette::TableKind::Opacity) == 2 && p->tables555() == is555_) {
            // A colour's row has 32768 entries, one per 15-bit pixel index, so colour 3 begins at
            // entry 98304.
            const uint16_t* level =
                reinterpret_cast<const uint16_t*>(table) + static_cast<size_t>(colour) * 32768;
            blendFillSpan16(at16, count, level, is555_);
        } else {
            // 16-bit blending takes its weight out of 32: an alpha_ of 0.5 gives 16.
            blendFillWeighted16(at16, count, static_cast<uint16_t>(value), static_cast<int>(alpha_ * 32.0f),
                                is555_);
        }
    } else {
        // 32-bit blending takes its weight out of 255, cut off rather than rounded: an alpha_ of
        // 0.5 gives 127.
        blendFillSpan32(reinterpret_cast<uint32_t*>(at), count, value, static_cast<int>(alpha_ * 255.0f));
    }
}

void Surface::clear(int colour, bool raw) {
    // A negative palette index means leave the surface as it is; for a raw value the sign has no
    // such meaning.
    if (!raw && colour < 0) return;
    if (flags_ & kSurfaceDevice) {
        uint32_t argb = 0;
        if (!d3dDevice || !deviceColour(colour, raw, argb)) return;
        int ox = 0, oy = 0;
        rootOrigin(ox, oy);
        const platform::PixelRect r{ox, oy, ox + width_, oy + height_};
        d3dDevice->clear(&r, 1, platform::kGfxClearTarget, argb, 1.0f);
        return;
    }
    // Goes through the ordinary fill, so on a memory surface the draw mode and the clip edges
    // apply to a clear as well.
    fillRect(SurfaceRect{0, 0, width_ - 1, height_ - 1}, colour, raw);
}

// Resets depth to farthest, which is 1.0 on the device but 0 in the memory buffer, where larger is
// nearer.
void Surface::clearZ() {
    if (flags_ & kSurfaceDevice) {
        // The device keeps the depth of its surfaces.
        if (!d3dDevice) return;
        int ox = 0, oy = 0;
        rootOrigin(ox, oy);
        const platform::PixelRect r{ox, oy, ox + width_, oy + height_};
        d3dDevice->clear(&r, 1, platform::kGfxClearZBuffer, 0, 1.0f);
        return;
    }
    if (!zBase_) return;
    // Starts at the clip edges because a sub-surface's entries before them lie outside its parent.
    for (int y = clipTop_; y < height_; ++y) std::fill_n(zAt(clipLeft_, y), width_ - clipLeft_, uint16_t{0});
}

// Right and bottom are inclusive on a memory surface but left out on a device: 10 to 19 covers ten
// columns in memory and nine on the device.
void Surface::fillRect(const SurfaceRect& rect, int colour, bool raw) {
    int x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    if (flags_ & kSurfaceDevice) {
        if (x1 < x0 || y1 < y0 || x1 < 0 || y1 < 0 || x0 >= width_ || y0 >= height_) return;
        // The device takes the edges as vertex coordinates: right and bottom
        // are not covered.
        uint32_t argb = 0;
        if (!deviceModeColour(colour, raw, argb)) return;
        deviceFill(std::max(x0, 0), std::max(y0, 0), std::min(x1, width_), std::min(y1, height_), argb);
        return;
    }
    if (!clip(x0, y0, x1, y1)) return;
    uint32_t value = 0;
    if (!pixelValue(colour, raw, value)) return;
    // A raw colour is no palette index, so -1 is passed and fillRun() looks for no opacity row.
    for (int y = y0; y <= y1; ++y) fillRun(at(x0, y), x1 - x0 + 1, value, raw ? -1 : colour);
}

void Surface::hLine(int y, int x0, int x1, int colour, bool raw) {
    // Put in order first, since the fills treat a right edge below the left one as empty.
    if (x0 > x1) std::swap(x0, x1);
    // Handled here because fillRect() leaves out the last column and row on a device, and a line
    // one pixel high would vanish; the + 1 keeps both.
    if (flags_ & kSurfaceDevice) {
        if (y < 0 || y >= height_ || x1 < 0 || x0 >= width_) return;
        uint32_t argb = 0;
        if (deviceModeColour(colour, raw, argb))
            deviceFill(std::max(x0, 0), y, std::min(x1, width_ - 1) + 1, y + 1, argb);
        return;
    }
    fillRect(SurfaceRect{x0, y, x1, y}, colour, raw);
}

void Surface::vLine(int x, int y0, int y1, int colour, bool raw) {
    if (y0 > y1) std::swap(y0, y1);
    // As in hLine(), the device gets its edges plus one here, or a line one pixel wide would have
    // no area.
    if (flags_ & kSurfaceDevice) {
        if (x < 0 || x >= width_ || y1 < 0 || y0 >= height_) return;
        uint32_t argb = 0;
        if (deviceModeColour(colour, raw, argb))
            deviceFill(x, std::max(y0, 0), x + 1, std::min(y1, height_ - 1) + 1, argb);
        return;
    }
    fillRect(SurfaceRect{x, y0, x, y1}, colour, raw);
}

namespace {

// Moves the end beyond an edge onto it along the line; false when both
// ends lie beyond it.
bool clipLineEdge(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, bool vertical, int64_t edge,
                  bool below) {
    // `below` tells which side is outside: true for a left or top edge, false for a right or
    // bottom one. A point on the edge is inside.
    auto beyond = [&](int64_t x, int64_t y) {
        const int64_t v = vertical ? x : y;
        return below ? v < edge : v > edge;
    };
    const bool out0 = beyond(x0, y0), out1 = beyond(x1, y1);
    if (out0 && out1) return false;
    if (!out0 && !out1) return true;
    // References to the caller's outer end, so the result is written straight back; the inner end
    // stays where it is.
    int64_t& ox = out0 ? x0 : x1;
    int64_t& oy = out0 ? y0 : y1;
    const int64_t ix = out0 ? x1 : x0, iy = out0 ? y1 : y0;
    // Ends anywhere in the int range make products of up to 64 bits.
    __extension__ using Wide = __int128;
    // The divisor cannot be 0, as one end is beyond the edge and the other is not. Clipping (-10,
    // 0) to (10, 20) at x = 0 gives y = 20 + (-20 × -10) / -20 = 10, so the line starts at (0,
    // 10).
    if (vertical) {
        oy = iy + static_cast<int64_t>(Wide{oy - iy} * (edge - ix) / (ox - ix));
        ox = edge;
    } else {
        ox = ix + static_cast<int64_t>(Wide{ox - ix} * (edge - iy) / (oy - iy));
        oy = edge;
    }
    return true;
}

}  // namespace

void Surface::drawLine(int x0, int y0, int x1, int y1, int colour, bool raw) {
    if (flags_ & kSurfaceDevice) {
        // Clipped first, so that ends far outside cost nothing.
        int64_t ax = x0, ay = y0, bx = x1, by = y1;
        // The four edges are applied in turn to the same ends, each working on what the one before
        // left. Afterwards both ends lie on the surface and fit in an int again.
        if (width_ <= 0 || height_ <= 0 || !clipLineEdge(ax, ay, bx, by, true, 0, true) ||
            !clipLineEdge(ax, ay, bx, by, false, 0, true) ||
            !clipLineEdge(ax, ay, bx, by, true, width_ - 1, false) ||
            !clipLineEdge(ax, ay, bx, by, false, height_ - 1, false))
            return;
        deviceLine(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by),
                   colour, raw);
        return;
    }
    // Also leaves when the clip edges cover the whole surface, so the clipping below has at least
    // one pixel to work with.
    if (!base_ || width_ <= clipLeft_ || height_ <= clipTop_) return;
    uint32_t value = 0;
    if (!pixelValue(colour, raw, value)) return;
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    if (!clipLineEdge(ax, ay, bx, by, true, clipLeft_, true) ||
        !clipLineEdge(ax, ay, bx, by, false, clipTop_, true) ||
        !clipLineEdge(ax, ay, bx, by, true, width_ - 1, false) ||
        !clipLineEdge(ax, ay, bx, by, false, height_ - 1, false)) {
        return;
    }
    // Drawn from left to right, so the loop only has to step x up, and `sy` carries the direction
    // of y.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int64_t dx = bx - ax, dy = by > ay ? by - ay : ay - by;
    const int64_t sy = by >= ay ? 1 : -1;
    const int64_t steps = std::max(dx, dy);
    int64_t x = ax, y = ay, error = 0;
    // Runs steps + 1 times to include both ends. The value is stored outright: draw mode and
    // alpha_ have no part in memory lines.
    for (int64_t i = 0; i <= steps; ++i) {
        uint8_t* p = at(static_cast<int>(x), static_cast<int>(y));
        if (bytesPerPixel_ == 1) *p = static_cast<uint8_t>(value);
        if (bytesPerPixel_ == 2) *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value);
        if (bytesPerPixel_ == 4) *reinterpret_cast<uint32_t*>(p) = value;
        // The longer axis moves on each turn, the other when the gathered error reaches half a
        // pixel. From (0, 0) to (4, 2) this gives (0,0), (1,1), (2,1), (3,2), (4,2).
        if (dx >= dy) {
            ++x;
            error += dy;
            if (2 * error >= dx) {
                y += sy;
                error -= dx;
            }
        } else {
            y += sy;
            error += dx;
            if (2 * error >= dy) {
                ++x;
                error -= dy;
            }
        }
    }
}

// Draws `count` source pixels of this surface's own format in the current mode; the caller has
// already clipped them. With `z` null there is no depth test.
void Surface::drawRun(uint8_t* at, const uint8_t* source, int count, uint16_t* z, int depth) {
    if (z) {
        // Depth-tested: each pixel that passes is drawn on its own.
        const uint16_t d = static_cast<uint16_t>(std::clamp(depth, 0, 0xffff));
        for (int i = 0; i < count; ++i) {
            // Equal depth passes, so of two pictures at the same depth the later one shows. The
            // depth is stored even where the draw mode then leaves the pixel unchanged, such as a
            // keyed 0.
            if (d < z[i]) continue;
            z[i] = d;
            drawRun(at + i * bytesPerPixel_, source + i * bytesPerPixel_, 1, nullptr, 0);
        }
        return;
    }
    const int bpp = bytesPerPixel_;
    // The loops below read 16- and 32-bit pixels through typed pointers. An unaligned source is
    // copied in chunks to an aligned buffer, and the nested call then passes this test.
    if (bpp > 1 && !aligned(source, bpp)) {
        alignas(8) uint8_t buffer[kChunkPixels * 4];
        for (int done = 0; done < count; done += kChunkPixels) {
            const int n = std::min(kChunkPixels, count - done);
            std::memcpy(buffer, source + done * bpp, static_cast<size_t>(n) * bpp);
            drawRun(at + done * bpp, buffer, n, nullptr, 0);
        }
        return;
    }
    const Palette* p = palette();
    switch (drawMode_) {
        case kDrawOpaque:
            std::memcpy(at, source, static_cast<size_t>(count) * bpp);
            return;
        case kDrawTranslucent: {
            // At full opacity the source is copied; below that, an alpha_ of 0 or less draws
            // nothing at any pixel size.
            if (alpha_ >= 1.0f) {
                std::memcpy(at, source, static_cast<size_t>(count) * bpp);
                return;
            }
            const uint8_t* table = nullptr;
            if (bpp == 1) {
                if (!translucentReady(table)) return;
                const int levels =
                    table && p->tableWidth(Palette::TableKind::Opacity) == 1 ? p->opacityLevels() : 0;
                // A row for all 256 colours lets the run skip the check per pixel. Rows are 256
                // bytes, so source colour 3 over pixel 10 reads entry 778. With no usable table
                // `levels` is 0 and the source is copied.
                if (levels == 256) {
                    tableRun8(at, source, count, table);
                } else {
                    // Source colours without a row in the table are copied.
                    for (int i = 0; i < count; ++i)
                        at[i] = source[i] < levels ? table[source[i] * 256 + at[i]] : source[i];
                }
            } else if (alpha_ > 0.0f) {
                if (bpp == 2) {
                    blendRun16(reinterpret_cast<uint16_t*>(at), reinterpret_cast<const uint16_t*>(source),
                               count, static_cast<int>(alpha_ * 32.0f), is555_);
                } else {
                    blendRun32(reinterpret_cast<uint32_t*>(at), reinterpret_cast<const uint32_t*>(source),
                               count, static_cast<int>(alpha_ * 255.0f));
                }
            }
            return;
        }
        case kDrawCoverage: {
            // Coverage works only on 8-bit surfaces with a palette.
            if (bpp != 1 || !p) return;
            // Hands over the tables from number 0 on with their size and count, not the one alpha_
            // would select. If the draw colour has no row, a null table and a count of 0 go
            // instead.
            const bool rows = p->tableWidth(Palette::TableKind::Opacity) == 1 && drawColour_ >= 0 &&
                              drawColour_ < p->opacityLevels();
            alphaMaskRun8(at, source, count, drawColour_, rows ? p->opacityTable(0) : nullptr,
                          p->tableBytes(Palette::TableKind::Opacity), rows ? p->opacityCount() : 0);
            return;
        }
        case kDrawKeyed:
            if (bpp == 1) {
                const uint8_t* table = nullptr;
                // With a non-zero alpha_ the source is only a stencil: its non-zero pixels take
                // drawColour_, blended if there is a row for it and plain otherwise. With alpha_
                // at 0, or no palette, the source's own colours are copied.
                if (alpha_ != 0.0f && translucentReady(table)) {
                    const bool row = table && p->tableWidth(Palette::TableKind::Opacity) == 1 &&
                                     drawColour_ >= 0 && drawColour_ < p->opacityLevels();
                    for (int i = 0; i < count; ++i) {
                        if (source[i]) {
                            at[i] =
                                row ? table[drawColour_ * 256 + at[i]] : static_cast<uint8_t>(drawColour_);
                        }
                    }
                } else {
                    keyedCopy8(at, source, count);
                }
            } else if (bpp == 2) {
                keyedCopy16(reinterpret_cast<uint16_t*>(at), reinterpret_cast<const uint16_t*>(source),
                            count);
            } else {
                keyedCopy32(reinterpret_cast<uint32_t*>(at), reinterpret_cast<const uint32_t*>(source),
                            count);
            }
            return;
        default:
            return;
    }
}

// Draws an inclusive rectangle of the texture at (x, y), cut to both texture and surface. Nothing
// is drawn if the pixels are incomplete or the two pixel sizes differ.
void blitRectClipped(Surface& surface, const Texture& texture, SurfaceRect source, int x, int y) {
    if (!texture.loaded() || !texture.pixels() || texture.pixelBytes() < texture.dataSize()) return;
    if (texture.bytesPerPixel() != surface.bytesPerPixel_ || !surface.base_) return;
    // Wide enough that no position or rectangle edge overflows.
    int64_t left = source.left, top = source.top, dx = x, dy = y;
    // Columns before the texture's first are skipped and the target moves along: a left of -4
    // becomes 0 and the picture starts 4 pixels further right, so the rest keeps its place.
    if (left < 0) {
        dx -= left;
        left = 0;
    }
    if (top < 0) {
        dy -= top;
        top = 0;
    }
    int64_t right = std::min(source.right, texture.width() - 1);
    int64_t bottom = std::min(source.bottom, texture.height() - 1);
    // The reverse case: the target is moved up to the clip edge and as many source columns are
    // skipped.
    if (dx < surface.clipLeft_) {
        left += surface.clipLeft_ - dx;
        dx = surface.clipLeft_;
    }
    if (dy < surface.clipTop_) {
        top += surface.clipTop_ - dy;
        dy = surface.clipTop_;
    }
    // Limits the source to what still fits: at column 90 of a 100-pixel surface, `right` is at
    // most left + 9, which is ten pixels.
    right = std::min(right, left + (surface.width_ - 1 - dx));
    bottom = std::min(bottom, top + (surface.height_ - 1 - dy));
    if (right < left || bottom < top) return;
    const int bpp = surface.bytesPerPixel_;
    // Texture rows follow one another without padding, unlike the surface's, which are reached
    // through at().
    const size_t textureRow = static_cast<size_t>(texture.width()) * bpp;
    const int count = static_cast<int>(right - left + 1);
    // A 16-bit picture of the other layout than the surface's (a 5-6-5
    // picture on a 5-5-5 window picture) is converted on its way, as the
    // device path converts it; of no stated kind it is in the display's
    // texture layout.
    const bool picture555 = texture.kind() == kTextureKind555 ||
                            (texture.kind() != kTextureKind565 && displayFormat().texture555());
    const bool convert = bpp == 2 && picture555 != surface.is555_;
    for (int64_t row = top; row <= bottom; ++row) {
        const uint8_t* from =
            texture.pixels() + static_cast<size_t>(row) * textureRow + static_cast<size_t>(left) * bpp;
        uint8_t* to = surface.at(static_cast<int>(dx), static_cast<int>(dy + row - top));
        if (!convert) {
            surface.drawRun(to, from, count, nullptr, 0);
            continue;
        }
        alignas(8) uint16_t buffer[kChunkPixels];
        for (int done = 0; done < count; done += kChunkPixels) {
            const int n = std::min(kChunkPixels, count - done);
            for (int i = 0; i < n; ++i) {
                const size_t at = static_cast<size_t>(done + i) * 2;
                // Put together from two bytes, low byte first, so the texture's pixels need no
                // alignment.
                const uint32_t p =
                    static_cast<uint32_t>(from[at]) | (static_cast<uint32_t>(from[at + 1]) << 8);
                buffer[i] = static_cast<uint16_t>(picture555 ? convert555To565(p) : convert565To555(p));
            }
            surface.drawRun(to + static_cast<size_t>(done) * 2, reinterpret_cast<const uint8_t*>(buffer), n,
                            nullptr, 0);
        }
    }
}

void Surface::blitImage(int x, int y, const Texture& texture) {
    blitRectClipped(*this, texture, SurfaceRect{0, 0, texture.width() - 1, texture.height() - 1}, x, y);
}

void Surface::blitImageOnDevice(int x, int y, const Texture& texture) {
    // A 3-D device's target has no pixels to write into: the picture goes
    // through a memory surface the device copies, as a mask's does. A
    // texture whose pixels stay in its file (the device keeps its own copy)
    // is read from there once and kept with the texture for the copies.
    if (!d3dDevice || !texture.loaded() || texture.width() <= 0 || texture.height() <= 0) return;
    // The memory surface below is made only as Rgb555 or Rgb565, so other pixel sizes and
    // kTextureKind4444 are turned away.
    if (texture.bytesPerPixel() != 2 || texture.kind() == kTextureKind4444) return;
    // A frame whose pixels the device discards would copy nothing: the
    // memory surface is not made either.
    if (d3dDevice->discardingPixels()) return;
    const uint8_t* pixels = texture.pixels();
    if (!pixels || texture.pixelBytes() < texture.dataSize()) {
        const Texture* read = texture.pixelsReadFromFile();
        if (!read) return;
        pixels = read->pixels();
    }
    // A picture of no stated kind is in the display's texture format.
    const bool is555 = texture.kind() == kTextureKind555 ||
                       (texture.kind() != kTextureKind565 && displayFormat().texture555());
    const platform::PixelFormat format =
        is555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    platform::VideoSurface picture(texture.width(), texture.height(), format);
    int pitch = 0;
    uint8_t* out = picture.lock(&pitch);
    if (!out) return;
    const size_t row = static_cast<size_t>(texture.width()) * 2;
    // Copied row by row because the locked surface has a pitch of its own, which may be more than
    // a row of the picture.
    for (int line = 0; line < texture.height(); ++line)
        std::memcpy(out + static_cast<size_t>(line) * pitch, pixels + static_cast<size_t>(line) * row, row);
    // Unlocked before the copy, as the device is to read the finished picture.
    picture.unlock();
    const uint32_t rc = copyToDevice(x, y, picture, texture.width(), texture.height(), false);
    if (platform::failed(rc)) warning("ddrw texture fail", static_cast<long>(rc));
}

// Places a picture on the device at this surface's (x, y). Returns 0 when nothing of it is
// visible, otherwise the device's result.
uint32_t Surface::copyToDevice(int x, int y, const platform::VideoSurface& picture, int width, int height,
                               bool keyed) {
    int ox = 0, oy = 0;
    rootOrigin(ox, oy);
    // Clipped to this surface; the device clips to its target.
    platform::PixelRect source{0, 0, width, height};
    // The hidden part is skipped in the source; x + source.left is then 0, so an x of -5 starts
    // with source column 5 at this surface's edge.
    if (x < 0) source.left = -x;
    if (y < 0) source.top = -y;
    // Exclusive limits in source coordinates: at x = 90 on a surface 100 wide, at most 10 columns
    // are left.
    source.right = std::min(source.right, width_ - x);
    source.bottom = std::min(source.bottom, height_ - y);
    if (source.width() <= 0 || source.height() <= 0) return 0;
    return d3dDevice->blitFrom(ox + x + source.left, oy + y + source.top, picture, source, keyed,
                               currentDisplayPalette());
}

void Surface::tileTexture(const SurfaceRect& rect, const Texture& texture) {
    if (!texture.loaded() || texture.width() <= 0 || texture.height() <= 0) return;
    if (rect.right < 0 || rect.bottom < 0 || rect.left >= width_ || rect.top >= height_) return;
    // The repetition is centred in the rectangle: the tiles overhang it by
    // the part of the last tile that does not fit, half on either side.
    const auto overhang = [](int64_t size, int64_t tile) {
        // Rounds the number of tiles up and returns the excess as a negative number. A size of 100
        // with tiles of 32 needs four, 128 pixels, and gives -28; half of that starts the first
        // tile at -14.
        return size > 0 ? size - (size + tile - 1) / tile * tile : size;
    };
    const int64_t tw = texture.width(), th = texture.height();
    // A temporary sub-surface cuts the outer tiles to the rectangle. It does not inherit the draw
    // mode, alpha and draw colour, so they are copied over.
    Surface area(*this, rect, 0);
    area.drawMode_ = drawMode_;
    area.alpha_ = alpha_;
    area.drawColour_ = drawColour_;
    // Tiles wholly in the clipped-off part are skipped without a walk.
    const auto firstTile = [](int64_t start, int64_t tile, int64_t clip) {
        // Jumps ahead by whole tiles, which keeps the pattern in place. From -14 with tiles of 32
        // and a clip edge at 60 it returns 50, the tile that covers 60.
        return start + tile <= clip ? start + (clip - start) / tile * tile : start;
    };
    // Measured on the whole rectangle, not its visible part, so the pattern does not shift when
    // the rectangle hangs over the parent's edge.
    const int64_t startX =
        firstTile(overhang(int64_t{rect.right} - rect.left + 1, tw) / 2, tw, area.clipLeft_);
    const int64_t startY =
        firstTile(overhang(int64_t{rect.bottom} - rect.top + 1, th) / 2, th, area.clipTop_);
    for (int64_t ty = startY; ty < area.height_; ty += th) {
        for (int64_t tx = startX; tx < area.width_; tx += tw) {
            area.blitImage(static_cast<int>(tx), static_cast<int>(ty), texture);
        }
    }
}

// Draws a mask stored as runs of skipped and drawn pixels. On a device its prepared picture is
// copied with the key, and `depth` is not used.
void Surface::blitMask(int x, int y, const Mask& mask, int depth) {
    if (flags_ & kSurfaceDevice) {
        const platform::VideoSurface* picture = mask.surface();
        if (!mask.loaded() || !picture || !d3dDevice) return;
        const uint32_t rc = copyToDevice(x, y, *picture, mask.width(), mask.height(), true);
        if (platform::failed(rc)) {
            char name[128];
            dxErrorName(rc, name, sizeof name);
            char text[160];
            std::snprintf(text, sizeof text, "ddrw mask fail %s", name);
            warning(text, static_cast<long>(rc));
        }
        return;
    }
    // runsValid() has to hold before the walk below, which follows the counts in the data without
    // checking for its end.
    if (!mask.loaded() || !base_ || mask.bytesPerPixel() != bytesPerPixel_ || !mask.runsValid()) return;
    // A depth of 0 or less turns the test off, even on a surface with a depth buffer.
    const bool depthTest = zBase_ && depth > 0;
    const uint8_t* data = mask.data();
    const int bpp = bytesPerPixel_;
    // A mask's 16-bit pixels are in the display's layout; a surface of the
    // other one takes them converted.
    const bool convert = bpp == 2 && displayFormat().mask555() != is555_;
    // One position runs through all rows. There is no index of row starts, so hidden rows are
    // decoded as well.
    size_t p = 0;
    for (int row = 0; row < mask.height(); ++row) {
        const int64_t dy = static_cast<int64_t>(y) + row;
        const bool rowVisible = dy >= clipTop_ && dy < height_;
        int mx = 0;
        while (mx < mask.width()) {
            const uint8_t b = data[p++];
            // The low seven bits are a pixel count. With the high bit set they are skipped and
            // have no data: 0x85 skips 5. Otherwise the pixels follow: 0x03 is followed by three,
            // 6 bytes at 16 bits.
            const int c = b & 0x7f;
            if (!(b & 0x80)) {
                const uint8_t* run = data + p;
                // Moved past the run's pixels before the visibility test, so that a clipped run
                // still leaves `p` on the next count byte.
                p += static_cast<size_t>(c) * bpp;
                int64_t from = static_cast<int64_t>(x) + mx, to = from + c - 1;
                if (rowVisible && to >= clipLeft_ && from < width_) {
                    // A run of 10 starting at -3 with the clip edge at 0 skips 3 source pixels and
                    // draws 7, on columns 0 to 6.
                    const int64_t skip = std::max<int64_t>(0, clipLeft_ - from);
                    from += skip;
                    to = std::min<int64_t>(to, width_ - 1);
                    const int px = static_cast<int>(from), py = static_cast<int>(dy);
                    const int count = static_cast<int>(to - from + 1);
                    if (!convert) {
                        drawRun(at(px, py), run + skip * bpp, count, depthTest ? zAt(px, py) : nullptr,
                                depth);
                    } else {
                        // A run has at most 127 pixels, so it fits in one chunk and the loop below
                        // goes round once.
                        alignas(8) uint16_t buffer[kChunkPixels];
                        for (int done = 0; done < count; done += kChunkPixels) {
                            const int n = std::min(kChunkPixels, count - done);
                            for (int i = 0; i < n; ++i) {
                                const uint8_t* q = run + (skip + done + i) * 2;
                                const uint32_t v =
                                    static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8);
                                // The mask is known to be in the other layout here, so the
                                // surface's own layout decides the direction.
                                buffer[i] =
                                    static_cast<uint16_t>(is555_ ? convert565To555(v) : convert555To565(v));
                            }
                            drawRun(at(px + done, py), reinterpret_cast<const uint8_t*>(buffer), n,
                                    depthTest ? zAt(px + done, py) : nullptr, depth);
                        }
                    }
                }
            }
            mx += c;
        }
    }
}

// Replaces only the top four bits of the 16-bit pixels under the mask's drawn runs and keeps the
// other twelve. Mask pixels may have another size than the surface's.
void Surface::setPixelAlpha(int x, int y, const Mask& mask) {
    if (!mask.loaded() || !base_ || bytesPerPixel_ != 2 || !mask.runsValid()) return;
    const uint8_t* data = mask.data();
    const int mbpp = mask.bytesPerPixel();
    size_t p = 0;
    for (int row = 0; row < mask.height(); ++row) {
        const int64_t dy = static_cast<int64_t>(y) + row;
        int mx = 0;
        while (mx < mask.width()) {
            const uint8_t b = data[p++];
            const int c = b & 0x7f;
            if (!(b & 0x80)) {
                for (int i = 0; i < c; ++i) {
                    const int64_t dx = static_cast<int64_t>(x) + mx + i;
                    // The last byte of a mask pixel, which at 16 bits, low byte first, is the one
                    // holding the top bits.
                    const uint8_t v = data[p + i * mbpp + (mbpp - 1)];
                    if (dx >= clipLeft_ && dx < width_ && dy >= clipTop_ && dy < height_) {
                        // The + 1 reaches the pixel's high byte. With 0x0A there and 0xF3 from the
                        // mask, it becomes 0xFA.
                        uint8_t* hi = at(static_cast<int>(dx), static_cast<int>(dy)) + 1;
                        *hi = static_cast<uint8_t>((*hi & 0x0f) | (v & 0xf0));
                    }
                }
                // Moved on only after the loop, which counts its pixels from the run's start.
                p += static_cast<size_t>(c) * mbpp;
            }
            mx += c;
        }
    }
}
