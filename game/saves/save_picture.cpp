// The preview picture of saved games and recordings.
#include "game/saves/save_picture.h"

#include <cstdio>

#include "engine/pixel_formats.h"
#include "platform/byte_reader.h"
#include "platform/storage.h"
#include "render/palette.h"
#include "render/pixel_colour.h"

namespace {

uint32_t pixelAt(const PreviewSource& s, int x, int y) {
    // Pixels are two bytes each, low byte first, while the pitch counts bytes and not pixels.
    const uint8_t* p = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch + static_cast<ptrdiff_t>(x) * 2;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

}  // namespace

std::vector<uint8_t> samplePreview(const PreviewSource& s, const Palette& palette, int w, int h) {
    std::vector<uint8_t> out;
    // Below 2 by 2 there is no block of four to average.
    if (!s.pixels || s.width < 2 || s.height < 2 || w <= 0 || h <= 0) return out;
    // Two less than the size keeps the right and lower neighbours of every sample inside the
    // picture. With width 640 and w = 160, the last x gives 159 * 638 / 160 = 634, and columns 634
    // and 635 are read.
    const int W = s.width - 2, H = s.height - 2;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const int r = y * H / h;
        for (int x = 0; x < w; ++x) {
            const int c = x * W / w;
            int red = 0, green = 0, blue = 0;
            for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const uint32_t p = pixelAt(s, c + dx, r + dy);
                red += pixelRed(s.format, p);
                green += pixelGreen(s.format, p);
                blue += pixelBlue(s.format, p);
            }
            // The shift by two divides the sum of the four pixels by four, rounding down: 10 + 20
            // + 30 + 41 = 101 gives 25.
            out.push_back(static_cast<uint8_t>(palette.nearestColor(red >> 2, green >> 2, blue >> 2)));
        }
    }
    return out;
}

std::vector<uint8_t> writeSavePicture(const PreviewSource* source, const Palette* palette, int w, int h,
                                      const std::tm& when) {
    std::vector<uint8_t> out(kPreviewHeaderSize, 0);
    // Width and height get one byte each, so they must not exceed 255 for the reader to find the
    // same pixel count.
    out[0] = static_cast<uint8_t>(w);
    out[1] = static_cast<uint8_t>(h);
    out[2] = static_cast<uint8_t>(when.tm_mday);
    out[3] = static_cast<uint8_t>(when.tm_mon + 1);
    // std::tm counts years from 1900 and months from 0. The year 2024 is held as 124 and stored as
    // 24, without its century.
    out[4] = static_cast<uint8_t>((when.tm_year + 1900) % 100);
    out[5] = static_cast<uint8_t>(when.tm_hour);
    out[6] = static_cast<uint8_t>(when.tm_min);
    out[7] = static_cast<uint8_t>(when.tm_sec);
    // Without a picture or a palette the record is the header alone, which readSavePicture still
    // accepts for its date.
    if (source && palette) {
        const std::vector<uint8_t> pixels = samplePreview(*source, *palette, w, h);
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

bool readSavePicture(std::span<const uint8_t> bytes, SavePicture& picture) {
    // Cleared first, so a failed read leaves nothing of an earlier picture.
    picture = SavePicture{};
    if (bytes.size() < kPreviewHeaderSize) return false;
    picture.width = bytes[0];
    picture.height = bytes[1];
    picture.day = bytes[2];
    picture.month = bytes[3];
    picture.year = bytes[4];
    picture.hour = bytes[5];
    picture.minute = bytes[6];
    picture.second = bytes[7];
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    // The header length was checked above, so this subtraction cannot wrap.
    if (count == 0 || bytes.size() - kPreviewHeaderSize < count) {
        // Missing or cut-off pixels zero the size but still count as success, because the date is
        // usable. Callers must look at the size before drawing.
        picture.width = picture.height = 0;
        return true;
    }
    picture.pixels.assign(bytes.begin() + kPreviewHeaderSize,
                          bytes.begin() + static_cast<ptrdiff_t>(kPreviewHeaderSize + count));
    return true;
}

std::string savePictureDate(const SavePicture& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", p.day, p.month, p.hour, p.minute);
    return text;
}

std::string recordingPreviewPath(const std::string& recordingName) {
    return "./" + recordingName + ".mvp";
}

bool writeRecordingPreview(const std::string& recordingName, std::span<const uint8_t> record) {
    auto file = platform::CompoundFile::create(recordingPreviewPath(recordingName));
    if (file->root().writeStream(kPreviewStream, record) != platform::kStorageOk) return false;
    // The stream reaches the disk only with this commit, so its result decides whether the preview
    // was saved.
    return file->commit() == platform::kStorageOk;
}

bool readRecordingPreview(const std::string& recordingName, SavePicture& picture) {
    picture = SavePicture{};
    auto file = platform::CompoundFile::open(recordingPreviewPath(recordingName));
    if (!file) return false;
    const std::vector<uint8_t>* bytes = file->root().readStream(kPreviewStream);
    // A missing stream, or one shorter than the header, gives false and leaves the picture
    // cleared.
    return bytes && readSavePicture(*bytes, picture);
}
