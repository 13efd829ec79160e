// The sound layer over offline output with one looped test tone loaded, and
// what each voice of a sound source is set to: the channel volumes and the
// pitch as the mixer will play them.
#pragma once

#include <memory>

#include "testkit/temp_dir.h"

class SoundSource;

namespace testkit {

class OfflineSound {
public:
    // Sound on, offline output, a table of one 441 Hz tone at index 0.
    OfflineSound();
    ~OfflineSound();
    OfflineSound(const OfflineSound&) = delete;
    OfflineSound& operator=(const OfflineSound&) = delete;
    bool ready() const { return ready_; }

private:
    TempDir dir_{TempDir::Enter::No};
    bool ready_ = false;
};

struct VoiceLevels {
    bool playing = false;
    float left = 0, right = 0;  // the volumes the source asked for
    float pitch = 1;            // factor of the sample's rate
};

// The voice of a source as the sound library holds it (volumes back from
// its decibels and pan, the 0.99 headroom taken off).
VoiceLevels voiceLevels(const SoundSource& source);

}  // namespace testkit
