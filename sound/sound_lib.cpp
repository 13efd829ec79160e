// The sound library's state, its sample table and its voice list.
#include "sound/sound_lib.h"

#include "platform/audio.h"
#include "sound/wave_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr uint32_t kPrimaryRate = 22050;
// Stands in until `soundLibPlay` takes the rate from the sample's format.
constexpr int kBaseFrequencyUnknown = 11025;
constexpr int kPitchUnchanged = 1000;
// The limits, in samples per second, to which `soundLibSetPitch` holds a voice.
constexpr int kMinFrequency = 100;
constexpr int kMaxFrequency = 100000;

// Points into the caller's block without owning it. The block must stay in place until the entry
// is freed or loaded anew, because a waiting voice copies from it when its turn comes.
struct LibSample {
    const uint8_t* data = nullptr;  // null: the entry is empty
    uint32_t size = 0;
    const uint8_t* block = nullptr;
    uint32_t blockSize = 0;
    platform::WaveFormat format;
};

// One request to play, known by the caller's id. It is either sounding, with a buffer, or waiting
// for one; `volume` and `pan` are derived from `left` and `right`.
struct SoundVoice {
    int id = 0;
    int sample = 0;
    float left = 0, right = 0;
    uint16_t priority = 0;
    bool loop = false;
    int frequency = kBaseFrequencyUnknown;
    int baseFrequency = kBaseFrequencyUnknown;
    int volume = 0;
    int pan = 0;
    std::unique_ptr<platform::SoundBuffer> buffer;  // null while waiting

    // A waiting voice counts as playing, so `soundLibPlay` does not start its id a second time and
    // the service step does not take it for an ended one.
    bool isPlaying() const { return !buffer || (buffer->status() & platform::kStatusPlaying) != 0; }
    void release() { buffer.reset(); }
    void stop() {
        if (buffer) buffer->stop();
    }
};

struct SoundLibState {
    std::recursive_mutex lock;  // guards the voice list (re-entered by the service step)
    int status = -1;
    bool probed = false;
    bool started = false;
    int startCount = 0;
    int maxVoices = kSoundLibDefaultVoices;
    float masterVolume = 1.0f;
    int savedPrimaryVolume = 0;
    // Without a value no table has been made, which differs from a table of 0 entries.
    std::optional<std::vector<LibSample>> table;
    std::vector<std::unique_ptr<SoundVoice>> voices;  // highest priority first
    SoundEndCallback endCallback = nullptr;
};

SoundLibState& lib() {
    static SoundLibState state;
    return state;
}

// The louder side gives the volume and the difference gives the pan. Left 1.0 and right 0.5 become
// 0 and -602, so the volume is 0 and the pan -602, towards the left.
void computeVolumeAndPan(SoundVoice& v) {
    int a = linearToHundredthsDb(v.left);
    int b = linearToHundredthsDb(v.right);
    v.volume = std::max(std::max(a, b), platform::kVolumeMin);
    v.pan = std::clamp(b - a, platform::kPanLeft, platform::kPanRight);
}

void applyVolumeAndPan(SoundVoice& v) {
    if (!v.buffer) return;
    v.buffer->setPan(v.pan);
    // A gain above 1 gives a positive figure, 602 for 2.0, so it is capped here while the voice
    // keeps the uncapped value.
    v.buffer->setVolume(std::min(v.volume, platform::kVolumeMax));
}

// A stopped voice still counts until the service step takes its buffer away.
int soundingVoices(const SoundLibState& s) {
    int n = 0;
    for (const auto& v : s.voices)
        if (v->buffer) ++n;
    return n;
}

// Gives a voice its buffer and starts it; false leaves it waiting.
bool startBuffer(SoundLibState& s, SoundVoice& v) {
    if (!s.started || !s.table || v.sample < 0 || v.sample >= static_cast<int>(s.table->size())) return false;
    const LibSample& sample = (*s.table)[v.sample];
    if (!sample.data || soundingVoices(s) >= s.maxVoices) return false;
    platform::AudioResult r;
    auto buffer = platform::audioMixer().createBuffer(sample.format, sample.size, &r);
    if (!buffer) return false;
    platform::SoundBuffer::Locked lk;
    if (buffer->lockAll(&lk) != platform::AudioResult::Ok) return false;
    // The buffer gets its own copy, so once started the voice no longer reads the caller's block.
    std::memcpy(lk.part1, sample.data, lk.size1);
    buffer->unlock(lk);
    v.buffer = std::move(buffer);
    applyVolumeAndPan(v);
    // A pitch set while the voice was waiting takes effect here.
    if (v.frequency != v.baseFrequency) v.buffer->setFrequency(static_cast<uint32_t>(v.frequency));
    if (v.buffer->play(v.loop) != platform::AudioResult::Ok) {
        v.release();
        return false;
    }
    return true;
}

