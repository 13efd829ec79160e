// Shared by the fire and explosion tests: a room stepping at 60 frames a
// second with the effect world shown, a background for the fires' lamp,
// the fire level up, a fixed seed, and the blast sounds and fireball
// pieces recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/blast_sound.h"
#include "effects/effect_switches.h"
#include "effects/fire_tasks.h"
#include "effects/fireballs.h"
#include "effects/flicker_tables.h"
#include "platform/crt.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"

namespace fire_test {

// FireTest owns a room that moves only when a test calls frames(), and tests then look up the
// room's tasks by name and read their fields. Blast sounds and fireball pieces arrive through
// plain function hooks, which carry no test object, so they are written to lists shared by the
// program and stamped with frameNow. The constructor empties those lists and sets the hooks; the
// destructor takes the hooks away again.
inline bool sameVector(const qvVector& a, const qvVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

struct HeardBlast {
    std::string name;
    qvVector at;
    int frame;
};
struct FireballPiece {
    qvVector position, velocity;
    float startSize, endSize, extra, life;
    int type;
    int frame;
};

inline std::vector<HeardBlast> heard;
inline std::vector<FireballPiece> pieces;
inline std::vector<FireballPiece> bursts;
inline int frameNow = 0;

inline void hear(const char* name, const qvVector& at) {
    // A null name is stored as an empty string, since a std::string cannot be built from null.
    heard.push_back({name ? name : "", at, frameNow});
}
inline void recordPiece(const qvVector& p, const qvVector& v, float s, float e, float x, float l, int t) {
    pieces.push_back({p, v, s, e, x, l, t, frameNow});
}
inline void recordBurst(const qvVector& p, const qvVector& v) {
    // A burst comes with no sizes, life or type; the zeros and the -1 only fill the record.
    bursts.push_back({p, v, 0, 0, 0, 0, -1, frameNow});
}

class FireTest : public ::testing::Test {
protected:
    FireTest() {
        effects_test::showEffectWorld(link, world);
        link.background = &background;
        room->frameStep = 1.0 / 60;
        // Must come before buildFlickerTables, which draws from this generator.
        platform::crtSrand(1234);
        buildFlickerTables();
        effectSwitches.fireLevel = 1;
        heard.clear();
        pieces.clear();
        bursts.clear();
        frameNow = 0;
        observeBlastSounds(&hear);
        fireballSpawners() = {&recordBurst, &recordPiece};
    }
    ~FireTest() override {
        // The room goes first, so its tasks are deleted while the hooks, the switches and the
        // background they may use are still in place.
        room.reset();
        observeBlastSounds(nullptr);
        resetFireballSpawners();
        releaseBlastSounds();
        effectSwitches = {};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            room->taskManager().tick();
            ++frameNow;
        }
    }
    // The tasks of the room with that name.
    template <class T>
    std::vector<T*> tasks(const char* name) const {
        std::vector<T*> out;
        for (Task* t = room->taskManager().firstTask(); t; t = static_cast<Task*>(t->next()))
            if (std::string(t->name() ? t->name() : "") == name) out.push_back(static_cast<T*>(t));
        return out;
    }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    qvGroupNode background{"Background_object"};
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

}  // namespace fire_test
