// The vehicle's damage model: moves of zones and channels, repair in its
// order, damage by the mode word's order, readouts, the engine's wear rule,
// the lift of channels at their end, the player's charge and the setters.
#include <gtest/gtest.h>

#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

class VehicleInterface : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        v = onModel(types.smallLorry);
        ASSERT_EQ(v->damageWheelCount(), 4);
        ASSERT_FLOAT_EQ(v->damageWeights[36], 31);
        car = v->physicalModel();
    }
    // The weight of a zone, and of a channel.
    float zw(int zone) const { return v->damageWeights[zone]; }
    float cw(int channel) const { return v->damageWeights[MAX_VEHDEFORMATION + channel]; }
    float zone(int z) const { return v->damageTable[z].value; }
    float channel(int c) const { return car->damage[c].value; }

    _Vehicle* v = nullptr;
    _Car_V* car = nullptr;
};

TEST_F(VehicleInterface, RepairByOneMendsEverythingAndKeepsWhatIsLeft) {
    v->damageTable[1].setValue(1);
    v->damageTable[6].setValue(0.5f);
    v->damageTable[4].value = -0.5f;  // a damage move left it negative
    car->setDamageValue(DC_ENGINE, 0.7f);
    car->setDamageValue(DC_RIM + 3, 0.4f);
    car->setDamageValue(DC_TYRE + 2, 1);
    const float level = v->damageLevel();
    EXPECT_NEAR(level, (2 + 0.5f + 0.5f + 3.5f + 0.8f + 1) / 31, 1e-6);
    EXPECT_EQ(v->repairBy(1.0f), 1);
    EXPECT_EQ(v->damageLevel(), 0);
    for (int z = 0; z < MAX_VEHDEFORMATION; ++z) EXPECT_EQ(zone(z), 0) << z;
    EXPECT_EQ(car->damage[DC_TYRE + 2].level, 0);
    // An amount above 1 is a full repair, no more.
    float a = 5;
    EXPECT_EQ(v->hitAllZones(&a), 0);
    EXPECT_EQ(a, 1);
}

TEST_F(VehicleInterface, RepairBySpendsOneBudgetInItsOrder) {
    struct Case {
        float amount;
        int result;
        float engine, gearBox, frontCentre, frontLeft;
    };
    // Engine and gear box at 0.5, zones FC and FL at their end. In order:
    // engine 2.5/31, gear box 2/31, FC 2/31, then FL 1.5/31.
    const Case cases[] = {
        {0.1f, 0, 0, 0.5f - (0.1f - 2.5f / 31) * 31 / 4, 1, 1},  // stops in the gear box
        {0.2f, 0, 0, 0, 1 - (0.2f - 4.5f / 31) * 31 / 2, 1},     // stops in zone FC
        {0.3f, 1, 0, 0, 0, 0},                                   // all mended, some left
    };
    for (const Case& c : cases) {
        car->setDamageValue(DC_ENGINE, 0.5f);
        car->setDamageValue(DC_GEAR_BOX, 0.5f);
        v->damageTable[1].setValue(1);
        v->damageTable[3].setValue(1);
        EXPECT_EQ(v->repairBy(c.amount), c.result) << c.amount;
        EXPECT_NEAR(channel(DC_ENGINE), c.engine, 1e-5) << c.amount;
        EXPECT_NEAR(channel(DC_GEAR_BOX), c.gearBox, 1e-5) << c.amount;
        EXPECT_NEAR(zone(1), c.frontCentre, 1e-5) << c.amount;
        EXPECT_NEAR(zone(3), c.frontLeft, 1e-5) << c.amount;
    }
}

TEST_F(VehicleInterface, DamageGoesToZonesOrChannelsFirstByTheModeWord) {
    // 0.3 damages every zone to its end (10/31) but the last, zone 8, which
    // takes the rest part-way; with the bit set the engine and gear box go
    // to their end (9/31) and the first rim takes the rest.
    v->clearModeBit(_MovingBox::kModeViewerDetail);
    EXPECT_EQ(v->repairBy(-0.3f), 0);
    for (int z = 1; z < 8; ++z) EXPECT_EQ(zone(z), -1) << z;
    EXPECT_NEAR(zone(8), -(0.3f - 9.0f / 31) * 31, 1e-4);
    EXPECT_EQ(channel(DC_ENGINE), 0);
    EXPECT_LT(v->zonesDamage(), 0);  // the signs kept

    v->repairBy(1);
    v->setModeBit(_MovingBox::kModeViewerDetail);
    EXPECT_EQ(v->repairBy(-0.3f), 0);
    EXPECT_EQ(car->damage[DC_ENGINE].level, 3);
    EXPECT_EQ(car->damage[DC_GEAR_BOX].level, 2);
    EXPECT_NEAR(channel(DC_RIM), (0.3f - 9.0f / 31) * 31 / 2, 1e-4);
    for (int z = 0; z < MAX_VEHDEFORMATION; ++z) EXPECT_EQ(zone(z), 0) << z;
    EXPECT_EQ(v->zoneSteps(), 0);
}

