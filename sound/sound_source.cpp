// Sound sources: looped and one-shot plays through the layer's voice slots,
// and the volumes of a source placed around the listener.
#include "sound/sound_source.h"

#include "sound/sound_layer.h"
#include "sound/sound_lib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kVolumeScale = 0.99f;
constexpr int kOneShotPriority = 1000;
constexpr double kAudibleReferenceDistances = 5.0;
constexpr float kNormalizeMinLength = 0.00001f;
// Each ear faces its side turned forward by an eighth of a half-turn.
constexpr double kEarTurn = std::numbers::pi / 8.0;

float channel(float v) {
    return std::clamp(v, 0.0f, 1.0f) * kVolumeScale;
}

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
    if (playing && soundSlot(voice) == this) {
        soundLibStop(voice);
        soundFreeSlot(voice);
    }
}

void SoundSource::forgetVoice() {
    playing = 0;
    voice = -1;
}

int SoundSource::playLooped(float left, float right, int priority) {
    int result;
    if (!soundReady(sound, &result)) return result;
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
    int result;
    if (!soundReady(sound, &result)) return result;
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

bool soundEarVolumes(float x, float y, float z, double referenceDistance, float* left, float* right) {
    float d = std::sqrt(x * x + y * y + z * z);
    if (d >= kAudibleReferenceDistances * referenceDistance) return false;
    // The unit direction; both ears lie in the horizontal plane, so its
    // height only shortens the other two.
    float ux = 0, uy = 0;
    if (d >= kNormalizeMinLength) {
        ux = x / d;
        uy = y / d;
    }
    const float c = static_cast<float>(std::cos(kEarTurn));
    const float s = static_cast<float>(std::sin(kEarTurn));
    // Right ear: +X turned forward; left ear: -X turned forward.
    const float dotRight = ux * c + uy * s;
    const float dotLeft = -ux * c + uy * s;
    const double a = d / std::max(referenceDistance, 1.0) + 1.0;
    auto ear = [a](float dot) {
        float v = (dot + 1.0f) * 0.475f + 0.05f;
        return std::clamp(static_cast<float>(v / a), 0.0f, 1.0f);
    };
    *left = ear(dotLeft);
    *right = ear(dotRight);
    return true;
}

int SoundSource::playLoopedAt(float x, float y, float z, double referenceDistance, double gain,
                              int priority) {
    float l, r;
    if (!soundEarVolumes(x, y, z, referenceDistance, &l, &r)) return 0;
    return playLooped(static_cast<float>(l * gain), static_cast<float>(r * gain), priority);
}

int SoundSource::playAt(float x, float y, float z, double referenceDistance, double gain) {
    float l, r;
    if (!soundEarVolumes(x, y, z, referenceDistance, &l, &r)) return 0;
    return play(static_cast<float>(l * gain), static_cast<float>(r * gain));
}

void SoundSource::setPitch(float factor) {
    if (playing) soundLibSetPitch(voice, static_cast<int>(factor * 1000.0f));
}
