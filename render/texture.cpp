// Textures in memory and their hand-over to the 3-D device.
#include "render/texture.h"

#include <cmath>
#include <cstring>
#include <new>

#include "render/picture_reader.h"

namespace {
// Keeps a picture's pixels in memory, owned or borrowed, and passes them to one device shared by
// all textures. An on-demand texture is read at its first use() and given up at the matching last
// unuse(); others ignore both calls. The flags carry the state between methods: loaded, has a
// surface, on demand. A surface is made through the device, which fetches its contents back
// through copyLevel. With no device installed, textures still load but get no surface.
TextureDevice* installedDevice = nullptr;
}  // namespace

void setTextureDevice(TextureDevice* device) {
    installedDevice = device;
}
TextureDevice* textureDevice() {
    return installedDevice;
}

// Geometry comes first because allocatePixels sizes the buffer from it. Two-byte pictures start as
// 5-5-5; other two-byte kinds are set with setKind. The on-demand flag is not set, so use() and
// unuse() leave the pixels alone.
Texture::Texture(int width, int height, int bytesPerPixel) {
    setGeometry(width, height, bytesPerPixel);
    switch (bytesPerPixel) {
        case 1:
            kind_ = kTextureKind8;
            break;
        case 2:
            kind_ = kTextureKind555;
            break;
        case 3:
            kind_ = kTextureKindRgb;
            break;
        case 4:
            kind_ = kTextureKindRgba;
            break;
        default:
            kind_ = kTextureKindNone;
    }
    palette_ = std::make_unique<Palette>();
    allocatePixels();
    flags_ = kTextureLoaded;
}

Texture::Texture(const std::string& name) : name_(name) {}

Texture::Texture(const std::string& name, PictureFile* file, uint64_t position)
    : name_(name), filePosition_(position), file_(file) {}

// The surface is released while the texture is still whole, since the device receives a reference
// to it. Owned buffers then free themselves; borrowed pixels are left to their owner.
Texture::~Texture() {
    releaseSurface();
    useCount_ = 0;
}

const Texture* Texture::pixelsReadFromFile() const {
    if (!file_) return nullptr;
    // The copy is kept only while its size matches, so a change of geometry causes a new read. The
    // returned pointer belongs to this texture and dies with the copy.
    if (fileCopy_ && fileCopy_->width() == width_ && fileCopy_->height() == height_) return fileCopy_.get();
    // Reading into a separate texture leaves this one's own pixels and flags untouched.
    auto read = std::make_unique<Texture>(width_, height_, 2);
    if (!readTexturePixels(*read, *file_, filePosition_) || !read->pixels() ||
        read->pixelBytes() < read->dataSize())
        return nullptr;
    fileCopy_ = std::move(read);
    return fileCopy_.get();
}

Palette& Texture::ensurePalette() {
    if (!palette_) palette_ = std::make_unique<Palette>();
    return *palette_;
}

// Counts the halvings down to 1, for square pictures only: 256 gives 8 and 100 gives 6. Zero
// therefore means either not square or at most one pixel wide.
void Texture::computeExponent() {
    levelSizeExponent_ = 0;
    if (width_ == height_) {
        for (int w = width_; w > 1; w >>= 1) ++levelSizeExponent_;
    }
}

void Texture::setGeometry(int width, int height, int bytesPerPixel) {
    // Negative sizes become 0, as dataSize would otherwise turn them into huge unsigned values.
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    bytesPerPixel_ = bytesPerPixel > 0 ? bytesPerPixel : 0;
    computeExponent();
    if (pixels_ && pixelBytes_ < dataSize()) dropPixels();
}

size_t Texture::dataSize() const {
    // Each factor is widened before multiplying, so a large picture does not overflow int.
    return static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerPixel_);
}

bool Texture::allocatePixels() {
    dropPixels();
    const size_t bytes = dataSize();
    // At least one byte is requested, so an empty picture still gets a non-null pointer while
    // pixelBytes_ stays 0. The trailing () zeroes the buffer.
    ownPixels_.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    if (!ownPixels_) return false;
    pixels_ = ownPixels_.get();
    pixelBytes_ = bytes;
    if (flags_ & kTextureMipLevels) {
        // Half is enough, as each level takes at most a quarter of the one before. An 8 x 8
        // two-byte picture has 128 bytes; its levels need 32 + 8 + 2 = 42 of the 64 set aside.
        const size_t mipBytes = bytes / 2;
        ownMip_.reset(new (std::nothrow) uint8_t[mipBytes ? mipBytes : 1]());
        if (!ownMip_) {
            // A failed mip buffer takes the picture with it, so a caller never gets one without
            // the other.
            dropPixels();
            return false;
        }
        mip_ = ownMip_.get();
        mipBytes_ = mipBytes;
    }
    return true;
}

// Frees owned buffers and merely forgets borrowed ones. The flags stay as they are, so the loaded
// flag is the caller's to clear.
void Texture::dropPixels() {
    ownPixels_.reset();
    ownMip_.reset();
    pixels_ = nullptr;
    mip_ = nullptr;
    pixelBytes_ = 0;
    mipBytes_ = 0;
}

