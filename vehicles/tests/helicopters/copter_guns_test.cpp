// The helicopter's guns: the spacing and alternation of the shots, their
// flashes, and one shot's push, sounds and dust.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/crt.h"
#include "vehicles/tests/copter_test_world.h"
#include "vehicles/vehicle/vehicle_events.h"

namespace {

using CopterGuns = coptertest::CopterWorldTest;

TEST_F(CopterGuns, ShotsAreSpacedAndAlternate) {
    _Vehicle* v = car(qvVector(0, 40, 1));
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliEscort);
    h.target = v;
    std::vector<std::pair<float, int>> shots;  // time, gun (0 left)
    // A shot shows only as a change of its gun's time, so the last seen times are kept and
    // compared after each update.
    float left = h.leftShotTime, right = h.rightShotTime;
    for (int i = 0; i < 100; ++i) {
        // Raised anew for each step, so that it is the spacing which holds the guns back and not a
        // missing request.
        h.fireRequest = 1;
        h.updateGuns();
        // The assignment inside the braces both records the new time and makes it the one to
        // compare with next.
        if (h.leftShotTime != left) shots.push_back({left = h.leftShotTime, 0});
        if (h.rightShotTime != right) shots.push_back({right = h.rightShotTime, 1});
        advance(0.05);
    }
    // Keeps the loop below from passing on an empty or very short list. The 100 steps cover 5
    // seconds, time enough for many shots 0.14 apart.
    ASSERT_GE(shots.size(), 10u);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i].first - shots[i - 1].first, 0.14f - 1e-4f);
        EXPECT_NE(shots[i].second, shots[i - 1].second);
    }
    EXPECT_EQ(planes.sounds.size() % 2, 0u) << "each shot: the hit and the shot sound";
}

TEST_F(CopterGuns, WithoutATargetTheRequestIsDropped) {
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliEscort);
    h.fireRequest = 1;
    h.updateGuns();
    EXPECT_EQ(h.fireRequest, 0);
    EXPECT_TRUE(planes.sounds.empty());
    // Both guns read as having fired just now, although no shot was heard.
    EXPECT_FLOAT_EQ(h.leftShotTime, physicsTime());
    EXPECT_FLOAT_EQ(h.rightShotTime, physicsTime());
}

TEST_F(CopterGuns, FlashPhasesAfterAShot) {
    struct Case {
        float after;
        int before, phase;
    };
    // The phase moves one step at a call, however late the call comes: 0.15 s after the shot,
    // phase 1 goes on to 2, but phase 0 only reaches 1. Likewise at 0.35 s, phase 3 returns to 0
    // while phase 2 must first pass through 3.
    const Case cases[] = {{0.05f, 0, 1}, {0.15f, 1, 2}, {0.15f, 0, 1}, {0.25f, 2, 3},
                          {0.35f, 3, 0}, {0.35f, 2, 3}, {1.0f, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " s, phase " << c.before);
        _Helicopter& h = copter(qvVector(0, 0, 12), kHeliEscort);
        h.leftShotTime = physicsTime() - c.after;
        // The other gun's shot is a second older, which makes the left one the latest.
        h.rightShotTime = h.leftShotTime - 1;
        h.flashPhase = c.before;
        h.updateGuns();
        EXPECT_EQ(h.flashPhase, c.phase);
    }
}

TEST_F(CopterGuns, ASeededShotPushesTheVehicle) {
    _Vehicle* v = car(qvVector(0, 20, 1));
    const float m = v->mass;
    ASSERT_GT(m, 0);
    game.volume = 50;
    // Draws the number the shot will use, then seeds again so that shootBullet gets the same one.
    // Nothing between the second seeding and the shot may draw from the generator.
    platform::crtSrand(11);
    const int r = platform::crtRand();
    platform::crtSrand(11);
    shootBullet(scene.room, qvVector(0, 0, 1), qvVector(0, 40, 1), nullptr, 2.0f);
    // The shot flies level along y, and the random number tilts its push: r = 0 gives 750 upwards,
    // r = 16000 gives none, and a larger r pushes down.
    const qvVector F(0, 1500, (16000 - r) * 1500 * 0.00003125f);
    // The push grows with the square root of the mass, so the speed gained still falls with it: a
    // vehicle of 6100 gains 1500 * 2 / 6100, about 0.49, along y, and one four times as heavy
    // gains half of that.
    const qvVector dV = F * std::sqrt(m / 6100) * 2.0f / m;
    EXPECT_NEAR(v->V.y, dV.y, 1e-3f);
    EXPECT_NEAR(v->V.z, dV.z, 1e-3f);
    const EventSlot& slot = v->eventSlots[kSlotBulletHit];
    EXPECT_EQ(slot.flag, 1);
    EXPECT_FLOAT_EQ(slot.level, 1.0f);
    EXPECT_NEAR(length(slot.vector - v->getM().row[3]), planes.vehicleRadius, 1e-3f)
        << "where the shot met it";
    // On the side facing the shooter, where the shot enters.
    EXPECT_LT(slot.vector.y, v->getM().row[3].y);
    ASSERT_EQ(planes.sparkPoints.size(), 1u);
    EXPECT_TRUE(planes.dustPoints.empty()) << "a vehicle hit raises no dust";
    ASSERT_EQ(planes.sounds.size(), 2u);
    EXPECT_EQ(planes.sounds[0].name, "hitgrndSound");
    EXPECT_FLOAT_EQ(planes.sounds[0].level, 2.0f);
    // The game volume of 50 set above is taken as a percentage.
    EXPECT_FLOAT_EQ(planes.sounds[0].volume, 0.5f);
    EXPECT_EQ(planes.sounds[1].name, "shootSound");
    EXPECT_FLOAT_EQ(planes.sounds[1].level, 3.0f);
}

TEST_F(CopterGuns, AMasslessVehicleIsNotPushed) {
    _Vehicle* v = car(qvVector(0, 20, 1));
    // The push is divided by the mass, so a mass of 0 has to be left out of it; the hit is still
    // recorded.
    v->mass = 0;
    shootBullet(scene.room, qvVector(0, 0, 1), qvVector(0, 40, 1), nullptr, 2.0f);
    EXPECT_EQ(length(v->V), 0);
    EXPECT_EQ(v->eventSlots[kSlotBulletHit].flag, 1);
}

TEST_F(CopterGuns, GroundHitsRaiseDustAndMissesOnlySound) {
    // From height 12 down to -12 the shot crosses the ground halfway, at y = 12.
    shootBullet(scene.room, qvVector(0, 0, 12), qvVector(0, 24, -12), nullptr, 2.0f);
    ASSERT_EQ(planes.dustPoints.size(), 1u);
    EXPECT_NEAR(length(planes.dustPoints[0] - qvVector(0, 12, 0)), 0, 1e-3f);
    EXPECT_EQ(planes.dustRooms[0], scene.room) << "the shooter's room when the query names none";
    ASSERT_EQ(planes.sounds.size(), 2u);
    EXPECT_EQ(planes.sounds[0].name, "hitgrndSound");
    EXPECT_FLOAT_EQ(planes.sounds[0].volume, 1.0f) << "no sound screen";

    planes.sounds.clear();
    shootBullet(scene.room, qvVector(0, 0, 12), qvVector(0, 24, 30), nullptr, 2.0f);
    ASSERT_EQ(planes.sounds.size(), 1u);
    EXPECT_EQ(planes.sounds[0].name, "shootSound");
    // The dust list was not cleared, so the count of 1 is still the earlier shot's.
    EXPECT_EQ(planes.dustPoints.size(), 1u);
}

}  // namespace
