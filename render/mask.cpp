// Masks in memory: run checks, loading on demand, conversion and decoding.
#include "render/mask.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/warning_log.h"
#include "render/display_format.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"

// Holds a run-length coded picture whose data is either kept for good or, with kMaskNotOwned set,
// supplied from outside or loaded on demand. Runs arrive through setData or ensureLoaded and can
// then be converted to 16-bit pixels, decoded into a bitmap or turned into a keyed surface. The
// functions that walk the runs call runsValid first and then read without further bounds checks.
// Kind, data pointer, length and flags describe the same bytes, so they have to change together.
Mask::Mask(const std::string& name) : name_(name) {}

Mask::Mask(const std::string& name, PictureFile* file, uint64_t position, uint64_t length)
    : name_(name), position_(position), entryLength_(length), file_(file) {}

Mask::~Mask() = default;

// Needs dataSize_ set beforehand. The length stays 0 until setDataLength is called, and
// kMaskNotOwned is cleared, so on-demand callers must set it again.
bool Mask::allocateData() {
    dropData();
    own_.reset(new (std::nothrow) uint8_t[dataSize_ ? dataSize_ : 1]);
    if (!own_) return false;
    data_ = own_.get();
    flags_ &= ~kMaskNotOwned;
    return true;
}

bool Mask::setData(const uint8_t* data, size_t length, bool loaded) {
    if (data_ && data_ != data) return false;
    // The mask's own buffer may be passed back in; freeing it then would leave data_ dangling.
    if (data != own_.get()) own_.reset();
    data_ = data;
    dataLength_ = data ? length : 0;
    flags_ |= kMaskNotOwned;
    if (loaded) flags_ |= kMaskLoaded;
    return true;
}

void Mask::dropData() {
    own_.reset();
    data_ = nullptr;
    dataLength_ = 0;
}

// Walks the runs row by row without touching pixels. For width 5, the bytes 0x82 and 0x03 plus
// three pixels fill a row: 2 transparent, 3 opaque. An empty run moves x nowhere but still uses up
// a byte, so the loop ends.
bool Mask::runsValid() const {
    if (!data_ || width_ < 0 || height_ < 0) return false;
    const int bpp = bytesPerPixel();
    size_t p = 0;
    for (int y = 0; y < height_; ++y) {
        int x = 0;
        while (x < width_) {
            if (p >= dataLength_) return false;
            const uint8_t b = data_[p++];
            const int c = b & 0x7f;
            if (x + c > width_) return false;
            if (!(b & 0x80)) {
                const size_t bytes = static_cast<size_t>(c) * bpp;
                // p never exceeds dataLength_ here, so the subtraction cannot wrap, as a sum on
                // the left might.
                if (bytes > dataLength_ - p) return false;
                p += bytes;
            }
            x += c;
        }
    }
    return true;
}

// A mask without kMaskNotOwned is not fetched; only its loaded state is returned. Otherwise the
// data comes by name when there is no resource file, or from the entry's position; a mapped mask
// already has its bytes and just gets the flag.
bool Mask::ensureLoaded() {
    if (!(flags_ & kMaskNotOwned) || loaded()) return loaded();
    if (!file_) {
        if (!readMaskDataFile(*this, folder_, name_)) return false;
        // The buffer came from here, yet the mask stays on demand.
        flags_ |= kMaskNotOwned;
    } else if (!(flags_ & kMaskMapped)) {
        if (!allocateData() || !readMaskData(*this, *file_, position_)) return false;
        // The buffer came from here, yet the mask stays on demand.
        flags_ |= kMaskNotOwned;
    }
    flags_ |= kMaskLoaded;
    return true;
}

void Mask::release() {
    if (!(flags_ & kMaskNotOwned)) return;
    flags_ &= ~(kMaskLoaded | kMaskConverted);
    // Mapped data keeps its pointer, since ensureLoaded does not read it again.
    if (kind_ == kMaskKind8 && !(flags_ & kMaskMapped)) dropData();
}

