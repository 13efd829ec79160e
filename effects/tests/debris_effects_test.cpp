// The pieces: explosion pieces and their smoke trails, car parts falling
// under gravity, dust kept within its height, leaves and ground dust, and
// the dust colours by the light of the day.
#include "effects/debris_effects.h"

#include <gtest/gtest.h>

#include "animated_fixture.h"
#include "render/material.h"
#include "terrain/landscape_inputs.h"

namespace {

using animated_test::AnimatedRoom;
using animated_test::near;

class DebrisEffectsTest : public ::testing::Test {
protected:
    ~DebrisEffectsTest() override { landscapeInputs = LandscapeInputs{}; }
    BlastPiece* blast(const qvVector& velocity) {
        return blastPool->take(r.room.get(), qvVector(0, 0, 5), velocity, 0.25f,
                               effectMaterials.smoke.materials, 1);
    }
    AnimatedRoom r;
};

TEST_F(DebrisEffectsTest, ABlastPieceLaysATrailPuffEveryTenthOfItsWay) {
    // Moving 1.0 in a frame (10 m/s at 0.1 s): ten puffs, the first at the
    // frame's start position with size S, the last 0.25.
    BlastPiece* piece = blast(qvVector(10, 0, 0.181f));
    ASSERT_NE(piece, nullptr);
    piece->update();
    ASSERT_EQ(smokeTrailPool->usedCount(), 10);
    std::vector<SmokeTrailPuff*> puffs;
    for (PooledObject* o = smokeTrailPool->firstUsed(); o; o = smokeTrailPool->nextUsed(o))
        puffs.insert(puffs.begin(), static_cast<SmokeTrailPuff*>(o));  // the list is newest first
    const float p = (0.75f - 0.1f) * 1.3333334f;
    const float s = 2 * (1 - p) + 0.25f * p;
    EXPECT_TRUE(near(puffs.front()->position, qvVector(0, 0, 5)));
    EXPECT_NEAR(puffs.front()->startWidth, s, 1e-5);
    EXPECT_NEAR(puffs.back()->startWidth, 0.25f, 1e-5);
    EXPECT_NEAR(puffs[5]->position.x, 0.5f, 1e-4);
    EXPECT_EQ(puffs[3]->endWidth, 2.0f);
    // Under 0.1 in a frame: none.
    BlastPiece* slow = blast(qvVector(0.9f, 0, 0.2f));
    ASSERT_NE(slow, nullptr);
    slow->update();
    EXPECT_EQ(smokeTrailPool->usedCount(), 10);
    // A piece whose trail is off lays none.
    BlastPiece* quiet = blast(qvVector(10, 0, 1));
    quiet->trail = 0;
    quiet->update();
    EXPECT_EQ(smokeTrailPool->usedCount(), 10);
}

TEST_F(DebrisEffectsTest, ABlastPieceEndsWhenItDropsBelowItsStartHeight) {
    // Rising more slowly than 1.81 × dt: it ends in its first step.
    BlastPiece* sinking = blast(qvVector(0, 0, 0.1f));
    ASSERT_NE(sinking, nullptr);
    sinking->update();
    EXPECT_TRUE(sinking->finished());
    BlastPiece* rising = blast(qvVector(0, 0, 1.0f));
    int steps = 0;
    while (!rising->finished() && steps < 100) {
        rising->update();
        ++steps;
    }
    EXPECT_LT(rising->position.z, 5.0f);
    EXPECT_EQ(steps, 11);  // up and down again under 1.81 m/s²
    EXPECT_EQ(rising->sprite.record.materialOverride, effectMaterials.smoke.materials[0]);
}

TEST_F(DebrisEffectsTest, ACarPartFallsWithTheFullDtSquaredTermAndKeepsItsPicture) {
    const MaterialFamily& parts = effectMaterials.carParts;
    CarPartPiece* part = carPartPool->take(r.room.get(), qvVector(0, 0, 10), qvVector(1, 0, 0), 0.3f,
                                           parts.materials, parts.count);
    ASSERT_NE(part, nullptr);
    const MaterialRecord* shown = part->sprite.record.materialOverride;
    EXPECT_GE(part->startFrame, 0);
    EXPECT_LT(part->startFrame, parts.count);
    part->update();
    EXPECT_NEAR(part->position.z, 10 - 9.81f * 0.01f, 1e-5);
    EXPECT_NEAR(part->velocity.z, -0.981f, 1e-5);
    EXPECT_NEAR(part->position.x, 0.1f, 1e-6);
    for (int i = 0; i < 29; ++i) part->update();
    EXPECT_EQ(part->sprite.record.materialOverride, shown);
    EXPECT_FALSE(part->finished());
    part->update();
    part->update();
    EXPECT_TRUE(part->finished());  // its life of 3 s is over
}

TEST_F(DebrisEffectsTest, DustStaysBetweenAThirdAndThreeQuartersOfItsHeightAndIsCounted) {
    const MaterialFamily& dust = effectMaterials.dust;
    const int before = DustPuff::liveCount;
    DustPuff* puff = dustPool->take(r.room.get(), qvVector(0, 0, 2), qvVector(0, 0, -5), 1.0f, 2.0f,
                                    dust.materials, dust.count, 1, 3.0f);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(DustPuff::liveCount, before + 1);
    EXPECT_EQ(puff->colour, 253);
    puff->update();
    EXPECT_GE(puff->position.z, 2 + puff->startHeight / 3 - 1e-4f);
    for (int i = 0; i < 5; ++i) puff->velocity = qvVector(0, 0, 50), puff->update();
    const float h = puff->sprite.cornerY(2) - puff->sprite.cornerY(0);
    EXPECT_LE(puff->position.z, 2 + 0.75f * h + 1e-4f);
    EXPECT_FLOAT_EQ(puff->sprite.cornerX(1) - puff->sprite.cornerX(0), 2 * h);
    // Every puff takes the shared life on its step.
    DustPuff::setSharedLife(0.2f);
    puff->update();
    EXPECT_EQ(puff->life, 0.2f);
    DustPuff::setSharedLife(3.0f);
    // The puff tints the shared material for its own drawing only: the
    // next effect of the family finds it untinted.
    puff->render(0, r.view.context.get());
    EXPECT_EQ(puff->currentPicture()->flags & kMaterialUseColour, 0u);
    EXPECT_EQ(puff->currentPicture()->colourIndex, 253);
    returnToPool(puff);
    EXPECT_EQ(DustPuff::liveCount, before);
    // A type outside 0 … 2 takes the first colour.
    DustPuff* odd =
        dustPool->take(r.room.get(), qvVector(), qvVector(), 1.0f, 2.0f, dust.materials, dust.count, 7, 3.0f);
    EXPECT_EQ(odd->colour, 252);
    returnToPool(odd);
}

TEST_F(DebrisEffectsTest, ALeafSwirlsAboveItsOriginEndsWhenStoppedAndIsGreyByTheLight) {
    const MaterialFamily& leaves = effectMaterials.leaves;
    WindLeaf* leaf =
        leafPool->take(r.room.get(), qvVector(), qvVector(0.2f, 0, 0), 0.5f, leaves.materials, leaves.count);
    ASSERT_NE(leaf, nullptr);
    leaf->swirlRate = 3;
    leaf->update();
    EXPECT_GE(leaf->position.z, 0.25f);
    EXPECT_FLOAT_EQ(leaf->swirlPhase, 0.3f);
    // 3 m/s² brakes 0.2 m/s to a stop within the frame: its life ends.
    leaf->update();
    EXPECT_EQ(leaf->life, 0.0f);
    EXPECT_TRUE(leaf->finished());
    landscapeInputs.sceneLight = 0.5f;
    leaf->render(0, r.view.context.get());
    EXPECT_EQ(r.world.palette.rgb()[3 * kLeafGreyEntry], static_cast<int>(255 * 0.375f));
    EXPECT_EQ(leaf->currentPicture()->colourIndex, kLeafGreyEntry);
    EXPECT_EQ(leaf->currentPicture()->flags & kMaterialUseColour, 0u);
    returnToPool(leaf);
}

TEST_F(DebrisEffectsTest, GroundDustDrawsInADustColourAtItsTransparency) {
    const MaterialFamily& dust = effectMaterials.dust;
    GroundDust* g =
        groundDustPool->take(r.room.get(), qvVector(), qvVector(3, 0, 0), 10.0f, dust.materials, 1, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_GE(g->colour, 252);
    EXPECT_LE(g->colour, 254);
    g->transparency = 0.7f;
    g->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(dust.materials[0]->transparency, 0.7f);
    EXPECT_EQ(dust.materials[0]->colourIndex, g->colour);
    EXPECT_EQ(dust.materials[0]->flags & kMaterialUseColour, 0u);
    returnToPool(g);
}

TEST_F(DebrisEffectsTest, TheDustColoursFollowTheLightEveryFrame) {
    startDustColor(r.room.get());
    landscapeInputs.sceneLight = 1;
    r.frame();  // its first run comes a frame later
    r.frame();
    EXPECT_EQ(r.world.palette.rgb()[3 * 252], static_cast<int>(189 * 0.75f));
    EXPECT_EQ(r.world.palette.rgb()[3 * 254 + 1], static_cast<int>(152 * 0.75f));
    landscapeInputs.sceneLight = 0;
    r.frame();
    for (int entry : kDustColourEntries)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r.world.palette.rgb()[3 * entry + c], 0);
}

}  // namespace
