// The video sound stream: its buffer, its refills and its thread.
#include "sound/avi_sound.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/warning_log.h"
#include "platform/audio.h"
#include "platform/result_codes.h"
#include "platform/thread.h"
#include "sound/worker_thread.h"

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(platform::kErrGeneric);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(platform::kErrInvalidParams);
// The largest buffer a format may ask for: far above any real sound (two
// seconds of 8 channels of 32-bit samples at 192 kHz are 12 MB).
constexpr uint32_t kMaxBufferBytes = 64u << 20;

bool failed(int32_t r) {
    return r < 0;
}

class SoundThread : public WorkerThread {
public:
    ~SoundThread() override { stopAndJoin(); }

protected:
    int run() override;
};

struct Stream {
    std::mutex lock;  // guards everything below but the thread's stop bit and the wake-up
    platform::AudioMixer* mixer = nullptr;
    bool ownDevice = false;
    std::unique_ptr<platform::SoundBuffer> buffer;
    platform::WaveFormat format;
    AviSoundRead read = nullptr;
    void* player = nullptr;
    uint32_t notifySize = 0;
    uint32_t bufferSize = 0;
    uint32_t writeOffset = 0;
    uint64_t bytesPlayed = 0;
    uint32_t lastPlayCursor = 0;
    uint64_t bytesDelivered = 0;
    uint32_t refills = 0;

    // The buffer's notifications: a half has been played (set `notified`)
    // or the buffer stopped; either wakes the thread.
    platform::Event wake{platform::Event::Reset::Auto};
    std::atomic<bool> notified{false};

    std::unique_ptr<SoundThread> thread;  // the main thread's: created and ended there

    ~Stream() { thread.reset(); }
};

Stream& stream() {
    static Stream s;
    return s;
}

void onBufferNotification(void* user, int index) {
    Stream* s = static_cast<Stream*>(user);
    if (index < 2) s->notified.store(true);
    s->wake.set();
}

// Releases the buffer and, when the stream opened it, the device (lock held).
void releaseStream(Stream& s) {
    s.buffer.reset();
    if (s.ownDevice) platform::audioCloseDevice();
    s.ownDevice = false;
    s.mixer = nullptr;
}

// Fills `length` bytes from the callback and silence after what it
// delivered. A callback that fails (its video stopped at its end) gets
// silence and the thread goes on: a video played again from its start needs
// its refills again.
void fillFromCallback(Stream& s, uint8_t* destination, uint32_t length) {
    uint32_t delivered = 0;
    if (s.read) s.read(s.player, destination, length, &delivered);
    delivered = std::min(delivered, length);
    s.bytesDelivered += delivered;
    const uint8_t silence = s.format.bitsPerSample == 8 ? 0x80 : 0x00;
    std::memset(destination + delivered, silence, length - delivered);
}

int32_t updateProgress(Stream& s) {
    const uint32_t cursor = s.buffer->playPosition();
    s.bytesPlayed += (cursor + s.bufferSize - s.lastPlayCursor) % s.bufferSize;
    s.lastPlayCursor = cursor;
    return kOk;
}

int32_t fillBuffer(Stream& s) {
    s.bytesPlayed = 0;
    s.lastPlayCursor = 0;
    s.writeOffset = 0;
    s.buffer->setPlayPosition(0);
    platform::SoundBuffer::Locked part;
    if (s.buffer->lockAll(&part) != platform::AudioResult::Ok) {
        warning("msavi: Lock the buffer down - failed", kFail);
        return kFail;
    }
    fillFromCallback(s, part.part1, part.size1);
    s.buffer->unlock(part);
    s.writeOffset = part.size1 % s.bufferSize;
    return kOk;
}

int32_t handleNotification(Stream& s) {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.buffer) return kOk;
    if (failed(updateProgress(s))) {
        warning("msavi: UpdateProgress - failed", kFail);
        return kFail;
    }
    platform::SoundBuffer::Locked part;
    if (s.buffer->lock(s.writeOffset, s.notifySize, &part) != platform::AudioResult::Ok) {
        warning("msavi: HandleNotification : Lock - failed", kFail);
        return kFail;
    }
    fillFromCallback(s, part.part1, part.size1);
    if (part.part2) fillFromCallback(s, part.part2, part.size2);
    s.buffer->unlock(part);
    s.writeOffset = (s.writeOffset + part.size1 + part.size2) % s.bufferSize;
    ++s.refills;
    return kOk;
}

int SoundThread::run() {
    Stream& s = stream();
    // A refusal leaves the thread at its normal priority.
    platform::setThreadPriority(platform::ThreadPriority::AboveNormal);
    while (!stopRequested()) {
        s.wake.wait();
        if (!s.notified.exchange(false)) continue;  // the buffer stopped, or a stop request
        const int32_t r = handleNotification(s);
        if (failed(r)) {
            if (r != kFail) {
                warning("msavi: HandleNotification - failed", r);
                warning("msavi: MSAVI - closed", r);
            }
            requestStop();
        }
    }
    std::lock_guard<std::mutex> guard(s.lock);
    releaseStream(s);
    return 1;
}

