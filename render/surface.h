// Surfaces: the 2-D drawing targets of the engine (a memory picture, the
// display's back buffer, a texture's pixels, or a clipped rectangle of
// another surface) and their software primitives: clear, filled
// rectangles, lines, picture and mask blits, opaque or translucent, at 8,
// 16 and 32 bits per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/view_surface.h"

class Font;
class Mask;
class Palette;
class Texture;
namespace platform {
class VideoSurface;
}

constexpr uint32_t kSurfaceBuffers = 0x1;
constexpr uint32_t kSurfaceSixBuffers = 0x100;
constexpr uint32_t kSurfaceBlitTextures = 0x800;
constexpr uint32_t kSurfaceKeepBackBuffer = 0x2000;

// Buffers of a surface with several display buffers (kSurfaceBuffers).
constexpr int kSurfaceBufferTriple = 3;
constexpr int kSurfaceBufferStereo = 6;

constexpr int kDrawOpaque = 0;
constexpr int kDrawTranslucent = 2;
constexpr int kDrawCoverage = 3;
constexpr int kDrawKeyed = 4;

// Device surfaces (flag kSurfaceDevice) have no pixels: their primitives go
// through the display's 3-D device. Display surfaces (kSurfaceDisplay) draw
// into the display's locked back buffer.
class Surface final : public ViewSurface {
public:
    // A root surface with its own pixels (and z buffer with kSurfaceZBuffer).
    Surface(int width, int height, int bytesPerPixel, uint32_t flags);
    // A root surface over pixels it does not own (the display's back buffer).
    Surface(int width, int height, int bytesPerPixel, uint8_t* pixels, int pitch, uint32_t flags);
    // A sub-surface: a rectangle of a parent.
    Surface(Surface& parent, const SurfaceRect& rect, uint32_t flags);
    // A surface over a copy of a texture's pixels; the texture then draws
    // from the surface's buffer.
    static std::unique_ptr<Surface> fromTexture(Texture& texture);
    ~Surface() override;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const override { return bytesPerPixel_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    int pitch() const { return pitch_; }
    uint32_t flags() const override { return flags_; }
    // The pixel at (x, y); only points inside the surface's visible part.
    uint8_t* at(int x, int y) {
        return base_ +
               (origin_ + static_cast<ptrdiff_t>(y) * pitch_ + static_cast<ptrdiff_t>(x) * bytesPerPixel_);
    }
    bool hasPixels() const { return base_ != nullptr; }
    // The first pixel of row 0 (null when the surface starts outside its
    // parent: then use `at` within the visible part).
    uint8_t* pixels() { return base_ && clipLeft_ == 0 && clipTop_ == 0 ? base_ + origin_ : nullptr; }
    // The part of the surface that lies on its pixels: x from clipLeft,
    // y from clipTop (above 0 only for a sub-surface that starts outside
    // its parent).
    int clipLeft() const { return clipLeft_; }
    int clipTop() const { return clipTop_; }
    // The z buffer's row 0 (visible part as for pixels).
    uint16_t* zAt(int x, int y) { return zBase_ + (zOrigin_ + static_cast<ptrdiff_t>(y) * zPitch_ + x); }
    bool hasZBuffer() const { return zBase_ != nullptr; }
    int zPitch() const { return zPitch_; }
    Surface* parent() const { return parent_; }
    // With several display buffers, drawing goes to the current one and each
    // present shows it and moves on. Six buffers hold three frames of two
    // eyes: the left eyes' buffers are 0 to 2, the right eyes' 3 to 5.
    int bufferIndex() const { return bufferIndex_; }
    int bufferCount() const { return bufferCount_; }
    // Null outside the buffers (held against the array too, which the
    // count never passes).
    uint8_t* buffer(int index) {
        return index >= 0 && index < bufferCount_ && index < kSurfaceBufferStereo ? buffers_[index] : nullptr;
    }

    // 16-bit pixels are 5-5-5 (else 5-6-5).
    bool is555() const { return is555_; }
    void set555(bool is555) { is555_ = is555; }

    Palette* palette() const;
    // Sets the palette here and on every ancestor; returns the previous one.
    Palette* setPalette(Palette* palette);
    int drawMode() const { return drawMode_; }
    int setDrawMode(int mode);
    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = alpha; }
    int drawColour() const { return drawColour_; }
    void setDrawColour(int colour) { drawColour_ = colour; }

    // The rectangle in the parent, or (0, 0, width, height) for a root.
    SurfaceRect getRect() const override;
    void toLocal(int& x, int& y) const override;
    // A sub-surface takes its pixel pointer from its parent again; a surface
    // over outside pixels takes the new pointer and pitch.
    // A display surface takes the back buffer's pointer and pitch again.
    void restoreLost() override;
    // Shows the frame: a display or device root through the display device,
    // a memory root drawn into the main window; a sub-surface shows nothing.
    int present() override;
    void setExternalPixels(uint8_t* pixels, int pitch);

