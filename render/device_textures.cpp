// Device textures and plain texture surfaces, and the surface cache.
#include "render/device_textures.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "render/display_format.h"
#include "render/picture_reader.h"

// Gives each texture either a device texture or a plain memory surface and remembers it in a map
// keyed by the texture's address. Creation picks the form and fills it, a later load refills it
// from the picture, and release hands a device texture to a small cache that the next creation
// looks through first. Device levels pass through one shared staging buffer on their way to the
// upload. The live count covers device textures in use and those waiting in the cache, so moving
// one between the two leaves it unchanged.
DeviceTextures::DeviceTextures(platform::GfxDevice* (*device)()) : device_(device) {}

DeviceTextures::~DeviceTextures() {
    // Held textures are destroyed directly here, not through release, so none of them enters the
    // cache that is emptied next.
    held_.clear();
    releaseTextureSurface(nullptr);
}

platform::GfxTexture* DeviceTextures::deviceTexture(const Texture& texture) const {
    auto it = held_.find(&texture);
    return it == held_.end() ? nullptr : it->second.texture.get();
}

const platform::VideoSurface* DeviceTextures::plainSurface(const Texture& texture) const {
    auto it = held_.find(&texture);
    return it == held_.end() ? nullptr : it->second.plain.get();
}

namespace {

// Being noreturn, this relies on fatalError not coming back; the format switch in createSurface
// has no break after these calls.
[[noreturn]] void fatalFormat(const Texture& texture, const char* what) {
    const std::string text = texture.name() + what;
    fatalError(text.c_str());
}

// Reads a deferred texture's pixels for as long as its surface is filled.
class FilePixels {
public:
    // Reads only when asked to, when no pixels are in memory and when there is a file to read
    // from. A failed read drops whatever it left behind at once.
    explicit FilePixels(Texture& texture, bool fromFile) : texture_(texture) {
        if (!fromFile || texture.pixels() || !texture.resourceFile()) return;
        read_ = readTexturePixels(texture, *texture.resourceFile(), texture.filePosition());
        if (!read_) texture.dropPixels();
    }
    ~FilePixels() {
        // Only pixels this object read are dropped; those that were in memory beforehand stay with
        // the texture.
        if (read_) texture_.dropPixels();
    }
    FilePixels(const FilePixels&) = delete;
    FilePixels& operator=(const FilePixels&) = delete;

private:
    Texture& texture_;
    bool read_ = false;
};

// The device's textures cannot key a colour other than black: the result
// code of missing colour-key hardware.
constexpr uint32_t kNoColourKeyHardware = 0x887600DC;

// Repeats each 4-bit channel to fill 8 bits and drops the top four bits. For example 0x0F80 gives
// 0xFF0000 + 0x8800 = 0xFF8800.
uint32_t wide4444(uint16_t p) {
    return ((p >> 8) & 0xF) * 0x110000u + ((p >> 4) & 0xF) * 0x1100u + (p & 0xF) * 0x11u;
}

}  // namespace

// Builds the surface completely before storing it in `held`, so a false return, for an empty size
// or missing level 0, leaves `held` untouched.
bool DeviceTextures::makePlain(Texture& texture, Held& held) {
    const int w = texture.width(), h = texture.height(), bpp = texture.bytesPerPixel();
    if (w <= 0 || h <= 0 || !texture.levelData(0)) return false;
    platform::PixelFormat format = platform::PixelFormat::Xrgb8888;
    // Three-byte and 4-4-4-4 pixels become 32-bit ones; the other depths are copied row by row as
    // they are.
    const bool widen = bpp == 3 || (bpp == 2 && texture.kind() == kTextureKind4444);
    if (bpp == 1) format = platform::PixelFormat::Indexed8;
    if (bpp == 2 && !widen)
        format =
            texture.kind() == kTextureKind565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555;
    auto surface = std::make_unique<platform::VideoSurface>(w, h, format);
    int pitch = 0;
    uint8_t* out = surface->lock(&pitch);
    if (!out) fatalError("can not create surface");
    const uint8_t* in = texture.levelData(0);
    const size_t row = static_cast<size_t>(w) * bpp;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = in + y * row;
        // The source rows are packed tightly while the surface has its own pitch, so the two
        // offsets are worked out separately.
        uint8_t* dst = out + static_cast<size_t>(y) * pitch;
        if (!widen) {
            std::memcpy(dst, src, row);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            // The lowest byte comes first: bytes 0x10, 0x20, 0x30 make 0x302010.
            const uint32_t v =
                bpp == 3 ? static_cast<uint32_t>(src[3 * x] | (src[3 * x + 1] << 8) | (src[3 * x + 2] << 16))
                         : wide4444(static_cast<uint16_t>(src[2 * x] | (src[2 * x + 1] << 8)));
            std::memcpy(dst + 4 * x, &v, 4);
        }
    }
    surface->unlock();
    if (texture.flags() & kTextureBlackKey) surface->setColourKey(0);
    held.plain = std::move(surface);
    return true;
}

