// Fires burn for their life under one shared flickering lamp; a small
// explosion is ten short fires, a bang and one more fire a frame for 0.3 s.
#include "effects/fire_tasks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/room_effects.h"
#include "engine/pos_angles.h"
#include "fire_fixture.h"

namespace {

using fire_test::FireTest;
using fire_test::sameVector;

// The tests start fires directly or through a _Blow, step the room with frames() and read the
// public fields of the tasks and of the lamp. fireLamp() gives the one lamp shared by the fires,
// or null when there is none, so many checks follow when it appears, where it hangs and when it
// goes. Tasks delete themselves when their life ends, so a test must look in the room's task list
// before it reads a task it kept a pointer to. The flicker index, lamp strength and directions are
// also checked as plain functions.
TEST_F(FireTest, ABlowIsTenShortFiresABangAndOneFireAFrameUntilItPassesThreeTenths) {
    // The listener stands 5 along x.
    matrixToPosAngles(translationMatrix(5, 0, 0), room->x, room->y, room->z, room->yaw, room->pitch,
                      room->roll);
    const qvVector p(10, 20, 1);
    auto* blow = new _Blow(room.get(), p);
    EXPECT_EQ(blow->priority(), kBlowPriority);
    EXPECT_STREQ(blow->name(), "_Blow");
    const auto fires = tasks<mnFire>("mnFire");
    ASSERT_EQ(fires.size(), static_cast<size_t>(kBlowFires));
    for (const mnFire* f : fires) {
        EXPECT_GE(f->life, 0.1f);
        EXPECT_LE(f->life, 0.15f);
        const qvVector off = f->position - p;
        EXPECT_FLOAT_EQ(off.z, 0);
        EXPECT_LE(length(off), 0.5f + 1e-5f);
        // d + 5·Up with d the unit horizontal direction of the offset.
        EXPECT_FLOAT_EQ(f->velocity.z, 5);
        EXPECT_NEAR(std::hypot(f->velocity.x, f->velocity.y), 1, 1e-5);
        // Very close to the centre the offset has no reliable direction, so normalising it would
        // compare rounding errors.
        if (length(off) > 1e-3f) {
            EXPECT_NEAR(dot(normalize(off), f->velocity), 1, 1e-4);
        }
    }
    ASSERT_EQ(fire_test::heard.size(), 1u);
    EXPECT_EQ(fire_test::heard[0].name, "blowkapot3Sound");
    EXPECT_NEAR(fire_test::heard[0].at.x, 5, 1e-4);
    EXPECT_NEAR(fire_test::heard[0].at.y, 20, 1e-4);

    blow->activateDirect(1);
    float last = 0, before = 0;
    int runs = 0;
    // The limit of 40 frames makes a blow that does not end fail the test instead of hanging it.
    for (int i = 0; i < 40 && !tasks<_Blow>("_Blow").empty(); ++i) {
        frames(1);
        // The tick may have deleted the blow, so the list is checked before blow->age is read.
        if (tasks<_Blow>("_Blow").empty()) break;
        // Only a frame that changed the age counts as a run; last and before end up as the final
        // two ages seen.
        if (blow->age != last) {
            before = last;
            last = blow->age;
            ++runs;
        }
    }
    EXPECT_TRUE(tasks<_Blow>("_Blow").empty());
    // Together these two say that the blow stops on its first run past its life, not on one before
    // or after.
    EXPECT_GT(last, kBlowLife);
    EXPECT_LE(before, kBlowLife);
    // 0.3 s at 60 frames a second is 18 steps.
    EXPECT_GE(runs, 18);
}

TEST_F(FireTest, TwoFiresShareOneLampAndTheSurvivorMakesANewOne) {
    mnFire* first = startFire(room.get(), qvVector(1, 0, 0), qvVector(0, 0, 1), 0.1f);
    FireLamp* lamp = fireLamp();
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->getName(), "ThrowLamp");
    EXPECT_EQ(background.childList(0), lamp);
    EXPECT_EQ(lamp->light.kind, 2);
    EXPECT_FLOAT_EQ(lamp->light.attenuation[0], 1);
    EXPECT_FLOAT_EQ(lamp->light.attenuation[1], 0);
    EXPECT_FLOAT_EQ(lamp->light.attenuation[2], 0.01f);
    EXPECT_FLOAT_EQ(lamp->light.intensity, 1);
    EXPECT_EQ(lamp->on, 1);
    EXPECT_EQ(lamp->global, 1);
    EXPECT_TRUE(sameVector(lamp->light.position, qvVector(1, 0, 0)));
    // At age 0 the flicker index is 0 and the strength is 1, so the colour is the first entry of
    // the three tables unscaled.
    EXPECT_FLOAT_EQ(lamp->light.colour[0], flickerFull[0]);
    EXPECT_FLOAT_EQ(lamp->light.colour[1], flickerMid[0]);
    EXPECT_FLOAT_EQ(lamp->light.colour[2], flickerLow[0]);

