// The puffs: leash and braking, the cloud that rises once stopped, the
// flame's fade and spiral, steam's drift and rise, and the wheel vapours'
// tint of the rain's colour.
#include "effects/smoke_effects.h"

#include <gtest/gtest.h>

#include "animated_fixture.h"
#include "render/material.h"

namespace {

using animated_test::AnimatedRoom;
using animated_test::near;

class SmokeEffectsTest : public ::testing::Test {
protected:
    AnimatedRoom r;
    const MaterialFamily& smoke = effectMaterials.smoke;
    const MaterialFamily& vapour = effectMaterials.vapour;
};

TEST_F(SmokeEffectsTest, CarriedPastItsLeashItBrakesHardAndStopsInsteadOfReversing) {
    SmokePuff* puff =
        smokePool->take(r.room.get(), qvVector(), qvVector(9, 0, 0), smoke.materials, smoke.count, 10.0f);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->braking, 3.0f);
    puff->position = qvVector(16, 0, 0);
    puff->update();
    EXPECT_EQ(puff->braking, 20.0f);
    // 2 m/s less a frame: from 7 m/s the fourth frame would reverse it, so
    // it stops there instead.
    for (int i = 0; i < 4; ++i) puff->update();
    EXPECT_EQ(puff->braking, 0.0f);
    EXPECT_TRUE(near(puff->velocity, qvVector()));
    returnToPool(puff);
}

TEST_F(SmokeEffectsTest, AStoppedCloudRisesAtHalfAMetreASecond) {
    // Stopped sideways from its first step on, whatever its vertical speed.
    SmokeCloud* cloud = smokeCloudPool->take(r.room.get(), qvVector(0, 0, 1), qvVector(0, 0, -3), 1.0f,
                                             smoke.materials, smoke.count);
    ASSERT_NE(cloud, nullptr);
    cloud->braking = 0;
    cloud->update();
    EXPECT_EQ(cloud->velocity.z, 0.5f);
    EXPECT_NEAR(cloud->position.z, 1.05f, 1e-5);
    // One moving sideways brakes until it stops, then rises.
    SmokeCloud* moving = smokeCloudPool->take(r.room.get(), qvVector(), qvVector(0.5f, 0, 0), 2.0f,
                                              smoke.materials, smoke.count);
    ASSERT_NE(moving, nullptr);
    EXPECT_FLOAT_EQ(moving->sprite.cornerX(1) * 2, 1.0f);  // starts at half its size
    moving->update();
    moving->update();
    EXPECT_EQ(moving->velocity.x, 0.0f);
    EXPECT_EQ(moving->velocity.z, 0.5f);
    returnToPool(cloud);
    returnToPool(moving);
}

TEST_F(SmokeEffectsTest, AFlameFadesFromPointTwoAndSpiralsAcrossItsWay) {
    FlamePuff* flame =
        flamePool->take(r.room.get(), qvVector(), qvVector(0, 1, 0), effectMaterials.fire.materials,
                        effectMaterials.fire.count, 0.5f, 1.0f);
    ASSERT_NE(flame, nullptr);
    EXPECT_FLOAT_EQ(flame->sprite.cornerX(1) * 2, 0.5f);
    EXPECT_FLOAT_EQ(flame->endWidth, 2.5f);
    // The spiral's offset lies across the velocity.
    EXPECT_TRUE(near(flame->spiralOffset, qvVector(0.01f, 0, 0)));
    EXPECT_LE(std::fabs(flame->spiralRate), 10.995574f);
    flame->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(flame->currentPicture()->transparency, 0.2f);
    EXPECT_EQ(flame->currentPicture()->flags & kMaterialUseColour, 0u);
    flame->elapsed = 1.0f;
    flame->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(flame->currentPicture()->transparency, 0.8f);
    returnToPool(flame);
}

TEST_F(SmokeEffectsTest, SteamDriftsSidewaysOnceAfterItsTenthPictureAndRisesFromTheFourteenth) {
    SteamPuff* steam = steamPool->take(r.room.get(), qvVector(), 1.0f, smoke.materials, smoke.count);
    ASSERT_NE(steam, nullptr);
    EXPECT_FLOAT_EQ(steam->sprite.reach(), 0.0f);  // it grows from nothing
    steam->frame = 11;
    steam->update();
    ASSERT_TRUE(steam->drifting);
    const qvVector sideways = steam->velocity;
    EXPECT_LE(std::fabs(sideways.x), 0.25f);
    EXPECT_EQ(sideways.z, 0.0f);
    steam->frame = 12;
    steam->update();
    EXPECT_TRUE(near(steam->velocity, sideways));
    steam->frame = 14;
    steam->update();
    EXPECT_EQ(steam->velocity.z, 1.0f);
    // The square rule: at half its life, three quarters of its end size.
    steam->elapsed = 0.64f;
    steam->frame = 0;
    steam->update();
    EXPECT_NEAR(steam->sprite.cornerX(1) * 2, 3.0f, 1e-4);
    returnToPool(steam);
}

TEST_F(SmokeEffectsTest, WheelVapoursTakeTheRainsColourPalerAndLeaveTheirMaterialAsFound) {
    MaterialRecord* const* last = vapour.materials + (vapour.count - 1);
    WheelVapourCloud* cloud = wheelVapourCloudPool->take(r.room.get(), qvVector(), qvVector(10, 0, 0),
                                                         qvVector(2, 0, 0), 1.0f, last, 1);
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(near(cloud->velocity, qvVector(8, 0, 0)));
    EXPECT_EQ(cloud->braking, 15.0f);
    cloud->render(0, r.view.context.get());
    const MaterialRecord& m = **last;
    EXPECT_FLOAT_EQ(m.transparency, 0.76f);
    EXPECT_EQ(m.colourIndex, kWheelVapourEntry);
    EXPECT_EQ(m.flags & kMaterialUseColour, 0u);
    // The rain's grey 100 (lightness 0.39) made lighter by 0.375.
    const uint8_t* rgb = r.world.palette.rgb();
    EXPECT_EQ(rgb[3 * 251], rgb[3 * 245]);
    EXPECT_NEAR(rgb[3 * 251], static_cast<int>((100 / 255.0f + 0.375f) * 255), 1);
    EXPECT_GT(rgb[3 * 247], rgb[3 * 246]);
    EXPECT_LT(rgb[3 * 248], rgb[3 * 251]);

    WheelVapourPuff* puff = wheelVapourPuffPool->take(r.room.get(), qvVector(), qvVector(10, 0, 0),
                                                      qvVector(2, 0, 0), 2.0f, last, 1);
    ASSERT_NE(puff, nullptr);
    r.world.palette.setEntry(245, 1, 2, 3);
    puff->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(m.transparency, 0.81f);
    EXPECT_EQ(rgb[3 * 245], 1);  // the puff writes entry 251 only
    returnToPool(cloud);
    returnToPool(puff);
}

}  // namespace
