// Lamp glows and noise: the glow size by distance, height and facing, the
// two flares a lamp gets, the noise target of a lamp's place, and how the
// motes are topped up along the beam while the lamp's volume is published.
#include "effects/lamp_glows.h"

#include <gtest/gtest.h>

#include <vector>

#include "animated_fixture.h"
#include "effects/effect_pools.h"
#include "effects/frame_tasks.h"
#include "effects/lamp_motes.h"
#include "effects/lamp_volumes.h"
#include "testkit/fake_effect_vehicle.h"

namespace {

// Runs the lamp glow and noise functions on fixed inputs: first the plain calculations of size and
// target count, then, through a fixture, the calls that leave nodes in a room. Flares and motes
// appear as children of the room's sort group, where the tests count and inspect them. Noise also
// depends on the global glow manager, whose volume for a vehicle and key holds the mote count that
// the next emit call tops up from.
TEST(LampGlowSize, NearTheCameraTwiceTheSizeFarTheLampsHeightAndLessWhenSeenAskew) {
    const struct Case {
        float distance, height, c, size;
    } cases[] = {{5, 4, 1, 1.7f},
                 {10, 4, 0.17f, 1.7f},
                 {100, 1.2f, 1, 1.02f},
                 {55, 1, 1, 1.275f},
                 {5, 4, 0.085f, 0.85f}};
    // Distance 55 is halfway between the rows at 10 and 100, so its size is the mean of the near
    // 1.7 and the far 0.85 × height 1, which is 1.275. Halving c from 0.17 to 0.085 halves the
    // size.
    for (const Case& c : cases)
        EXPECT_NEAR(lampGlowSize(1, c.distance, c.height, c.c), c.size, 1e-4f) << c.distance << " " << c.c;
}

TEST(LampNoiseTarget, TheLampsPlaceFixesItsTarget) {
    EXPECT_EQ(lampNoiseTarget(qvVector(), kHeadLamp), 30);
    EXPECT_EQ(lampNoiseTarget(qvVector(), kStopLamp), 5);
    EXPECT_EQ(lampNoiseTarget(qvVector(), kReversingLamp), 5);
    // A kind that is none of the three lamps gets no motes.
    EXPECT_EQ(lampNoiseTarget(qvVector(), 3), 0);
    for (float x = -50; x <= 50; x += 7.3f) {
        const int head = lampNoiseTarget(qvVector(x, 2 * x, 0), kHeadLamp);
        EXPECT_GE(head, 30);
        EXPECT_LE(head, 50);
        const int stop = lampNoiseTarget(qvVector(x, 2 * x, 0), kStopLamp);
        EXPECT_GE(stop, 5);
        EXPECT_LE(stop, 9);
    }
}

// The manager is global, so the fixture drops any earlier one before making its own and drops that
// again at the end; otherwise volumes and their mote counts would pass from test to test. The
// viewer stands at y = −20, so a lamp near the origin faces it when it shines along −y.
class LampGlowTest : public ::testing::Test {
protected:
    LampGlowTest() {
        forgetVehGlowManager();
        makeVehGlowManager();
        r.link.viewer = qvVector(0, -20, 1);
    }
    ~LampGlowTest() override { forgetVehGlowManager(); }