    startFire(room.get(), qvVector(7, 0, 0), qvVector(0, 0, 1), 5);
    EXPECT_EQ(fireLamp(), lamp);
    (void)first;
    // Until the short fire is gone its lamp stays; with it the lamp goes,
    // and the other fire's next run makes one where that fire is.
    int frame = 0;
    // The first fire lives 0.1 s, about 6 frames, so 20 is ample; the second lives 5 s and cannot
    // end here.
    while (tasks<mnFire>("mnFire").size() == 2 && frame < 20) {
        EXPECT_EQ(fireLamp(), lamp);
        frames(1);
        ++frame;
    }
    EXPECT_EQ(tasks<mnFire>("mnFire").size(), 1u);
    // The surviving fire may or may not have run after the other one went in the same tick, so
    // both no lamp and a new lamp at its own place are accepted. One more frame settles it.
    EXPECT_TRUE(fireLamp() == nullptr || sameVector(fireLamp()->light.position, qvVector(7, 0, 0)));
    frames(1);
    ASSERT_NE(fireLamp(), nullptr);
    EXPECT_TRUE(sameVector(fireLamp()->light.position, qvVector(7, 0, 0)));
    EXPECT_EQ(background.childList(0), fireLamp());
    // No second child follows, so the old lamp was taken off the background and not left beside
    // the new one.
    EXPECT_EQ(fireLamp()->next(), nullptr);
    room.reset();
    EXPECT_EQ(fireLamp(), nullptr);
}

TEST_F(FireTest, TheLampFlickersThroughTheFirstThirtyOneEntries) {
    for (int k = 0; k < 1000; ++k) {
        const int n = mnFire::flickerIndex(0.01f * static_cast<float>(k));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 30);
    }
    // An entry lasts 0.1 s and the index wraps after 31 of them: 3.05 s falls in entry 30, and
    // 3.15 s is back at 0. Both ages lie mid-entry, away from rounding.
    EXPECT_EQ(mnFire::flickerIndex(3.05f), 30);
    EXPECT_EQ(mnFire::flickerIndex(3.15f), 0);
    struct Case {
        float f, strength;
    };
    // f is the share of life left. The strength equals f down to 0.5, holds 0.5 until f is 0.25,
    // then is f + 0.25, so 0.2 gives 0.45 and a dying fire still has 0.25.
    for (const Case& c : {Case{1, 1}, Case{0.6f, 0.6f}, Case{0.5f, 0.5f}, Case{0.3f, 0.5f}, Case{0.25f, 0.5f},
                          Case{0.2f, 0.45f}, Case{0, 0.25f}})
        EXPECT_FLOAT_EQ(mnFire::lampStrength(c.f), c.strength) << c.f;

    mnFire* fire = startFire(room.get(), qvVector(), qvVector(0, 0, 1), 10);
    frames(40);
    // Index and strength are worked out from the fire's own age, so the check doesn't depend on
    // which frame it first ran. After about 0.65 s the index is 6 and the strength about 0.93.
    const int n = mnFire::flickerIndex(fire->age);
    const float o = mnFire::lampStrength((fire->life - fire->age) / fire->life);
    EXPECT_FLOAT_EQ(fireLamp()->light.colour[0], o * flickerFull[n]);
    EXPECT_FLOAT_EQ(fireLamp()->light.colour[2], o * flickerLow[n]);
}

