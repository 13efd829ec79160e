// The vehicle's impact (charge, zones by direction, shield, pieces), its
// run and rest test, the front's damage look and the equipment condition.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "moving/moving_world.h"
#include "physics/physics_clock.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/recording_moving_world.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// The pieces the impacts throw.
class PartsWorld : public testkit::RecordingMovingWorld {
public:
    // Only the count, size and flag are kept, since these are what the tests compare. The three
    // vectors and the float before the count are dropped.
    void spawnCarParts(const qvVector&, const qvVector&, const qvVector&, float, int count, float size,
                       int flag) override {
        bursts.push_back({count, size, flag});
    }
    struct Burst {
        int count;
        float size;
        int flag;
    };
    std::vector<Burst> bursts;
};

// Zone factors: FC 0.05, the others 0.1.
constexpr float kFactor[MAX_VEHDEFORMATION] = {0.1f, 0.05f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
// Share of a front corner zone (2 or 3) in a hit from its side. From the right, e = 12 gives zone
// 2 a value of 4.4 × 0.499849 × 0.1, about 0.22.
constexpr float kDiagonal = 0.499849f;  // 0.707²

// Fixture with a small lorry on a physical model, owned by a player because the tests read the
// charge that carries the player's id. The link and the parts world record what impacts send out;
// as members they exist before SetUp creates the vehicle.
class VehicleImpact : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        v = onModel(types.smallLorry);
        v->player = PlayerId{1, 1};
    }
    // An impulse of velocity change e at a point of the body frame.
    void hitAt(const qvVector& body, float e) {
        // The impulse is scaled by mass and divided by the first tech system's value, so that the
        // charge comes out as e itself. It points along −Y whatever the point is, so only the
        // point decides which zones are hurt.
        const qvVector J(0, -e * v->mass / v->ownTech[0].value(), 0);
        v->impact(v->getM().transformPoint(body), J);
    }
    float zone(int z) const { return v->damageTable[z].value; }

    testkit::RecordingVehicleGameLink link;
    PartsWorld parts;
    _Vehicle* v = nullptr;
};

// The argument is e less the harmless 2. Each further 5 more than triples the result: 4.4, 14.27,
// 47.30.
TEST(ImpactDeformation, GrowsSlowlyThenFast) {
    // e = 12, 17, 22 beyond the 2 that do no harm.
    EXPECT_NEAR(impactDeformation(10), 4.4f, 0.005f);
    EXPECT_NEAR(impactDeformation(15), 14.27f, 0.005f);
    EXPECT_NEAR(impactDeformation(20), 47.30f, 0.005f);
}

// With e = 12 the deformation D is 4.4. The front centre gets 4.4 × 0.05 = 0.22, and each front
// corner 4.4 × 1.499849 × 0.1 = 0.65993. These zones have three steps, so 0.65993 × 3 = 1.98 is
// cut to index 1, while the centre's 0.66 stays at index 0.
TEST_F(VehicleImpact, AHeadOnHitOfTwelveDentsTheFrontAndIsRepaired) {
    hitAt(qvVector(0, 3, 0), 12);
    ASSERT_EQ(link.charges.size(), 1u);
    EXPECT_NEAR(link.charges[0].amount, 12, 1e-3);
    EXPECT_EQ(link.charges[0].player, (PlayerId{1, 1}));
    EXPECT_NEAR(zone(2), 0.65993f, 1e-4);
    EXPECT_NEAR(zone(3), 0.65993f, 1e-4);
    EXPECT_EQ(v->damageTable[2].index, 1);
    EXPECT_EQ(v->damageTable[3].index, 1);
    EXPECT_NEAR(zone(1), 0.22f, 1e-5);
    // Zone 0 holds the look of the front as a whole. It is worked out here from zones 1 to 3, and
    // two dented corners give 3.
    v->updateDamageLook();
    EXPECT_EQ(v->damageTable[0].index, 3);
    ASSERT_EQ(parts.bursts.size(), 1u);
    EXPECT_EQ(parts.bursts[0].count, 7);
    EXPECT_EQ(parts.bursts[0].flag, 1);

    EXPECT_GT(v->damageLevel(), 0);
    EXPECT_EQ(v->repairBy(1.0f), 1);
    EXPECT_EQ(v->damageLevel(), 0);
}

