// Device textures of the 3-D device (usable while it lives): a picture of a given size in one of the
// 16-bit texture formats, with its mip levels, filled level by level from
// memory pictures, with an optional black colour key (key pixels upload as
// fully transparent). Held in the GL context of the device's window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class GfxDevice;
class Window;

enum class GfxTexelFormat { R5G6B5, X1R5G5B5, A4R4G4B4 };

class GfxTexture {
public:
    // A texture of width × height with `levels` levels (each half the size
    // of the one before, at least 1 × 1). Null when the sizes or the level
    // count are impossible or GL cannot make it; `result` gets the reason.
    static std::unique_ptr<GfxTexture> create(GfxDevice& device, int width, int height, GfxTexelFormat format,
                                              int levels, uint32_t* result = nullptr);
    ~GfxTexture();
    GfxTexture(const GfxTexture&) = delete;
    GfxTexture& operator=(const GfxTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int levels() const { return levels_; }
    GfxTexelFormat format() const { return format_; }
    int levelWidth(int level) const;
    int levelHeight(int level) const;

    // Black (pixel value 0) as the colour key; applies to later uploads.
    void setBlackKey(bool on) { blackKey_ = on; }
    bool blackKey() const { return blackKey_; }

    // Fills a level from rows of levelWidth 16-bit little-endian pixels,
    // `pitch` bytes apart, top row first.
    uint32_t upload(int level, const uint8_t* pixels, size_t pitch);
    // A level's texels as 0xAARRGGBB, top row first (empty on failure).
    std::vector<uint32_t> readLevel(int level) const;
    // The GL texture name, for the drawing code.
    unsigned glName() const { return name_; }

private:
    GfxTexture(GfxDevice& device, int width, int height, GfxTexelFormat format, int levels);
    bool current() const;
    // Draws pending on the device that may read this texture are drawn
    // before it changes or goes.
    void flushDeviceDraws() const;

    Window& window_;
    GfxDevice* device_;
    std::shared_ptr<const bool> alive_;
    int width_, height_, levels_;
    GfxTexelFormat format_;
    bool blackKey_ = false;
    unsigned name_ = 0;
    std::vector<uint32_t> staging_;
};

// A 16-bit texel of the format as 0xAARRGGBB (channels widened by
// repeating their top bits); a keyed texel is transparent black.
uint32_t texelToArgb(uint16_t texel, GfxTexelFormat format, bool blackKey);

}  // namespace platform
