// A blast sound plays through a copy of its named source so that blasts can
// overlap; the copies are reused once quiet and freed with the room.
#include "effects/blast_sound.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "sound/sound_source.h"

namespace {

class BlastSoundTest : public ::testing::Test {
protected:
    BlastSoundTest() {
        NameTable::setOwner(this);
        NameTable::define("blowkapot3Sound", &source);
        NameTable::setOwner(nullptr);
    }
    ~BlastSoundTest() override {
        releaseBlastSounds();
        NameTable::removeOwner(this);
    }
    SoundSource source{"blowkapot3Sound", 7, true};
};

TEST_F(BlastSoundTest, AMissingSoundIsSilentAndMakesNoCopy) {
    BlastSound missing("noSuchSound");
    EXPECT_EQ(missing.source, nullptr);
    missing.play(qvVector(1, 0, 0));
    EXPECT_EQ(blastSoundCopies(), 0);
}

TEST_F(BlastSoundTest, EachBlastGoesThroughAOneShotCopyReusedOnceQuiet) {
    BlastSound blast("blowkapot3Sound");
    EXPECT_EQ(blast.source, &source);
    blast.play(qvVector(0, 10, 0));
    ASSERT_EQ(blastSoundCopies(), 1);
    SoundSource* copy = blastSoundCopy(0);
    EXPECT_EQ(copy->name, "Copy Sound");
    EXPECT_EQ(copy->sound, 7);
    EXPECT_FALSE(copy->loop);
    // Quiet (the sound is off here): the same copy serves again.
    blast.play(qvVector(0, 10, 0));
    EXPECT_EQ(blastSoundCopies(), 1);
    // While every copy sounds a new one is made, up to the limit; then the
    // oldest makes way.
    for (int i = 0; i < kBlastSoundCopies + 3; ++i) {
        for (int k = 0; k < blastSoundCopies(); ++k) blastSoundCopy(k)->playing = 1;
        blast.play(qvVector(0, 10, 0));
    }
    EXPECT_EQ(blastSoundCopies(), kBlastSoundCopies);
    for (int k = 0; k < blastSoundCopies(); ++k) blastSoundCopy(k)->playing = 0;
    releaseBlastSounds();
    EXPECT_EQ(blastSoundCopies(), 0);
    EXPECT_EQ(blastSoundCopy(0), nullptr);
}

TEST_F(BlastSoundTest, AWorldPointIsHeardInTheCameraFrame) {
    static qvVector heard;
    observeBlastSounds([](const char*, const qvVector& at) { heard = at; });
    NetSystemBase room;
    matrixToPosAngles(translationMatrix(10, 5, 0), room.x, room.y, room.z, room.yaw, room.pitch, room.roll);
    playBlastSound(&room, "blowkapot3Sound", qvVector(10, 25, 0));
    EXPECT_NEAR(length(heard - qvVector(0, 20, 0)), 0, 1e-4);
    observeBlastSounds(nullptr);
}

}  // namespace
