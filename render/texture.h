// Textures: pictures in the texture format, with optional mip levels, loaded
// at once or on first use, and handed to the 3-D device through a narrow
// `TextureDevice` interface that the device installs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/palette.h"

class PictureFile;
class SectorReader;
class Texture;

// Texture kinds.
constexpr int kTextureKindNone = 0;
constexpr int kTextureKind8 = 1;
constexpr int kTextureKind565 = 2;
constexpr int kTextureKind555 = 3;
constexpr int kTextureKind4444 = 5;
constexpr int kTextureKindRgb = 6;
constexpr int kTextureKindRgba = 7;
constexpr int kTextureKindBump = 8;

// Texture flags.
constexpr uint32_t kTextureLoaded = 0x1;
constexpr uint32_t kTextureHasSurface = 0x2;
constexpr uint32_t kTextureOnDemand = 0x4;
constexpr uint32_t kTextureBlackKey = 0x8;
constexpr uint32_t kTextureMipLevels = 0x10;
constexpr uint32_t kTextureIntensity = 0x40;
constexpr uint32_t kTextureClamp = 0x100;
constexpr uint32_t kTextureMapped = 0x200;
constexpr uint32_t kTextureDeferred = 0x400;
constexpr uint32_t kTextureNoSurface = 0x800;

// Surface-creation mode bits.
constexpr int kSurfaceFromFile = 0x1;
constexpr int kSurfacePlain = 0x2;

// The device side of textures. `createSurface` makes the device's surface
// for a texture (mode as `Texture::createSurface`) and fills it through
// `Texture::copyLevel`; `load` refills it; `release` drops it.
class TextureDevice {
public:
    virtual ~TextureDevice() = default;
    virtual bool createSurface(Texture& texture, int mode) = 0;
    virtual void load(Texture& texture, float phase) = 0;
    virtual void release(Texture& texture) = 0;
    // Gives the texture's surface a source colour key (a raw pixel value of
    // the texture's format); a result code (0 when there is nothing to key).
    virtual uint32_t setColourKey(Texture& texture, uint32_t key) = 0;
    // True when the device draws bump maps (their levels are generated).
    virtual bool bumpMapping() const = 0;
};
// Installs the device (null: none; textures then make no surfaces).
void setTextureDevice(TextureDevice* device);
TextureDevice* textureDevice();