bool DeviceTextures::createSurface(Texture& texture, int mode) {
    // This inserts an empty entry when the texture is new. A map keeps its elements in place, so
    // the reference stays valid until the erase below.
    Held& held = held_[&texture];
    if (held.texture || held.plain) return true;
    // Lives until the function returns, so pixels read from the file are there for both makePlain
    // and loadLevels.
    FilePixels filePixels(texture, (mode & kSurfaceFromFile) != 0);
    platform::GfxDevice* device = device_ ? device_() : nullptr;
    const bool square = texture.width() == texture.height();
    if (!device || (mode & kSurfacePlain) || !square) {
        if (makePlain(texture, held)) return true;
        // Takes the empty entry out again; setColourKey expects an entry without a plain surface
        // to have a device texture.
        held_.erase(&texture);
        return false;
    }
    const uint32_t supported = displayFormat().textureFormat;
    platform::GfxTexelFormat format = platform::GfxTexelFormat::R5G6B5;
    switch (texture.kind()) {
        case kTextureKind565:
            if (!(supported & kTextureFormat565))
                fatalFormat(texture, " - texture format 565 is unsupported by your Direct3D driver");
            format = platform::GfxTexelFormat::R5G6B5;
            break;
        case kTextureKind555:
            if (!(supported & kTextureFormat555))
                fatalFormat(texture, " - texture format 555 is unsupported by your Direct3D driver");
            format = platform::GfxTexelFormat::X1R5G5B5;
            break;
        case kTextureKind4444:
        case kTextureKindBump:
            // No bump-map format is offered: bump maps take 4-4-4-4.
            if (!(supported & kTextureFormat4444))
                fatalFormat(texture, " - texture format 4444 is unsupported by your Direct3D driver");
            format = platform::GfxTexelFormat::A4R4G4B4;
            break;
        default:
            fatalFormat(texture, " - unknown texture format");
    }
    TextureSurfaceDescription d;
    d.width = texture.width();
    d.height = texture.height();
    d.format = format;
    // Without the mip flag there is one level, and a level count of zero still asks for one.
    d.levels = (texture.flags() & kTextureMipLevels) ? std::max(texture.levelCount(), 1) : 1;
    held.texture = createTextureSurface(d);
    if (!held.texture) fatalError("can not create texture surface");
    // Set in both cases, because a surface from the cache comes back with the key its last texture
    // gave it. It precedes the loading, as in setColourKey, which reloads after changing the key.
    held.texture->setBlackKey((texture.flags() & kTextureBlackKey) != 0);
    loadLevels(texture, *held.texture, 1.0f);
    texture.setDeviceHandle(held.texture->glName());
    return true;
}

// Fills the levels from the largest down and stops at the first that cannot be filled, keeping
// those already uploaded. The pitch is two bytes a pixel, as all the formats createSurface picks
// are 16-bit: a 256 by 256 level needs 512 * 256 = 131072 staging bytes.
void DeviceTextures::loadLevels(Texture& texture, platform::GfxTexture& surface, float phase) {
    for (int n = 0; n < surface.levels(); ++n) {
        const int w = surface.levelWidth(n), h = surface.levelHeight(n);
        const size_t pitch = static_cast<size_t>(w) * 2;
        // Levels the picture does not hold stay as they were.
        if (texture.levelWidth(n) != w || texture.levelHeight(n) != h || texture.bytesPerPixel() != 2) break;
        staging_.resize(pitch * h);
        if (!texture.copyLevel(n, staging_.data(), pitch, phase, bumpMapping())) {
            // Only a missing top level is reported; a missing smaller one just ends the loop.
            if (n == 0) warning("hload ptr=NULL", 0);
            break;
        }
        const uint32_t rc = surface.upload(n, staging_.data(), pitch);
        if (platform::failed(rc)) {
            warning("can not Load Texture from sysmem", static_cast<long>(rc));
            break;
        }
    }
}

