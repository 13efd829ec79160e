// The video player: opening, pacing against the game clock, decoding,
// drawing into the back buffer and the sound thread's reads.
#include "sound/avi_player.h"

#include <algorithm>
#include <cstring>

#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "platform/result_codes.h"
#include "platform/video.h"
#include "sound/avi_sound.h"

namespace {

constexpr int32_t kReadFailed = static_cast<int32_t>(platform::kErrGeneric);
constexpr int kPictureBits = 24;

int32_t readAudioFor(void* player, uint8_t* destination, uint32_t length, uint32_t* delivered) {
    *delivered = length;
    return static_cast<AviPlayer*>(player)->readAudio(destination, delivered);
}

// The screen's pixels from blue, green, red bytes.
inline uint32_t pixel565(const uint8_t* bgr) {
    return ((bgr[2] >> 3u) << 11) | ((bgr[1] >> 2u) << 5) | (bgr[0] >> 3u);
}
inline uint32_t pixel555(const uint8_t* bgr) {
    return ((bgr[2] >> 3u) << 10) | ((bgr[1] >> 3u) << 5) | (bgr[0] >> 3u);
}
inline uint32_t pixelXrgb(const uint8_t* bgr) {
    return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0];
}

// What one draw covers: the visible part of the rectangle, and how the
// picture maps onto the rectangle.
struct DrawPlan {
    int x, y;           // the rectangle's corner on the surface (may be outside)
    int width, height;  // the rectangle's size
    int left, top;      // the visible part, in rectangle coordinates
    int right, bottom;  // (exclusive)
    bool scaled;
};

// Rows of the visible part: each output row takes its picture row, which is
// converted once into `cache` and then spread over the columns; a row that
// repeats the one above is copied from it.
template <typename Pixel, uint32_t (*Convert)(const uint8_t*)>
void drawRows(const DrawPlan& p, const uint8_t* picture, int pictureWidth, int pictureHeight, uint8_t* pixels,
              int pitch, const int* columns, uint32_t* cache) {
    const int visible = p.right - p.left;
    int previousSource = -1;
    Pixel* previousRow = nullptr;
    for (int r = p.top; r < p.bottom; ++r) {
        const int source = p.scaled ? static_cast<int>(int64_t{r} * pictureHeight / p.height) : r;
        Pixel* out =
            reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(p.y + r) * pitch) + (p.x + p.left);
        if (source == previousSource) {
            std::memcpy(out, previousRow, sizeof(Pixel) * visible);
        } else {
            const uint8_t* in = picture + static_cast<size_t>(source) * pictureWidth * 3;
            for (int c = 0; c < pictureWidth; ++c) cache[c] = Convert(in + 3 * c);
            for (int c = 0; c < visible; ++c) out[c] = static_cast<Pixel>(cache[columns[c]]);
        }
        previousSource = source;
        previousRow = out;
    }
}

}  // namespace

AviPlayer::AviPlayer() = default;

AviPlayer::~AviPlayer() {
    close();
}

int AviPlayer::state() const {
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

int AviPlayer::open(const std::string& path, int bits, int flags, platform::AudioMixer* sound) {
    close();
    flags_ = flags;
    if (file_.open(path) != platform::MovieResult::Ok) return 1;
    const platform::MovieIndex& index = file_.index();
    if (index.videoStreams != 1) {
        close();
        return 1;
    }
    if (index.hasPalette()) warning("avi has palette", 0);
    platform::MovieResult why = platform::MovieResult::Ok;
    if (bits == kPictureBits) decoder_ = platform::MovieDecoder::create(index.video, &why);
    if (!decoder_) {
        if (bits != kPictureBits || why == platform::MovieResult::Unsupported)
            warning("unsupported format", 0);
        close();
        return 1;
    }
    frames_ = index.frames;
    frameCount_ = static_cast<int>(frames_.size());
    picture_.assign(decoder_->pictureBytes(), 0);
    frameRate_ = static_cast<double>(index.rate) / index.scale;
    {
        std::lock_guard<std::mutex> guard(lock_);
        currentFrame_ = 0;
        state_ = kStopped;
    }
    if (index.audioStreams > 0) {
        chunks_ = index.chunks;
        audioRate_ = static_cast<double>(index.audio.blockAlign) * index.audio.samplesPerSec;
        audioChunk_ = 0;
        audioChunkRead_ = 0;
        // A stream that cannot be made leaves the video silent.
        if (startAviSound(sound) == 0) {
            hasSound_ = true;
            openSoundStream(&index.audio, readAudioFor, this);
        }
    }
    return 0;
}

int AviPlayer::step(platform::VideoSurface* surface, int x, int y, int width, int height) {
    bool starting = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ == kClosed) return kNotOpen;
        if (state_ == kStopped) {
            state_ = kPlaying;
            starting = true;
        }
    }
    if (starting) {
        // Outside the lock: filling the sound buffer reads through readAudio.
        if (hasSound_) playAviSound();
        startTime_ = gameTime();
    }
    // The frame due now; beyond the end it only matters that it is beyond
    // (a long pause or a wild frame rate must not overflow).
    const double due = (gameTime() - startTime_) * frameRate_ * 0.001;
    const int target = static_cast<int>(std::min(due, static_cast<double>(frameCount_ + kCatchUpFrames + 1)));
    if (currentFrame_ + kCatchUpFrames < target) {
        // Too far behind to decode every frame: one, and on from the next.
        if (currentFrame_ + kCatchUpFrames < frameCount_) decodeFrame(currentFrame_ + kCatchUpFrames);
        currentFrame_ += kCatchUpFrames + 1;
    } else {
        while (currentFrame_ < target && currentFrame_ < frameCount_) decodeFrame(currentFrame_++);
    }
    if (currentFrame_ < frameCount_) {
        drawFrame(surface, x, y, width, height);
        return kFrameDrawn;
    }
    std::lock_guard<std::mutex> guard(lock_);
    state_ = kStopped;
    rewind();
    return kEnded;
}

