// Device textures: GL textures of RGBA8 texels, filled from 16-bit pictures
// converted on upload so that every format and the colour key read the same
// way in the drawing code.
#include "platform/gfx_texture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_pipeline.h"
#include "platform/result_codes.h"

namespace platform {

namespace {

// Shifts the value up and fills the three low bits with its top three, so the ends of the range
// stay exact: 31 gives 248 | 7 = 255, 0 gives 0, and 16 gives 128 | 4 = 132.
uint32_t widen5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
uint32_t widen6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

}  // namespace

// The key tests the whole 16-bit value before decoding, so an X1R5G5B5 texel of 0x8000 is not
// keyed and comes out as opaque black, 0xFF000000.
uint32_t texelToArgb(uint16_t texel, GfxTexelFormat format, bool blackKey) {
    if (blackKey && texel == 0) return 0;
    uint32_t a = 0xFF, r = 0, g = 0, b = 0;
    switch (format) {
        case GfxTexelFormat::R5G6B5:
            r = widen5((texel >> 11) & 0x1F);
            g = widen6((texel >> 5) & 0x3F);
            b = widen5(texel & 0x1F);
            break;
        case GfxTexelFormat::X1R5G5B5:
            r = widen5((texel >> 10) & 0x1F);
            g = widen5((texel >> 5) & 0x1F);
            b = widen5(texel & 0x1F);
            break;
        case GfxTexelFormat::A4R4G4B4:
            // Multiplying by 17 repeats the four bits in both halves of the byte: 0x8 becomes 136,
            // which is 0x88, and 0xF becomes 255.
            a = ((texel >> 12) & 0xF) * 17;
            r = ((texel >> 8) & 0xF) * 17;
            g = ((texel >> 4) & 0xF) * 17;
            b = (texel & 0xF) * 17;
            break;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

GfxTexture::GfxTexture(GfxDevice& device, int width, int height, GfxTexelFormat format, int levels)
    : window_(device.window()),
      device_(&device),
      alive_(device.aliveFlag()),
      width_(width),
      height_(height),
      levels_(levels),
      format_(format) {}

std::unique_ptr<GfxTexture> GfxTexture::create(GfxDevice& device, int width, int height,
                                               GfxTexelFormat format, int levels, uint32_t* result) {
    auto fail = [&](uint32_t code) {
        if (result) *result = code;
        return nullptr;
    };
    GLint maxSize = 0;
    // The limit of 30 levels keeps the shift in the next check narrower than an int. That check
    // lets the longer side decide: 8 × 2 may have 4 levels (8 >> 3 is 1) but not 5.
    if (width <= 0 || height <= 0 || levels <= 0 || levels > 30) return fail(kErrInvalidParams);
    // No level below 1 × 1.
    if (levels > 1 && ((width >> (levels - 1)) == 0 && (height >> (levels - 1)) == 0))
        return fail(kErrInvalidParams);
    Window& window = device.window();
    if (window.destroyed() || !window.makeGlCurrent()) return fail(kErrGeneric);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return fail(kErrInvalidParams);
    std::unique_ptr<GfxTexture> t(new GfxTexture(device, width, height, format, levels));
    glGenTextures(1, &t->name_);
    if (t->name_ == 0) return fail(kErrOutOfMemory);
    glActiveTexture(gfxgl::kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, t->name_);
    for (int n = 0; n < levels; ++n)
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, t->levelWidth(n), t->levelHeight(n), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture already owns its GL name here, so a failed return deletes it through the
    // destructor.
    if (glGetError() != GL_NO_ERROR) return fail(kErrOutOfMemory);
    if (result) *result = kResultOk;
    return t;
}

// The alive flag is tested first, so the window is not touched once the device is gone. On success
// the window's context is current for the GL calls that follow.
bool GfxTexture::current() const {
    return *alive_ && !window_.destroyed() && window_.makeGlCurrent();
}

void GfxTexture::flushDeviceDraws() const {
    if (*alive_) device_->flushDraws();
}

GfxTexture::~GfxTexture() {
    if (name_ == 0 || !current()) return;
    flushDeviceDraws();
    glDeleteTextures(1, &name_);
}

// Returns 0 for a level out of range, which upload and readLevel use as their level check. Within
// range a side stops at 1: level 2 of an 8 × 2 texture is 2 × 1.
int GfxTexture::levelWidth(int level) const {
    return level < 0 || level >= levels_ ? 0 : std::max(width_ >> level, 1);
}
int GfxTexture::levelHeight(int level) const {
    return level < 0 || level >= levels_ ? 0 : std::max(height_ >> level, 1);
}

uint32_t GfxTexture::upload(int level, const uint8_t* pixels, size_t pitch) {
    const int w = levelWidth(level), h = levelHeight(level);
    if (w == 0 || !pixels || pitch < static_cast<size_t>(w) * 2) return kErrInvalidParams;
    if (!current()) return kErrGeneric;
    // Must come before the texels change, or draws still held back would show the new picture.
    flushDeviceDraws();
    staging_.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* out = staging_.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] =
                texelToArgb(static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8)), format_, blackKey_);
    }
    glActiveTexture(gfxgl::kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // BGRA with the reversed packed type reads each 32-bit word as 0xAARRGGBB, the layout
    // texelToArgb returns, on either byte order.
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, staging_.data());
    return glGetError() == GL_NO_ERROR ? kResultOk : kErrGeneric;
}

// Gives the converted texels rather than the 16-bit source, so a keyed texel reads back as 0.
std::vector<uint32_t> GfxTexture::readLevel(int level) const {
    const int w = levelWidth(level), h = levelHeight(level);
    std::vector<uint32_t> out;
    if (w == 0 || !current()) return out;
    out.resize(static_cast<size_t>(w) * h);
    glActiveTexture(gfxgl::kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    return out;
}

}  // namespace platform
