/*
 * Checks how a vehicle takes, shows, repairs and saves damage, without a road or a simulation
 * step. Hits and the setters write damage channels, each holding a value and the level that goes
 * with it; check_damage then turns the levels into working figures such as wheel radius, brake
 * load and gear count. Other tests spend a budget on repairs, pass the state through a plain float
 * array and read the speed limit that damage imposes. Expected numbers mostly follow from a value
 * of 1 being split evenly over the levels of a channel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "platform/crt.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

class CarDamageTest : public testing::Test {
protected:
    void SetUp() override {
        vehicles_ = testkit::loadFixtureVehicles();
        car_.loadTechRecord(vehicles_.car);
    }

    // Declared first so that the temporary directory is entered before SetUp loads the vehicles,
    // and left only after the car is destroyed.
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    testkit::ManualPhysicsClock clock_;
    testkit::FixtureVehicles vehicles_;
    _Car_V car_;
};

TEST_F(CarDamageTest, AFrontalHitRaisesTheEngineOneLevel) {
    const float wornBefore = car_.tech[TS_ENGINE].state();
    // The arguments are the point of impact in the vehicle's frame, the direction and the
    // strength; positive y is the front.
    car_.collisionDamage({0, 3, 0}, {0, -1, 0}, 200.0f);
    const DamageChannel& engine = car_.damage[DC_ENGINE];
    EXPECT_EQ(engine.level, 1);
    // However strong the hit, the engine goes just past the next third and no further, so one hit
    // raises it by one level.
    EXPECT_GT(engine.value, 1.0f / 3.0f);
    EXPECT_LT(engine.value, 1.0f / 3.0f + 0.001f);
    EXPECT_FLOAT_EQ(car_.damage[DC_GEAR_BOX].value, 1.0f);  // 199/90, at most 1
    EXPECT_EQ(car_.damage[DC_GEAR_BOX].level, 2);
    // The first level leaves the engine's wear state alone.
    EXPECT_EQ(car_.tech[TS_ENGINE].state(), wornBefore);

    // The second and third levels wear the engine.
    car_.collisionDamage({0, 3, 0}, {0, -1, 0}, 200.0f);
    EXPECT_EQ(engine.level, 2);
    // Level 2 takes half of the state away and level 3, below, brings it to 0.
    EXPECT_FLOAT_EQ(car_.tech[TS_ENGINE].state(), wornBefore - 0.5f);
    car_.collisionDamage({0, 3, 0}, {0, -1, 0}, 200.0f);
    EXPECT_EQ(engine.level, 3);
    EXPECT_EQ(car_.tech[TS_ENGINE].state(), 0.0f);
}

TEST_F(CarDamageTest, WhichHitsDamageWhat) {
    struct Case {
        const char* what;
        qvVector p, d;
        float x;
        bool engine, wheel0;
    };
    const Case cases[] = {
        {"below strength 2", {0, 3, 0}, {0, 0, 1}, 1.9f, false, false},
        {"from above", {0, 0.5f, 1}, {0, 0, -1}, 50.0f, false, false},
        {"oblique front, sideways", {1, 1.5f, 0}, {1, 0, 0}, 50.0f, true, false},
        {"from behind", {0, -3, 0}, {0, 0, 1}, 50.0f, false, false},
        {"at the front wheel, pushing up", {-0.75f, 1.3f, -0.2f}, {0, 0, 1}, 50.0f, true, true},
        {"at the front wheel, pushing down", {-0.75f, 1.3f, -0.2f}, {0, 0, -1}, 50.0f, true, false},
    };
    for (const Case& c : cases) {
        // A fresh car for each case, since damage adds up from hit to hit.
        _Car_V car;
        car.loadTechRecord(vehicles_.car);
        car.collisionDamage(c.p, c.d, c.x);
        EXPECT_EQ(car.damage[DC_ENGINE].value > 0.0f, c.engine) << c.what;
        EXPECT_EQ(car.damage[DC_RIM].value > 0.0f, c.wheel0) << c.what;
        EXPECT_EQ(car.damage[DC_TYRE].value > 0.0f, c.wheel0) << c.what;
        // For the cases without wheel damage this asserts only that the value is not negative.
        EXPECT_EQ(car.damage[DC_WHEEL].value < 0.0f, c.wheel0) << c.what;  // grows to its negative side
    }
    _Car_V off;
    off.loadTechRecord(vehicles_.car);
    // The same hit as in the first test, which does damage the engine when damage is enabled.
    off.cmd.damageEnabled = 0;
    off.collisionDamage({0, 3, 0}, {0, -1, 0}, 200.0f);
    EXPECT_EQ(off.damage[DC_ENGINE].value, 0.0f);
}

TEST_F(CarDamageTest, RimsBrakesAndTheGearBox) {
    // A destroyed rim runs on its small radius, a bent one wobbles.
    car_.setDamageLevel(DC_RIM + 1, 3);
    car_.setDamageLevel(DC_RIM + 2, 1);
    car_.wheelAngle[2] = 0.0f;  // sin(π/2 + π): the rim at its lowest
    car_.check_damage();
    EXPECT_FLOAT_EQ(car_.T.rw[1], 0.22f);
    EXPECT_FLOAT_EQ(car_.T.rw[0], 0.32f);
    // The expectation uses the same table sine as the simulation, because std::sin could differ by
    // more than the comparison allows.
    const float s = tableSin(f2pi(3.1415926f * 0.5f, "test") + 3.1415926f);
    // The radius moves a quarter of the way to its target in one call. With s near -1 the target
    // is 0.12, so 0.32 becomes 0.24 + 0.03 = 0.27.
    EXPECT_FLOAT_EQ(car_.T.rw[2], 0.75f * 0.32f + 0.25f * (0.22f + 0.1f * s));

    // A burst tyre leaves a fifth of the brake.
    car_.setDamageLevel(DC_TYRE + 3, 1);
    car_.check_damage();
    // T holds the working figures and T0 the undamaged ones they are derived from.
    EXPECT_FLOAT_EQ(car_.T.maxLoad[3], 0.2f * car_.T0.maxLoad[3]);
    EXPECT_FLOAT_EQ(car_.T.maxLoad[0], car_.T0.maxLoad[0]);
    car_.tech[TS_BRAKES].setState(0.0f);
    car_.check_damage();
    // 0.1 is the worn value of the brakes at level 0, as set in setupVehicleTechSystems.
    EXPECT_FLOAT_EQ(car_.T.maxLoad[0], 0.1f * car_.T0.maxLoad[0]);

    // The gear box loses gears and changes slower.
    car_.T0.gearCount = 4;
    const struct {
        int level, gearCount;
        // The worst level comes first, so the later rows show that gears and shift times are
        // worked out afresh from T0 and recover: 1, then 3, then 4 gears.
        float factor;
    } box[] = {{2, 1, 5.0f}, {1, 3, 2.0f}, {0, 4, 1.0f}};
    for (const auto& b : box) {
        car_.setDamageLevel(DC_GEAR_BOX, b.level);
        car_.check_damage();
        EXPECT_EQ(car_.T.gearCount, b.gearCount) << b.level;
        EXPECT_FLOAT_EQ(car_.T.shiftTimeManual, 0.5f * b.factor) << b.level;
        EXPECT_FLOAT_EQ(car_.T.shiftTimeAuto, 0.005f * b.factor) << b.level;
        EXPECT_FLOAT_EQ(car_.T.shiftTimeNeutral, 0.1f * b.factor) << b.level;
    }
}

TEST_F(CarDamageTest, SteeringPullFromTheFrontRims) {
    struct Case {
        int left, right, pull;
    };
    // The sign follows the worse rim, positive for the left one, and the size stays 1 even for a
    // difference of two levels.
    const Case cases[] = {{0, 0, 0}, {2, 0, 1}, {0, 2, -1}, {2, 1, 1}, {1, 2, -1}, {3, 1, 1}};
    for (const Case& c : cases) {
        car_.setDamageLevel(DC_RIM, c.left);
        car_.setDamageLevel(DC_RIM + 1, c.right);
        car_.check_damage();
        EXPECT_EQ(car_.damage[DC_STEERING].level, c.pull) << c.left << " " << c.right;
        EXPECT_EQ(car_.damage[DC_STEERING].value, 0.0f);  // the level alone is set
    }
    // Both rims badly bent: the pull goes to its limit on its side.
    car_.setDamageLevel(DC_RIM, 2);
    car_.setDamageLevel(DC_RIM + 1, 0);
    // This first check gives the pull a side, +1, while only the left rim is bent. The second
    // check, with both bent, drives it to +3 on that side.
    car_.check_damage();
    car_.setDamageLevel(DC_RIM + 1, 2);
    car_.check_damage();
    EXPECT_EQ(car_.damage[DC_STEERING].level, 3);
    EXPECT_FLOAT_EQ(car_.damage[DC_STEERING].value, 1.0f);

    // Without a side yet, the runtime's random sequence chooses one.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        _Car_V car;
        car.loadTechRecord(vehicles_.car);
        car.setDamageLevel(DC_RIM, 2);
        car.setDamageLevel(DC_RIM + 1, 2);
        // Seeding twice with the same number lets the test see the draw that check_damage will
        // make. It works only while check_damage takes its side from the first number of the
        // sequence.
        platform::crtSrand(seed);
        const int expected = platform::crtRand() < 16001 ? -3 : 3;
        platform::crtSrand(seed);
        car.check_damage();
        EXPECT_EQ(car.damage[DC_STEERING].level, expected) << seed;
    }
}

TEST_F(CarDamageTest, RepairsAndBoughtDamageAgainstABudget) {
    car_.setDamageValue(DC_ENGINE, 0.6f);
    float budget = 100.0f;
    // The price is for the whole range of 0 to 1, so 0.6 of damage costs 0.6 * 50 = 30.
    EXPECT_EQ(car_.moveControl(DC_ENGINE, &budget, 50.0f), 0);  // cost 30: cleared
    EXPECT_FLOAT_EQ(budget, 70.0f);
    EXPECT_EQ(car_.damage[DC_ENGINE].value, 0.0f);
    EXPECT_EQ(car_.damage[DC_ENGINE].level, 0);

    car_.setDamageValue(DC_ENGINE, 0.6f);
    budget = 10.0f;
    // 10 / 50 pays for 0.2, which takes 0.6 down to 0.4; that is still past the first third, hence
    // level 1.
    EXPECT_EQ(car_.moveControl(DC_ENGINE, &budget, 50.0f), 1);  // 0.2 of the way
    EXPECT_EQ(budget, 0.0f);
    EXPECT_FLOAT_EQ(car_.damage[DC_ENGINE].value, 0.4f);
    EXPECT_EQ(car_.damage[DC_ENGINE].level, 1);

    // Damage bought: to the end when the budget reaches it.
    budget = -100.0f;
    // A negative budget buys damage: from 0.4 to 1 costs 30, and the budget moves towards 0, from
    // -100 to -70.
    EXPECT_EQ(car_.moveControl(DC_ENGINE, &budget, 50.0f), 0);
    EXPECT_FLOAT_EQ(budget, -70.0f);
    EXPECT_EQ(car_.damage[DC_ENGINE].value, 1.0f);
    EXPECT_EQ(car_.damage[DC_ENGINE].level, 3);
    // A signed channel grows on the side it leans to.
    car_.damage[DC_WHEEL].value = -0.25f;
    budget = -10.0f;
    EXPECT_EQ(car_.moveControl(DC_WHEEL, &budget, 100.0f), 1);
    // 10 / 100 buys 0.1, added away from zero.
    EXPECT_FLOAT_EQ(car_.damage[DC_WHEEL].value, -0.35f);
    // A rim bought by the unit stops at its first level.
    budget = -30.0f;
    // The budget would pay for 0.6, but the rim is held at a third.
    EXPECT_EQ(car_.moveControl(DC_RIM, &budget, 50.0f), 1);
    EXPECT_EQ(car_.damage[DC_RIM].level, 1);
    EXPECT_FLOAT_EQ(car_.damage[DC_RIM].value, 1.0f / 3.0f);

    // Refused: no budget, a channel outside 0..26, a price below 0.
    car_.setDamageValue(DC_GEAR_BOX, 0.5f);
    const float untouched = car_.damage[DC_GEAR_BOX].value;
    // NaN is tried as well because it fails a plain "below 0" comparison.
    for (float price : {-50.0f, NAN}) {
        budget = 100.0f;
        EXPECT_EQ(car_.moveControl(DC_GEAR_BOX, &budget, price), 0);
        EXPECT_EQ(car_.repairLevelFraction(DC_GEAR_BOX, &budget, price), 0);
        EXPECT_EQ(budget, 100.0f);
        EXPECT_EQ(car_.damage[DC_GEAR_BOX].value, untouched);
    }
    budget = 0.0f;
    EXPECT_EQ(car_.moveControl(DC_GEAR_BOX, &budget, 50.0f), 0);
    budget = 100.0f;
    EXPECT_EQ(car_.moveControl(27, &budget, 50.0f), 0);
    EXPECT_EQ(car_.moveControl(-1, &budget, 50.0f), 0);
    EXPECT_EQ(car_.moveControl(DC_GEAR_BOX, nullptr, 50.0f), 0);
    // Free: cleared at once.
    EXPECT_EQ(car_.moveControl(DC_GEAR_BOX, &budget, 0.0f), 1);
    EXPECT_EQ(car_.damage[DC_GEAR_BOX].value, 0.0f);
    EXPECT_EQ(budget, 100.0f);
}

TEST_F(CarDamageTest, RepairToTheBoundaryOfTheLevel) {
    car_.setDamageValue(DC_ENGINE, 0.5f);  // level 1
    float budget = 100.0f;
    EXPECT_EQ(car_.repairLevelFraction(DC_ENGINE, &budget, 60.0f), 1);
    // Only the way down to the lower boundary of level 1 is paid for: from 0.5 to 1/3 at 60 costs
    // 10.
    EXPECT_NEAR(budget, 100.0f - 60.0f * (0.5f - 1.0f / 3.0f), 1e-4);
    EXPECT_NEAR(car_.damage[DC_ENGINE].value, 1.0f / 3.0f, 1e-6);

    car_.setDamageLevel(DC_ENGINE, 3);  // the top level repairs to the one below
    budget = 10.0f;
    // Reaching 2/3 from 1 would cost 20. A budget of 10 covers half of that, leaving 0.833 at
    // level 2, and the result is 0 because the boundary was not reached.
    EXPECT_EQ(car_.repairLevelFraction(DC_ENGINE, &budget, 60.0f), 0);
    EXPECT_EQ(budget, 0.0f);
    EXPECT_NEAR(car_.damage[DC_ENGINE].value, 1.0f - 10.0f / 60.0f, 1e-6);
    EXPECT_EQ(car_.damage[DC_ENGINE].level, 2);

    car_.damage[DC_WHEEL].value = -0.5f;
    budget = 10.0f;
    // A channel leaning to its negative side is not repaired by this call, and the budget is kept.
    EXPECT_EQ(car_.repairLevelFraction(DC_WHEEL, &budget, 60.0f), 0);
    EXPECT_EQ(budget, 10.0f);
}

TEST_F(CarDamageTest, SetOperationsIgnoreWhatIsOutOfRange) {
    car_.setDamageValue(DC_ENGINE, 1.5f);
    car_.setDamageValue(DC_ENGINE, NAN);
    car_.setDamageValue(40, 0.5f);
    car_.setDamageLevel(DC_ENGINE, 4);
    car_.setDamageLevel(DC_STEERING, -4);
    // Checked once after all the refused calls, so a change made by any of them to these two
    // channels shows here.
    EXPECT_EQ(car_.damage[DC_ENGINE].value, 0.0f);
    EXPECT_EQ(car_.damage[DC_STEERING].level, 0);
    car_.setDamageLevel(DC_STEERING, -2);
    EXPECT_FLOAT_EQ(car_.damage[DC_STEERING].value, -2.0f / 3.0f);
    car_.raiseDamageLevel(DC_TYRE);
    car_.raiseDamageLevel(DC_TYRE);
    // A tyre has a single level, so the second raise changes nothing.
    EXPECT_EQ(car_.damage[DC_TYRE].level, 1);
    EXPECT_EQ(car_.damage[DC_TYRE].value, 1.0f);
    car_.cmd.damageEnabled = 0;
    // With damage disabled the direct setters are ignored too, not just collisions.
    car_.setDamageValue(DC_ENGINE, 0.5f);
    car_.raiseDamageLevel(DC_ENGINE);
    EXPECT_EQ(car_.damage[DC_ENGINE].value, 0.0f);
}

TEST_F(CarDamageTest, StateVectorRoundTrip) {
    float fresh[kCarStateSize];
    // The layout is 27 damage values, the odometer at index 27 and seven system states from 28: 27
    // + 1 + 7 = 35.
    EXPECT_EQ(_Car_V_reset_state(fresh), 35);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(fresh[i], 0.0f);
    EXPECT_EQ(fresh[27], 0.0f);
    for (int i = 28; i < 35; ++i) EXPECT_EQ(fresh[i], 1.0f);

    // Each channel gets its own value, from 0 to 26 / 40 = 0.65, so that swapped channels would
    // show.
    for (int i = 0; i < MAX_CARV_DAMAGE; ++i) car_.setDamageValue(i, static_cast<float>(i) / 40.0f);
    car_.odometer = 12345.5f;
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) car_.tech[i].setState(0.1f * static_cast<float>(i + 1));
    float saved[kCarStateSize];
    EXPECT_EQ(car_.get_state(saved), 35);

    _Car_V other;
    other.loadTechRecord(vehicles_.car);
    EXPECT_EQ(other.set_state(saved), 35);
    for (int i = 0; i < MAX_CARV_DAMAGE; ++i) {
        EXPECT_EQ(other.damage[i].value, car_.damage[i].value) << i;
        // The array carries values only, so set_state has to work the levels out from them.
        EXPECT_EQ(other.damage[i].level, car_.damage[i].level) << i;
    }
    EXPECT_EQ(other.odometer, 12345.5f);
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) EXPECT_EQ(other.tech[i].state(), car_.tech[i].state()) << i;

    // A damaged saved state: values outside 0..1 and a non-number are left.
    saved[DC_WHEEL] = -0.5f;
    saved[DC_ENGINE] = NAN;
    saved[27] = NAN;
    saved[28] = 7.0f;
    // Given a value of its own first, to tell a skipped entry from one written as 0 or clamped.
    other.damage[DC_WHEEL].value = 0.25f;
    other.set_state(saved);
    EXPECT_EQ(other.damage[DC_WHEEL].value, 0.25f);
    EXPECT_EQ(other.damage[DC_ENGINE].value, car_.damage[DC_ENGINE].value);
    EXPECT_EQ(other.odometer, 12345.5f);
    // The system states differ from the damage values here: 7 is not skipped but ends up as 1,
    // where the state was 0.1 before.
    EXPECT_EQ(other.tech[0].state(), 1.0f);

    float values[MAX_CARV_DAMAGE];
    EXPECT_EQ(car_.getDamageValues(values), 27);
    EXPECT_EQ(clearDamageValues(values), 27);
    EXPECT_EQ(values[26], 0.0f);
}

TEST_F(CarDamageTest, DamageLimitsTheSpeed) {
    EXPECT_EQ(car_.damageSpeedFactor(), 1.0f);
    car_.setDamageLevel(DC_RIM + 2, 3);  // a rear wheel of a four-wheel car
    EXPECT_FLOAT_EQ(car_.damageSpeedFactor(), 0.4f);
    car_.setDamageLevel(DC_RIM + 0, 1);  // a steered wheel
    // The limits do not multiply: a further, lighter fault leaves the factor at 0.4, and the dead
    // engine then sets its own lower 0.3.
    EXPECT_FLOAT_EQ(car_.damageSpeedFactor(), 0.4f);
    car_.setDamageLevel(DC_ENGINE, 3);
    EXPECT_FLOAT_EQ(car_.damageSpeedFactor(), 0.3f);

    _Car_V lorry;
    lorry.loadTechRecord(vehicles_.lorry);
    lorry.setDamageLevel(DC_RIM + 4, 3);  // one of six wheels
    // Losing one wheel of six costs less speed than one of four, 0.7 against 0.4, and the gear box
    // faults below do not lower it further.
    EXPECT_FLOAT_EQ(lorry.damageSpeedFactor(), 0.7f);
    lorry.setDamageLevel(DC_GEAR_BOX, 2);
    EXPECT_FLOAT_EQ(lorry.damageSpeedFactor(), 0.7f);
    lorry.setDamageLevel(DC_GEAR_BOX, 1);
    EXPECT_FLOAT_EQ(lorry.damageSpeedFactor(), 0.7f);
}

}  // namespace
