// The effect pools of a room: 500 of each, the blast pieces stepped before
// the trail puffs they lay, a second entry replacing every pool, and
// nothing taken once the room's tasks (and so its pools) are gone.
#include "effects/effect_pools.h"

#include <gtest/gtest.h>

#include <vector>

#include "animated_fixture.h"
#include "effects/spawners.h"

namespace {

using animated_test::AnimatedRoom;

TEST(EffectPoolsTest, FiveHundredOfEachThenNothing) {
    AnimatedRoom r;
    const MaterialFamily& smoke = effectMaterials.smoke;
    std::vector<SmokePuff*> taken;
    for (int i = 0; i < 500; ++i) {
        SmokePuff* p =
            smokePool->take(r.room.get(), qvVector(), qvVector(), smoke.materials, smoke.count, 1.0f);
        ASSERT_NE(p, nullptr) << i;
        taken.push_back(p);
    }
    EXPECT_EQ(smokePool->take(r.room.get(), qvVector(), qvVector(), smoke.materials, smoke.count, 1.0f),
              nullptr);
    EXPECT_EQ(r.children(), 500);
    // Every pool of the room is registered with its manager, the blast pool
    // first.
    UnManager* manager = effectUnManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->poolCount(), 15);
    EXPECT_EQ(manager->pool(0), blastPool);
    EXPECT_EQ(manager->pool(1), vapourPool);
    EXPECT_EQ(manager->pool(12), groundDustPool);
    for (int i = 0; i < manager->poolCount(); ++i) EXPECT_EQ(manager->pool(i)->capacity(), 500);
    EXPECT_EQ(manager->priority(), 15);
}

TEST(EffectPoolsTest, TrailPuffsAreSteppedInTheFrameTheyAreLaid) {
    AnimatedRoom r;
    ASSERT_NE(blastPool->take(r.room.get(), qvVector(), qvVector(10, 0, 1), 0.25f,
                              effectMaterials.smoke.materials, 1),
              nullptr);
    r.frame();
    ASSERT_EQ(smokeTrailPool->usedCount(), 10);
    for (PooledObject* o = smokeTrailPool->firstUsed(); o; o = smokeTrailPool->nextUsed(o))
        EXPECT_FLOAT_EQ(static_cast<SmokeTrailPuff*>(o)->elapsed, 0.1f);
}

TEST(EffectPoolsTest, ASecondEntryReplacesEveryPoolAndTheFirstRoomsEffectsAreGone) {
    AnimatedRoom r;
    spawnSmokePuff(qvVector(), qvVector());
    EXPECT_EQ(smokeCloudPool->usedCount(), 1);
    EXPECT_EQ(r.children(), 1);
    // Leaving the room releases its tasks: the pools go, the globals with them.
    r.room = std::make_unique<NetSystemBase>();
    EXPECT_EQ(smokePool, nullptr);
    EXPECT_EQ(effectUnManager(), nullptr);
    EXPECT_EQ(r.children(), 0);
    // A spawner between rooms skips its pieces.
    spawnSmokePuff(qvVector(), qvVector());
    spawnCarParts(qvVector(), qvVector(0, 1, 0), qvVector(), 1, 5, 0.3f, false);
    EXPECT_EQ(r.children(), 0);
    roomEffects().room = r.room.get();
    createEffectPools(r.room.get());
    EXPECT_NE(effectUnManager(), nullptr);
    EXPECT_NE(smokePool, nullptr);
    EXPECT_EQ(smokeCloudPool->usedCount(), 0);
}

TEST(EffectPoolsTest, NothingIsMadeWithoutARoom) {
    AnimatedRoom r;
    r.room.reset();
    createEffectPools(nullptr);
    EXPECT_EQ(effectUnManager(), nullptr);
    EXPECT_EQ(dustPool, nullptr);
}

}  // namespace
