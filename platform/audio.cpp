// Our mixer of sound buffers and the shared SDL2_mixer output device.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace platform {

namespace {

// Mixes PCM buffers into 16-bit stereo and adds the result to SDL2_mixer's output. A mixer creates
// the buffers and keeps plain pointers to them until their destructors take them off its list.
// Output is made in chunks: `render` or `mixAdd` calls `accumulate`, which has each buffer
// resample itself into a shared 32-bit accumulator that is then clipped. The mixer's mutex guards
// the list and the play state, and notification callbacks run while it is held, so a callback must
// not call anything that takes it. The device is counted under a mutex of its own.
constexpr int32_t kUnityGain = 1 << 16;

// Hundredths of a decibel to a 16.16 linear gain; the bottom of the range is
// true silence.
int32_t gainOf(int hundredthsDb) {
    // The formula alone would give 0.66 here, which rounds to a gain of 1 and not to 0. Volume and
    // pan together can also fall below the minimum, down to -20000.
    if (hundredthsDb <= kVolumeMin) return 0;
    if (hundredthsDb >= 0) return kUnityGain;
    // Dividing by 2000 turns hundredths of a decibel into a power of ten for amplitude: -600 gives
    // 10^-0.3, about 0.501, so a gain of 32846.
    return static_cast<int32_t>(std::lround(std::pow(10.0, hundredthsDb / 2000.0) * kUnityGain));
}

// Buffers are made only from formats that pass here, which keeps `frameBytes` from being zero
// where it is used as a divisor.
bool playableFormat(const WaveFormat& f) {
    return f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           (f.channels == 1 || f.channels == 2) && f.samplesPerSec != 0;
}

uint32_t frameBytes(const WaveFormat& f) {
    return f.channels * (f.bitsPerSample / 8u);
}

template <int Bits>
inline int32_t sampleAt(const uint8_t* p) {
    if constexpr (Bits == 8) {
        // Unsigned 8-bit samples are centred on 128 and then scaled to the 16-bit range: 0 becomes
        // -32768, 128 becomes 0 and 255 becomes 32512.
        return (static_cast<int32_t>(p[0]) - 128) << 8;
    } else {
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
}

// Shared state of the output device. `sdlOpen` records that SDL was really opened, because
// `offline` may be switched between the open and the last close.
struct DeviceState {
    std::mutex mutex;
    int opens = 0;
    bool offline = false;
    bool sdlOpen = false;
};
DeviceState& device() {
    static DeviceState state;
    return state;
}

void postMix(void*, Uint8* stream, int len) {
    // `len` is in bytes, and one frame of 16-bit stereo takes 4 of them.
    audioMixer().mixAdd(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

}  // namespace

WaveFormat pcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // For 16-bit stereo at 22050 Hz this gives 4 bytes a frame and 88200 bytes a second.
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// ---- SoundBuffer -------------------------------------------------------

SoundBuffer::SoundBuffer(AudioMixer* mixer, const WaveFormat& format, uint32_t bytes)
    : mixer_(mixer), format_(format), frequency_(format.samplesPerSec) {
    uint32_t fb = frameBytes(format);
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames, and 8 bytes
    // are kept.
    frames_ = bytes / fb;
    data_.assign(static_cast<size_t>(frames_) * fb, format.bitsPerSample == 8 ? uint8_t{0x80} : uint8_t{0});
}

SoundBuffer::~SoundBuffer() {
    // Taking the mutex waits for a mix in progress, so the mixer can't be left using a buffer that
    // is going away.
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    auto& list = mixer_->buffers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

AudioResult SoundBuffer::lock(uint32_t offset, uint32_t bytes, Locked* out) {
    *out = Locked{};
    uint32_t total = size();
    if (offset >= total || bytes > total) return AudioResult::InvalidParam;
    // With 100 bytes in the buffer, a request for 50 from offset 80 gives 20 bytes in the first
    // part and 30 from the start in the second.
    uint32_t first = std::min(bytes, total - offset);
    out->part1 = data_.data() + offset;
    out->size1 = first;
    if (first < bytes) {
        out->part2 = data_.data();
        out->size2 = bytes - first;
    }
    return AudioResult::Ok;
}

AudioResult SoundBuffer::play(bool looping) {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    // The cursor is not touched, so a buffer that was stopped midway goes on from there; call
    // `setPlayPosition(0)` to start over.
    playing_ = true;
    looping_ = looping;
    return AudioResult::Ok;
}

void SoundBuffer::stop() {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    // A buffer that is already stopped sends no second stop notification. When one is sent from
    // here, it runs on the caller's thread.
    if (!playing_) return;
    playing_ = false;
    notifyStop();
}

uint32_t SoundBuffer::status() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    if (!playing_) return 0;
    return kStatusPlaying | (looping_ ? kStatusLooping : 0);
}

AudioResult SoundBuffer::setVolume(int hundredthsDb) {
    // Values out of range are refused and the old volume stays, unlike `setPrimaryVolume`, which
    // clamps them.
    if (hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    volume_ = hundredthsDb;
    recomputeGains();
    return AudioResult::Ok;
}

int SoundBuffer::volume() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return volume_;
}

AudioResult SoundBuffer::setPan(int hundredthsDb) {
    if (hundredthsDb < kPanLeft || hundredthsDb > kPanRight) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    pan_ = hundredthsDb;
    recomputeGains();
    return AudioResult::Ok;
}

int SoundBuffer::pan() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return pan_;
}

AudioResult SoundBuffer::setFrequency(uint32_t hz) {
    // kFrequencyOriginal is 0 and so lies below the minimum; it has to be let through before the
    // range test.
    if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax))
        return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    frequency_ = hz == kFrequencyOriginal ? format_.samplesPerSec : hz;
    return AudioResult::Ok;
}