bool Texture::setData(uint8_t* pixels, size_t pixelBytes, uint8_t* mip, size_t mipBytes, bool loaded) {
    // Already on demand: only the picture pointer and its size change, while the mip and loaded
    // arguments are ignored.
    if (flags_ & kTextureOnDemand) {
        pixels_ = pixels;
        pixelBytes_ = pixels ? pixelBytes : 0;
        return true;
    }
    if (pixels_ && pixels_ != pixels) return false;
    // Handing back the texture's own buffer must not free it, or pixels_ would dangle.
    if (!pixels || pixels != ownPixels_.get()) {
        ownPixels_.reset();
        ownMip_.reset();
    }
    pixels_ = pixels;
    pixelBytes_ = pixels ? pixelBytes : 0;
    if (!mip && pixels && (flags_ & kTextureMipLevels) && pixelBytes > dataSize()) {
        // The smaller levels lie directly after the picture.
        mip = pixels + dataSize();
        // With 170 bytes for an 8 x 8 two-byte picture, the levels start at byte 128 and have 42
        // bytes.
        mipBytes = pixelBytes - dataSize();
        pixelBytes_ = dataSize();
    }
    mip_ = mip;
    mipBytes_ = mip ? mipBytes : 0;
    // From here on use() and unuse() count, and a later setData takes the short path above.
    flags_ |= kTextureOnDemand;
    if (loaded) flags_ |= kTextureLoaded;
    return true;
}

int Texture::levelWidth(int n) const {
    // The limit keeps the shift within an int's width. Sizes are not held at 1: an 8 x 2 picture
    // has height 0 at level 2.
    return n < 0 || n >= 31 ? 0 : width_ >> n;
}
int Texture::levelHeight(int n) const {
    return n < 0 || n >= 31 ? 0 : height_ >> n;
}

// Measured from the mip buffer, not the picture, so level 1 is at 0. For 8 x 8 two-byte pixels,
// level 3 is at 32 + 8 = 40.
size_t Texture::levelOffset(int n) const {
    size_t offset = 0;
    for (int k = 1; k < n; ++k) {
        offset += static_cast<size_t>(levelWidth(k)) * static_cast<size_t>(levelHeight(k)) * bytesPerPixel_;
    }
    return offset;
}

const uint8_t* Texture::levelData(int n) const {
    if (n == 0) return pixels_ && pixelBytes_ >= dataSize() ? pixels_ : nullptr;
    if (n < 0 || n >= levelCount_ || !mip_) return nullptr;
    const size_t bytes =
        static_cast<size_t>(levelWidth(n)) * static_cast<size_t>(levelHeight(n)) * bytesPerPixel_;
    const size_t offset = levelOffset(n);
    // A level shrunk to nothing or reaching past the buffer counts as missing.
    if (bytes == 0 || offset + bytes > mipBytes_) return nullptr;
    return mip_ + offset;
}

uint32_t Texture::pixel(int x, int y) const {
    if (!pixels_ || width_ <= 0 || height_ <= 0 || pixelBytes_ < dataSize()) return 0;
    x %= width_;
    // The remainder keeps the sign of x, so -1 in a 64-wide picture becomes 63.
    if (x < 0) x += width_;
    y %= height_;
    if (y < 0) y += height_;
    const size_t i = static_cast<size_t>(y) * width_ + x;
    if (bytesPerPixel_ == 1) return pixels_[i];
    if (bytesPerPixel_ == 2) return static_cast<uint32_t>(pixels_[i * 2] | (pixels_[i * 2 + 1] << 8));
    return 0;
}

void scaleAlpha4444(uint16_t* pixels, size_t count, float phase) {
    const float scale = std::fabs(phase);
    for (size_t i = 0; i < count; ++i) {
        // The fraction is cut off: alpha 15 at phase 0.5 gives 7. The twelve colour bits are kept.
        const int alpha = static_cast<int>(static_cast<float>(pixels[i] >> 12) * scale) & 0xf;
        pixels[i] = static_cast<uint16_t>((pixels[i] & 0x0fff) | (alpha << 12));
    }
}

void bumpPixel(float phase, int x, int y, int columns, int rows, int8_t& du, int8_t& dv) {
    const double pi = 3.1415926;
    // Position is taken as a fraction of the level's size, so each level shows the same pattern.
    // The factors of pi are even, so it repeats after one whole picture and tiles. Columns and
    // rows must not be 0; copyLevel rules that out.
    const double r = phase + static_cast<double>(y) / rows;
    const double c = phase + static_cast<double>(x) / columns;
    const double u = std::cos(20 * pi * (r - c)) + std::sin(18 * pi * (r + c)) + std::cos(32 * pi * c) +
                     std::cos(14 * pi * (r - c)) + std::sin(12 * pi * (r + c)) + std::cos(24 * pi * c) +
                     std::sin(28 * pi * r) + std::sin(38 * pi * r);
    const double v = std::sin(20 * pi * (r - c)) + std::cos(18 * pi * (r + c)) + std::sin(32 * pi * c) +
                     std::sin(14 * pi * (r - c)) + std::cos(12 * pi * (r + c)) + std::sin(24 * pi * c) +
                     std::cos(28 * pi * r) + std::cos(38 * pi * r);
    // Eight terms of at most 1 each, times 10, stay within -80..80 and fit a signed byte.
    du = static_cast<int8_t>(static_cast<int>(10 * u));
    dv = static_cast<int8_t>(static_cast<int>(10 * v));
}

