// Decoding a video's frames: each frame's bytes from the file become a
// 24-bit picture of blue, green, red bytes, top row first, whatever the
// codec (uncompressed bitmaps, palettised or not, and every codec FFmpeg
// knows by the file's four-character code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/movie_index.h"

namespace platform {

class MovieDecoder {
public:
    // A decoder for the format; null with NoDecoder when no codec knows it,
    // with Unsupported when the codec refuses it.
    static std::unique_ptr<MovieDecoder> create(const BitmapFormat& format, MovieResult* result = nullptr);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t pictureBytes() const { return static_cast<size_t>(width_) * height_ * 3; }

    // Decodes one frame into `bgr` (pictureBytes() bytes). False when the
    // frame gives no picture (empty, damaged, or a codec still waiting for
    // more): `bgr` is then left as it was.
    bool decode(const uint8_t* bytes, size_t size, uint8_t* bgr);

    struct Codec;

private:
    MovieDecoder() = default;
    bool convert(uint8_t* bgr);

    std::unique_ptr<Codec> codec_;
    int width_ = 0, height_ = 0;
    bool bottomUp_ = false;    // uncompressed rows come bottom row first
    bool paletteSent_ = true;  // false while a palette waits to go with the next frame
};

}  // namespace platform