uint32_t SoundBuffer::frequency() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return frequency_;
}

uint32_t SoundBuffer::playPosition() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return static_cast<uint32_t>(position_ >> 32) * frameBytes(format_);
}

AudioResult SoundBuffer::setPlayPosition(uint32_t offset) {
    if (offset >= size() && !(offset == 0 && size() == 0)) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    // The offset is rounded down to a whole frame: byte 10 of 16-bit stereo becomes frame 2, which
    // `playPosition` reports as byte 8. Notifications that the jump skips do not fire.
    position_ = static_cast<uint64_t>(offset / frameBytes(format_)) << 32;
    return AudioResult::Ok;
}

AudioResult SoundBuffer::setNotifications(std::vector<uint32_t> positions, SoundNotifyFn fn, void* user) {
    // The whole list is checked before anything is replaced, so a bad position leaves the previous
    // notifications in force.
    for (uint32_t p : positions)
        if (p != kNotifyOnStop && p >= size()) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    notifyPositions_ = std::move(positions);
    notifyFn_ = fn;
    notifyUser_ = user;
    return AudioResult::Ok;
}

// Adding decibels multiplies gains, so pan is simply added to the volume of one side. Volume -1000
// with pan 600 gives -1600 on the left and -1000 on the right. The caller holds the mutex.
void SoundBuffer::recomputeGains() {
    // A positive pan attenuates the left channel, a negative one the right.
    gainLeft_ = gainOf(volume_ - std::max(pan_, 0));
    gainRight_ = gainOf(volume_ + std::min(pan_, 0));
}

// Fires the notifications whose position the cursor passed going from byte
// `from` to byte `to` (both in the buffer; to < from means it wrapped).
void SoundBuffer::crossNotifications(uint32_t from, uint32_t to) {
    if (!notifyFn_ || from == to) return;
    for (size_t i = 0; i < notifyPositions_.size(); ++i) {
        uint32_t p = notifyPositions_[i];
        if (p == kNotifyOnStop) continue;
        // The range includes `from` but not `to`, so a position exactly at `to` is left for the
        // next block. In a 1000-byte buffer, going from 900 to 100 fires 950 and 50 but not 500.
        bool passed = from <= to ? (p >= from && p < to) : (p >= from || p < to);
        if (passed) notifyFn_(notifyUser_, static_cast<int>(i));
    }
}

void SoundBuffer::notifyStop() {
    if (!notifyFn_) return;
    for (size_t i = 0; i < notifyPositions_.size(); ++i)
        if (notifyPositions_[i] == kNotifyOnStop) notifyFn_(notifyUser_, static_cast<int>(i));
}