bool Texture::copyLevel(int n, uint8_t* destination, size_t pitch, float phase, bool bumpDevice) const {
    const int w = levelWidth(n), h = levelHeight(n);
    const size_t row = static_cast<size_t>(w) * bytesPerPixel_;
    if (w <= 0 || h <= 0 || pitch < row) return false;
    // Generated before any pixels are looked up, so a bump map needs none in memory.
    if (kind_ == kTextureKindBump && bumpDevice) {
        for (int y = 0; y < h; ++y) {
            uint8_t* out = destination + y * pitch;
            for (int x = 0; x < w; ++x) {
                int8_t du, dv;
                bumpPixel(phase, x, y, w, h, du, dv);
                out[x * bytesPerPixel_] = static_cast<uint8_t>(du);
                if (bytesPerPixel_ > 1) out[x * bytesPerPixel_ + 1] = static_cast<uint8_t>(dv);
            }
        }
        return true;
    }
    const uint8_t* source = levelData(n);
    if (!source) return false;
    if (pitch == row) {
        std::memcpy(destination, source, row * h);
    } else {
        // Row by row, which leaves the padding at the end of each surface row untouched.
        for (int y = 0; y < h; ++y) std::memcpy(destination + y * pitch, source + y * row, row);
    }
    // Alpha is scaled in the copy, never in the source, so repeated loads at different phases do
    // not add up.
    if (kind_ == kTextureKind4444 && bytesPerPixel_ == 2 && phase <= 0.99f) {
        for (int y = 0; y < h; ++y) {
            uint8_t* out = destination + y * pitch;
            for (int x = 0; x < w; ++x) {
                uint16_t p = static_cast<uint16_t>(out[x * 2] | (out[x * 2 + 1] << 8));
                scaleAlpha4444(&p, 1, phase);
                out[x * 2] = static_cast<uint8_t>(p);
                out[x * 2 + 1] = static_cast<uint8_t>(p >> 8);
            }
        }
    }
    return true;
}

bool Texture::createSurface(int mode) {
    if (flags_ & kTextureHasSurface) return true;
    if (!installedDevice) return false;
    if (!installedDevice->createSurface(*this, mode)) return false;
    // Set only after the device succeeds, so a failed attempt can be repeated.
    flags_ |= kTextureHasSurface;
    return true;
}

void Texture::load(float phase) {
    if (installedDevice && (flags_ & kTextureHasSurface)) installedDevice->load(*this, phase);
}

void Texture::refresh(float phase) {
    load(phase);
}

void Texture::releaseSurface() {
    if (!(flags_ & kTextureHasSurface)) return;
    if (installedDevice) installedDevice->release(*this);
    deviceHandle_ = 0;
    flags_ &= ~kTextureHasSurface;
}

uint32_t Texture::setColourKey(uint32_t key) {
    if (!installedDevice || !(flags_ & kTextureHasSurface)) return 0;
    return installedDevice->setColourKey(*this, key);
}

void Texture::use() {
    if (!(flags_ & kTextureOnDemand)) return;
    ++useCount_;
    // Only the step from 0 to 1 reads. After a failed read the count stays up, so the next attempt
    // comes once it has dropped back to 0.
    if (useCount_ != 1 || loaded()) return;
    bool ok = true;
    if (!file_) {
        // Mapped pixels are already in place, and deferred ones of two or more bytes are left for
        // the device to take from the file. Deferred one-byte pictures are still read here.
        ok = readTexturePixelsFile(*this, folder_, name_);
    } else if (!(flags_ & kTextureMapped) && !(bytesPerPixel_ >= 2 && (flags_ & kTextureDeferred))) {
        // The reader allocates the pixels once it knows the file holds them.
        ok = readTexturePixels(*this, *file_, filePosition_);
    }
    if (!ok) return;
    flags_ |= kTextureLoaded;
    if (installedDevice && bytesPerPixel_ > 1 && !(flags_ & kTextureNoSurface)) {
        createSurface((flags_ & kTextureDeferred) ? kSurfaceFromFile : 0);
    }
}

void Texture::unuse() {
    if (!(flags_ & kTextureOnDemand)) return;
    if (--useCount_ > 0) return;
    // An unmatched call would take the count below 0, and the next use() would then not see 1.
    useCount_ = 0;
    // One-byte pictures have no surface from use(), so their pixels are dropped, unless mapped.
    // Deeper ones give up the surface and keep any pixels in memory.
    if (bytesPerPixel_ == 1) {
        if (!(flags_ & kTextureMapped)) dropPixels();
    } else if (!(flags_ & kTextureNoSurface)) {
        releaseSurface();
    }
    flags_ &= ~kTextureLoaded;
}
