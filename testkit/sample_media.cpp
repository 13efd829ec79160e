// The sample world's menu video and music tracks.
#include "testkit/sample_media.h"

#include "testkit/avi_writer.h"
#include "testkit/midi_writer.h"
#include "testkit/wave_writer.h"

namespace testkit {

namespace {

// Builds a short video with sound and a few named music tracks, all returned as bytes in memory.
// The video's pictures are drawn one by one, its tones are joined into a single PCM run, and the
// AVI writer packs both; the tracks go through the MIDI and wave writers.
constexpr int kVideoWidth = 160;
constexpr int kVideoHeight = 120;
constexpr int kVideoFrames = 40;

// Frame k: eight bars of colour, moved four pixels a frame, darker downwards.
AviPicture barsPicture(int k) {
    // Each triple is in blue, green, red order, so {0, 255, 255} is yellow.
    static const uint8_t bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                       {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {40, 40, 40}};
    AviPicture p{kVideoWidth, kVideoHeight, {}};
    p.bgr.reserve(static_cast<size_t>(kVideoWidth) * kVideoHeight * 3);
    for (int y = 0; y < kVideoHeight; ++y) {
        // Runs from 255 at the top to 136 at row 119; a height above 256 would make it negative.
        const int shade = 255 - y;
        for (int x = 0; x < kVideoWidth; ++x) {
            // Bars are 20 pixels wide and slide left: at k = 5, x = 0 gives 20 / 20 = bar 1. After
            // 40 frames the shift is 160, a whole cycle.
            const uint8_t* c = bars[((x + 4 * k) / 20) % 8];
            for (int i = 0; i < 3; ++i) p.bgr.push_back(static_cast<uint8_t>(c[i] * shade / 255));
        }
    }
    return p;
}

}  // namespace

std::vector<uint8_t> sampleMenuVideo() {
    std::vector<AviPicture> frames;
    for (int k = 0; k < kVideoFrames; ++k) frames.push_back(barsPicture(k));
    AviSpec spec;
    spec.withAudio = true;
    spec.audio = {22050, 16, 1, 1};
    std::vector<uint8_t> pcm;
    // 22050 samples at 22050 a second make each note one second long.
    for (double hz : {261.63, 329.63, 392.0, 523.25}) {
        const std::vector<uint8_t> second = sinePcm(spec.audio, hz, 0.25, 22050);
        pcm.insert(pcm.end(), second.begin(), second.end());
    }
    return aviFile(spec, frames, pcm);
}

std::vector<SampleFile> sampleMusicTracks() {
    const WaveSpec mono{22050, 16, 1, 1};
    const WaveSpec stereo{22050, 16, 2, 1};
    std::vector<MidiNote> theme;
    for (uint8_t key : {60, 64, 67, 72, 67, 64, 60}) theme.push_back({key, 90, 0, 300});
    std::vector<MidiNote> bells;
    for (uint8_t key : {76, 74, 72, 67}) bells.push_back({key, 100, 14, 600});
    return {
        {"theme.mid", midiTune(theme)},
        {"bells.mid", midiTune(bells)},
        {"tone_a.wav", waveFile(mono, sinePcm(mono, 440, 0.2, 22050 * 3))},
        {"tone_e.wav", waveFile(stereo, sinePcm(stereo, 329.63, 0.2, 22050 * 3, 0.1))},
    };
}

}  // namespace testkit