class Texture {
public:
    // A picture of the given size with its own pixels and an empty palette.
    Texture(int width, int height, int bytesPerPixel);
    // A named texture with nothing loaded.
    explicit Texture(const std::string& name);
    // A texture of a resource file: the TGA at `position` in `file`.
    Texture(const std::string& name, PictureFile* file, uint64_t position);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    // The folder a texture loaded by name is read from.
    const std::string& sourceFolder() const { return folder_; }
    void setSourceFolder(const std::string& folder) { folder_ = folder; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    int levelCount() const { return levelCount_; }
    void setLevelCount(int count) { levelCount_ = count; }
    int levelSizeExponent() const { return levelSizeExponent_; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    bool loaded() const { return (flags_ & kTextureLoaded) != 0; }
    int userValue() const { return userValue_; }
    void setUserValue(int value) { userValue_ = value; }
    int useCount() const { return useCount_; }

    // The texture's palette (colour-mapped pictures); made on demand.
    Palette* palette() const { return palette_.get(); }
    Palette& ensurePalette();

    // Sets width, height and bytes per pixel (from a header); the level-size
    // exponent follows. Drops pixels that no longer fit.
    void setGeometry(int width, int height, int bytesPerPixel);

    uint8_t* pixels() { return pixels_; }
    const uint8_t* pixels() const { return pixels_; }
    uint8_t* mipPixels() { return mip_; }
    const uint8_t* mipPixels() const { return mip_; }
    size_t pixelBytes() const { return pixelBytes_; }
    size_t mipBytes() const { return mipBytes_; }
    // Bytes of the full picture: width x height x bytes per pixel.
    size_t dataSize() const;
    // Allocates owned buffers for the picture (and, with the mip flag, half
    // as much again for the smaller levels). False when memory runs out.
    bool allocatePixels();
    // Points the texture at pixels it does not own (a mapped file, a
    // drawing surface). Refused when it owns other pixels and is not already
    // marked on demand; then only the pixel pointer changes.
    bool setData(uint8_t* pixels, size_t pixelBytes, uint8_t* mip, size_t mipBytes, bool loaded);
    void dropPixels();

    // Width of level n (0 the full picture) and its pixels (null beyond the
    // levels there are).
    int levelWidth(int n) const;
    int levelHeight(int n) const;
    const uint8_t* levelData(int n) const;
    size_t levelOffset(int n) const;

    // Pixel at (x mod width, y mod height) of a 1- or 2-byte texture.
    uint32_t pixel(int x, int y) const;

    // Where the TGA lies in its resource file and where its pixels begin.
    PictureFile* resourceFile() const { return file_; }
    uint64_t filePosition() const { return filePosition_; }
    void setFileSource(PictureFile* file, uint64_t position) {
        file_ = file;
        filePosition_ = position;
        fileCopy_.reset();
    }
    // The full picture of a 2-byte texture read from its resource file,
    // for a texture whose pixels stay there: read at the first call and
    // kept with the texture, so that a picture drawn every frame is decoded
    // once. Null when there is no file or it cannot be read (tried again
    // at the next call).
    const Texture* pixelsReadFromFile() const;
    uint64_t pixelOffset() const { return pixelOffset_; }
    void setPixelOffset(uint64_t offset) { pixelOffset_ = offset; }
    uint64_t mipOffset() const { return mipOffset_; }
    void setMipOffset(uint64_t offset) { mipOffset_ = offset; }
    void setSectorReader(SectorReader* reader) { sectorReader_ = reader; }
    SectorReader* sectorReader() const { return sectorReader_; }

    // Copies level n into a locked surface of the given pitch: rows of
    // levelWidth(n) pixels. 4-4-4-4 textures get their alpha scaled by a
    // phase of at most 0.99; bump maps on a bump-mapping device are
    // generated from the phase instead of copied. False when the level does
    // not exist.
    bool copyLevel(int n, uint8_t* destination, size_t pitch, float phase, bool bumpDevice) const;

    // Surfaces through the installed device.
    bool createSurface(int mode);
    void load(float phase);
    void refresh(float phase);
    void releaseSurface();
    // A source colour key for the surface the texture has: the device's
    // result code, 0 without a device or a surface.
    uint32_t setColourKey(uint32_t key);
    uintptr_t deviceHandle() const { return deviceHandle_; }
    void setDeviceHandle(uintptr_t handle) { deviceHandle_ = handle; }

    // Use counting for on-demand textures.
    void use();
    void unuse();

private:
    void computeExponent();

    std::string name_;
    std::string folder_;
    uint8_t* pixels_ = nullptr;
    uint8_t* mip_ = nullptr;
    size_t pixelBytes_ = 0;
    size_t mipBytes_ = 0;
    std::unique_ptr<uint8_t[]> ownPixels_;
    std::unique_ptr<uint8_t[]> ownMip_;
    std::unique_ptr<Palette> palette_;
    mutable std::unique_ptr<Texture> fileCopy_;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 0;
    int levelSizeExponent_ = 0;
    uint64_t filePosition_ = 0;
    uint64_t pixelOffset_ = 0;
    uint64_t mipOffset_ = 0;
    PictureFile* file_ = nullptr;
    uint32_t flags_ = 0;
    int userValue_ = 0;
    int useCount_ = 0;
    int kind_ = kTextureKindNone;
    int levelCount_ = 1;
    uintptr_t deviceHandle_ = 0;
    SectorReader* sectorReader_ = nullptr;
};

// Scales the alpha nibble of 4-4-4-4 pixels: new alpha = integer(alpha x |phase|).
void scaleAlpha4444(uint16_t* pixels, size_t count, float phase);
// The two bytes (du, dv) of a generated bump-map pixel at row y of R rows
// and column x of W columns.
void bumpPixel(float phase, int x, int y, int columns, int rows, int8_t& du, int8_t& dv);
