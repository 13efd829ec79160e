// Level and pitch measurements over rendered stereo frames.
#include "testkit/audio_levels.h"

#include "platform/audio.h"

#include <cmath>

namespace testkit {

// Measures interleaved stereo samples, either given or rendered by the shared mixer: the level per
// channel and the left channel's pitch. A leftover odd sample is ignored, and less than one frame
// gives zeros.
ChannelLevels rmsLevels(const std::vector<int16_t>& stereo) {
    double l = 0, r = 0;
    size_t n = stereo.size() / 2;
    if (n == 0) return {};
    for (size_t i = 0; i < n; ++i) {
        l += double(stereo[2 * i]) * stereo[2 * i];
        r += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    return {std::sqrt(l / n) / 32767.0, std::sqrt(r / n) / 32767.0};
}

double leftFrequency(const std::vector<int16_t>& stereo, uint32_t rate) {
    int crossings = 0;
    size_t n = stereo.size() / 2;
    if (n == 0) return 0;
    // Counts steps from below 0 to 0 or above: 440 of them in 44100 frames at rate 44100 give 440.
    for (size_t i = 1; i < n; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    return crossings * double(rate) / double(n);
}

std::vector<int16_t> renderMixer(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    platform::audioMixer().render(out.data(), frames);
    return out;
}

}  // namespace testkit
