// AVI fixtures: uncompressed 24-bit video with optional PCM sound, the
// chunks interleaved frame by frame and indexed by an "idx1" chunk, whole or
// damaged in the ways the video reader must survive. Written on its own
// (not with the game's reader) so that the reader is checked against an
// independent writer.
#pragma once

#include <cstdint>
#include <vector>

#include "testkit/wave_writer.h"

namespace testkit {

// One picture: width x height pixels as blue, green, red bytes, top row first.
struct AviPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};
AviPicture solidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

// A picture whose every pixel is different: (x, y) holds blue = x, green = y,
// red = x + y (each modulo 256).
AviPicture gradientPicture(int width, int height);

// The colour frame k of a numbered video shows: every frame a different
// solid colour, so a drawn frame tells which one it was.
struct FrameColour {
    uint8_t blue, green, red;
};
FrameColour numberedFrameColour(int k);

struct AviSpec {
    uint32_t rate = 10;  // frames per second = rate / scale
    uint32_t scale = 1;
    uint32_t videoFlags = 0;  // the video stream's flag word (0x10000: it has a palette)
    bool withAudio = false;
    WaveSpec audio;        // the sound's format when withAudio
    int videoStreams = 1;  // more than one: copies of the video's stream header
    // Index entries relative to the "movi" list (the usual form) or as
    // absolute file offsets (which some writers use).
    bool absoluteIndex = false;
};

// A file of the given frames (all of one size) and, with sound, the PCM
// bytes spread over the frames: frame k is preceded by the sound that plays
// from its time to the next frame's.
std::vector<uint8_t> aviFile(const AviSpec& spec, const std::vector<AviPicture>& frames,
                             const std::vector<uint8_t>& pcm = {});

// `count` frames of numberedFrameColour at width x height.
std::vector<AviPicture> numberedFrames(int count, int width, int height);

enum class AviDamage {
    NoIndex,              // no "idx1" chunk
    FrameSizeTooLarge,    // the first frame's index entry claims 0x7FFFFFF0 bytes
    FrameOffsetPastEnd,   // the last frame's index entry points past the file's end
    HugePicture,          // the format claims a 100000 x 100000 picture
    ZeroScale,            // the stream header's scale is 0
    ZeroRate,             // the stream header's rate is 0
    ListSizeTooLarge,     // the header list claims more bytes than the file has
    Truncated,            // cut in the middle of the stream headers
    NotAvi,               // a RIFF file of form "WAVE"
    ZeroSizeFrame,        // the second frame's chunk and index entry are empty
    IndexCountTooLarge,   // the index chunk claims 0x10000000 bytes
    AudioBlockAlignZero,  // the sound format's block size is 0
};
std::vector<uint8_t> damagedAviFile(const AviSpec& spec, const std::vector<AviPicture>& frames,
                                    const std::vector<uint8_t>& pcm, AviDamage damage);

}  // namespace testkit
