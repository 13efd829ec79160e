// Measurements of rendered 16-bit stereo sound: what a listener would hear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

struct ChannelLevels {
    double left = 0, right = 0;
};

// Root-mean-square level of each channel as a fraction of full scale.
ChannelLevels rmsLevels(const std::vector<int16_t>& stereo);

// Rising zero crossings of the left channel per second of output.
double leftFrequency(const std::vector<int16_t>& stereo, uint32_t rate);

// `frames` frames of the process-wide mixer's output.
std::vector<int16_t> renderMixer(size_t frames);

}  // namespace testkit
