// The video sound: the sound of the video being shown, streamed through one
// looping sound buffer of two seconds that is refilled a second at a time.
// Each time the play cursor passes the end of a half, a thread of the
// stream wakes, asks the video player for the next second through the read
// callback and writes it into the half just played; silence fills what the
// callback cannot deliver. One stream per process (one video at a time).
//
// Results are 0 or a failure code with its top bit set (kErrGeneric when a
// cause has no code of its own); every failure writes a warning that
// begins "msavi: ".
#pragma once

#include <cstdint>

namespace platform {
class AudioMixer;
struct WaveFormat;
}  // namespace platform

// Fills up to `length` bytes at `destination` and stores how many in
// `*delivered`; 0, or a failure code (the stream then fills silence).
using AviSoundRead = int32_t (*)(void* player, uint8_t* destination, uint32_t length, uint32_t* delivered);

// Starts the stream's thread, ending any stream before it. It plays through
// `shared` (the sound library's mixer, borrowed) or, when null, opens the
// output device itself and closes it when it ends.
int32_t startAviSound(platform::AudioMixer* shared);
// Creates the streaming buffer for the format (replacing an earlier one),
// read through `read` with `player`.
int32_t openSoundStream(const platform::WaveFormat* format, AviSoundRead read, void* player);
// Fills the whole buffer from the start of what the callback delivers and
// plays it looping: the video has started.
int32_t playAviSound();
// Tells the thread to end; it does so at its next wake-up, which this also
// causes.
void stopAviSound();
// Stops the thread, waits for it, and releases the buffer and the device.
// Nothing is read through the callback once this returns. Given a player,
// only a stream that reads for that player is ended.
void endAviSound(const void* player = nullptr);

// What the stream is doing, for progress displays and tests.
struct AviSoundProgress {
    bool running = false;  // the thread has not ended
    bool hasBuffer = false;
    uint32_t notifySize = 0;  // one second of sound, whole blocks
    uint32_t bufferSize = 0;  // two of them
    uint32_t notifyPositions[2] = {};
    uint32_t writeOffset = 0;     // where the next refill starts
    uint64_t bytesPlayed = 0;     // as seen at the last refill
    uint64_t bytesDelivered = 0;  // by the read callback, in total
    uint32_t refills = 0;         // halves refilled by the thread
};
AviSoundProgress aviSoundProgress();
