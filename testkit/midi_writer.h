// MIDI fixtures: a Standard MIDI File of one track that plays one note, or
// a tune of notes one after another.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct MidiNote {
    uint8_t key = 60;  // middle C
    uint8_t velocity = 100;
    uint8_t program = 0;  // the General MIDI instrument (0: piano)
    uint32_t milliseconds = 250;
};

// A format-0 file: tempo, program change, the note on and, after the note's
// length, its note off and the end of the track.
std::vector<uint8_t> oneNoteMidi(const MidiNote& note = {});

// The notes one after another, each with its own instrument; a velocity of
// 0 is a rest of the note's length.
std::vector<uint8_t> midiTune(const std::vector<MidiNote>& notes);

}  // namespace testkit
