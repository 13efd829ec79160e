// Music over SDL2_mixer's music channel.
#include "platform/music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/audio.h"
#include "platform/fs.h"

namespace platform {

namespace {

// The music that last started: SDL2_mixer says only whether some music plays.
std::atomic<const Music::Track*> current{nullptr};

void setSoundFontOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* chosen = std::getenv("SDL_SOUNDFONTS");
        if ((!chosen || !*chosen) && fileExists(kMusicSoundFont)) Mix_SetSoundFonts(kMusicSoundFont);
    });
}

}  // namespace

struct Music::Track {
    Mix_Music* music = nullptr;
    ~Track() {
        const Track* self = this;
        current.compare_exchange_strong(self, nullptr);
        if (music) Mix_FreeMusic(music);  // halts it when it plays
        audioCloseDevice();
    }
};

int musicVolumeOf(int hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) return 0;
    if (hundredthsDb >= kVolumeMax) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, hundredthsDb / 2000.0)));
}

std::unique_ptr<Music> Music::open(const std::string& path) {
    if (audioOpenDevice() != AudioResult::Ok) return nullptr;
    auto track = std::make_unique<Track>();  // closes the device again if the load fails
    // Offline output has no device for the music to sound on.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return nullptr;
    setSoundFontOnce();
    track->music = Mix_LoadMUS(resolvePath(path).c_str());
    if (!track->music) return nullptr;
    return std::unique_ptr<Music>(new Music(std::move(track)));
}

Music::Music(std::unique_ptr<Track> track) : track_(std::move(track)) {}

Music::~Music() = default;

bool Music::play() {
    // A loop count of 1 plays the music once.
    if (Mix_PlayMusic(track_->music, 1) != 0) return false;
    current.store(track_.get());
    return true;
}

bool Music::playing() const {
    return current.load() == track_.get() && Mix_PlayingMusic() != 0;
}

void Music::stop() {
    if (current.load() == track_.get()) Mix_HaltMusic();
}

void Music::setVolume(int hundredthsDb) {
    Mix_VolumeMusic(musicVolumeOf(hundredthsDb));
}

}  // namespace platform
