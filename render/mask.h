// Masks: run-length coded pictures with transparent runs.
//
// Each row is a run of runs covering exactly the mask's width. A run byte b
// with bit 7 set stands for b & 0x7f transparent pixels; otherwise b & 0x7f
// pixel values follow (one byte each, two for 16-bit masks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video.h"

class PictureFile;

constexpr int kMaskKind8 = 1;
constexpr int kMaskKind16 = 2;

constexpr uint32_t kMaskLoaded = 0x1;
constexpr uint32_t kMaskHasSurface = 0x2;
constexpr uint32_t kMaskNotOwned = 0x4;
constexpr uint32_t kMaskConverted = 0x20;
constexpr uint32_t kMaskRaw = 0x80;
constexpr uint32_t kMaskMapped = 0x200;

// Bytes before a mask file's runs: tag, width, height and 256 unused triples.
constexpr size_t kMaskHeaderBytes = 776;

class Mask {
public:
    explicit Mask(const std::string& name = std::string());
    // A mask of a resource file whose entry begins at `position`.
    Mask(const std::string& name, PictureFile* file, uint64_t position, uint64_t length);
    ~Mask();
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    const std::string& name() const { return name_; }
    // The folder a mask loaded by name is read from.
    const std::string& sourceFolder() const { return folder_; }
    void setSourceFolder(const std::string& folder) { folder_ = folder; }
    int width() const { return width_; }
    int height() const { return height_; }
    int kind() const { return kind_; }
    int bytesPerPixel() const { return kind_ == kMaskKind16 ? 2 : 1; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t f) { flags_ |= f; }
    void clearFlags(uint32_t f) { flags_ &= ~f; }
    bool loaded() const { return (flags_ & kMaskLoaded) != 0; }

    // Header values, as the reader found them.
    void setHeader(int kind, int width, int height) {
        kind_ = kind;
        width_ = width;
        height_ = height;
    }
    // Room the data needs (the stored runs, grown for a 16-bit conversion).
    size_t dataSize() const { return dataSize_; }
    void setDataSize(size_t bytes) { dataSize_ = bytes; }
    // Bytes of runs stored in the file or entry.
    size_t storedLength() const { return storedLength_; }
    void setStoredLength(size_t bytes) { storedLength_ = bytes; }
    // The runs and how many bytes of them there are.
    const uint8_t* data() const { return data_; }
    size_t dataLength() const { return dataLength_; }
    bool allocateData();
    // Points the mask at runs it does not own; refused when it holds others.
    bool setData(const uint8_t* data, size_t length, bool loaded);
    // Takes the runs read into the buffer from `allocateData`.
    uint8_t* buffer() { return own_.get(); }
    void setDataLength(size_t length) { dataLength_ = length; }
    void dropData();

    PictureFile* resourceFile() const { return file_; }
    uint64_t dataPosition() const { return position_; }

    // True when every row's runs cover exactly the width within the data.
    bool runsValid() const;

    // For on-demand masks: reads the data by name or from the resource
    // file; `release` drops it again.
    bool ensureLoaded();
    void release();

    // Rewrites a loaded 8-bit colour mask as 16-bit pixels of its palette
    // entries (RGB triples) in the display's layout, when the texture format
    // is not 8-bit.
    void convertToDisplay(const uint8_t* paletteRgb);

    // Writes the picture into a buffer: opaque pixels as stored, transparent
    // ones as zero (a black colour key). False when the runs are damaged.
    bool decode(uint8_t* destination, size_t pitch) const;

    // With a 3-D device: the picture as a memory surface keyed on black, for
    // keyed blits by the device; the runs are dropped afterwards. False
    // without a device or when the surface cannot be made.
    bool createSurface();
    const platform::VideoSurface* surface() const { return surface_.get(); }

private:
    std::string name_;
    std::string folder_;
    int width_ = 0;
    int height_ = 0;
    int kind_ = kMaskKind8;
    size_t dataSize_ = 0;
    size_t dataLength_ = 0;
    size_t storedLength_ = 0;
    const uint8_t* data_ = nullptr;
    std::unique_ptr<uint8_t[]> own_;
    uint64_t position_ = 0;
    uint64_t entryLength_ = 0;
    PictureFile* file_ = nullptr;
    uint32_t flags_ = 0;
    std::unique_ptr<platform::VideoSurface> surface_;
};
