/*
 * Checks how a vehicle's weight is divided among its wheels and how the springs are sized to carry
 * it. Simple layouts test the shares alone through made_fsm; fixture vehicles then take the whole
 * path, where a new mass or coupling load changes the rest loads and with them the springs.
 * Coupling and release are followed through couplingRole, which applyLoadRequest returns and
 * clears. Layouts that cannot be balanced must report through the tech error callback, while
 * impossible wheel counts end the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/car_v.h"
#include "physics/tech_values.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

// The callback is a free function with no object to write to, so the messages gather here and
// SetUp empties them for each test.
std::vector<std::string> reported;
void collect(const char* text) {
    reported.push_back(text);
}

class StaticLoadsTest : public testing::Test {
protected:
    void SetUp() override {
        reported.clear();
        techErrorCallback = collect;
    }
    void TearDown() override { techErrorCallback = nullptr; }

    // A body of the given mass on mounts (body frame) with 0.3 m of travel.
    static void layout(_Car_V& car, const std::vector<qvVector>& mounts, float mass = 1000.0f) {
        car.NUM_W = static_cast<int>(mounts.size());
        car.mass = mass;
        // Kept in step with the mass by hand, since the fields are filled directly and no tech
        // record is loaded.
        car.weight = qvVector(0, 0, -9.8f * mass);
        for (int i = 0; i < car.NUM_W; ++i) {
            car.T.attach[i] = mounts[static_cast<size_t>(i)];
            car.restPoint[i] = mounts[static_cast<size_t>(i)] - qvVector(0, 0, 0.4f);
            car.susp[i] = 0.3f;
            car.suspSoft[i] = 0.4f;
        }
    }

    // Entered before a test loads its fixtures, whose tech file is named relative to the current
    // directory.
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    testkit::ManualPhysicsClock clock_;
};

TEST_F(StaticLoadsTest, SharesOfTheLayouts) {
    struct Case {
        const char* what;
        std::vector<qvVector> mounts;
        std::vector<float> shares;
    };
    // Sum of the tandem's two Y values, -2 - 3.3, set against twice the front axle's 2.5. The
    // front wheels get 0.257 each and the tandem's 0.121 each: 0.515 * 2.5 balances 0.485 * 2.65,
    // and all six add up to 1.
    const float a6 = -5.3f, c6 = 1.0f / (a6 - 5.0f);
    // Up to six wheels, the shares balance moments about the centre of mass: with axles at 2 and
    // -1 the rear one carries 2/3, so 1/3 per wheel. From seven on they go by distance, and a
    // wheel right under the centre takes everything. Two such wheels split it, even at different
    // heights, as only the horizontal distance counts.
    const Case cases[] = {
        {"four wheels, the rear axle nearer",
         {{-1, 2, 0}, {1, 2, 0}, {-1, -1, 0}, {1, -1, 0}},
         {1 / 6.0f, 1 / 6.0f, 1 / 3.0f, 1 / 3.0f}},
        {"an axle and a single wheel", {{-1, 1.5f, 0}, {1, 1.5f, 0}, {0, -1.5f, 0}}, {0.25f, 0.25f, 0.5f}},
        {"two axles and a support ahead",
         {{-1, -1, 0}, {1, -1, 0}, {-1, -3, 0}, {1, -3, 0}, {0, 4, 0}},
         {1 / 6.0f, 1 / 6.0f, 1 / 6.0f, 1 / 6.0f, 1 / 3.0f}},
        {"a front axle and a tandem",
         {{-1, 2.5f, 0}, {1, 2.5f, 0}, {-1, -2, 0}, {1, -2, 0}, {-1, -3.3f, 0}, {1, -3.3f, 0}},
         {0.5f * a6 * c6, 0.5f * a6 * c6, -1.25f * c6, -1.25f * c6, -1.25f * c6, -1.25f * c6}},
        {"seven wheels, one under the centre of mass",
         {{-1, 2, 0}, {1, 2, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, -2, 0}, {1, -2, 0}, {0, 0, 0}},
         {0, 0, 0, 0, 0, 0, 1}},
        {"eight wheels, two under the centre of mass",
         {{-1, 2, 0}, {1, 2, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, -2, 0}, {1, -2, 0}, {0, 0, 0}, {0, 0, 1}},
         {0, 0, 0, 0, 0, 0, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        _Car_V car;
        layout(car, c.mounts);
        car.made_fsm();
        for (size_t i = 0; i < c.shares.size(); ++i)
            EXPECT_NEAR(car.loadShare[i], c.shares[i], 1e-6) << c.what << " " << i;
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(StaticLoadsTest, SevenWheelsShareInverseToTheirLevers) {
    _Car_V car;
    layout(car, {{-1, 2, 0}, {1, 2, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, -2, 0}, {1, -2, 0}, {0, -4, 0}});
    car.made_fsm();
    float sum = 0.0f;
    for (int i = 0; i < 7; ++i) sum += car.loadShare[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6);
    // Horizontal distances from the centre of mass: wheel 0 stands at (-1, 2), wheel 6 at (0, -4).
    // Share times lever is the same for both, so wheel 0 carries 4 / 2.236, about 1.79 times as
    // much.
    const float lever0 = std::sqrt(5.0f), lever6 = 4.0f;
    EXPECT_NEAR(car.loadShare[0] * lever0, car.loadShare[6] * lever6, 1e-6);
}

TEST_F(StaticLoadsTest, SpringsHoldEveryWheelAtThreeQuartersOfItsTravel) {
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();
    _Car_V lorry;
    lorry.loadTechRecord(v.lorry);
    for (int i = 0; i < lorry.NUM_W; ++i) {
        // The spring's force grows faster than its compression b, hence the extra factor. With
        // suspSoft 0.4 and susp 0.3, b is 0.175 and load over stiffness is 0.175 * 1.4375, about
        // 0.252.
        const float b = lorry.suspSoft[i] - 0.75f * lorry.susp[i];
        EXPECT_NEAR(lorry.T.restLoad[i] / lorry.ks[i], b * (b / lorry.suspSoft[i] + 1.0f), 1e-6) << i;
        EXPECT_FLOAT_EQ(lorry.T.maxLoad[i], 1.5f * lorry.T.restLoad[i]);
    }
    // Copied, because the calls below recompute both arrays in the vehicle.
    float ks[MAX_W], rest[MAX_W];
    for (int i = 0; i < MAX_W; ++i) {
        ks[i] = lorry.ks[i];
        rest[i] = lorry.T.restLoad[i];
    }

    // Doubling the mass doubles every spring.
    lorry.setMassAndInertia(2.0f * lorry.mass, vehicleBodyNodeFrame[v.lorry], lorry.I);
    for (int i = 0; i < lorry.NUM_W; ++i) EXPECT_NEAR(lorry.ks[i], 2.0f * ks[i], 2.0f * ks[i] * 1e-6) << i;
    // Halving the doubled mass brings back the original one, which the comparisons with rest below
    // depend on.
    lorry.setMassAndInertia(0.5f * lorry.mass, vehicleBodyNodeFrame[v.lorry], lorry.I);

    // An extra load of 9800 N falls on wheels 2 to 5 in equal parts.
    lorry.requestStaticLoads(9800.0f);
    EXPECT_EQ(lorry.cmd.couplingRole, 1);
    EXPECT_FLOAT_EQ(lorry.cmd.extraLoad, 9800.0f);
    EXPECT_NEAR(lorry.T.restLoad[0], rest[0], 0.01f);
    EXPECT_NEAR(lorry.T.restLoad[1], rest[1], 0.01f);
    for (int i = 2; i < 6; ++i) EXPECT_NEAR(lorry.T.restLoad[i] - rest[i], 2450.0f, 0.01f) << i;

    // A tractor keeps its semitrailer's load through a change of its mass,
    // and loses it when released.
    lorry.setMassAndInertia(lorry.mass, vehicleBodyNodeFrame[v.lorry], lorry.I);
    EXPECT_NEAR(lorry.T.restLoad[4] - rest[4], 2450.0f, 0.01f);
    // The return value is the role that was released, here the tractor's 1.
    EXPECT_EQ(lorry.applyLoadRequest(), 1);
    EXPECT_EQ(lorry.cmd.couplingRole, 0);
    EXPECT_NEAR(lorry.T.restLoad[4], rest[4], 0.01f);
}

TEST_F(StaticLoadsTest, SemitrailerCoupling) {
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();
    _Car_V trailer;
    trailer.loadTechRecord(v.semiTrailer);
    trailer.mass = 10000.0f;
    // One axle 3 m behind the centre of mass, the kingpin 4 m ahead.
    ASSERT_FLOAT_EQ(trailer.T.attach[0].y, -3.0f);
    // Moments about the axle: the kingpin is 3 + 4 = 7 m from it and the centre of mass 3 m, so
    // 3/7 of 98000 N, or 42000 N, rests on the saddle.
    EXPECT_NEAR(trailer.getSemiTrailerSaddleLoad(qvVector(0, 0, -1)), 10000.0f * 9.8f * 3.0f / 7.0f, 0.01f);

    trailer.attachSemiTrailer();
    EXPECT_EQ(trailer.cmd.couplingRole, 2);
    // The kingpin counts as a third wheel after the axle's two, so the ordinary load sharing
    // covers it.
    EXPECT_EQ(trailer.NUM_W, 3);
    const qvVector support = trailer.T.attach[2];
    EXPECT_FLOAT_EQ(support.y, 4.0f);
    EXPECT_FLOAT_EQ(support.z, trailer.T.attach[0].z + 0.9f);
    // T and T0 both hold the mount and must be moved together, on coupling as on release.
    EXPECT_FLOAT_EQ(trailer.T0.attach[2].y, 4.0f);

    // The support stays at the kingpin through a change of the load.
    trailer.setMassAndInertia(8000.0f, vehicleBodyNodeFrame[v.semiTrailer], trailer.I);
    EXPECT_FLOAT_EQ(trailer.T.attach[2].y, 4.0f);
    EXPECT_FLOAT_EQ(trailer.shownMass, 8000.0f);

    // Released, it stands on its support at wheel height with its brakes on.
    trailer.cmd.brakeKey = 0;
    EXPECT_EQ(trailer.applyLoadRequest(), 2);
    EXPECT_FLOAT_EQ(trailer.T.attach[2].z, trailer.T.attach[0].z);
    EXPECT_FLOAT_EQ(trailer.T0.attach[2].z, trailer.T.attach[0].z);
    EXPECT_EQ(trailer.cmd.brakeKey, 1);
    EXPECT_EQ(trailer.cmd.analogBrake, 1.0f);
    EXPECT_EQ(trailer.cmd.couplingRole, 0);
    EXPECT_EQ(trailer.placeSaddleSupport(false), 0);  // no longer coupled

    // Two axles and a support: the mean of the axles against the support.
    _Car_V tandem;
    layout(tandem, {{-1, -2, 0}, {1, -2, 0}, {-1, -4, 0}, {1, -4, 0}, {0, 3, 0}}, 10000.0f);
    // The axles' mean of -3 stands against the support at 3. Doubled, that is -6 / -12, so the
    // support takes half the weight, 49000 N.
    EXPECT_NEAR(tandem.getSemiTrailerSaddleLoad(qvVector()), -6.0f / (-6.0f - 6.0f) * 98000.0f, 0.01f);

    _Car_V released;
    // Role 4 also ends with the brake on, even for a vehicle with no tech record loaded.
    released.cmd.couplingRole = 4;
    EXPECT_EQ(released.applyLoadRequest(), 4);
    EXPECT_EQ(released.cmd.brakeKey, 1);
}

TEST_F(StaticLoadsTest, LayoutsWithoutStaticLoadsAreTechErrors) {
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();
    _Car_V car;
    car.loadTechRecord(v.car);
    // Only reports caused by the changed layout may count, not any made while loading.
    reported.clear();

    // Both axles at one Y: no moment balance, and no NaN shares either.
    for (int i = 0; i < 4; ++i) car.T.attach[i].y = 0.5f;
    car.setStaticLoads(0.0f);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("-[test_car]:\n"), std::string::npos) << reported[0];
    // The fallback is an equal share for each wheel, which keeps the springs finite.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car.loadShare[i], 0.25f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(car.ks[i]));

    // No suspension travel would need an infinite spring.
    car.loadTechRecord(v.car);
    reported.clear();
    // Zero travel makes the spring formula 0 / 0, so the wheel must keep the stiffness it had.
    const float ks = car.ks[1];
    car.susp[1] = 0.0f;
    car.suspSoft[1] = 0.0f;
    car.setStaticLoads(0.0f);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("test_car"), std::string::npos);
    EXPECT_FLOAT_EQ(car.ks[1], ks);
}

TEST(StaticLoadsDeathTest, FatalReports) {
    // A plain test without the fixture, so it enters its own directory before the vehicles load;
    // the log read below is written there.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::ManualPhysicsClock clock;
    const testkit::FixtureVehicles v = testkit::loadFixtureVehicles();
    _Car_V car;
    car.loadTechRecord(v.car);

    // Fewer than three wheels cannot hold a body level, so made_fsm ends the program.
    car.NUM_W = 2;
    EXPECT_EXIT(car.made_fsm(), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log")
                  .find("made_fsm: NUM_W=2(<3) numberTech=0 \ntechfile=.\\fixtures.tch "
                        "section=test_car section_tech=test_car \nnode=test_car_"),
              std::string::npos);

    _Car_V trailer;
    trailer.loadTechRecord(v.semiTrailer);
    // The count is taken from the shared tech table, not from the vehicle's NUM_W, so changing the
    // record is enough to reach the limit.
    vehicleTech[v.semiTrailer].wheelCount = 7;
    EXPECT_EXIT(trailer.attachSemiTrailer(), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("Attempt attach SemiTrailer with 7 wheels when MAX_W=8"),
              std::string::npos);

    // Four wheels match neither the single axle nor the two axles with a support accepted above.
    // The coupling attempt ran in a child process and left this trailer unchanged.
    trailer.NUM_W = 4;
    EXPECT_EXIT(trailer.getSemiTrailerSaddleLoad(qvVector()), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("_Car_V::getSemiTrailerSaddleLoad():\n NUM_W==3  but not 1 or 3"),
              std::string::npos);
}

}  // namespace