void service(SoundLibState& s);

// Start of a new voice: the service step, then its buffer.
bool startVoice(SoundLibState& s, SoundVoice& v) {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    service(s);  // may already have given the new voice a buffer
    return v.buffer ? v.isPlaying() : startBuffer(s, v);
}

// Ended voices give up their buffers; one-shots leave the list. A looping
// voice that was stopped to make room stays as a waiting voice, and its
// owner keeps it, so only the voices that leave are reported as ended.
// Waiting voices then get free buffers in priority order.
void service(SoundLibState& s) {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The ids are gathered first and reported after both loops, because the callback may call back
    // into the library and change the list being walked.
    std::vector<int> ended;
    for (auto it = s.voices.begin(); it != s.voices.end();) {
        SoundVoice& v = **it;
        if (v.buffer && !v.isPlaying()) {
            v.release();
            if (!v.loop) {
                ended.push_back(v.id);
                it = s.voices.erase(it);
                continue;
            }
        }
        ++it;
    }
    for (auto& v : s.voices)
        if (!v->buffer) startBuffer(s, *v);
    if (s.endCallback)
        for (int id : ended) s.endCallback(id);
}

SoundVoice* findVoice(SoundLibState& s, int id) {
    for (auto& v : s.voices)
        if (v->id == id) return v.get();
    return nullptr;
}

// The voice must be in the list: erasing at the end position is undefined.
void eraseVoice(SoundLibState& s, SoundVoice* voice) {
    s.voices.erase(
        std::find_if(s.voices.begin(), s.voices.end(), [voice](const auto& v) { return v.get() == voice; }));
}

// Before the first voice of lower priority, so equals keep their order.
void linkVoice(SoundLibState& s, std::unique_ptr<SoundVoice> voice) {
    // With priorities 9, 5, 5, 2 in the list, a new 5 goes in just before the 2.
    auto at = std::find_if(s.voices.begin(), s.voices.end(),
                           [&](const auto& v) { return v->priority < voice->priority; });
    s.voices.insert(at, std::move(voice));
}

// Stops and removes the matching voices without calling the end callback, so their owners must
// clear their own records.
void deleteVoicesIf(SoundLibState& s, auto pred) {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::erase_if(s.voices, [&](const auto& v) {
        if (!pred(*v)) return false;
        v->stop();
        return true;
    });
}

}  // namespace

int linearToHundredthsDb(float x) {
    // The logarithm has no value for 0 or less, so silence becomes the lowest volume.
    if (x <= 0.0f) return platform::kVolumeMin;
    // The cast cuts towards zero: 0.5 gives -602.06 and so -602. A very small gain can land below
    // the lowest volume, which `computeVolumeAndPan` corrects.
    return static_cast<int>(2000.0 * std::log10(static_cast<double>(x)));
}

// Undoes `linearToHundredthsDb` up to its rounding: -602 gives about 0.50003. The lowest volume
// itself still gives a small positive number; 0 is returned below it.
float hundredthsDbToLinear(int a) {
    if (a < platform::kVolumeMin) return 0.0f;
    if (a >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, a * 0.0005));
}

const char* soundLibErrorText(int code) {
    switch (code) {
        case kSoundLibNoDriver:
            return "\t\nSoundLib init error: Sound Driver not present.\n";
        case kSoundLibNoThread:
            return "\t\nSoundLib init error: Sound Thread has not been created.\n";
        case kSoundLibNoMemory:
            return "\t\nSoundLib init error: Not enough memory.\n";
        case kSoundLibNoDevice:
            return "\t\nSoundLib init error: DirectSound not present.\n";
        case kSoundLibNotifyParam:
            return "\t\nSoundLib init error: Notification - Invalid parameter.\n";
        case kSoundLibNotifyEvent:
            return "\t\nSoundLib init error: Notification event has not been created.\n";
        case kSoundLibOldSystem:
            return "\t\nSoundLib init error: The system may not have DirectX 5.0 installed.\n";
        default:
            return "\t\nSoundLib init error: Unknown error\n";
    }
}

int soundLibStatus() {
    return lib().status;
}

int soundLibProbe(void*) {
    SoundLibState& s = lib();
    // A status of 0 or more is reused until `soundLibShutdown` resets it.
    if (s.probed && s.status >= 0) return s.status;
    // Our output takes 16-bit stereo whatever the device, so the probe only
    // asks whether a device is there.
    platform::AudioCaps caps;
    bool ok = platform::audioProbe(&caps) && (caps.primary16Bit || caps.primaryStereo || caps.primaryMono);
    s.status = ok ? kSoundLibOk : kSoundLibNoDevice;
    s.probed = true;
    return s.status;
}

