// The spawners: how many sparks, the spread of car parts (also along −x),
// burning by its intensity, dust only in dry weather and within the room's
// limit, wheel vapour only on wet roads, the blast pieces' pick of a car
// part, fire bursts, and the wind's leaves and ground dust.
#include "effects/spawners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animated_fixture.h"
#include "effects_fixture.h"
#include "render/material.h"

namespace {

using animated_test::AnimatedRoom;
using animated_test::near;

// The emitter is installed as a plain function, which cannot carry state of its own, so its last
// call is kept in these globals. A count of -1 means that no call came, since 0 is a count that
// spawnSparks does pass on.
qvVector emittedAt;
qvVector emittedAlong;
int emittedCount = -1;
void recordEmit(const qvVector& p, const qvVector& d, int n) {
    emittedAt = p;
    emittedAlong = d;
    emittedCount = n;
}

// Puts the recorder in place of the real spark emitter for the length of each test, so that spark
// counts can be read without a spark system. The destructor takes it out again because the hook is
// global.
class SpawnersTest : public ::testing::Test {
protected:
    SpawnersTest() { installSparkEmitter(&recordEmit); }
    ~SpawnersTest() override { installSparkEmitter(nullptr); }
    AnimatedRoom r;
};

TEST_F(SpawnersTest, SparksFollowTheDirectionsLengthUpToAHundred) {
    struct Case {
        float length;
        int sparks;
    };
    // The count is six times the length, cut to a whole number and held at 100: 20 gives 120 and
    // so 100, 0.1 gives 0.6 and so 0, 16.6 gives 99.6 and so 99. The 0 also shows that the emitter
    // is called for an empty burst, as the count was 60 before it.
    for (const Case c : {Case{20, 100}, Case{10, 60}, Case{0.1f, 0}, Case{16.6f, 99}}) {
        spawnSparks(qvVector(1, 2, 3), qvVector(0, c.length, 0), false);
        EXPECT_EQ(emittedCount, c.sparks) << c.length;
    }
    EXPECT_TRUE(near(emittedAt, qvVector(1, 2, 3)));
    // Back to the mark for no call, so that the check below can tell a skipped emission from one
    // with no sparks.
    emittedCount = -1;
    effectSwitches.sparks2Switch = 0;
    spawnSparks2(qvVector(), qvVector(0, 10, 0), false);
    EXPECT_EQ(emittedCount, -1);
}

TEST_F(SpawnersTest, CarPartsSpreadAcrossTheirDirectionAlongEitherSignOfX) {
    EXPECT_EQ(carPartPool->usedCount(), 0);
    for (const qvVector& direction : {qvVector(1, 0, 0), qvVector(-1, 0, 0), qvVector(0, -1, 0)}) {
        qvVector p1, p2;
        spreadAxes(direction, p1, p2);
        EXPECT_NEAR(length(p1), 1, 1e-5);
        EXPECT_NEAR(length(p2), 1, 1e-5);
        EXPECT_NEAR(dot(p1, direction), 0, 1e-5);
    }
    // Straight up, the reference is X.
    qvVector p1, p2;
    // The direction is 2 long, yet the axis comes out with length 1.
    spreadAxes(qvVector(0, 0, 2), p1, p2);
    EXPECT_TRUE(near(p1, qvVector(0, 1, 0)));
    spawnCarParts(qvVector(), qvVector(-1, 0, 0), qvVector(), 10, 20, 0.3f, false);
    ASSERT_EQ(carPartPool->usedCount(), 20);
    float spread = 0;
    for (PooledObject* o = carPartPool->firstUsed(); o; o = carPartPool->nextUsed(o)) {
        const qvVector& v = static_cast<CarPartPiece*>(o)->velocity;
        // The pieces were given no velocity of their own and fly across a direction along x, so
        // nothing may be left in x.
        EXPECT_NEAR(v.x, 0, 1e-5);
        spread += std::fabs(v.y) + std::fabs(v.z);
        // The corner lies half a width from the middle. The width may differ from 0.3 by about a
        // tenth.
        EXPECT_NEAR(static_cast<CarPartPiece*>(o)->sprite.cornerX(1) * 2, 0.3f, 0.031f);
    }
    // The sum over 20 pieces asks for more than 1 each on average, which axes shrunk to nothing
    // would not reach.
    EXPECT_GT(spread, 20.0f);
}

TEST_F(SpawnersTest, BurningByItsIntensity) {
    struct Case {
        float intensity;
        int vapour, smoke, flames;
    };
    // 0.39: nothing; 0.4: t = 0 < r, vapour; 1.0: t = 1 never exceeded,
    // smoke, and a flame above 0.7.
    for (const Case c : {Case{0.39f, 0, 0, 0}, Case{0.4f, 1, 0, 0}, Case{1.0f, 1, 1, 1}}) {
        spawnBurning(qvVector(), qvVector(0, 0, 1), c.intensity);
        EXPECT_EQ(vapourPool->usedCount(), c.vapour) << c.intensity;
        EXPECT_EQ(smokePool->usedCount(), c.smoke) << c.intensity;
        EXPECT_EQ(flamePool->usedCount(), c.flames) << c.intensity;
    }
    // The flame rises more slowly than the smoke.
    auto* f = static_cast<FlamePuff*>(flamePool->firstUsed());
    // The direction's z is 1, so the flame keeps 0.8 of it.
    EXPECT_FLOAT_EQ(f->velocity.z, 0.8f);
    EXPECT_FLOAT_EQ(f->life, 0.75f);
}

TEST_F(SpawnersTest, NoDustInRainOrOnWetRoadsAndNeverPastTheRoomsLimit) {
    effects_test::StillWeather weather;
    weather.setLevel(0.9);
    // Many tries, because a single call that makes no dust would prove little.
    for (int i = 0; i < 50; ++i) spawnDust(qvVector(), qvVector(1, 0, 0), 1);
    EXPECT_EQ(dustPool->usedCount(), 0);
    weather.setLevel(0.1);
    // The rain level is low by now, so a trace of water on the road is the one thing left to hold
    // the dust back.
    weather.weather->roadWetness = 0.01f;
    for (int i = 0; i < 50; ++i) spawnDust(qvVector(), qvVector(1, 0, 0), 1);
    EXPECT_EQ(dustPool->usedCount(), 0);
    weather.weather->roadWetness = 0;
    for (int i = 0; i < 50; ++i) spawnDust(qvVector(), qvVector(1, 0, 0), 1);
    EXPECT_GT(dustPool->usedCount(), 0);
    // At 0.1 s a frame the room allows trunc(200 × 10 × 0.05) = 100.
    for (int i = 0; i < 500; ++i) spawnDust(qvVector(), qvVector(1, 0, 0), 1);
    // The 500 further tries go far beyond the limit, so the count must stop exactly at it.
    EXPECT_EQ(DustPuff::liveCount, 100);
    EXPECT_EQ(DustPuff::sharedLife, 3.0f);
}

// Each refused call has one condition against it, in turn the road, the cover and the speed, and
// the final call has none. A new condition in the spawner needs its own step here, or the last
// call may stop making anything.
TEST_F(SpawnersTest, WheelVapourOnlyOnWetRoadsFastEnoughAndNotUnderCover) {
    effects_test::StillWeather weather;
    VapourTrailRecord rec;
    rec.position = qvVector(0, 0, 1);
    rec.velocity = qvVector(0, 10, 0);
    rec.offset = qvVector(1, 0, 0);
    rec.flags = kVapourTrailSprays;
    rec.size = 1;
    weather.weather->roadWetness = 0.1f;
    spawnVapourTrail(rec);
    EXPECT_EQ(wheelVapourCloudPool->usedCount(), 0);
    weather.weather->roadWetness = 0.5f;
    r.link.cover = 1;
    spawnVapourTrail(rec);
    EXPECT_EQ(wheelVapourCloudPool->usedCount(), 0);
    r.link.cover = 0;
    rec.velocity = qvVector(0, 4.9f, 0);
    spawnVapourTrail(rec);
    EXPECT_EQ(wheelVapourCloudPool->usedCount(), 0);
    rec.velocity = qvVector(0, 10, 0);
    spawnVapourTrail(rec);
    ASSERT_EQ(wheelVapourCloudPool->usedCount(), 1);
    ASSERT_EQ(wheelVapourPuffPool->usedCount(), 1);
    auto* cloud = static_cast<WheelVapourCloud*>(wheelVapourCloudPool->firstUsed());
    auto* puff = static_cast<WheelVapourPuff*>(wheelVapourPuffPool->firstUsed());
    // The expected numbers share the factor 0.862069: the rise above z = 1 is one times it, the
    // cloud's width half of three times it and the puff's width five times it. The puff also
    // stands 0.15 along the offset, while the cloud does not move sideways.
    EXPECT_TRUE(near(cloud->position, qvVector(0, 0, 1.862069f)));
    EXPECT_TRUE(near(puff->position, qvVector(0.15f, 0, 1.862069f)));
    EXPECT_FLOAT_EQ(cloud->startWidth, 0.5f * 2.586207f);
    EXPECT_FLOAT_EQ(puff->startWidth, 4.310345f);
    EXPECT_EQ(cloud->frames[0], effectMaterials.vapour.materials[effectMaterials.vapour.count - 1]);
}

TEST_F(SpawnersTest, ABlastPiecesCarPartIsNeverOnePastTheFamily) {
    // A seed whose second draw is the generator's largest value: r = 1.
    unsigned seed = 0;
    // With r = 1 a plain product of r and the family's count would point one past the last part,
    // so the test needs a seed that really draws the largest value. This relies on the spawner
    // using its second draw for the part; if the order of its draws changes, the seed no longer
    // reaches the edge.
    for (;; ++seed) {
        platform::crtSrand(seed);
        platform::crtRand();
        if (platform::crtRand() == platform::kCrtRandMax) break;
    }
    // The search has used up both draws, so the seed is set again to replay them inside the
    // spawner.
    platform::crtSrand(seed);
    spawnBlastBurst(qvVector(), qvVector(0, 0, 3));
    ASSERT_EQ(blastPool->usedCount(), 1);
    auto* piece = static_cast<BlastPiece*>(blastPool->firstUsed());
    const MaterialFamily& parts = effectMaterials.carParts;
    EXPECT_EQ(piece->frames, parts.materials + parts.count - 1);
    EXPECT_EQ(piece->trail, 0);
}

TEST_F(SpawnersTest, FireBurstsAndTheBlastFire) {
    spawnFireBurst(qvVector(), qvVector(0, 0, 2), false);
    // Each of the five puffs may be vapour or smoke by chance, so just the sum is certain.
    EXPECT_EQ(vapourPool->usedCount() + smokePool->usedCount(), 5);
    const int smoke = smokePool->usedCount();
    spawnBlastFire(qvVector(), qvVector(), 1, 3, 4, 2, 2);
    ASSERT_EQ(smokePool->usedCount(), smoke + 1);
    // The pool hands out its newest object first, so this is the blast's puff and not one left
    // from the burst.
    auto* puff = static_cast<SmokePuff*>(smokePool->firstUsed());
    EXPECT_EQ(puff->frames, effectMaterials.fire.materials);
    EXPECT_EQ(puff->braking, 4.0f);
    EXPECT_EQ(puff->life, 2.0f);
    // Just the last argument differs from the call above, 3 in place of 2, and with it no puff is
    // made.
    spawnBlastFire(qvVector(), qvVector(), 1, 3, 4, 2, 3);
    EXPECT_EQ(smokePool->usedCount(), smoke + 1);
}

TEST_F(SpawnersTest, TheWindLiftsLeavesAndDustButNoLeavesBySeaOrInTownModules) {
    r.link.hasVehicle = true;
    r.link.vehicle.velocity = qvVector(5, 0, 0);
    qvModule street("tr_street");
    qvModule field("fi_field");
    r.link.vehicle.module = &field;
    spawnWindDust(qvVector(), qvVector(0, 1, 0), qvVector(), 2, 40, 0.1f, 2.0f, 0.7f, true, true);
    EXPECT_EQ(leafPool->usedCount(), 40);
    ASSERT_GT(groundDustPool->usedCount(), 0);
    auto* g = static_cast<GroundDust*>(groundDustPool->firstUsed());
    EXPECT_EQ(g->transparency, 0.7f);
    EXPECT_EQ(g->swirlRate, 2.0f);
    // The start width varies by about a tenth around 7.5.
    EXPECT_NEAR(g->startWidth, 7.5f, 0.76f);
    EXPECT_EQ(g->frames, effectMaterials.dust.materials + effectMaterials.dust.count - 2);
    EXPECT_EQ(static_cast<WindLeaf*>(leafPool->firstUsed())->swirlRate, 2.0f);
    // The same call over a module whose name starts with tr_ adds no leaves; the 40 counted below
    // are those lifted over the field.
    r.link.vehicle.module = &street;
    spawnWindDust(qvVector(), qvVector(0, 1, 0), qvVector(), 2, 40, 0.1f, 2.0f, 0.7f, true, true);
    EXPECT_EQ(leafPool->usedCount(), 40);
}

}  // namespace
