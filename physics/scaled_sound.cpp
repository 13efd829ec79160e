// The sound screen's three scales and the sounds played through them.
#include "physics/scaled_sound.h"

#include "physics/stereo_sound.h"
#include "sound/sound_source.h"

namespace {

// Multiplies each requested volume by the engine, skid or effects scale and hands the result to a
// source or stereo helper. The scales live in one static object, replaced as a whole when the
// sound screen's settings are handed over or forgotten. They are read anew on each call, so a
// changed setting reaches a running loop at its next call.
constexpr float kPercent = 0.01f;
constexpr int kEffectsLevel = 50;  // the effects have no slider of their own

struct Scales {
    float engine = 1.0f;
    float skid = 1.0f;
    float effects = 1.0f;
};

Scales& scales() {
    static Scales s;
    return s;
}

void setPitch(SoundSource* sound, float pitch) {
    // The pitch is a member call on the source, so the null check has to be made here.
    if (sound) sound->setPitch(pitch);
}

}  // namespace

void setSoundScreenScales(int engineVolume, int skidVolume) {
    // Settings of 80 and 60 give scales of 0.8, 0.6 and 0.5; the percentages are not clamped here.
    scales() = Scales{engineVolume * kPercent, skidVolume * kPercent, kEffectsLevel * kPercent};
}

void forgetSoundScreenScales() {
    scales() = Scales{};
}

float engineSoundScale() {
    return scales().engine;
}

float skidSoundScale() {
    return scales().skid;
}

float effectsSoundScale() {
    return scales().effects;
}

void playEngineScaled(SoundSource* sound, float v) {
    v *= scales().engine;
    soundPlaySafe(sound, v, v);
}

void loopEngineScaled(SoundSource* sound, float v) {
    v *= scales().engine;
    soundPlayLoopedSafe(sound, v, v, 0);
}

void loopEngineScaledPitch(SoundSource* sound, float v, float pitch) {
    // The volume is passed on unscaled because loopEngineScaled applies the engine scale;
    // multiplying here too would apply it twice.
    loopEngineScaled(sound, v);
    setPitch(sound, pitch);
}

void loopEngineScaledAt(SoundSource* sound, float r0, float v, const qvVector& position) {
    SoundPlay2DAt(sound, r0, v * scales().engine, position);
}

void loopEngineScaledAtPitch(SoundSource* sound, float r0, float v, float pitch, const qvVector& position) {
    loopEngineScaledAt(sound, r0, v, position);
    setPitch(sound, pitch);
}

void playEngineScaledAt(SoundSource* sound, float r0, float v, const qvVector& position) {
    SoundVolume2DAt(sound, r0, v * scales().engine, position);
}

void loopSkidScaled(SoundSource* sound, float v, const qvVector& position) {
    v *= scales().skid;
    SoundPlay2D(sound, v, position, 0);
    soundPlayLoopedSafe(sound, v, v, 0);
}

void loopSkidScaled(SoundSource* sound, float v, const qvVector& position, float) {
    loopSkidScaled(sound, v, position);
}

void setSoundVolumeScaled(SoundSource* sound, float v) {
    v *= scales().effects;
    // This is the looped call, so it must be repeated every frame for the sound to go on.
    soundPlayLoopedSafe(sound, v, v, 0);
}

void setSoundVolumeScaledAt(SoundSource* sound, float r0, float v, const qvVector& position) {
    SoundPlay2DAt(sound, r0, v * scales().effects, position);
}

void playSound3DScaled(SoundSource* sound, float r0, float v, const qvVector& position) {
    SoundVolume2DAt(sound, r0, v * scales().effects, position);
}

void playSoundScaled(SoundSource* sound, float v) {
    v *= scales().effects;
    soundPlaySafe(sound, v, v);
}
