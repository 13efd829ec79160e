// Blast sounds: a named sound played once at a point of the world, in the
// listener's frame (the inverse of the room camera's matrix) at reference
// distance 50. Each play goes through a copy of the named source ("Copy
// Sound", not looping) so that several blasts of one sound can sound at
// once. The copies are kept in a small set, reused once their one-shot has
// ended, and freed when the room's effects are released.
#pragma once

#include "engine/vector.h"
#include "net/system_view.h"

class SoundSource;

inline constexpr double kBlastSoundReach = 50.0;
// Copies playing at once; past that the oldest one is cut off.
inline constexpr int kBlastSoundCopies = 16;

class BlastSound {
public:
    // Looks the sound up in the name table (null when not found).
    explicit BlastSound(const char* name);
    // Nothing for a missing sound; else a copy plays once at the point
    // given in the listener's frame.
    void play(const qvVector& listenerPoint) const;

    SoundSource* source;
    const char* name;
};

// The named sound at a world point of the room: turned into the listener's
// frame by the room camera, then played.
void playBlastSound(NetSystemBase* room, const char* name, const qvVector& worldPoint);

// The copies made so far and still kept, oldest first.
int blastSoundCopies();
SoundSource* blastSoundCopy(int index);
// Frees every copy (their voices stop).
void releaseBlastSounds();

// Sees every blast sound asked for, played or not (null: nobody).
using BlastSoundObserver = void (*)(const char* name, const qvVector& listenerPoint);
void observeBlastSounds(BlastSoundObserver observer);