    // Pixel value of a palette index for this surface (false: no palette).
    bool pixelValue(int colour, bool raw, uint32_t& value) const;

    void clear(int colour, bool raw);
    void clear(int colour) override { clear(colour, false); }
    void clearZ();
    void fillRect(const SurfaceRect& rect, int colour, bool raw);
    void fillRect(const SurfaceRect& rect, int colour) override { fillRect(rect, colour, false); }
    // Where (0, 0) of this surface lies on its root.
    void rootOrigin(int& x, int& y) const;
    void drawLine(int x0, int y0, int x1, int y1, int colour, bool raw);
    void hLine(int y, int x0, int x1, int colour, bool raw);
    void vLine(int x, int y0, int y1, int colour, bool raw);
    void blitImage(int x, int y, const Texture& texture);
    // The picture copied opaquely onto a 3-D device's target.
    void blitImageOnDevice(int x, int y, const Texture& texture);
    void tileTexture(const SurfaceRect& rect, const Texture& texture);
    void blitMask(int x, int y, const Mask& mask, int depth);
    void setPixelAlpha(int x, int y, const Mask& mask);

    // The drawing of controls, through the primitives above in the draw
    // mode each needs; the draw mode, alpha and draw colour are restored.
    void fillRectOpaque(const SurfaceRect& rect, int colour) override;
    void fillRectTranslucent(const SurfaceRect& rect, int colour, float alpha) override;
    void drawLineOpaque(int x0, int y0, int x1, int y1, int colour) override;
    // Horizontal and vertical lines blend; any other line is drawn opaquely.
    void drawLineTranslucent(int x0, int y0, int x1, int y1, int colour, float alpha) override;
    void drawTextureAt(int x, int y, const Texture& texture) override;
    // The coverage mode: 8-bit surfaces only.
    void drawTextureTinted(int x, int y, const Texture& texture, int tint) override;
    void tileTextureTranslucent(const SurfaceRect& rect, const Texture& texture, float alpha) override;
    void drawMaskAt(int x, int y, Mask& mask) override;
    void drawMaskTranslucent(int x, int y, Mask& mask, float alpha) override;
    void drawTextClipped(const Font& font, int x, int y, int width, int colour, const char* text) override;

private:
    // A picture copied onto the 3-D device's target at (x, y) of this
    // surface, clipped to it; 0 when nothing of it lies inside.
    uint32_t copyToDevice(int x, int y, const platform::VideoSurface& picture, int width, int height,
                          bool keyed);
    void initSize(int width, int height, int bytesPerPixel);
    void advanceBuffer();
    void drawIntoWindow() const;
    // The device's colour (0xAARRGGBB) for a palette index or raw value.
    bool deviceColour(int colour, bool raw, uint32_t& argb) const;
    // The device's colour in the draw mode: opaque, or translucent with the
    // surface's alpha; false when the mode draws nothing.
    bool deviceModeColour(int colour, bool raw, uint32_t& argb) const;
    // Fills [x0, x1) × [y0, y1) of the device's target, in this surface's
    // coordinates; an alpha below 0xFF blends.
    void deviceFill(int x0, int y0, int x1, int y1, uint32_t argb) const;
    void deviceLine(int x0, int y0, int x1, int y1, int colour, bool raw);
    void fillRun(uint8_t* at, int count, uint32_t value, int colour);
    bool translucentReady(const uint8_t*& table) const;
    void drawRun(uint8_t* at, const uint8_t* source, int count, uint16_t* z, int depth);
    // Clips [x0, x1] and [y0, y1] (inclusive) to the visible part.
    bool clip(int& x0, int& y0, int& x1, int& y1) const;

    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 1;
    int pitch_ = 0;
    int zPitch_ = 0;
    uint32_t flags_ = 0;
    uint8_t* base_ = nullptr;
    ptrdiff_t origin_ = 0;
    int clipLeft_ = 0;
    int clipTop_ = 0;
    uint16_t* zBase_ = nullptr;
    ptrdiff_t zOrigin_ = 0;
    std::unique_ptr<uint8_t[]> ownPixels_;
    std::unique_ptr<uint16_t[]> ownZ_;
    int bufferIndex_ = 0;
    int bufferCount_ = 1;
    uint8_t* buffers_[kSurfaceBufferStereo] = {};
    // Set while the right eye's buffer of a stereo frame is current.
    bool stereoParity_ = false;
    int drawMode_ = kDrawOpaque;
    Palette* palette_ = nullptr;
    float alpha_ = 0.5f;
    int drawColour_ = 0;
    Surface* parent_ = nullptr;
    SurfaceRect rect_;
    bool is555_ = true;

    friend void blitRectClipped(Surface& surface, const Texture& texture, SurfaceRect source, int x, int y);
};

// Copies the source rectangle (inclusive) of a loaded texture to (x, y),
// clipped to both, in the surface's draw mode.
void blitRectClipped(Surface& surface, const Texture& texture, SurfaceRect source, int x, int y);