TEST_F(VehicleInterface, AllZonesAreLimitedToOneTheFrontZonesAreNot) {
    v->damageTable[1].setValue(1);
    float a = 3;
    v->hitFrontZones(&a);
    EXPECT_FLOAT_EQ(a, 3 - zw(1));
    v->damageTable[1].setValue(1);
    a = 3;
    v->hitAllZones(&a);
    EXPECT_FLOAT_EQ(a, 1 - zw(1));
}

TEST_F(VehicleInterface, WeightlessZonesAndChannelsAreResetByAnyMove) {
    v->damageTable[0].setIndex(3);
    car->setDamageValue(DC_STEERING, 0.5f);
    car->setDamageValue(DC_WHEEL + 1, 0.5f);
    EXPECT_EQ(v->damageLevel(), 0);  // they weigh nothing
    // A move reaches them only while some of its amount is left.
    float a = -0.01f;
    v->hitSteering(&a);  // the steering wheels' rims take it all
    EXPECT_FLOAT_EQ(channel(DC_STEERING), 0.5f);
    a = -1;
    v->hitSteering(&a);
    EXPECT_EQ(channel(DC_STEERING), 0);
    a = 0.01f;
    v->hitWheelGroupsBC(&a);
    EXPECT_EQ(channel(DC_WHEEL + 1), 0);
    a = -0.001f;
    EXPECT_EQ(v->hitAllZones(&a), 0);  // zone 1 took it all, zone 8 had none
    EXPECT_EQ(v->damageTable[0].index, 0);
    EXPECT_EQ(zone(0), 0);
}

TEST_F(VehicleInterface, ReadoutsWeighTheirGroups) {
    v->damageTable[2].setValue(1);
    v->damageTable[7].setValue(1);
    car->setDamageValue(DC_ENGINE, 1);
    car->setDamageValue(DC_GEAR_BOX, 0.5f);
    car->setDamageValue(DC_RIM + 0, 0.5f);
    car->setDamageValue(DC_RIM + 3, 1);
    car->setDamageValue(DC_TYRE + 2, 1);
    EXPECT_FLOAT_EQ(v->frontZonesDamage(), 1.5f / 31);
    EXPECT_FLOAT_EQ(v->zonesDamage(), 2.5f / 31);
    EXPECT_EQ(v->zoneSteps(), 6);
    EXPECT_EQ(v->frontDamaged(), 1);
    EXPECT_FLOAT_EQ(v->channel0Damage(), 5.0f / 31);
    EXPECT_FLOAT_EQ(v->channel1Damage(), 2.0f / 31);
    EXPECT_FLOAT_EQ(v->steeringDamage(), 1.0f / 31);  // rim 3 does not steer
    EXPECT_FLOAT_EQ(v->wheelGroupADamage(), 3.0f / 31);
    EXPECT_FLOAT_EQ(v->wheelGroupsBCDamage(), 1.0f / 31);
    v->damageTable[2].setValue(0);
    EXPECT_EQ(v->frontDamaged(), 0);
}

TEST_F(VehicleInterface, TheEngineFollowsItsChannelsLevel) {
    struct Case {
        float value;  // the engine channel's: level = 3 × value
        float state;
    };
    TechSystem& engine = car->tech[TS_ENGINE];
    const float worn = 0.2f + 0.6f * engine.wearRate[engine.level];
    const Case cases[] = {{0, 1}, {0.4f, 1}, {0.7f, std::min(worn, 1.0f)}, {1, 0.2f}};
    for (const Case& c : cases) {
        car->setDamageValue(DC_ENGINE, c.value);
        engine.setState(0.2f);
        float a = -1e-7f;  // moves the channel by next to nothing
        v->hitChannel0(&a);
        EXPECT_FLOAT_EQ(engine.state(), c.state) << c.value;
    }
}

TEST_F(VehicleInterface, HitChannel0PutsOutAFire) {
    v->fire.smoulder(1);
    float a = 0.01f;
    v->hitChannel0(&a);
    EXPECT_EQ(v->fire.state(), kFirePutOut);
}