int32_t createStreamingBuffer(Stream& s) {
    if (!s.mixer) {
        warning("msavi:CreateStreamingBuffer", 0);
        return kFail;
    }
    const platform::WaveFormat& f = s.format;
    // One second in whole blocks; a block that is not one sample of every
    // channel would put the notifications between samples.
    const uint64_t second = uint64_t{f.samplesPerSec} * f.blockAlign;
    if (f.blockAlign == 0 || f.blockAlign != f.channels * (f.bitsPerSample / 8u) || second == 0 ||
        2 * second > kMaxBufferBytes) {
        warning("msavi: Create a DirectSound buffer - failed", kInvalidArgument);
        return kInvalidArgument;
    }
    s.notifySize = static_cast<uint32_t>(second);
    s.bufferSize = 2 * s.notifySize;
    s.buffer = s.mixer->createBuffer(f, s.bufferSize);
    if (!s.buffer) {
        warning("msavi: Create a DirectSound buffer - failed", kFail);
        return kFail;
    }
    if (s.buffer->setNotifications({s.notifySize - 1, 2 * s.notifySize - 1, platform::kNotifyOnStop},
                                   onBufferNotification, &s) != platform::AudioResult::Ok) {
        warning("msavi: SetNotificationPositions - failed", kFail);
        s.buffer.reset();
        return kFail;
    }
    return kOk;
}

}  // namespace

int32_t startAviSound(platform::AudioMixer* shared) {
    endAviSound();
    Stream& s = stream();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (shared) {
            s.mixer = shared;
        } else if (platform::audioOpenDevice() == platform::AudioResult::Ok) {
            s.mixer = &platform::audioMixer();
            s.ownDevice = true;
        } else {
            warning("msavi: Create IDirectSound using the primary sound device - failed", kFail);
            warning("msavi: Init DirectSound - failed", kFail);
            return kFail;
        }
    }
    s.notified.store(false);
    s.wake.reset();
    // A new thread object starts with its stop bit clear, so a stop that
    // comes before the thread runs is kept.
    s.thread = std::make_unique<SoundThread>();
    if (!s.thread->start()) {
        s.thread.reset();
        std::lock_guard<std::mutex> guard(s.lock);
        releaseStream(s);
        return kFail;
    }
    return kOk;
}

int32_t openSoundStream(const platform::WaveFormat* format, AviSoundRead read, void* player) {
    if (!format) {
        warning("msavi: LPWAVEFORMATEX  lpwfxFormat = NULL", kInvalidArgument);
        return kInvalidArgument;
    }
    if (!read) {
        warning("msavi: WaveSoundRead  fun = NULL", kInvalidArgument);
        return kInvalidArgument;
    }
    Stream& s = stream();
    std::lock_guard<std::mutex> guard(s.lock);
    s.buffer.reset();
    s.format = *format;
    s.read = read;
    s.player = player;
    s.writeOffset = 0;
    s.bytesPlayed = 0;
    s.lastPlayCursor = 0;
    s.bytesDelivered = 0;
    s.refills = 0;
    s.notifySize = s.bufferSize = 0;
    const int32_t r = createStreamingBuffer(s);
    if (failed(r)) warning("msavi: Couldn't create sound buffer.", r);
    return r;
}

int32_t playAviSound() {
    Stream& s = stream();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.buffer) return kFail;
    // Stopped while it is filled whole, so the mixer never reads what is being written.
    s.buffer->stop();
    if (failed(fillBuffer(s))) {
        warning("masvi: FillBuffer - failed", kFail);
        return kFail;
    }
    if (s.buffer->play(true) != platform::AudioResult::Ok) {
        warning("masvi: g_pDSBuffer->Play - failed", kFail);
        return kFail;
    }
    return kOk;
}

void stopAviSound() {
    Stream& s = stream();
    if (s.thread) s.thread->requestStop();
    s.wake.set();
}

void endAviSound(const void* player) {
    Stream& s = stream();
    if (player) {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.player != player) return;
    }
    stopAviSound();
    s.thread.reset();  // joins
    std::lock_guard<std::mutex> guard(s.lock);
    releaseStream(s);
    s.read = nullptr;
    s.player = nullptr;
}

AviSoundProgress aviSoundProgress() {
    Stream& s = stream();
    std::lock_guard<std::mutex> guard(s.lock);
    AviSoundProgress p;
    p.running = s.thread && !s.thread->finished();
    p.hasBuffer = s.buffer != nullptr;
    p.notifySize = s.notifySize;
    p.bufferSize = s.bufferSize;
    if (s.notifySize) {
        p.notifyPositions[0] = s.notifySize - 1;
        p.notifyPositions[1] = 2 * s.notifySize - 1;
    }
    p.writeOffset = s.writeOffset;
    p.bytesPlayed = s.bytesPlayed;
    p.bytesDelivered = s.bytesDelivered;
    p.refills = s.refills;
    return p;
}