TEST_F(FireTest, ALowFireLevelMakesNoLampAndNoBackgroundLeavesItUnhung) {
    effectSwitches.fireLevel = 0.5f;
    startFire(room.get(), qvVector(), qvVector(0, 0, 1), 1);
    frames(3);
    EXPECT_EQ(fireLamp(), nullptr);
    effectSwitches.fireLevel = 1;
    // The fire is still burning, so its next run makes the lamp it lacked, but now there is
    // nothing to hang it on.
    link.background = nullptr;
    frames(1);
    ASSERT_NE(fireLamp(), nullptr);
    EXPECT_EQ(fireLamp()->parent, nullptr);
    EXPECT_EQ(background.childList(0), nullptr);
    // A lamp without a parent has no tree to delete it, so it has to go with the fires.
    room.reset();
    EXPECT_EQ(fireLamp(), nullptr);
}

TEST_F(FireTest, ALampDeletedWithItsTreeIsMadeAgain) {
    auto* tree = new qvGroupNode("Background_object");
    link.background = tree;
    startFire(room.get(), qvVector(), qvVector(0, 0, 1), 1);
    ASSERT_NE(fireLamp(), nullptr);
    EXPECT_EQ(tree->childList(0), fireLamp());
    // The lamp is a child of the tree and is deleted with it; fireLamp() must turn null at once,
    // or the fire's next run would use a lamp that is gone.
    delete tree;
    EXPECT_EQ(fireLamp(), nullptr);
    // Set before the next frame, because the link still points to the deleted tree.
    link.background = &background;
    frames(2);
    ASSERT_NE(fireLamp(), nullptr);
    EXPECT_EQ(background.childList(0), fireLamp());
}

TEST_F(FireTest, TheJitterEasesBetweenTargetsEveryQuarterSecond) {
    mnFire* fire = startFire(room.get(), qvVector(), qvVector(0, 0, 1), 10);
    for (const qvVector& j : {fire->jitter, fire->previousJitter}) {
        EXPECT_LE(std::fabs(j.x), 2);
        EXPECT_LE(std::fabs(j.y), 2);
        EXPECT_GE(j.z, 1);
        EXPECT_LE(j.z, 1.5f);
    }
    const qvVector target = fire->jitter;
    frames(15);  // 14 runs: 0.233 s
    EXPECT_TRUE(sameVector(fire->jitter, target));
    // Now 16 runs, 0.267 s, have passed the quarter second: the old target has become the starting
    // point, and the new phase is at most one frame, 0.017 s, old.
    frames(2);
    EXPECT_TRUE(sameVector(fire->previousJitter, target));
    EXPECT_LT(fire->jitterPhase, 0.02f);
}

TEST_F(FireTest, ALongFireThrowsFlamesAndAnyOtherSmoke) {
    loadEffectMaterials(world.common.get(), world.trucks.get());
    // roomEffects() outlives the test's room, which is why the pointer is cleared again at the
    // end.
    roomEffects().room = room.get();
    createEffectPools(room.get());
    mnFire* smoke = startFire(room.get(), qvVector(), qvVector(0, 0, 1), 10);
    frames(30);
    EXPECT_EQ(flamePool->usedCount(), 0);
    EXPECT_GT(vapourPool->usedCount() + smokePool->usedCount(), 0);
    // Changing the flag on a burning fire is enough, since the kind of piece is chosen as it runs.
    smoke->longFire = 1;
    frames(30);
    EXPECT_GT(flamePool->usedCount(), 0);
    roomEffects().room = nullptr;
}

TEST(FireDirections, RandomHorizontalDirectionsAreUnitAndFlat) {
    platform::crtSrand(3);
    for (int i = 0; i < 50; ++i) {
        const qvVector d = randomHorizontalDirection();
        EXPECT_FLOAT_EQ(d.z, 0);
        EXPECT_NEAR(length(d), 1, 1e-5);
    }
    const qvVector q = horizontalDirection(1.5707963f);
    EXPECT_NEAR(q.x, 0, 1e-6);
    // The sign is left open: a quarter turn may point either way along y.
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-6);
}

}  // namespace
