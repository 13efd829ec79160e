// Shows and plays media the way the game's screens will: the menu video on a
// window at its frame rate with its sound, then the music folder in
// shuffled order, printing each track's name as it starts.
//
//   rovan_media_demo [world folder] [--seconds N]
//
// The folder is a world folder with "movie\Korsend.avi" and "music\" (the
// sample world that `make run` writes); without one the sample world's media
// are made in a temporary folder. It ends when the window is closed, or after
// N seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/game_clock.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/video.h"
#include "platform/window_messages.h"
#include "sound/avi_player.h"
#include "sound/media_player.h"
#include "sound/music_player.h"
#include "testkit/sample_media.h"
#include "testkit/temp_dir.h"

namespace {

// The platform's music, with each opened track's name printed.
class AnnouncedMusic : public MusicOutput {
public:
    AnnouncedMusic() : inner_(platformMusicOutput()) {}
    bool open(const std::string& path) override {
        std::printf("music: %s\n", path.c_str());
        std::fflush(stdout);
        return inner_->open(path);
    }
    void close() override { inner_->close(); }
    bool play() override { return inner_->play(); }
    bool playing() override { return inner_->playing(); }
    void stop() override { inner_->stop(); }
    void setVolume(int hundredthsDb) override { inner_->setVolume(hundredthsDb); }

private:
    std::unique_ptr<MusicOutput> inner_;
};

std::unique_ptr<MusicOutput> announcedMusic() {
    return std::make_unique<AnnouncedMusic>();
}

bool writeMedia(const std::string& folder) {
    const std::vector<uint8_t> video = testkit::sampleMenuVideo();
    bool ok = platform::makeDirectory(folder + "/movie") && platform::makeDirectory(folder + "/music") &&
              platform::writeFile(folder + "/movie/Korsend.avi", video.data(), video.size());
    for (const testkit::SampleFile& f : testkit::sampleMusicTracks())
        ok = platform::writeFile(folder + "/music/" + f.name, f.bytes.data(), f.bytes.size()) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            folder = argv[i];
    }
    std::unique_ptr<testkit::TempDir> made;
    if (folder.empty()) {
        made = std::make_unique<testkit::TempDir>();
        folder = made->path();
        if (!writeMedia(folder)) {
            std::fprintf(stderr, "cannot write the media into %s\n", folder.c_str());
            return 1;
        }
    }

    const bool sound = platform::audioOpenDevice() == platform::AudioResult::Ok;
    platform::WindowSpec spec;
    spec.title = "rovan: menu video and music";
    spec.visible = true;
    auto window = platform::Window::create(spec);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", platform::lastError().c_str());
        return 1;
    }
    window->setHandler([](const platform::WindowMessage& m) {
        if (m.message == platform::kWmClose || m.message == platform::kWmDestroy)
            platform::postQuitMessage(0);
    });
    platform::Presenter presenter(*window);
    platform::VideoSurface backBuffer(640, 480, platform::PixelFormat::Rgb565);

    AviPlayer video;
    const std::string videoPath = folder + "\\movie\\Korsend.avi";
    if (video.open(videoPath, 24, AviPlayer::kScaleToRectangle, sound ? &platform::audioMixer() : nullptr) !=
        0)
        std::fprintf(stderr, "cannot play %s\n", videoPath.c_str());
    else
        std::printf("video: %s, %d frames at %.1f a second\n", videoPath.c_str(), video.frameCount(),
                    video.frameRate());

    const double start = gameTime();
    bool music = false;
    const int code = platform::runMessageLoop([&](long) {
        if (!music && (video.state() == AviPlayer::kClosed ||
                       video.step(&backBuffer, 0, 0, 640, 480) == AviPlayer::kEnded)) {
            // The video has been shown once: on to the music.
            video.close();
            setMusicOutputFactory(announcedMusic);
            scanMusicFolder(folder + "\\music");
            if (startMusicThread() != 0) std::fprintf(stderr, "no music in %s\\music\n", folder.c_str());
            music = true;
        }
        presenter.present(backBuffer, nullptr);
        if (seconds > 0 && gameTime() - start > seconds * 1000) platform::postQuitMessage(0);
        platform::sleepMilliseconds(5);
        return true;
    });
    stopMusicPlayer();
    video.close();
    window.reset();
    if (sound) platform::audioCloseDevice();
    return code;
}
