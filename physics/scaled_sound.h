// The scaledSound family: the game's sounds at the levels the player chose
// on the sound screen.
// Each operation multiplies its volume by one of three scales and then
// plays through the sound source or the stereo helpers (stereo_sound.h):
// engine sounds by the engine volume ("engvol"), skidding by the skid
// volume ("skivol"), everything else by the fixed effects level. Until the
// sound screen has handed its settings over every scale is 1.0.
//
// Positions are in the listener's frame (X right, Y ahead); a positional
// sound whose louder channel would be at most 0.01 is not played. A looped
// sound stops by itself in a frame in which it is not kept alive. A null
// source makes every operation do nothing.
#pragma once

#include "engine/math.h"

class SoundSource;

// The sound screen's settings in percent; from now on the scales are
// engine × 0.01, skid × 0.01 and the effects level 50 × 0.01.
void setSoundScreenScales(int engineVolume, int skidVolume);
// The sound screen is gone: every scale is 1.0 again.
void forgetSoundScreenScales();
float engineSoundScale();
float skidSoundScale();
float effectsSoundScale();

// Engine volume.
void playEngineScaled(SoundSource* sound, float v);
void loopEngineScaled(SoundSource* sound, float v);
void loopEngineScaledPitch(SoundSource* sound, float v, float pitch);
void loopEngineScaledAt(SoundSource* sound, float r0, float v, const qvVector& position);
void loopEngineScaledAtPitch(SoundSource* sound, float r0, float v, float pitch, const qvVector& position);
void playEngineScaledAt(SoundSource* sound, float r0, float v, const qvVector& position);

// Skid volume: placed by the position, then held at v on both channels.
void loopSkidScaled(SoundSource* sound, float v, const qvVector& position);
void loopSkidScaled(SoundSource* sound, float v, const qvVector& position, float unused);

// Effects level.
void setSoundVolumeScaled(SoundSource* sound, float v);
void setSoundVolumeScaledAt(SoundSource* sound, float r0, float v, const qvVector& position);
void playSound3DScaled(SoundSource* sound, float r0, float v, const qvVector& position);
void playSoundScaled(SoundSource* sound, float v);