namespace {

// The inner loop for one sample layout: linear interpolation between
// neighbouring frames, stepping by `step` frames (32.32) per output frame.
// Returns the output frames written before a one-shot ran off its end.
template <int Bits, int Channels>
size_t mixLoop(const uint8_t* data, uint32_t frames, bool looping, uint64_t& position, uint64_t step,
               int32_t gl, int32_t gr, int32_t* acc, size_t count) {
    constexpr uint32_t kFrameBytes = Channels * Bits / 8;
    const uint64_t end = static_cast<uint64_t>(frames) << 32;
    for (size_t i = 0; i < count; ++i) {
        if (position >= end) {
            if (!looping) return i;
            // A remainder is taken rather than one subtraction, because a step can be longer than
            // a very short buffer.
            position %= end;
        }
        uint32_t idx = static_cast<uint32_t>(position >> 32);
        // The top 16 bits of the fraction weigh the two neighbouring frames: 0x8000 lies halfway
        // between them.
        int32_t frac = static_cast<int32_t>((position >> 16) & 0xFFFF);
        uint32_t next = idx + 1;
        // The last frame of a loop blends into the first, which avoids a jump at the seam; a
        // one-shot has nothing after it and blends with itself.
        if (next >= frames) next = looping ? 0 : idx;
        const uint8_t* a = data + static_cast<size_t>(idx) * kFrameBytes;
        const uint8_t* b = data + static_cast<size_t>(next) * kFrameBytes;
        int32_t l0 = sampleAt<Bits>(a), l1 = sampleAt<Bits>(b);
        int32_t left = l0 + (((l1 - l0) * frac) >> 16);
        int32_t right = left;
        if constexpr (Channels == 2) {
            int32_t r0 = sampleAt<Bits>(a + Bits / 8), r1 = sampleAt<Bits>(b + Bits / 8);
            right = r0 + (((r1 - r0) * frac) >> 16);
        }
        // The product needs 64 bits: -32768 at unity gain is already -2^31, and several buffers
        // are summed after the shift.
        acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(left) * gl) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(right) * gr) >> 16);
        position += step;
    }
    return count;
}

}  // namespace

void SoundBuffer::mixInto(int32_t* acc, size_t count, uint32_t outRate, int32_t masterGain) {
    if (!playing_ || frames_ == 0) return;
    // Source frames per output frame in 32.32: an 11025 Hz buffer on a 22050 Hz output steps by
    // 0x80000000, half a frame. The mixer never takes a zero output rate, so the division holds.
    const uint64_t step = (static_cast<uint64_t>(frequency_) << 32) / outRate;
    const int32_t gl = static_cast<int32_t>((static_cast<int64_t>(gainLeft_) * masterGain) >> 16);
    const int32_t gr = static_cast<int32_t>((static_cast<int64_t>(gainRight_) * masterGain) >> 16);
    const uint32_t fb = frameBytes(format_);
    // Must be read before `mixLoop`, which advances `position_` through its reference.
    const uint32_t before = static_cast<uint32_t>(position_ >> 32) * fb;
    const uint8_t* d = data_.data();
    size_t done;
    if (format_.bitsPerSample == 8)
        done = format_.channels == 1
                   ? mixLoop<8, 1>(d, frames_, looping_, position_, step, gl, gr, acc, count)
                   : mixLoop<8, 2>(d, frames_, looping_, position_, step, gl, gr, acc, count);
    else
        done = format_.channels == 1
                   ? mixLoop<16, 1>(d, frames_, looping_, position_, step, gl, gr, acc, count)
                   : mixLoop<16, 2>(d, frames_, looping_, position_, step, gl, gr, acc, count);
    // The end is noticed only when another frame is wanted, so a one-shot whose last frame closes
    // a block counts as playing until the next block.
    if (done < count) {
        // A one-shot that ran off its end stops with its cursor at the start.
        crossNotifications(before, size());
        position_ = 0;
        playing_ = false;
        notifyStop();
        return;
    }
    // The last step of the loop may leave the cursor past the end; wrapping it here keeps `after`
    // inside the buffer, as the notification test expects.
    if (looping_) position_ %= static_cast<uint64_t>(frames_) << 32;
    uint32_t after = static_cast<uint32_t>(position_ >> 32) * fb;
    crossNotifications(before, after);
}

// ---- AudioMixer --------------------------------------------------------

AudioMixer::AudioMixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : kDefaultRate) {}

AudioMixer::~AudioMixer() = default;

void AudioMixer::setOutputRate(uint32_t rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rate) outputRate_ = rate;
}

std::unique_ptr<SoundBuffer> AudioMixer::createBuffer(const WaveFormat& format, uint32_t bytes,
                                                      AudioResult* result) {
    AudioResult r = AudioResult::Ok;
    std::unique_ptr<SoundBuffer> buffer;
    if (!playableFormat(format) || bytes < frameBytes(format)) {
        r = AudioResult::BadFormat;
    } else {
        try {
            // The constructor is private, so `std::make_unique` could not call it. The data is
            // allocated before the mutex is taken, which keeps the mixing thread from waiting on
            // it.
            buffer.reset(new SoundBuffer(this, format, bytes));
            std::lock_guard<std::mutex> lock(mutex_);
            buffers_.push_back(buffer.get());
        } catch (const std::bad_alloc&) {
            // If `push_back` threw, its lock has already been released on leaving the try block.
            // That matters because the buffer's destructor takes the same mutex.
            buffer.reset();
            r = AudioResult::OutOfMemory;
        }
    }
    if (result) *result = r;
    return buffer;
}

