// A one-note Standard MIDI File written through the little-endian writer
// (MIDI itself is big-endian, so its fields are assembled byte by byte).
#include "testkit/midi_writer.h"

#include "platform/byte_writer.h"

namespace testkit {

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kMicrosecondsPerQuarter = 500000;  // 120 beats a minute: a tick is 1/960 s

void bigEndian(platform::ByteWriter& w, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) w.u8(static_cast<uint8_t>(v >> (8 * i)));
}

// A delta time as a variable-length quantity: seven bits a byte, high first.
void deltaTime(platform::ByteWriter& w, uint32_t ticks) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(ticks & 0x7F);
        ticks >>= 7;
    } while (ticks);
    while (n > 1) w.u8(static_cast<uint8_t>(groups[--n] | 0x80));
    w.u8(groups[0]);
}

}  // namespace

std::vector<uint8_t> midiTune(const std::vector<MidiNote>& notes) {
    platform::ByteWriter track;
    deltaTime(track, 0);
    track.bytes("\xFF\x51\x03", 3);
    bigEndian(track, kMicrosecondsPerQuarter, 3);
    uint32_t rest = 0;  // ticks since the last event
    for (const MidiNote& note : notes) {
        const uint64_t ticks =
            uint64_t{note.milliseconds} * kTicksPerQuarter * 1000 / kMicrosecondsPerQuarter;
        if (note.velocity == 0) {
            rest += static_cast<uint32_t>(ticks);
            continue;
        }
        deltaTime(track, rest);
        track.u8(0xC0);
        track.u8(note.program);
        deltaTime(track, 0);
        track.u8(0x90);
        track.u8(note.key);
        track.u8(note.velocity);
        deltaTime(track, static_cast<uint32_t>(ticks));
        track.u8(0x80);
        track.u8(note.key);
        track.u8(0);
        rest = 0;
    }
    deltaTime(track, rest);
    track.bytes("\xFF\x2F\x00", 3);

    platform::ByteWriter w;
    w.text("MThd");
    bigEndian(w, 6, 4);
    bigEndian(w, 0, 2);  // format 0
    bigEndian(w, 1, 2);  // one track
    bigEndian(w, kTicksPerQuarter, 2);
    w.text("MTrk");
    bigEndian(w, static_cast<uint32_t>(track.size()), 4);
    w.bytes(track.data().data(), track.size());
    return w.take();
}

std::vector<uint8_t> oneNoteMidi(const MidiNote& note) {
    return midiTune({note});
}

}  // namespace testkit
