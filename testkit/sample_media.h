// The sample world's media, made by the fixture writers: the menu video the
// front end plays and the tracks of its music folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Four seconds of 160 x 120 pictures at 10 frames a second: colour bars
// sliding across, with a tone that climbs a chord, a note a second.
std::vector<uint8_t> sampleMenuVideo();

struct SampleFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
// A few short tunes and tones, as MIDI and wave files.
std::vector<SampleFile> sampleMusicTracks();

}  // namespace testkit
