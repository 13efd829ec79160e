// The base of the animated effects: the quad under the sort node, the
// pictures played once and held, the life, the growing and the age fade,
// and the drawing as one billboard.
#include "effects/motion_texture.h"

#include <gtest/gtest.h>

#include "animated_fixture.h"
#include "effects/smoke_effects.h"
#include "render/material.h"

namespace {

using animated_test::AnimatedRoom;
using animated_test::near;

float width(const motionTexture& e) {
    return e.sprite.cornerX(1) - e.sprite.cornerX(0);
}
float height(const motionTexture& e) {
    return e.sprite.cornerY(2) - e.sprite.cornerY(0);
}

class MotionTextureTest : public ::testing::Test {
protected:
    AnimatedRoom r;
    const MaterialFamily& smoke = effectMaterials.smoke;
};

TEST_F(MotionTextureTest, AnEffectHangsVisibleUnderTheSortNodeAndLeavesIt) {
    SmokePuff* puff =
        smokePool->take(r.room.get(), qvVector(1, 2, 3), qvVector(), smoke.materials, smoke.count, 2.0f);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(r.sort->childList(0), static_cast<qvNode*>(puff));
    EXPECT_FALSE(puff->hidden());
    EXPECT_EQ(puff->getType(), ntSpriteSet);
    EXPECT_TRUE(near(puff->position, qvVector(1, 2, 3)));
    EXPECT_EQ(puff->sprite.record.materialOverride, smoke.materials[0]);
    // The unit square's corners and texture coordinates as built.
    EXPECT_EQ(puff->sprite.cornerX(0), -0.5f);
    EXPECT_EQ(puff->sprite.cornerY(2), 0.5f);
    EXPECT_EQ(puff->sprite.u(1), 1.0f);
    EXPECT_EQ(puff->sprite.v(2), 0.0f);
    returnToPool(puff);
    EXPECT_EQ(r.sort->childList(0), nullptr);
    EXPECT_EQ(smokePool->usedCount(), 0);
}

TEST_F(MotionTextureTest, ASmokePuffGrowsFromOneToFiveAndFadesToPointEight) {
    SmokePuff* puff =
        smokePool->take(r.room.get(), qvVector(), qvVector(), smoke.materials, smoke.count, 1.0f);
    ASSERT_NE(puff, nullptr);
    // At birth: size 1, opaque.
    puff->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(width(*puff), 1);
    EXPECT_FLOAT_EQ(puff->currentPicture()->transparency, 0);
    // Ten frames of 0.1 s: the age reaches the life.
    for (int i = 0; i < 10; ++i) puff->update();
    EXPECT_FALSE(puff->finished());
    puff->update();
    EXPECT_FLOAT_EQ(width(*puff), 5);
    EXPECT_FLOAT_EQ(height(*puff), 5);
    puff->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(puff->currentPicture()->transparency, 0.8f);
    // The last picture is held.
    EXPECT_EQ(puff->frame, smoke.count - 1);
    EXPECT_EQ(puff->currentPicture(), smoke.materials[smoke.count - 1]);
    returnToPool(puff);
}

TEST_F(MotionTextureTest, FinishedOnTheFirstStepPastItsLifeAndOlderOnlyUntilThen) {
    SmokeTrailPuff* puff =
        smokeTrailPool->take(r.room.get(), qvVector(), qvVector(), 1.0f, 2.0f, smoke.materials, smoke.count);
    ASSERT_NE(puff, nullptr);
    puff->elapsed = puff->life;  // exactly at its life: one more frame
    puff->update();
    EXPECT_FALSE(puff->finished());
    EXPECT_FLOAT_EQ(puff->elapsed, puff->life + 0.1f);
    puff->update();
    EXPECT_TRUE(puff->finished());
    EXPECT_FLOAT_EQ(puff->elapsed, puff->life + 0.1f);
    // The UnManager destroys it at the end of its run.
    r.frame();
    EXPECT_EQ(smokeTrailPool->usedCount(), 0);
}

TEST_F(MotionTextureTest, EachPictureOnceOverTheLifeOrLoopedWhenNotHeld) {
    SmokePuff* puff = smokePool->take(r.room.get(), qvVector(), qvVector(), smoke.materials, 4, 0.4f);
    ASSERT_NE(puff, nullptr);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        puff->update();
        shown.push_back(puff->frame);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    puff->playFlags = 0;
    puff->elapsed = 0.5f;
    puff->update();
    EXPECT_EQ(puff->frame, 1);  // 5 pictures in: looped to the second
    returnToPool(puff);
}

TEST_F(MotionTextureTest, DrawnAsOneBillboardUnlessOutsideTheViewOrHidden) {
    r.seeFrom(qvVector(0, -20, 0));
    SmokePuff* puff =
        smokePool->take(r.room.get(), qvVector(), qvVector(), smoke.materials, smoke.count, 1.0f);
    ASSERT_NE(puff, nullptr);
    r.view.gfx.clearLines();
    EXPECT_EQ(puff->render(0, r.view.context.get()), 1);
    EXPECT_EQ(r.view.gfx.count("drawPrimitive TriangleFan"), 1) << r.view.gfx.text();
    // Behind the camera: rejected.
    puff->position = qvVector(0, -60, 0);
    r.view.gfx.clearLines();
    EXPECT_EQ(puff->render(0, r.view.context.get()), 0);
    EXPECT_EQ(r.view.gfx.count("drawPrimitive"), 0);
    puff->position = qvVector();
    puff->setShown(false);
    EXPECT_EQ(puff->render(0, r.view.context.get()), 0);
    returnToPool(puff);
}

}  // namespace