    template <class T>
    std::vector<T*> under() const {
        // The result is a snapshot in list order, so a caller may give nodes back to their pool
        // while looping over it.
        std::vector<T*> out;
        for (qvNode* c = r.sort->childList(0); c; c = c->nextSibling())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    animated_test::AnimatedRoom r;
    testkit::FakeEffectVehicle vehicle;
};

TEST_F(LampGlowTest, ALampFacingTheCameraGetsAStarAndAStreak) {
    const struct Case {
        int kind;
        qvVector direction;
        int flares;
        int pull;
    } cases[] = {{kHeadLamp, {0, -1, 0}, 2, 1}, {kReversingLamp, {0, -1, 0}, 2, 2},
                 {kStopLamp, {0, -1, 0}, 2, 1}, {kHeadLamp, {0, 1, 0}, 0, 0},
                 {kHeadLamp, {1, 0, 0}, 0, 0},  {3, {0, -1, 0}, 0, 0}};
    for (const Case& c : cases) {
        // Flares of the previous case must go first, or they would be counted again here.
        for (LampFlare* f : under<LampFlare>()) returnToPool(f);
        drawLampGlow(qvVector(0, 0, 1), c.direction, 1, nullptr, c.kind);
        const std::vector<LampFlare*> flares = under<LampFlare>();
        ASSERT_EQ(static_cast<int>(flares.size()), c.flares) << c.kind;
        if (flares.empty()) continue;
        // Newest first: the streak, then the star.
        EXPECT_EQ(flares[0]->streak, 1);
        EXPECT_EQ(flares[0]->pullKind, 0);
        EXPECT_EQ(flares[1]->streak, 0);
        EXPECT_EQ(flares[1]->pullKind, c.pull);
        const float share = c.kind == kHeadLamp ? 1.0f : 1.5f;
        // The 20 is the distance from the lamp at y = 0 to the viewer at y = −20.
        EXPECT_NEAR(flares[1]->size, lampGlowSize(1, 20, 4, 1) * share, 1e-4f);
    }
}

TEST_F(LampGlowTest, NoiseIsToppedUpToTheTargetAlongTheBeamAndTheVolumeIsPublished) {
    const qvVector p(0, 0, 1), n(0, -1, 0);
    emitLampNoise(&vehicle, p, n, 12, kHeadLamp);
    std::vector<LampMote*> motes = under<LampMote>();
    EXPECT_EQ(motes.size(), 30u);
    for (LampMote* m : motes) {
        EXPECT_EQ(m->owner, &vehicle);
        EXPECT_EQ(m->key, 12);
        // The beam runs along −y, so the distance from the lamp is the negated y offset.
        const float reach = -(m->position.y - p.y);
        EXPECT_GE(reach, 0.05f - 1e-5f);
        EXPECT_LE(reach, 3.05f + 1e-5f);
    }
    LampVolume* volume = vehGlowManager()->findVolume(&vehicle, 12);
    ASSERT_NE(volume, nullptr);
    // The lamp showed 25 motes last frame: five more.
    volume->moteCount = 25;
    // The target is 30, so 30 − 25 = 5 motes join the 30 still in the list.
    emitLampNoise(&vehicle, p, n, 12, kHeadLamp);
    EXPECT_EQ(under<LampMote>().size(), 35u);
    volume = vehGlowManager()->findVolume(&vehicle, 12);
    volume->moteCount = 40;
    // A count of 40 is already over the target of 30: nothing is added and nothing is removed.
    emitLampNoise(&vehicle, p, n, 12, kHeadLamp);
    EXPECT_EQ(under<LampMote>().size(), 35u);
}

TEST_F(LampGlowTest, TheViewersOwnLampsMakeNoNoiseFromTheCab) {
    vehicle.followed = true;
    r.link.outside = false;
    emitLampNoise(&vehicle, qvVector(), qvVector(0, 1, 0), 0, kHeadLamp);
    EXPECT_TRUE(under<LampMote>().empty());
    // The early exit comes before publishing, so no volume exists either.
    EXPECT_EQ(vehGlowManager()->count(), 0);
    r.link.outside = true;
    emitLampNoise(&vehicle, qvVector(), qvVector(0, 1, 0), 0, kStopLamp);
    EXPECT_EQ(under<LampMote>().size(), 5u);
}

TEST_F(LampGlowTest, TheDeferredCallsReachTheGlowsAndTheNoise) {
    LampGlowACall glow;
    glow.position = qvVector(0, 0, 1);
    glow.direction = qvVector(0, -1, 0);
    glow.size = 1;
    glow.kind = kHeadLamp;
    replayLampGlow(glow, nullptr);
    EXPECT_EQ(under<LampFlare>().size(), 2u);
    LampGlowBCall noise;
    noise.vehicle = static_cast<EffectVehicle*>(&vehicle);
    noise.direction = qvVector(0, 1, 0);
    noise.kind = kStopLamp;
    replayLampNoise(noise);
    EXPECT_EQ(under<LampMote>().size(), 5u);
}

}  // namespace
