// Sound sources: looped and one-shot plays through the layer's voice slots,
// and the volumes of a source placed around the listener.
#include "sound/sound_source.h"

#include "engine/matrix.h"
#include "sound/sound_layer.h"
#include "sound/sound_lib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kSourceVolumeScale = 0.99f;
constexpr int kOneShotPriority = 1000;
constexpr double kAudibleReferenceDistances = 5.0;
constexpr float kEarTurn = std::numbers::pi_v<float> / 8.0f;

// Clamping comes before scaling, so a gain that pushes a volume above 1 saturates: 1.5 becomes
// 0.99, and a negative volume becomes 0.
float channel(float v) {
    return std::clamp(v, 0.0f, 1.0f) * kSourceVolumeScale;
}

// Writes `*result` only when it returns false; the callers pass that value straight back as their
// own result.
bool soundReady(int sound, int* result) {
    if (!soundEnabled()) {
        *result = 0;
        return false;
    }
    SoundFile* file = soundTableEntry(sound);
    if (!file || !file->loaded()) {
        *result = sound;
        return false;
    }
    return true;
}

}  // namespace

SoundSource::SoundSource(const char* n, int soundIndex, bool l)
    : name(n ? n : ""), loop(l), sound(soundIndex) {}

SoundSource::~SoundSource() {
    // The slot may have passed to another source since, so the voice is stopped only while the
    // slot still points here.
    if (playing && soundSlot(voice) == this) {
        soundLibStop(voice);
        soundFreeSlot(voice);
    }
}

void SoundSource::forgetVoice() {
    playing = 0;
    voice = -1;
}

// Keeps the volumes as asked, after any gain but before `channel` clamps them.
void SoundSource::noteRequest(float left, float right) {
    ++requests;
    requestedLeft = left;
    requestedRight = right;
}

int SoundSource::playLooped(float left, float right, int priority) {
    noteRequest(left, right);
    int result;
    if (!soundReady(sound, &result)) return result;
    // A voice already playing, even a one-shot, is not restarted: only its volumes, priority and
    // frame stamp change.
    if (playing) {
        soundLibSetVolume(voice, channel(left), channel(right), priority);
        lastFrame = soundFrameCounter();
        return lastFrame;
    }
    int slot = soundTakeSlot(this);
    if (slot < 0) return -1;
    voice = slot;
    playing = 1;
    oneShot = 0;
    soundLibPlay(sound, slot, channel(left), channel(right), priority, loop);
    lastFrame = soundFrameCounter();
    return lastFrame;
}

int SoundSource::play(float left, float right) {
    noteRequest(left, right);
    int result;
    if (!soundReady(sound, &result)) return result;
    // Freeing the old slot first lets a restart succeed when all the others are taken. If no slot
    // is found after that, the source is already marked as not playing.
    if (playing) {
        soundLibStop(voice);
        soundFreeSlot(voice);
        forgetVoice();
    }
    int slot = soundTakeSlot(this);
    if (slot < 0) return -1;
    voice = slot;
    oneShot = 1;
    playing = 1;
    result = soundLibPlay(sound, slot, channel(left), channel(right), kOneShotPriority, false);
    // A one-shot is never swept, so a voice that never came to be must not
    // keep its slot.
    if (!soundLibHasVoice(slot)) {
        soundFreeSlot(slot);
        forgetVoice();
    }
    return result;
}

// Leaves both outputs unwritten when it returns false, which a reference distance of 0 always
// causes.
bool soundEarVolumes(const qvVector& position, double referenceDistance, float* left, float* right) {
    const float d = length(position);
    if (d >= kAudibleReferenceDistances * referenceDistance) return false;
    // Each ear faces its own side turned forward by an eighth of a half-turn.
    static const qvVector rightEar = rotate(unitX, rotationZ(kEarTurn));
    static const qvVector leftEar = rotate(-unitX, rotationZ(-kEarTurn));
    const qvVector u = normalize(position);
    // The divisor grows from 1 at the listener to 2 at one reference distance. References below 1
    // count as 1 here, but not in the cutoff above.
    const double a = d / std::max(referenceDistance, 1.0) + 1.0;
    auto ear = [&](const qvVector& e) {
        // Maps the cosine from -1..1 to 0.05..1, so the far ear still hears a little. Directly
        // right at reference distance 20 and d = 20, the right ear gets about 0.96 / 2 = 0.48 and
        // the left 0.04.
        float v = (dot(u, e) + 1.0f) * 0.475f + 0.05f;
        return std::clamp(static_cast<float>(v / a), 0.0f, 1.0f);
    };
    *left = ear(leftEar);
    *right = ear(rightEar);
    return true;
}

int SoundSource::playLoopedAt(const qvVector& position, double referenceDistance, double gain, int priority) {
    float l, r;
    // Out of range, neither the request count nor `lastFrame` changes, and a playing voice is not
    // stopped here.
    if (!soundEarVolumes(position, referenceDistance, &l, &r)) return 0;
    return playLooped(static_cast<float>(l * gain), static_cast<float>(r * gain), priority);
}

int SoundSource::playAt(const qvVector& position, double referenceDistance, double gain) {
    float l, r;
    if (!soundEarVolumes(position, referenceDistance, &l, &r)) return 0;
    return play(static_cast<float>(l * gain), static_cast<float>(r * gain));
}

void SoundSource::setPitch(float factor) {
    // 1.5 becomes 1500. With nothing playing the factor is dropped, not kept for the next start.
    if (playing) soundLibSetPitch(voice, static_cast<int>(factor * 1000.0f));
}
