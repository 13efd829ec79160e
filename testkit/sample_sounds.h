// The sample world's sounds, made in code: short tone sequences, sweeps and
// bursts of noise, each recognisable by ear — the game's effects, the
// vehicles' sound set, the weather's, and the talk screens' voices (the
// partners' lines "<kind><line>_<m|f>Sound" and the player's numbered
// lines "<nn><m|f>Sound", a lower voice for men).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct SampleSound {
    std::string name;           // the name the game looks the sound up by
    std::vector<uint8_t> wave;  // a RIFF WAVE file
};

// The effects, vehicle, weather and session sounds.
std::vector<SampleSound> sampleGameSounds();
// The talk screens' voices.
std::vector<SampleSound> sampleTalkVoices();

}  // namespace testkit