TEST_F(VehicleInterface, RepairFullChannelsStepsWhileTheBudgetLasts) {
    auto atEnd = [&] {
        car->setDamageValue(DC_RIM + 0, 1);
        car->setDamageValue(DC_RIM + 1, 1);
        car->setDamageValue(DC_ENGINE, 1);
        car->setDamageValue(DC_GEAR_BOX, 1);
    };
    atEnd();
    float a = 1;
    EXPECT_EQ(v->repairFullChannels(&a), 1);
    for (int c : {DC_RIM + 0, DC_RIM + 1, +DC_ENGINE, +DC_GEAR_BOX})
        EXPECT_EQ(car->damage[c].level, car->damage[c].maxLevel - 1) << c;

    // Too little for the first rim: the chain stops there.
    atEnd();
    a = 0.001f;
    EXPECT_EQ(v->repairFullChannels(&a), 0);
    EXPECT_EQ(car->damage[DC_RIM + 1].level, 3);
    EXPECT_EQ(car->damage[DC_ENGINE].level, 3);
    EXPECT_FLOAT_EQ(channel(DC_ENGINE), 1);

    // Nothing at its end: nothing to do, and that is success.
    v->repairBy(1);
    a = 1;
    EXPECT_EQ(v->repairFullChannels(&a), 1);
    EXPECT_EQ(a, 1);
}

TEST_F(VehicleInterface, AHitChargesThePlayerByImpulseOverMass) {
    testkit::RecordingVehicleGameLink link;
    v->hit(qvVector(), qvVector(0, 3 * v->mass, 0));
    EXPECT_TRUE(link.charges.empty());  // nobody's vehicle
    v->player = PlayerId{4, 2};
    v->ownTech[1].setState(1);
    v->hit(qvVector(), qvVector(0, 3 * v->mass, 4 * v->mass));
    ASSERT_EQ(link.charges.size(), 1u);
    EXPECT_EQ(link.charges[0].player, (PlayerId{4, 2}));
    EXPECT_FLOAT_EQ(link.charges[0].amount, 5 * v->ownTech[1].value());
    EXPECT_EQ(link.charges[0].index, 0);
}

TEST_F(VehicleInterface, ControlsAndSystemsReachThePhysicalModel) {
    v->setPlayerControl(1);
    EXPECT_EQ(v->playerControl, 1);
    EXPECT_EQ(car->cmd.analogPedals, 1);
    EXPECT_EQ(car->cmd.analogSteering, 1);
    v->setPlayerControl(0);
    EXPECT_EQ(car->cmd.analogPedals, 0);
    v->setSpecialMode(3);
    EXPECT_EQ(car->stepMode, 3);
    for (int s : {TS_TYRES, TS_BRAKES, TS_BRAKE_RESERVE}) car->tech[s].setState(0.1f);
    v->renewTechSystem2();
    v->renewTechSystem3();
    EXPECT_EQ(car->tech[TS_TYRES].state(), 1);
    EXPECT_EQ(car->tech[TS_BRAKES].state(), 1);
    float a = 0.01f;
    v->hitWheelGroupsBC(&a);
    EXPECT_EQ(car->tech[TS_BRAKE_RESERVE].state(), 1);
    v->suppressFlares();
    EXPECT_EQ(v->flareSuppression, 1);
    v->allowFlares();
    EXPECT_EQ(v->flareSuppression, 0);
    EXPECT_EQ(v->kind(), 0);
    EXPECT_EQ(v->dashValue(), 0);
    v->dashboardValue = 0.3f;
    v->dashboardEnabled = 1;
    EXPECT_FLOAT_EQ(v->dashValue(), 0.3f);
}

TEST_F(VehicleInterface, WithoutAPhysicalModelOnlyTheZonesMove) {
    _Vehicle* parked = fromData(types.smallLorry);
    float a = -1;
    EXPECT_EQ(parked->hitAllChannels(&a), 0);
    EXPECT_EQ(a, -1);
    a = 1;
    EXPECT_EQ(parked->repairFullChannels(&a), 0);
    parked->damageTable[2].setValue(1);
    EXPECT_EQ(parked->damageLevel(), 0);
    EXPECT_FLOAT_EQ(parked->frontZonesDamage(), 1.5f / 31);
    EXPECT_EQ(parked->repairBy(1), 1);
    EXPECT_EQ(parked->damageTable[2].value, 0);
    // Placed where it is told.
    parked->place(scene.room, translationMatrix(3, 4, 1), 0);
    EXPECT_FLOAT_EQ(parked->getM().row[3].x, 3);
}

TEST(VehicleRunStatistics, ResetClearsTimeAndCount) {
    vehicleRunTime = 2.5;
    vehicleRunCount = 7;
    resetVehicleGlobals2();
    EXPECT_EQ(vehicleRunTime, 0);
    EXPECT_EQ(vehicleRunCount, 0);
}

}  // namespace
