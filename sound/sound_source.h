// A named sound of the world: it plays one entry of the sound table either
// as a looped sound that its owner renews every frame, or as a one-shot,
// with two channel volumes from the caller or from its place relative to
// the listener.
#pragma once

#include "engine/vector.h"

#include <string>

class SoundSource {
public:
    SoundSource(const char* name, int soundIndex, bool loop);
    // A source that goes away gives its voice slot back.
    virtual ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    virtual void forgetVoice();

    // Keeps the looped sound alive for this frame (starting it when needed):
    // the frame counter, the sound index when the sound is not loaded, 0 with
    // sound off, -1 when every voice slot is taken.
    int playLooped(float left, float right, int priority);
    // Starts the sound once (a playing one is cut off first): SoundLib's
    // result, the sound index when not loaded, 0 with sound off, -1 when
    // every slot is taken.
    int play(float left, float right);
    // The same from a position relative to the listener, in the listener's
    // axes (X right, Y forward, Z up): nothing happens at 5 reference
    // distances or farther.
    int playLoopedAt(const qvVector& position, double referenceDistance, double gain, int priority);
    int playAt(const qvVector& position, double referenceDistance, double gain);
    // A factor of the sample's own rate.
    void setPitch(float factor);

    // What the game asked of the source, kept with sound off too, so that a
    // run without a sound device still tells what was to be heard: the
    // number of play requests and the two volumes of the last one.
    int requests = 0;
    float requestedLeft = 0, requestedRight = 0;

    std::string name;
    bool loop = true;
    int lastFrame = 0;
    int oneShot = 0;
    int playing = 0;
    int voice = -1;
    int sound = 0;

private:
    void noteRequest(float left, float right);
};

// The two ear volumes (before gain) for a source at `position` relative to
// the listener; false when it is too far to be heard.
bool soundEarVolumes(const qvVector& position, double referenceDistance, float* left, float* right);