void Mask::convertToDisplay(const uint8_t* paletteRgb) {
    if (!loaded() || kind_ != kMaskKind8 || (flags_ & (kMaskRaw | kMaskConverted)) || !paletteRgb) return;
    const DisplayFormat format = displayFormat();
    if (format.textureBytesPerPixel == 1) return;
    // This check must come before the loops below, which read data_ unguarded.
    if (!runsValid()) return;
    const bool is555 = format.mask555();
    std::vector<uint8_t> out;
    out.reserve(dataLength_ * 2);
    size_t p = 0;
    for (int y = 0; y < height_; ++y) {
        int x = 0;
        while (x < width_) {
            const uint8_t b = data_[p++];
            const int c = b & 0x7f;
            // Run bytes count pixels, not bytes, so they carry over unchanged. An opaque run of 3
            // grows from 4 bytes to 7, always under the doubled reserve.
            out.push_back(b);
            if (!(b & 0x80)) {
                for (int i = 0; i < c; ++i) {
                    const uint8_t* e = paletteRgb + data_[p++] * 3;
                    const uint16_t v = is555 ? pack555(e[0], e[1], e[2]) : pack565(e[0], e[1], e[2]);
                    // Low byte first.
                    out.push_back(static_cast<uint8_t>(v));
                    out.push_back(static_cast<uint8_t>(v >> 8));
                }
            }
            x += c;
        }
    }
    // A mask of no pixels has no runs to write: it stays where it is, empty.
    if (!out.empty()) {
        // dataSize_ serves as the capacity of own_, so the buffer is reused only when the
        // converted runs fit.
        if (!own_ || dataSize_ < out.size()) {
            // Data held elsewhere (or too small a buffer) is replaced by a copy.
            own_.reset(new (std::nothrow) uint8_t[out.size()]);
            if (!own_) {
                data_ = nullptr;
                dataLength_ = 0;
                flags_ &= ~kMaskLoaded;
                return;
            }
            dataSize_ = out.size();
        }
        std::memcpy(own_.get(), out.data(), out.size());
        data_ = own_.get();
    }
    dataLength_ = out.size();
    kind_ = kMaskKind16;
    flags_ |= kMaskConverted;
}

bool Mask::decode(uint8_t* destination, size_t pitch) const {
    if (!runsValid()) return false;
    const int bpp = bytesPerPixel();
    size_t p = 0;
    for (int y = 0; y < height_; ++y) {
        // Rows start pitch bytes apart; anything beyond the mask's width is left untouched.
        uint8_t* row = destination + y * pitch;
        int x = 0;
        while (x < width_) {
            const uint8_t b = data_[p++];
            const int c = b & 0x7f;
            const size_t bytes = static_cast<size_t>(c) * bpp;
            if (b & 0x80) {
                std::memset(row + x * bpp, 0, bytes);
            } else {
                std::memcpy(row + x * bpp, data_ + p, bytes);
                p += bytes;
            }
            x += c;
        }
    }
    return true;
}

bool Mask::createSurface() {
    if (surface_) return true;
    const DisplayFormat format = displayFormat();
    if (!format.direct3D) return false;
    if (bytesPerPixel() != format.textureBytesPerPixel)
        fatalError("mask has illegal quantity of bits per pixel");
    if (width_ <= 0 || height_ <= 0 || !runsValid()) {
        warning("can not create mask surface inv par", 0);
        return false;
    }
    const platform::PixelFormat pixels = bytesPerPixel() == 1  ? platform::PixelFormat::Indexed8
                                         : format.mask555()    ? platform::PixelFormat::Rgb555
                                                               : platform::PixelFormat::Rgb565;
    auto surface = std::make_unique<platform::VideoSurface>(width_, height_, pixels);
    // Key 0 matches the zeros decode writes for transparent runs.
    surface->setColourKey(0);
    int pitch = 0;
    uint8_t* out = surface->lock(&pitch);
    if (!out) {
        warning("can not Lock Mask", 0);
        return false;
    }
    decode(out, static_cast<size_t>(pitch));
    surface->unlock();
    // Stored only after a successful lock and decode, so a failed attempt leaves surface_ empty
    // and a later call tries again.
    surface_ = std::move(surface);
    // The surface now holds the picture; the runs are not needed.
    if (!(flags_ & kMaskNotOwned)) dropData();
    flags_ |= kMaskHasSurface;
    return true;
}
