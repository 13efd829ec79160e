// Sounds placed between two loudspeakers by their direction from the
// listener. dv is the vector from the listener to the sound in the
// listener's frame (X to the right, Y ahead); only x and y count. The first
// volume is the left (−x) channel, the second the right (+x) one. A null
// source is allowed everywhere and makes a helper do nothing.
#pragma once

#include "engine/math.h"

class SoundSource;

// The two volumes SoundPlay2D uses: each channel's ear faces 120 degrees to
// its side of straight ahead and hears v · cos² of half the angle between
// it and the sound (0.25 v each for a sound ahead, about 0.067 v and 0.933 v
// for one to the right). Fatal when |dv.x|+|dv.y| is not a number or beyond
// 1000000.
void directionVolumes(float v, const qvVector& dv, float* left, float* right);
// Plays once (p < 0) or keeps playing looped with priority p at the
// direction's volumes.
void SoundPlay2D(SoundSource* source, float v, const qvVector& dv, int p);

// Volumes by distance and side: the level falls off as r0 / distance
// beyond the reference distance r0; the louder channel gets the level and
// the other the level times the smaller share of the pan over the larger.
void stereoVolumes(float r0, float v, const qvVector& dv, float* left, float* right);
// Keeps the sound playing looped (priority 0) when it is audible (the louder
// channel above 0.01); otherwise the source is left alone.
void SoundPlay2DAt(SoundSource* source, float r0, float v, const qvVector& dv);
// Plays the sound once when it is audible, as above.
void SoundVolume2DAt(SoundSource* source, float r0, float v, const qvVector& dv);

void soundPlayLoopedSafe(SoundSource* source, float left, float right, int priority);
void soundPlaySafe(SoundSource* source, float left, float right);
