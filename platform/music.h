// Music: a music file (".wav", ".mid", ".mp3") played through the shared
// output device, beside the mixer's sound buffers. MIDI files sound through
// FluidSynth with the General MIDI sound font that the system provides.
//
// One music plays at a time: starting one ends any other. Each loaded
// music holds the output device open until it is destroyed.
#pragma once

#include <memory>
#include <string>

namespace platform {

// The sound font MIDI music is played with unless SDL_SOUNDFONTS names another.
constexpr const char* kMusicSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// SDL2_mixer's music volume (0..128) for hundredths of a decibel:
// 128 x 10^(v / 2000), 0 at the bottom of the range.
int musicVolumeOf(int hundredthsDb);

class Music {
public:
    // Loads the file (a Windows-style path); null when it cannot be played:
    // missing, not a music format, or no output device.
    static std::unique_ptr<Music> open(const std::string& path);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Plays once from the start; false when it cannot start.
    bool play();
    // Whether this music is still sounding (false once it has ended).
    bool playing() const;
    void stop();
    // The music volume in hundredths of a decibel (0 full, -10000 silent).
    static void setVolume(int hundredthsDb);

    struct Track;

private:
    explicit Music(std::unique_ptr<Track> track);
    std::unique_ptr<Track> track_;
};

}  // namespace platform
