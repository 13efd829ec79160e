// The media player's states over its output, and the platform's output.
#include "sound/media_player.h"

#include <atomic>
#include <cmath>

#include "platform/audio.h"
#include "platform/music.h"

namespace {

// Plays one music file at a time through a replaceable output and tracks the player's state as
// calls succeed or fail. A file must open before run, stop or setVolume has any effect, and poll
// turns a running player to stopped once its output falls silent. Outputs come from a swappable
// factory whose default wraps the platform's music.
class PlatformMusicOutput : public MusicOutput {
public:
    bool open(const std::string& path) override {
        music_ = platform::Music::open(path);
        return music_ != nullptr;
    }
    void close() override { music_.reset(); }
    bool play() override { return music_ && music_->play(); }
    bool playing() override { return music_ && music_->playing(); }
    void stop() override {
        if (music_) music_->stop();
    }
    void setVolume(int hundredthsDb) override { platform::Music::setVolume(hundredthsDb); }

private:
    std::unique_ptr<platform::Music> music_;
};

// Atomic because the music thread loads it while another thread may install a factory; outputs
// already made are unaffected.
std::atomic<MusicOutputFactory> outputFactory{platformMusicOutput};

}  // namespace

std::unique_ptr<MusicOutput> platformMusicOutput() {
    return std::make_unique<PlatformMusicOutput>();
}

void setMusicOutputFactory(MusicOutputFactory factory) {
    outputFactory.store(factory ? factory : platformMusicOutput);
}

std::unique_ptr<MusicOutput> createMusicOutput() {
    return outputFactory.load()();
}

// For example, 0.5 gives 2000 x -0.30103 = -602.06, cut to -602. Zero and below return early
// because log10 has no finite value there.
int volumeToDb(double v) {
    if (v <= 0) return platform::kVolumeMin;
    if (v > 1) return platform::kVolumeMax;
    return static_cast<int>(2000.0 * std::log10(v));
}

MediaPlayer::MediaPlayer(std::unique_ptr<MusicOutput> output) : output_(std::move(output)) {}

MediaPlayer::~MediaPlayer() {
    reset();
}

int MediaPlayer::open(const std::string& path) {
    // Unloading first means a failed open leaves the player empty, not holding the earlier track.
    reset();
    if (!output_) return -1;
    if (!output_->open(path)) {
        lastError_ = kDidNotRender;
        reset();
        return -1;
    }
    state_ = kStopped;
    return 0;
}

int MediaPlayer::run() {
    if ((state_ != kStopped && state_ != kPaused) || !output_) return -1;
    if (!output_->play()) {
        lastError_ = kRunFailed;
        return -1;
    }
    state_ = kRunning;
    return 0;
}

int MediaPlayer::stop() {
    if (state_ != kRunning && state_ != kPaused) return -1;
    output_->stop();
    state_ = kStopped;
    return 0;
}

int MediaPlayer::setVolume(double v) {
    if (state_ == kEmpty) return -1;
    // A state other than empty implies a successful open, so output_ is not null here.
    output_->setVolume(volumeToDb(v));
    return 0;
}

int MediaPlayer::poll() {
    if (state_ == kRunning && !output_->playing()) stop();
    return state_;
}

void MediaPlayer::reset() {
    if (output_) output_->close();
    state_ = kEmpty;
}
