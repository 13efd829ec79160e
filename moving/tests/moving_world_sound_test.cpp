// The moving bodies' 3-D sound (the ovation item's cheer): the named sound
// played once at its place, its volume at the effects level of the sound
// screen.
#include <gtest/gtest.h>

#include "engine/name_table.h"
#include "moving/moving_world.h"
#include "physics/scaled_sound.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/offline_sound.h"
#include "testkit/recording_moving_world.h"

namespace {

// A world that plays its sounds as every world does.
class SoundingWorld : public testkit::RecordingMovingWorld {
public:
    void playSound3DScaled(const char* sound, float r0, float volume, const qvVector& position) override {
        MovingWorld::playSound3DScaled(sound, r0, volume, position);
    }
};

TEST(MovingWorldSound, TheNamedSoundPlaysAtTheEffectsLevel) {
    testkit::OfflineSound rig;
    ASSERT_TRUE(rig.ready());
    forgetSoundScreenScales();
    SoundSource cheer("ovation1Sound", 0, false);
    NameTable::define("ovation1Sound", &cheer);
    SoundingWorld world;
    const qvVector ahead(0, 1, 0);
    world.playSound3DScaled("ovation1Sound", 1.0f, 1.0f, ahead);
    testkit::VoiceLevels heard = testkit::voiceLevels(cheer);
    EXPECT_TRUE(heard.playing);
    EXPECT_NEAR(heard.left, 1.0f, 3e-3f);
    EXPECT_NEAR(heard.right, 1.0f, 3e-3f);
    // With the sound screen's settings the fixed effects level of 50 holds.
    setSoundScreenScales(100, 100);
    soundStopAll();
    world.playSound3DScaled("ovation1Sound", 1.0f, 1.0f, ahead);
    heard = testkit::voiceLevels(cheer);
    EXPECT_NEAR(heard.left, 0.5f, 3e-3f);
    // Farther than the reference distance it falls off as r0 / distance.
    soundStopAll();
    world.playSound3DScaled("ovation1Sound", 1.0f, 1.0f, qvVector(0, 4, 0));
    EXPECT_NEAR(testkit::voiceLevels(cheer).left, 0.125f, 3e-3f);
    // A sound that is not loaded plays nothing.
    world.playSound3DScaled("noSuchSound", 1.0f, 1.0f, ahead);
    forgetSoundScreenScales();
    NameTable::clear();
}

}  // namespace