// Opens the output device at the primary rate: the start's status.
static int soundLibCreateDevice() {
    return platform::audioOpenDevice(kPrimaryRate) == platform::AudioResult::Ok ? kSoundLibOk
                                                                                : kSoundLibNoDevice;
}

int soundLibStart() {
    SoundLibState& s = lib();
    if (s.status != kSoundLibOk || s.started) return s.status;
    s.status = soundLibCreateDevice();
    if (s.status != kSoundLibOk) return s.status;
    s.started = true;
    ++s.startCount;
    return s.status;
}

// The mixer is touched after the probe and the start have succeeded; on failure the voice limit,
// the volume and the callback stay as they were.
int soundLibInit(SoundEndCallback endCallback, int voices) {
    SoundLibState& s = lib();
    int code = soundLibProbe(nullptr);
    if (code != kSoundLibOk) return code;
    code = soundLibStart();
    if (code != kSoundLibOk) return code;
    s.maxVoices = std::max(voices, 1);
    // Kept so that `soundLibClose` can put the mixer back. The master volume applied next may have
    // been set before the start, when it could just be stored.
    s.savedPrimaryVolume = platform::audioMixer().primaryVolume();
    platform::audioMixer().setPrimaryVolume(linearToHundredthsDb(s.masterVolume));
    s.endCallback = endCallback;
    return kSoundLibOk;
}

void soundLibClose() {
    SoundLibState& s = lib();
    // Done even when the device was not started, and before it closes, since the voices hold
    // buffers made by its mixer.
    soundLibFreeTable();
    if (!s.started) return;
    platform::audioMixer().setPrimaryVolume(s.savedPrimaryVolume);
    platform::audioCloseDevice();
    s.started = false;
}

void soundLibShutdown() {
    SoundLibState& s = lib();
    if (s.status != kSoundLibOk) return;
    soundLibClose();
    s.status = -1;
    s.probed = false;
}

int soundLibCreateTable(int count) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // An existing table is kept and the call returns 0; `soundLibFreeTable` must come first to get
    // another size.
    if (s.table || count < 0) return 0;
    s.table.emplace(static_cast<size_t>(count));
    return 1;
}

void soundLibFreeTable() {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    deleteVoicesIf(s, [](const SoundVoice&) { return true; });
    s.table.reset();
}

int soundLibLoadSample(int index, const void* block, int size) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.table || index < 0 || index >= static_cast<int>(s.table->size())) return 0;
    LibSample& entry = (*s.table)[index];
    // Emptied first, so a refused block leaves an empty entry and no pointer to the former block.
    // Voices of the old sample are not removed here; callers use `soundLibFreeSample` for that.
    entry = LibSample{};
    if (!block || size <= 0) return 0;
    WaveBlock wave;
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (parseWaveBlock(bytes, static_cast<size_t>(size), &wave) == WaveBlockKind::Refused) return 0;
    entry.data = wave.data;
    entry.size = wave.size;
    entry.block = bytes;
    entry.blockSize = static_cast<uint32_t>(size);
    entry.format = wave.format;
    return 1;
}

void soundLibFreeSample(int index) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    deleteVoicesIf(s, [index](const SoundVoice& v) { return v.sample == index; });
    if (s.table && index >= 0 && index < static_cast<int>(s.table->size())) (*s.table)[index] = LibSample{};
}

// Returns 1 when the voice is sounding at once. A 0 is either a refusal or a voice that stays in
// the list and may start at a later service step; `soundLibHasVoice` shows whether the id is in
// the list.
int soundLibPlay(int sample, int id, float left, float right, int priority, bool loop) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The id -1 is refused because `soundLibStop` takes it to mean all voices. Refusals still run
    // the service step, so ended voices are cleared and waiting ones move up.
    if (!s.table || sample < 0 || sample >= static_cast<int>(s.table->size()) || id == -1 ||
        !(*s.table)[sample].data) {
        service(s);
        return 0;
    }
    if (SoundVoice* old = findVoice(s, id)) {
        if (old->isPlaying()) {
            service(s);
            return 0;
        }
        old->release();
        // A looped voice that lost its buffer to a more important one stays in the list, and the
        // service step may restart it, so the new request is dropped.
        if (old->loop) {
            service(s);
            return 0;
        }
        // A finished one-shot is removed without the end callback, which would otherwise report
        // the id as ended just as it starts again.
        eraseVoice(s, old);
    }
    auto voice = std::make_unique<SoundVoice>();
    voice->id = id;
    voice->sample = sample;
    voice->left = left;
    voice->right = right;
    // Keeps the low 16 bits, so priorities are expected to lie between 0 and 65535.
    voice->priority = static_cast<uint16_t>(priority);
    voice->loop = loop;
    voice->baseFrequency = voice->frequency = static_cast<int>((*s.table)[sample].format.samplesPerSec);
    computeVolumeAndPan(*voice);
    // The reference outlives the move into the list: the voice stays where it was allocated even
    // when the vector shifts its pointers.
    SoundVoice& v = *voice;
    linkVoice(s, std::move(voice));
    return startVoice(s, v) ? 1 : 0;
}