TEST_F(VehicleImpact, ZonesShareTheHitByItsDirection) {
    const float D = impactDeformation(10);
    struct Case {
        qvVector point;
        float share[MAX_VEHDEFORMATION];  // of D, before the zone's factor
    };
    // Shares depend on the angle between the hit point and the zone. 0.749956 is 0.866² and 0.25
    // is 0.5², just as kDiagonal is 0.707². A point high above the body hurts no zone, yet the
    // player is still charged.
    const Case cases[] = {
        {{0, 3, 0}, {0, 1, 1 + kDiagonal, 1 + kDiagonal, 0, 0, 0, 0, 0}},  // ahead
        {{3, 0, 0}, {0, 0, kDiagonal, 0, 1, 0, 0.25f, 0, 0}},              // the right
        {{0, -3, 0}, {0, 0, 0, 0, 0, 0, 0.749956f, 0.749956f, 1}},         // behind
        {{0.5f, 0.5f, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},                    // above
    };
    for (const Case& c : cases) {
        // Each case must start from whole zones and an empty list of charges, or the marks of the
        // case before would be counted in.
        v->repairBy(1);
        link.charges.clear();
        hitAt(c.point, 12);
        for (int z = 1; z < MAX_VEHDEFORMATION; ++z)
            EXPECT_NEAR(zone(z), std::min(1.0f, c.share[z] * D * kFactor[z]), 1e-4) << c.point.x << " " << z;
        EXPECT_EQ(link.charges.size(), 1u);  // charged from every side
    }
}

TEST_F(VehicleImpact, TheFrontShieldTakesFourFifthsOfTheFrontsShare) {
    v->ownTech[7].set_upgrade(1);
    hitAt(qvVector(0, 3, 0), 12);
    EXPECT_NEAR(zone(2), 0.2f * 0.65993f, 1e-4);
    EXPECT_NEAR(zone(1), 0.2f * 0.22f, 1e-5);
    v->repairBy(1);
    hitAt(qvVector(0, -3, 0), 12);  // not from behind
    EXPECT_NEAR(zone(8), 0.44f, 1e-4);
}

TEST_F(VehicleImpact, PiecesByTheZonesChangedAndBroken) {
    struct Case {
        float e;
        int brokenBefore;  // FR and FL already at their end
        int count;
        float size;
    };
    // Pieces follow the zones whose index changes, and a break throws larger ones than a dent. At
    // e = 17 the front centre gets 14.27 × 0.05 = 0.71, which is index 2, a dent; at e = 22 it
    // gets 47.30 × 0.05 = 2.37, limited to 1, a break.
    const Case cases[] = {
        {12, 0, 7, 0.15f},    // FR and FL dented
        {22, 0, 20, 0.225f},  // FC, FR and FL broken
        {17, 1, 4, 0.15f},    // FC dented
        {22, 1, 8, 0.225f},   // FC broken
        {3, 0, 0, 0},         // nothing changed: no pieces
    };
    for (const Case& c : cases) {
        v->repairBy(1);
        // Corners already at index 3 cannot change any more, so only the front centre adds pieces
        // in these cases.
        if (c.brokenBefore)
            for (int z : {2, 3}) v->damageTable[z].setIndex(3);
        parts.bursts.clear();
        hitAt(qvVector(0, 3, 0), c.e);
        if (c.count == 0) {
            EXPECT_TRUE(parts.bursts.empty()) << c.e;
            continue;
        }
        ASSERT_EQ(parts.bursts.size(), 1u) << c.e;
        EXPECT_EQ(parts.bursts[0].count, c.count) << c.e;
        EXPECT_FLOAT_EQ(parts.bursts[0].size, c.size) << c.e;
    }
}

TEST_F(VehicleImpact, WhatAnImpactLeavesAlone) {
    hitAt(qvVector(0, 3, 0), 1.9f);  // harmless
    EXPECT_TRUE(link.charges.empty());
    EXPECT_EQ(zone(2), 0);
    EXPECT_EQ(v->lampsWorking, 1);

    // No mass: no damage, no charge, one warning.
    const float mass = v->mass;
    v->mass = 0;
    // The impulse is given directly, because hitAt multiplies by the mass and would pass zero
    // here. The second call shows that the warning mark stays at 1.
    v->impact(v->getM().transformPoint(qvVector(0, 3, 0)), qvVector(0, 1e6f, 0));
    v->impact(v->getM().transformPoint(qvVector(0, 3, 0)), qvVector(0, 1e6f, 0));
    EXPECT_EQ(v->warnedMassless, 1);
    EXPECT_TRUE(link.charges.empty());
    EXPECT_EQ(zone(2), 0);
    // The mass has to be back before hitAt is used again. With zero mass its impulse would be
    // zero, and the checks below would pass without testing anything.
    v->mass = mass;

    // A helicopter's body has no damage table; a replica's owner judges.
    v->flags &= ~kVehicleFlagDamageTable;
    hitAt(qvVector(0, 3, 0), 12);
    EXPECT_TRUE(link.charges.empty());
    // The flag is set again first, so that being a replica is the only thing left that can stop
    // the charge.
    v->flags |= kVehicleFlagDamageTable;
    v->isReplica = 1;
    hitAt(qvVector(0, 3, 0), 12);
    EXPECT_TRUE(link.charges.empty());
    v->isReplica = 0;
}

// Sparks are asked for by the contact normal and not by the damage: these hits of 1 are below the
// harmless 2. The front and side points differ in body y (3 and 0), so the y of the spark point
// tells which hit was kept.
TEST_F(VehicleImpact, AHeavyHitPutsTheLampsOutAndAWallAsksForSparks) {
    v->contactRecord.hitNormal = qvVector(0, 0, 1);  // the ground
    hitAt(qvVector(0, 3, 0), 1);
    EXPECT_EQ(v->sparkRequest, 0);
    v->contactRecord.hitNormal = qvVector(1, 0, 0.1f);  // a wall
    hitAt(qvVector(0, 3, 0), 1);
    EXPECT_EQ(v->sparkRequest, 1);
    EXPECT_FLOAT_EQ(v->sparkPoint.y, v->getM().transformPoint(qvVector(0, 3, 0)).y);
    hitAt(qvVector(3, 0, 0), 1);  // the first one is kept
    EXPECT_FLOAT_EQ(v->sparkPoint.y, v->getM().transformPoint(qvVector(0, 3, 0)).y);
    EXPECT_EQ(v->equipmentCondition(), 1);

    hitAt(qvVector(3, 0, 0), 15.5f);
    EXPECT_EQ(v->lampsWorking, 0);
    EXPECT_EQ(v->lampFailureTime, physicsTime());
    EXPECT_EQ(v->equipmentCondition(), 0);
}

TEST_F(VehicleImpact, DamageLookOfTheFront) {
    struct Case {
        int look0, frontCentre, frontRight, frontLeft;
        int look;
    };
    // The new look depends on the old one as well as on the zones. A dented right corner alone
    // gives 2 when the look was 0, but 0 when it was 3.
    const Case cases[] = {
        {0, 0, 2, 2, 4}, {0, 0, 1, 1, 3}, {0, 0, 1, 0, 2}, {0, 0, 0, 1, 1},
        {3, 0, 1, 0, 0}, {3, 1, 1, 0, 3}, {0, 2, 0, 0, 3}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        v->damageTable[0].setIndex(c.look0);
        v->damageTable[1].setIndex(c.frontCentre);
        v->damageTable[2].setIndex(c.frontRight);
        v->damageTable[3].setIndex(c.frontLeft);
        v->updateDamageLook();
        EXPECT_EQ(v->damageTable[0].index, c.look) << c.look0 << c.frontCentre << c.frontRight << c.frontLeft;
        EXPECT_FLOAT_EQ(zone(0), c.look / 4.0f);
        // The states the other stations were told.
        EXPECT_EQ(v->damageStates[0], c.look);
        EXPECT_EQ(v->damageStates[2], c.frontRight);
    }
    // The last case left the look at 0. Two corners at index 2 would raise it to 4, so an index
    // still at 0 shows that nothing is updated without the flag.
    v->flags &= ~kVehicleFlagDamageTable;
    v->damageTable[2].setIndex(2);
    v->damageTable[3].setIndex(2);
    v->updateDamageLook();
    EXPECT_EQ(v->damageTable[0].index, 0);
}

TEST_F(VehicleImpact, EquipmentConditionByAttitudeFireAndDamage) {
    const qvVector at = v->M.row[3];
    // u is the cosine of the tilt, 1 upright and −1 upside down. The rotation replaces the whole
    // matrix, so the position has to be put back afterwards.
    auto tilt = [&](float u) {
        v->M = rotationX(std::acos(u));
        v->M.row[3] = at;
    };
    tilt(1);
    EXPECT_FLOAT_EQ(v->equipmentCondition(), 1);
    tilt(0.25f);
    EXPECT_NEAR(v->equipmentCondition(), 0.5f, 1e-5);
    tilt(-1);
    EXPECT_EQ(v->equipmentCondition(), 0);

    tilt(1);
    v->damageTable[4].setIndex(1);  // the right side broken: 1 − 0.6
    EXPECT_NEAR(v->equipmentCondition(), 0.4f, 1e-5);
    // Many small dents: the product of the halves (f + 1) / 2 weighs more
    // than the worst of them.
    v->damageTable[4].setIndex(0);
    for (int z : {1, 2, 3, 6, 7}) v->damageTable[z].setIndex(1);
    // A front zone at one step of three has f = 1 − 0.5 / 3, a rear one 1 − 0.3 / 3. The halves
    // are 0.9167 and 0.95 and their product is about 0.695, below the 0.833 of the worst single
    // zone.
    const float front = (2 - 0.5f / 3) / 2, back = (2 - 0.3f / 3) / 2;
    EXPECT_NEAR(v->equipmentCondition(), front * front * front * back * back, 1e-5);

    // The repair comes first, so that only the fire can bring the condition to 0. Putting the fire
    // out does not restore it.
    v->repairBy(1);
    v->fire.smoulder(1);
    EXPECT_EQ(v->equipmentCondition(), 0);
    v->fire.putOut();
    EXPECT_EQ(v->equipmentCondition(), 0);
}

// Fixture of a vehicle that counts as resting: no throttle, no wheel off, no motion, and a
// snapshot taken last so that it matches that state.
class VehicleRest : public VehicleImpact {
protected:
    void SetUp() override {
        VehicleImpact::SetUp();
        car = v->physicalModel();
        car->cmd.throttle = 0;
        car->anyWheelOff = 0;
        v->V = v->iW = qvVector();
        v->takeRestSnapshot();
    }
    _Car_V* car = nullptr;
};

TEST_F(VehicleRest, EachConditionJustInsideAndJustOutside) {
    ASSERT_EQ(v->isAtRest(), 1);
    using Change = std::function<void(_Vehicle&, _Car_V&, float)>;
    struct Case {
        const char* what;
        Change change;
        float inside, outside;
    };
    // Each row breaks one condition alone. Throttle and speed are written to the snapshot too, so
    // that their size is tested and not their change. Some limits lie on squares: 0.0316² is just
    // under 0.001 and 0.0317² just over, and 0.0632 and 0.0633 lie around a square of 0.004.
    const Case cases[] = {
        {"throttle", [](_Vehicle& w, _Car_V& c, float x) { c.cmd.throttle = w.rest.throttle = x; }, 0.01f,
         0.0101f},
        {"position", [](_Vehicle& w, _Car_V&, float x) { w.M.row[3].x += x; }, 0.0316f, 0.0317f},
        {"target", [](_Vehicle& w, _Car_V&, float x) { w.modelOutput.matrix.row[3].y += x; }, 0.0316f,
         0.0317f},
        {"speed", [](_Vehicle& w, _Car_V&, float x) { w.V = w.rest.V = qvVector(0, x, 0); }, 0.0999f,
         0.1001f},
        {"velocity change", [](_Vehicle& w, _Car_V&, float x) { w.rest.V = qvVector(x, 0, 0); }, 0.0999f,
         0.1001f},
        {"spin change", [](_Vehicle& w, _Car_V&, float x) { w.rest.iW = qvVector(0, 0, x); }, 0.0632f,
         0.0633f},
        {"steering", [](_Vehicle&, _Car_V& c, float x) { c.cmd.steer = x; }, 0, 0.001f},
        {"brake", [](_Vehicle&, _Car_V& c, float x) { c.cmd.brake = x; }, 0, 0.001f},
        {"throttle key", [](_Vehicle&, _Car_V& c, float x) { c.cmd.throttleKey = static_cast<int16_t>(x); },
         0, 1},
        {"brake key", [](_Vehicle&, _Car_V& c, float x) { c.cmd.brakeKey = static_cast<int16_t>(x); }, 0, 1},
        {"wheel off", [](_Vehicle&, _Car_V& c, float x) { c.anyWheelOff = static_cast<uint8_t>(x); }, 0, 1},
        {"player", [](_Vehicle& w, _Car_V&, float x) { w.playerControl = static_cast<int>(x); }, 0, 1},
    };
    for (const Case& c : cases) {
        for (const auto& [x, expected] : {std::pair{c.inside, 1}, std::pair{c.outside, 0}}) {
            // A change leaves its marks on the vehicle, so each value gets a new one. v and car
            // are set anew here and must be read only after this call.
            SetUp();
            c.change(*v, *car, x);
            EXPECT_EQ(v->isAtRest(), expected) << c.what << " " << x;
        }
    }
}

TEST_F(VehicleRest, APlayersBodyComingCloseWakesTheVehicle) {
    _Vehicle* other = fromData(types.car);
    // The offset from the other body's position to its collision centre, turned into the world
    // frame. Subtracting it below puts that centre, and not the position, at reach + gap from this
    // vehicle.
    const qvVector centre = other->getM().transformPoint(other->out.collisionCentre) - other->M.row[3];
    const float reach = other->out.collisionRadius + v->out.collisionRadius;
    v->neighbours[0] = other;
    for (const auto& [gap, expected] : {std::pair{0.01f, 1}, std::pair{-0.01f, 0}}) {
        other->M.row[3] = v->M.row[3] + qvVector(reach + gap, 0, 0) - centre;
        // Without a player the same body leaves the vehicle at rest at either distance. With one,
        // it wakes the vehicle only when the gap is negative, that is, when the distance is less
        // than the sum of the radii.
        other->playerControl = 0;
        EXPECT_EQ(v->isAtRest(), 1);
        other->playerControl = 1;
        EXPECT_EQ(v->isAtRest(), expected) << gap;
    }
}

TEST_F(VehicleRest, ARestingVehicleSkipsItsStep) {
    const qvVector at = v->getM().row[3];
    // The run count is a global that other tests may have raised, so it is compared with its value
    // at the start. A resting vehicle's run is still counted; a coupled one's is not.
    const int runs = vehicleRunCount;
    v->showNicRequest = 1;
    v->run();
    EXPECT_EQ(vehicleRunCount, runs + 1);
    EXPECT_EQ(car->cmd.skipRequest, 0);  // the model took the skip
    EXPECT_EQ(v->getM().row[3].x, at.x);
    EXPECT_EQ(v->showNicRequest, 0);

    // A coupled vehicle is run by its tractor.
    v->runsAlone = 0;
    v->run();
    EXPECT_EQ(vehicleRunCount, runs + 1);

    // Moving: its step, and the snapshot follows.
    v->runsAlone = 1;
    // Player control alone ends the rest, and so does a throttle above 0.01.
    v->playerControl = 1;
    car->cmd.throttle = 0.3f;
    v->run();
    EXPECT_FLOAT_EQ(v->rest.position.x, v->M.row[3].x);
}

}  // namespace
