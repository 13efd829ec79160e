// Sound output: secondary sound buffers mixed by our own mixer, the way the
// game's sound code expects of its sound interface.
//
// A `SoundBuffer` holds PCM data (8-bit unsigned or 16-bit signed, mono or
// stereo) and plays it once or looping at its own frequency, with a volume
// and a pan in hundredths of a decibel (0 is full, -10000 silence; a pan
// below 0 attenuates the right channel, above 0 the left). The `AudioMixer`
// sums every playing buffer into 16-bit stereo output and applies its
// primary volume.
//
// One process-wide mixer feeds the shared output device: the device is
// opened through SDL2_mixer (so music shares it) and our mix is added to
// SDL2_mixer's output in its post-mix hook. With offline output selected no
// device is touched and `AudioMixer::render` alone produces samples, so
// tests can check exactly what would be heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The PCM format of a buffer or of the output, as the wave files give it.
struct WaveFormat {
    uint16_t formatTag = 1;  // 1 = PCM, the only kind we play
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 22050;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
};
constexpr uint16_t kWaveFormatPcm = 1;

// A PCM format with the derived fields filled in.
WaveFormat pcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);

enum class AudioResult {
    Ok,
    NoDevice,      // the output cannot be opened
    BadFormat,     // not 8/16-bit PCM with 1 or 2 channels, or a zero size
    InvalidParam,  // a range outside the buffer, a rate outside the limits
    OutOfMemory,
};

constexpr int kVolumeMax = 0;
constexpr int kVolumeMin = -10000;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;
// A notification position that fires when the buffer stops.
constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

class AudioMixer;

// Called on the mixing thread when the play cursor passes a notification
// position (or when the buffer stops, for kNotifyOnStop): `index` is the
// position's index in the list given to `setNotifications`.
using SoundNotifyFn = void (*)(void* user, int index);

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const WaveFormat& format() const { return format_; }
    uint32_t size() const { return static_cast<uint32_t>(data_.size()); }

    // Access to `bytes` bytes from `offset`; a range that runs past the end
    // continues at the start (the second part). Writing while the buffer
    // plays is allowed for the part the cursor is not in.
    struct Locked {
        uint8_t* part1 = nullptr;
        uint32_t size1 = 0;
        uint8_t* part2 = nullptr;
        uint32_t size2 = 0;
    };
    AudioResult lock(uint32_t offset, uint32_t bytes, Locked* out);
    AudioResult lockAll(Locked* out) { return lock(0, size(), out); }
    void unlock(const Locked&) {}

    AudioResult play(bool looping);
    void stop();
    uint32_t status() const;

    AudioResult setVolume(int hundredthsDb);
    int volume() const;
    AudioResult setPan(int hundredthsDb);
    int pan() const;
    // kFrequencyOriginal restores the format's rate.
    AudioResult setFrequency(uint32_t hz);
    uint32_t frequency() const;

    // The play cursor in bytes from the buffer's start.
    uint32_t playPosition() const;
    AudioResult setPlayPosition(uint32_t offset);

    // Positions (byte offsets, or kNotifyOnStop) and the function to call.
    AudioResult setNotifications(std::vector<uint32_t> positions, SoundNotifyFn fn, void* user);

private:
    friend class AudioMixer;
    SoundBuffer(AudioMixer* mixer, const WaveFormat& format, uint32_t bytes);
    void recomputeGains();
    // Adds this buffer's next `frames` output frames into `acc` (stereo).
    void mixInto(int32_t* acc, size_t frames, uint32_t outRate, int32_t masterGain);
    void crossNotifications(uint32_t from, uint32_t to);
    void notifyStop();

    AudioMixer* mixer_;
    WaveFormat format_;
    std::vector<uint8_t> data_;
    uint32_t frames_ = 0;  // whole sample frames in the data
    bool playing_ = false;
    bool looping_ = false;
    int volume_ = 0;
    int pan_ = 0;
    uint32_t frequency_;
    int32_t gainLeft_ = 1 << 16;  // 16.16 linear gains from volume and pan
    int32_t gainRight_ = 1 << 16;
    uint64_t position_ = 0;  // in frames, 32.32 fixed point
    std::vector<uint32_t> notifyPositions_;
    SoundNotifyFn notifyFn_ = nullptr;
    void* notifyUser_ = nullptr;
};

class AudioMixer {
public:
    static constexpr uint32_t kDefaultRate = 22050;
    explicit AudioMixer(uint32_t outputRate = kDefaultRate);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    uint32_t outputRate() const { return outputRate_; }
    void setOutputRate(uint32_t rate);

    // A new silent, stopped buffer of `bytes` bytes (rounded down to whole
    // frames). It must be destroyed before its mixer.
    std::unique_ptr<SoundBuffer> createBuffer(const WaveFormat& format, uint32_t bytes,
                                              AudioResult* result = nullptr);

    // The primary volume in hundredths of a decibel, applied to the mix.
    void setPrimaryVolume(int hundredthsDb);
    int primaryVolume() const;

    // Writes `frames` frames of 16-bit stereo (left, right) into `out`.
    void render(int16_t* out, size_t frames);
    // Adds the mix into 16-bit stereo that already holds other sound.
    void mixAdd(int16_t* inOut, size_t frames);

    size_t bufferCount() const;

private:
    friend class SoundBuffer;
    void accumulate(size_t frames);

    mutable std::mutex mutex_;  // guards the buffer list and every buffer's play state
    uint32_t outputRate_;
    int primaryVolume_ = 0;
    int32_t primaryGain_ = 1 << 16;
    std::vector<SoundBuffer*> buffers_;
    static constexpr size_t kChunkFrames = 1024;
    int32_t acc_[kChunkFrames * 2];
};

// The process-wide mixer that the output device plays.
AudioMixer& audioMixer();

// Output capabilities of the system's sound device.
struct AudioCaps {
    bool primary16Bit = false;
    bool primaryStereo = false;
    bool primaryMono = false;
};
// Whether an output device exists and what it offers; false when none.
bool audioProbe(AudioCaps* caps);

// Opens the shared output device at `rate` with 16-bit stereo output
// (counted: every successful open needs one close). With offline output
// selected the open always succeeds and no device is used.
AudioResult audioOpenDevice(uint32_t rate = AudioMixer::kDefaultRate);
void audioCloseDevice();
bool audioDeviceOpen();

// Offline output: no device is touched; the mix is produced only by
// `AudioMixer::render`. Set before opening the device.
void audioUseOfflineOutput(bool offline);
bool audioOfflineOutput();

}  // namespace platform