// No end callback is made. The freed place is filled at the next service step, not here.
void soundLibStop(int id) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (id == -1) {
        deleteVoicesIf(s, [](const SoundVoice&) { return true; });
        return;
    }
    if (SoundVoice* v = findVoice(s, id)) {
        v->loop = false;
        v->release();
        eraseVoice(s, v);
    }
}

void soundLibSetVolume(int id, float left, float right, int priority) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    SoundVoice* v = findVoice(s, id);
    if (!v) return;
    v->left = left;
    v->right = right;
    v->priority = static_cast<uint16_t>(priority);
    computeVolumeAndPan(*v);
    applyVolumeAndPan(*v);
    // Voices are just stopped here; the next service step takes the buffer away and hands it on.
    if (v->buffer) {
        // Make way for a waiting voice that matters more.
        for (const auto& w : s.voices)
            if (!w->buffer && w->priority > v->priority) {
                v->stop();
                break;
            }
    } else {
        // A waiting voice of priority 8 with 5, 3 and 3 sounding stops the first 3: the strict
        // comparison keeps the earlier of equals, and one voice gives way per call.
        SoundVoice* lowest = nullptr;
        for (const auto& w : s.voices)
            if (w->buffer && w->isPlaying() && w->priority < v->priority &&
                (!lowest || w->priority < lowest->priority))
                lowest = w.get();
        if (lowest) lowest->stop();
    }
}

// 1000 is the sample's own rate; 1500 on a sample of 22050 gives 33075. A waiting voice just
// stores the result for `startBuffer`.
void soundLibSetPitch(int id, int thousandths) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    SoundVoice* v = findVoice(s, id);
    if (!v) return;
    if (thousandths == kPitchUnchanged) {
        v->frequency = v->baseFrequency;
        if (v->buffer) v->buffer->setFrequency(platform::kFrequencyOriginal);
        return;
    }
    // Multiplied in 64 bits, because 100000 times 44100 already exceeds a 32-bit integer.
    int64_t f = static_cast<int64_t>(thousandths) * v->baseFrequency / 1000;
    v->frequency = static_cast<int>(std::clamp<int64_t>(f, kMinFrequency, kMaxFrequency));
    if (v->buffer) v->buffer->setFrequency(static_cast<uint32_t>(v->frequency));
}

void soundLibService() {
    service(lib());
}

// Before the start the value is just stored, and `soundLibInit` applies it.
void soundLibSetMasterVolume(float v) {
    SoundLibState& s = lib();
    s.masterVolume = v;
    if (s.started) platform::audioMixer().setPrimaryVolume(linearToHundredthsDb(v));
}

float soundLibGetMasterVolume() {
    SoundLibState& s = lib();
    if (!s.started) return s.masterVolume;
    // Read back from the mixer in whole hundredths of a decibel, so it can differ slightly from
    // the value set.
    return hundredthsDbToLinear(platform::audioMixer().primaryVolume());
}

bool soundLibHasVoice(int id) {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return findVoice(s, id) != nullptr;
}

std::vector<SoundVoiceInfo> soundLibVoices() {
    SoundLibState& s = lib();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<SoundVoiceInfo> out;
    for (const auto& v : s.voices) {
        SoundVoiceInfo info;
        info.id = v->id;
        info.sample = v->sample;
        info.priority = v->priority;
        info.loop = v->loop;
        info.hasBuffer = v->buffer != nullptr;
        // Also true for a waiting voice; `hasBuffer` tells the two apart.
        info.playing = v->isPlaying();
        info.volume = v->volume;
        info.pan = v->pan;
        info.frequency = v->frequency;
        // The rate turned back into thousandths, 33075 over 22050 giving 1500; the test avoids a
        // division by zero for a format without a rate.
        info.pitch = v->baseFrequency
                         ? static_cast<int>(static_cast<int64_t>(v->frequency) * 1000 / v->baseFrequency)
                         : 0;
        out.push_back(info);
    }
    return out;
}
