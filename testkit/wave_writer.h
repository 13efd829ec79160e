// RIFF WAVE fixtures: PCM test tones and the files around them, whole or
// damaged in the ways a reader must survive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

struct WaveSpec {
    uint32_t rate = 22050;
    uint16_t bits = 16;  // 8 (unsigned) or 16 (signed)
    uint16_t channels = 1;
    uint16_t formatTag = 1;  // 1 = PCM
};

// `frames` frames of a sine of `hz` at `amplitude` (a fraction of full
// scale); with two channels the right one carries `rightAmplitude`
// (negative: the same as the left).
std::vector<uint8_t> sinePcm(const WaveSpec& spec, double hz, double amplitude, size_t frames,
                             double rightAmplitude = -1.0);

// A constant level on every channel (a fraction of full scale).
std::vector<uint8_t> constantPcm(const WaveSpec& spec, double level, size_t frames);

struct WaveLayout {
    bool extraChunkBeforeFmt = false;   // a "LIST" chunk of odd size (padded)
    bool extraChunkBeforeData = false;  // a "fact" chunk
    size_t trailingBytes = 0;           // zeros after the RIFF chunk
    size_t leadingBytes = 0;            // zeros before the RIFF chunk (an even count)
};

// A complete RIFF WAVE file holding `pcm`.
std::vector<uint8_t> waveFile(const WaveSpec& spec, const std::vector<uint8_t>& pcm,
                              const WaveLayout& layout = {});

enum class WaveDamage {
    RiffSizeTooLarge,  // the RIFF chunk claims more bytes than the file has
    FmtSizeTooLarge,   // the "fmt " chunk runs past the RIFF chunk
    FmtTooShort,       // a "fmt " chunk of 8 bytes
    DataSizeTooLarge,  // the "data" chunk claims more bytes than follow
    DataSizeHuge,      // the "data" chunk claims 0xFFFFFFF0 bytes
    NoData,            // no "data" chunk
    NoFmt,             // no "fmt " chunk
    NotPcm,            // format tag 2
    RiffNotWave,       // form type "AVI "
    Truncated,         // cut in the middle of the format chunk
};
std::vector<uint8_t> damagedWaveFile(const WaveSpec& spec, const std::vector<uint8_t>& pcm,
                                     WaveDamage damage);

}  // namespace testkit