void AviPlayer::rewind() {
    currentFrame_ = 0;
    audioChunk_ = 0;
    audioChunkRead_ = 0;
}

int AviPlayer::stop() {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ == kClosed) return kNotOpen;
    if (state_ == kPlaying) {
        state_ = kStopped;
        rewind();
    }
    return 0;
}

void AviPlayer::close() {
    stop();
    // The sound thread ends before anything it reads goes away.
    if (hasSound_) endAviSound(this);
    std::lock_guard<std::mutex> guard(lock_);
    hasSound_ = false;
    frames_.clear();
    chunks_.clear();
    frameCount_ = 0;
    picture_.clear();
    decoder_.reset();
    file_.close();
    rewind();
    frameRate_ = audioRate_ = 0;
    state_ = kClosed;
}

void AviPlayer::decodeFrame(int index) {
    const platform::MovieChunk& frame = frames_[static_cast<size_t>(index)];
    const std::span<const uint8_t> bytes = file_.bytes(frame);
    // A frame that gives no picture keeps the one before it.
    if (!bytes.empty()) decoder_->decode(bytes.data(), bytes.size(), picture_.data());
}

int32_t AviPlayer::readAudio(uint8_t* destination, uint32_t* length) {
    std::lock_guard<std::mutex> guard(lock_);
    const uint32_t wanted = *length;
    *length = 0;
    if (state_ != kPlaying) return kReadFailed;
    uint32_t got = 0;
    while (got < wanted && audioChunk_ < chunks_.size()) {
        const platform::MovieChunk& chunk = chunks_[audioChunk_];
        const std::span<const uint8_t> bytes = file_.bytes(chunk);
        if (bytes.size() != chunk.size) {
            warning("error in read avi", kReadFailed);
            *length = got;
            return kReadFailed;
        }
        const uint32_t take = std::min(chunk.size - audioChunkRead_, wanted - got);
        std::memcpy(destination + got, bytes.data() + audioChunkRead_, take);
        got += take;
        audioChunkRead_ += take;
        if (audioChunkRead_ == chunk.size) {
            ++audioChunk_;
            audioChunkRead_ = 0;
        }
    }
    *length = got;
    return 0;
}

void AviPlayer::drawFrame(platform::VideoSurface* surface, int x, int y, int width, int height) {
    int pitch = 0;
    uint8_t* pixels = surface ? surface->lock(&pitch) : nullptr;
    if (!pixels) {
        warning("Mmedia can't lock BackBuffer", 0);
        return;
    }
    const int pw = pictureWidth(), ph = pictureHeight();
    DrawPlan p{x, y, width, height, 0, 0, 0, 0, false};
    p.scaled = (flags_ & kScaleToRectangle) && !(width == pw && height == ph);
    if (!p.scaled) {
        // One to one from the picture's corner: no more than the picture has.
        p.width = std::min(width, pw);
        p.height = std::min(height, ph);
    }
    // The visible part, in rectangle coordinates: cut at the surface's edges.
    p.left = std::max(0, -x);
    p.top = std::max(0, -y);
    p.right = static_cast<int>(std::min<int64_t>(p.width, int64_t{surface->width()} - x));
    p.bottom = static_cast<int>(std::min<int64_t>(p.height, int64_t{surface->height()} - y));
    const platform::PixelFormat format = surface->format();
    if (pw > 0 && ph > 0 && p.left < p.right && p.top < p.bottom) {
        columns_.resize(static_cast<size_t>(p.right - p.left));
        for (int c = p.left; c < p.right; ++c)
            columns_[c - p.left] = p.scaled ? static_cast<int>(int64_t{c} * pw / p.width) : c;
        rowCache_.resize(static_cast<size_t>(pw));
        const uint8_t* picture = picture_.data();
        switch (format) {
            case platform::PixelFormat::Rgb565:
                drawRows<uint16_t, pixel565>(p, picture, pw, ph, pixels, pitch, columns_.data(),
                                             rowCache_.data());
                break;
            case platform::PixelFormat::Rgb555:
                drawRows<uint16_t, pixel555>(p, picture, pw, ph, pixels, pitch, columns_.data(),
                                             rowCache_.data());
                break;
            case platform::PixelFormat::Xrgb8888:
                drawRows<uint32_t, pixelXrgb>(p, picture, pw, ph, pixels, pitch, columns_.data(),
                                              rowCache_.data());
                break;
            default:
                break;  // a palette screen cannot show a true-colour picture
        }
    }
    surface->unlock();
}