void AudioMixer::setPrimaryVolume(int hundredthsDb) {
    std::lock_guard<std::mutex> lock(mutex_);
    primaryVolume_ = std::clamp(hundredthsDb, kVolumeMin, kVolumeMax);
    primaryGain_ = gainOf(primaryVolume_);
}

int AudioMixer::primaryVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return primaryVolume_;
}

size_t AudioMixer::bufferCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buffers_.size();
}

// Sums every playing buffer's next `frames` frames into acc_ (caller holds
// the lock; frames <= kChunkFrames).
void AudioMixer::accumulate(size_t frames) {
    std::fill(acc_, acc_ + frames * 2, 0);
    // Each buffer keeps its own cursor, so consecutive chunks join without a gap. The 32-bit sums
    // may exceed the 16-bit range until the caller clips them.
    for (SoundBuffer* b : buffers_) b->mixInto(acc_, frames, outputRate_, primaryGain_);
}

void AudioMixer::render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (frames > 0) {
        // `acc_` holds only kChunkFrames frames, so longer requests go in pieces: 2500 frames are
        // mixed as 1024, 1024 and 452.
        size_t n = std::min(frames, kChunkFrames);
        accumulate(n);
        for (size_t i = 0; i < n * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
        out += n * 2;
        frames -= n;
    }
}

void AudioMixer::mixAdd(int16_t* inOut, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (frames > 0) {
        size_t n = std::min(frames, kChunkFrames);
        accumulate(n);
        // Clipping comes after the other sound is added: a mix of 40000 over -20000 gives 20000,
        // where clipping the mix first would give 12767.
        for (size_t i = 0; i < n * 2; ++i)
            inOut[i] = static_cast<int16_t>(std::clamp(acc_[i] + inOut[i], -32768, 32767));
        inOut += n * 2;
        frames -= n;
    }
}

AudioMixer& audioMixer() {
    // Never destroyed: buffers held by other static objects may still let go
    // of it while the program exits.
    static AudioMixer& mixer = *new AudioMixer;
    return mixer;
}

// ---- the output device -------------------------------------------------

bool audioProbe(AudioCaps* caps) {
    AudioCaps c;
    bool ok = true;
    if (!audioOfflineOutput()) {
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) {
            ok = SDL_GetCurrentAudioDriver() != nullptr;
            // SDL counts subsystem starts, so this undoes only the probe's own start and leaves an
            // open device running.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (ok) {
        // The mixer converts to whatever the device takes, so every layout
        // is on offer.
        c.primary16Bit = c.primaryStereo = c.primaryMono = true;
    }
    if (caps) *caps = c;
    return ok;
}

AudioResult audioOpenDevice(uint32_t rate) {
    DeviceState& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Later opens only add to the count; their `rate` is ignored and the device keeps the one it
    // has.
    if (d.opens > 0) {
        ++d.opens;
        return AudioResult::Ok;
    }
    if (rate == 0) rate = AudioMixer::kDefaultRate;
    if (!d.offline) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AudioResult::NoDevice;
        // No format changes allowed: SDL converts, so the post-mix hook
        // always sees 16-bit stereo at our rate.
        if (Mix_OpenAudioDevice(static_cast<int>(rate), AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return AudioResult::NoDevice;
        }
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return AudioResult::NoDevice;
        }
        // The mixer gets the device's rate before the hook is installed, so the first block
        // already plays at the right pitch.
        audioMixer().setOutputRate(static_cast<uint32_t>(freq));
        Mix_SetPostMix(postMix, nullptr);
        d.sdlOpen = true;
    } else {
        audioMixer().setOutputRate(rate);
    }
    d.opens = 1;
    return AudioResult::Ok;
}

void audioCloseDevice() {
    DeviceState& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    // An extra close is ignored, and the count drops only when it is above zero; just the last
    // close goes on to release the device.
    if (d.opens == 0 || --d.opens > 0) return;
    if (d.sdlOpen) {
        // The hook is removed before the device closes, undoing the open in reverse order.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.sdlOpen = false;
    }
}

bool audioDeviceOpen() {
    DeviceState& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.opens > 0;
}

void audioUseOfflineOutput(bool offline) {
    DeviceState& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    // This affects only the next first open; a device that is already open stays as it is.
    d.offline = offline;
}

bool audioOfflineOutput() {
    DeviceState& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.offline;
}

}  // namespace platform
