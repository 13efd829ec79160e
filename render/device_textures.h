// Textures on the display's 3-D device: the `TextureDevice` that turns a
// square texture into a device texture with its mip levels and colour key
// and any other picture into a plain memory surface for 2-D blits, and the
// cache of released texture surfaces of 64, 128 and 256 pixels.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx_texture.h"
#include "platform/video.h"
#include "render/texture.h"

namespace platform {
class GfxDevice;
}

// What a device texture is made of; equal descriptions share cached
// surfaces.
struct TextureSurfaceDescription {
    int width = 0;
    int height = 0;
    platform::GfxTexelFormat format = platform::GfxTexelFormat::R5G6B5;
    int levels = 1;
    bool operator==(const TextureSurfaceDescription&) const = default;
};

class DeviceTextures : public TextureDevice {
public:
    // `device` answers the current 3-D device (null: none, so every
    // texture gets a plain surface).
    explicit DeviceTextures(platform::GfxDevice* (*device)());
    ~DeviceTextures() override;
    DeviceTextures(const DeviceTextures&) = delete;
    DeviceTextures& operator=(const DeviceTextures&) = delete;

    bool createSurface(Texture& texture, int mode) override;
    void load(Texture& texture, float phase) override;
    void release(Texture& texture) override;
    // Plain surfaces take any key. The device's textures key black (pixel
    // value 0) only: another key is refused with "no colour-key hardware"
    // and the texture keeps its black key.
    uint32_t setColourKey(Texture& texture, uint32_t key) override;
    // The display's 3-D device's own answer, read when it was chosen.
    bool bumpMapping() const override;

    // The device texture or plain surface a texture holds (null: none).
    platform::GfxTexture* deviceTexture(const Texture& texture) const;
    const platform::VideoSurface* plainSurface(const Texture& texture) const;

    // Recycling of released texture surfaces (on by default).
    void setCacheEnabled(bool on) { cacheOn_ = on; }
    // A surface of the description: a cached one when there is one.
    std::unique_ptr<platform::GfxTexture> createTextureSurface(const TextureSurfaceDescription& d);
    // Keeps a released surface for reuse when the cache takes it; null
    // frees the whole cache.
    void releaseTextureSurface(std::unique_ptr<platform::GfxTexture> surface);
    int liveTextureSurfaces() const { return live_; }
    int cachedTextureSurfaces() const;

    static constexpr int kCachedDescriptions = 6;
    static constexpr int kSurfacesPerDescription = 15;

private:
    struct Held {
        std::unique_ptr<platform::GfxTexture> texture;
        std::unique_ptr<platform::VideoSurface> plain;
        // The plain surface's key when one was set; it outlives a reload.
        bool keyed = false;
        uint32_t key = 0;
    };
    struct CacheEntry {
        TextureSurfaceDescription description;
        std::vector<std::unique_ptr<platform::GfxTexture>> surfaces;
    };
    bool makePlain(Texture& texture, Held& held);
    void loadLevels(Texture& texture, platform::GfxTexture& surface, float phase);

    platform::GfxDevice* (*device_)();
    std::map<const Texture*, Held> held_;
    std::vector<CacheEntry> cache_;
    bool cacheOn_ = true;
    int live_ = 0;
    std::vector<uint8_t> staging_;
};
