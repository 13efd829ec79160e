// The offline sound rig and the reading of a source's voice.
#include "testkit/offline_sound.h"

#include <algorithm>
#include <vector>

#include "platform/audio.h"
#include "sound/sound_layer.h"
#include "sound/sound_lib.h"
#include "sound/sound_source.h"
#include "testkit/wave_writer.h"

namespace testkit {

namespace {

constexpr float kHeadroom = 0.99f;  // the layer's scale of every volume

}  // namespace

OfflineSound::OfflineSound() {
    // Offline output is chosen before the layer starts. A non-zero answer from the probe or the
    // start leaves ready_ false, and the destructor still runs.
    platform::audioUseOfflineOutput(true);
    if (soundProbe() || soundInit()) return;
    soundCreateTable(1);
    const WaveSpec spec{22050, 16, 1, 1};
    const std::vector<uint8_t> wave = waveFile(spec, sinePcm(spec, 441, 0.5, 2205));
    const std::string name = dir_.write("tone.wav", wave.data(), wave.size());
    ready_ = soundLoad(name, 0, false) != nullptr;
}

OfflineSound::~OfflineSound() {
    soundShutdown();
    soundRelease();
    platform::audioUseOfflineOutput(false);
}

VoiceLevels voiceLevels(const SoundSource& source) {
    VoiceLevels out;
    if (!source.playing) return out;
    for (const SoundVoiceInfo& v : soundLibVoices()) {
        if (v.id != source.voice) continue;
        out.playing = true;
        // Pan is in hundredths of a decibel and lowers one side only: above zero the left, below
        // zero the right. Volume -600 with pan 200 gives -800 left and -600 right before the
        // conversion to linear.
        out.left = hundredthsDbToLinear(v.volume - std::max(v.pan, 0)) / kHeadroom;
        out.right = hundredthsDbToLinear(v.volume + std::min(v.pan, 0)) / kHeadroom;
        out.pitch = v.pitch / 1000.0f;
        return out;
    }
    // The source believes it plays but the library holds no voice of its number: the result keeps
    // its defaults, not playing.
    return out;
}

}  // namespace testkit
