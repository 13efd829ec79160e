// The video player of the screens: plays an AVI file (the menu videos and
// the in-game clips) into the back buffer, keeping its frame rate against
// the game clock, and hands its sound to the video sound stream.
//
// A screen opens the file, calls `step` once per frame until it reports the
// end, and closes it. The main thread opens, steps, draws and closes; the
// sound thread reads the sound through `readAudio`. The state, the sound
// position and the file's sound are guarded by one lock, and `close` ends
// the sound thread before it frees anything.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/movie_decoder.h"
#include "platform/movie_index.h"

namespace platform {
class AudioMixer;
class VideoSurface;
}  // namespace platform

class AviPlayer {
public:
    enum State { kClosed = 0, kStopped = 1, kPlaying = 2 };
    enum StepResult { kFrameDrawn = 0, kEnded = 1, kNotOpen = 2 };
    // Flag bit: scale the picture to the rectangle given to `step`.
    static constexpr int kScaleToRectangle = 1;
    // The most frames one step decodes to catch up; further behind, it skips.
    static constexpr int kCatchUpFrames = 10;

    AviPlayer();
    ~AviPlayer();
    AviPlayer(const AviPlayer&) = delete;
    AviPlayer& operator=(const AviPlayer&) = delete;

    // Opens the file (any extension) for pictures of `bits` bits (24) with
    // the flags; its sound plays through `sound` (the sound library's mixer)
    // or, when null, through a device the stream opens. 0 on success, 1 when
    // the file cannot be played (the player is then closed).
    int open(const std::string& path, int bits, int flags, platform::AudioMixer* sound);
    // Decodes what the game clock asks for and draws the current picture
    // into the rectangle of the surface: kFrameDrawn, kEnded (the player is
    // back at frame 0, stopped) or kNotOpen.
    int step(platform::VideoSurface* surface, int x, int y, int width, int height);
    // A playing video goes back to stopped at frame 0. 0, or 2 when not open.
    int stop();
    void close();

    // The sound thread's read: up to *length bytes of the sound from where
    // the last read stopped; *length becomes what was read. 0, or a failure
    // code when the video does not play or a chunk cannot be read.
    int32_t readAudio(uint8_t* destination, uint32_t* length);
    // Draws the current picture (a picture that could not be locked
    // warns "Mmedia can't lock BackBuffer").
    void drawFrame(platform::VideoSurface* surface, int x, int y, int width, int height);

    int state() const;
    int currentFrame() const { return currentFrame_; }
    int frameCount() const { return frameCount_; }
    double frameRate() const { return frameRate_; }
    double audioRate() const { return audioRate_; }
    bool hasSound() const { return hasSound_; }
    int pictureWidth() const { return decoder_ ? decoder_->width() : 0; }
    int pictureHeight() const { return decoder_ ? decoder_->height() : 0; }
    // The current picture: blue, green, red bytes, top row first.
    const std::vector<uint8_t>& picture() const { return picture_; }

private:
    void decodeFrame(int index);
    void rewind();  // lock held

    mutable std::mutex lock_;  // guards the state and the sound position
    State state_ = kClosed;
    int flags_ = 0;
    platform::MovieFile file_;
    std::unique_ptr<platform::MovieDecoder> decoder_;
    std::vector<platform::MovieChunk> frames_;
    std::vector<platform::MovieChunk> chunks_;
    int frameCount_ = 0;
    int currentFrame_ = 0;
    size_t audioChunk_ = 0;
    uint32_t audioChunkRead_ = 0;
    std::vector<uint8_t> picture_;
    double startTime_ = 0;
    double frameRate_ = 0;
    double audioRate_ = 0;
    bool hasSound_ = false;
    // Drawing's scratch: the source column of each visible column, and one
    // source row converted to the surface's pixels.
    std::vector<int> columns_;
    std::vector<uint32_t> rowCache_;
};
