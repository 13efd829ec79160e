// Blast sounds and their copies.
#include "effects/blast_sound.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/matrix.h"
#include "render/node.h"
#include "sound/sound_source.h"

namespace {

// Plays named blast sounds through a small set of one-shot copies, so that the source found by
// name only lends its sound index. A world point is turned into the camera's frame, the observer
// is told of it, and the chosen copy then plays there. The copies and the observer are shared by
// all callers.
constexpr const char* kCopyName = "Copy Sound";
constexpr double kBlastVolume = 1.0;

// Oldest first.
std::vector<std::unique_ptr<SoundSource>> copies;
BlastSoundObserver observer = nullptr;

SoundSource* freeCopy(int soundIndex) {
    for (auto& c : copies)
        if (!c->playing) {
            // An ended copy may last have played another sound, so the index is set anew.
            c->sound = soundIndex;
            return c.get();
        }
    if (static_cast<int>(copies.size()) < kBlastSoundCopies) {
        copies.push_back(std::make_unique<SoundSource>(kCopyName, soundIndex, false));
        return copies.back().get();
    }
    // Every copy still sounds: the oldest makes way (its play cuts it off)
    // and becomes the newest.
    std::rotate(copies.begin(), copies.begin() + 1, copies.end());
    copies.back()->sound = soundIndex;
    return copies.back().get();
}

}  // namespace

// Keeps the pointer n itself, so the text must outlive this object.
BlastSound::BlastSound(const char* n) : source(static_cast<SoundSource*>(findObject(n))), name(n) {}

void BlastSound::play(const qvVector& listenerPoint) const {
    if (observer) observer(name, listenerPoint);
    if (!source) return;
    freeCopy(source->sound)->playAt(listenerPoint, kBlastSoundReach, kBlastVolume);
}

void playBlastSound(NetSystemBase* room, const char* name, const qvVector& worldPoint) {
    const qvVector heard = room ? inverse(room->cameraMatrix()).transformPoint(worldPoint) : worldPoint;
    BlastSound(name).play(heard);
}

int blastSoundCopies() {
    return static_cast<int>(copies.size());
}

SoundSource* blastSoundCopy(int index) {
    if (index < 0 || index >= blastSoundCopies()) return nullptr;
    return copies[static_cast<size_t>(index)].get();
}

void releaseBlastSounds() {
    // Pointers got from blastSoundCopy dangle after this.
    copies.clear();
}

void observeBlastSounds(BlastSoundObserver o) {
    observer = o;
}