void DeviceTextures::load(Texture& texture, float phase) {
    auto it = held_.find(&texture);
    if (it == held_.end()) return;
    if (it->second.texture) {
        // Deferred pixels are not kept in memory after a fill, so they are read again for the
        // length of this reload.
        FilePixels filePixels(texture, (texture.flags() & kTextureDeferred) != 0);
        loadLevels(texture, *it->second.texture, phase);
    } else if (it->second.plain) {
        // A plain surface is made again from the pixels.
        Held fresh;
        // If makePlain fails, the old surface stays in use.
        if (makePlain(texture, fresh)) {
            it->second.plain = std::move(fresh.plain);
            // The new surface knows only the black key from the texture's flags, so a key set
            // through setColourKey has to be put back.
            if (it->second.keyed) it->second.plain->setColourKey(it->second.key);
        }
    }
}

bool DeviceTextures::bumpMapping() const {
    return texOpBumpEnvMap != 0;
}

uint32_t DeviceTextures::setColourKey(Texture& texture, uint32_t key) {
    auto it = held_.find(&texture);
    if (it == held_.end()) return 0;
    Held& held = it->second;
    if (held.plain) {
        held.plain->setColourKey(key);
        held.keyed = true;
        held.key = key;
        return platform::kResultOk;
    }
    if (key != 0) return kNoColourKeyHardware;
    // Turning the key on takes a fresh upload of the levels, so a texture that already has it
    // skips the work.
    if (!held.texture->blackKey()) {
        held.texture->setBlackKey(true);
        FilePixels filePixels(texture, (texture.flags() & kTextureDeferred) != 0);
        loadLevels(texture, *held.texture, 1.0f);
    }
    return platform::kResultOk;
}

void DeviceTextures::release(Texture& texture) {
    auto it = held_.find(&texture);
    if (it == held_.end()) return;
    releaseTextureSurface(std::move(it->second.texture));
    held_.erase(it);
}

std::unique_ptr<platform::GfxTexture> DeviceTextures::createTextureSurface(
    const TextureSurfaceDescription& d) {
    for (CacheEntry& e : cache_) {
        if (!(e.description == d) || e.surfaces.empty()) continue;
        // Takes the surface kept last and hands it out with its old contents and key, which the
        // caller must replace. The live count does not move, since a cached surface was still
        // counted.
        std::unique_ptr<platform::GfxTexture> t = std::move(e.surfaces.back());
        e.surfaces.pop_back();
        return t;
    }
    platform::GfxDevice* device = device_ ? device_() : nullptr;
    if (!device) return nullptr;
    auto t = platform::GfxTexture::create(*device, d.width, d.height, d.format, d.levels);
    if (t) ++live_;
    return t;
}

void DeviceTextures::releaseTextureSurface(std::unique_ptr<platform::GfxTexture> surface) {
    if (!surface) {
        for (CacheEntry& e : cache_) live_ -= static_cast<int>(e.surfaces.size());
        cache_.clear();
        return;
    }
    const int w = surface->width();
    // Other sizes are destroyed on release instead of being kept.
    const bool cacheable = cacheOn_ && w == surface->height() && (w == 64 || w == 128 || w == 256);
    if (cacheable) {
        const TextureSurfaceDescription d{w, w, surface->format(), surface->levels()};
        CacheEntry* entry = nullptr;
        for (CacheEntry& e : cache_)
            if (e.description == d) entry = &e;
        // An entry keeps its place even when its surfaces have all been taken; only emptying the
        // whole cache frees it. With 6 descriptions of 15 surfaces, at most 90 are kept.
        if (!entry && static_cast<int>(cache_.size()) < kCachedDescriptions) {
            cache_.push_back(CacheEntry{d, {}});
            // Taken after the push, which may move the entries and would leave an earlier pointer
            // dangling.
            entry = &cache_.back();
        }
        if (entry && static_cast<int>(entry->surfaces.size()) < kSurfacesPerDescription) {
            entry->surfaces.push_back(std::move(surface));
            return;
        }
    }
    // Reached when the cache did not take the surface: the parameter still owns it and destroys it
    // on return, so it leaves the count.
    --live_;
}

int DeviceTextures::cachedTextureSurfaces() const {
    int n = 0;
    for (const CacheEntry& e : cache_) n += static_cast<int>(e.surfaces.size());
    return n;
}
