// The tractor's vehicle interface with and without its semitrailer: damage
// amounts handed on, readouts summed, repairs, velocities, flares and
// controls reaching both, and the semitrailer's cargo seen through the
// tractor, scaled for the simulation.
#include <gtest/gtest.h>

#include "render/group_nodes.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/tractor_world.h"

namespace {

class Tractor : public vehicletest::ReadyPair {
protected:
    void SetUp() override {
        ReadyPair::SetUp();
        lone = tractorAt(qvVector(30, 0, 1.2f));
        ASSERT_EQ(coupleSemiTrailer(t, s), 1);
    }
    _VEH_Tractor* lone = nullptr;
};

TEST_F(Tractor, DamageReachesTheSemiTrailerWithWhatTheTractorLeft) {
    // A small hit is spent on the tractor's zones alone.
    float a = -0.01f;
    EXPECT_EQ(t->hitAllZones(&a), 0);  // the semitrailer's move had nothing to do
    EXPECT_EQ(a, 0);
    EXPECT_LT(t->_Vehicle::zonesDamage(), 0);  // signed: damage moves values toward -1
    EXPECT_EQ(s->zonesDamage(), 0);
    // A large one leaves the tractor's zones at their end and the rest
    // goes on to the semitrailer's.
    a = -3;
    t->hitAllZones(&a);
    EXPECT_LT(s->zonesDamage(), 0);
    EXPECT_NEAR(t->zonesDamage(), t->_Vehicle::zonesDamage() + s->zonesDamage(), 1e-6f);
    EXPECT_EQ(t->zoneSteps(), t->_Vehicle::zoneSteps() + s->zoneSteps());
    EXPECT_NEAR(t->damageLevel(), t->_Vehicle::damageLevel() + s->damageLevel(), 1e-6f);
    // frontDamaged is the tractor's own.
    s->damageTable[1].setValue(0);
    EXPECT_EQ(t->frontDamaged(), t->_Vehicle::frontDamaged());

    // The channels the same way: what the tractor's engine channel does not
    // take reaches the semitrailer's.
    float c = -1;
    t->hitChannel0(&c);
    EXPECT_GT(s->channel0Damage(), 0);
    EXPECT_NEAR(t->channel0Damage(), t->_Vehicle::channel0Damage() + s->channel0Damage(), 1e-6f);

    // A full repair mends both.
    EXPECT_EQ(t->repairBy(1.0f), 1);
    EXPECT_EQ(t->damageLevel(), 0);
    EXPECT_EQ(s->damageLevel(), 0);
}

TEST_F(Tractor, ControlsVelocitiesAndFlaresReachBoth) {
    t->V_set_V(qvVector(0, 3, 0));
    EXPECT_NEAR(s->V.y, 3, 1e-5f);
    EXPECT_NEAR(t->V.y, 3, 1e-5f);
    t->suppressFlares();
    EXPECT_EQ(s->flareSuppression, 1);
    t->allowFlares();
    EXPECT_EQ(s->flareSuppression, 0);
    EXPECT_EQ(t->flareSuppression, 0);
    t->setPlayerControl(1);
    EXPECT_EQ(s->playerControl, 1);
    EXPECT_EQ(s->physicalModel()->cmd.analogPedals, 1);
    EXPECT_EQ(s->physicalModel()->cmd.analogSteering, 0);  // the semitrailer does not steer
    t->setSpecialMode(kSpecialModeTowed);
    EXPECT_EQ(s->physicalModel()->stepMode, kSpecialModeTowed);

    // Controls copied; the brakes stay off while the coupling settles.
    CarCommand& c = t->physicalModel()->cmd;
    c.analogThrottle = 0.7f;
    c.analogBrake = 0.4f;
    c.brakeKey = 2;
    t->headlampMode = 2;
    t->copyControls();
    const CarCommand& sc = s->physicalModel()->cmd;
    EXPECT_EQ(sc.analogThrottle, 0.7f);
    EXPECT_EQ(sc.analogBrake, 0);
    EXPECT_EQ(sc.brakeKey, 0);
    EXPECT_EQ(s->headlampMode, 2);
    t->couplingState = kCouplingCoupled;
    t->copyControls();
    EXPECT_EQ(sc.analogBrake, 0.4f);
    EXPECT_EQ(sc.brakeKey, 2);
}

TEST_F(Tractor, TheSemiTrailersCargoThroughTheTractor) {
    struct Case {
        const char* what;
        bool coupled;
    };
    for (const Case& c : {Case{"coupled", true}, Case{"alone", false}}) {
        _VEH_Tractor* x = c.coupled ? t : lone;
        float volume = 1, mass = 1000;
        const int result = x->loadCargoScaled(&volume, &mass);
        if (c.coupled) {
            EXPECT_EQ(result, CargoContainer::kAllTaken) << c.what;
            EXPECT_NEAR(s->loadMass(), 500, 1e-3f) << c.what;  // half of what was offered
            EXPECT_EQ(mass, 0) << c.what;
            EXPECT_NEAR(x->loadMass(), 500, 1e-3f) << c.what;
            EXPECT_NEAR(x->cargoMass(), 1000, 1e-3f) << c.what;
            EXPECT_EQ(x->payloadLimit(), s->payloadLimit()) << c.what;
            EXPECT_EQ(x->volumeLimit(), s->volumeLimit()) << c.what;
            // The fifth wheel carries more: the tractor's rear wheels with it.
            EXPECT_NEAR(x->physicalModel()->cmd.extraLoad, saddleLoadOf(s), 1e-2f) << c.what;
            float outVolume = 0, outMass = 0;
            x->unloadCargoScaled(0.5f, &outVolume, &outMass);
            EXPECT_NEAR(outMass, 500, 1e-3f) << c.what;  // 250 taken off, reported doubled
            EXPECT_NEAR(s->loadMass(), 250, 1e-3f) << c.what;
            s->setSpareValue(7);
            EXPECT_EQ(x->getSpareValue(), 7) << c.what;
            x->resetLoad();
            EXPECT_EQ(s->loadMass(), 0) << c.what;
        } else {
            // Nothing taken, nothing changed, readouts 0.
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(volume, 1) << c.what;
            EXPECT_EQ(mass, 1000) << c.what;
            EXPECT_EQ(x->loadMass(), 0) << c.what;
            EXPECT_EQ(x->cargoMass(), 0) << c.what;
            EXPECT_EQ(x->payloadLimit(), 0) << c.what;
            EXPECT_EQ(x->volumeLimit(), 0) << c.what;
            EXPECT_EQ(x->loadVolume(), 0) << c.what;
            EXPECT_EQ(x->getSpareValue(), 0) << c.what;
        }
    }
}

TEST_F(Tractor, HitsOnTheSemiTrailerChargeTheTractorsPlayer) {
    testkit::RecordingVehicleGameLink link;
    const PlayerId driver{3, 1};
    t->player = driver;
    s->hit(qvVector(), qvVector(0, s->mass * 2, 0));
    _VEH_SemiTrailer* free = semiTrailerAt(qvVector(-30, 0, 1.2f));
    free->player = PlayerId{5, 1};
    free->hit(qvVector(), qvVector(0, 100, 0));  // free: nobody is charged
    ASSERT_EQ(link.charges.size(), 1u);
    EXPECT_EQ(link.charges[0].player, driver);
    EXPECT_NEAR(link.charges[0].amount, 2, 1e-5f);
    EXPECT_EQ(link.charges[0].index, 1);
}

TEST_F(Tractor, TheSemiTrailersSwitchesShowTheTractorsLogoAndItsLegs) {
    // The fixtures' models have neither switch: the test's own stand in.
    qvCaseNode legs{"SupportKey"}, logo{"IconKey"};
    legs.setListCount(2);
    logo.setListCount(9);
    VehicleTypeNodes& type = vehicleTypeNodes[types.semiTrailer];
    qvNode* const fixtureLegs = type.supportKey;
    qvNode* const fixtureLogo = type.icon;
    type.supportKey = &legs;
    type.icon = &logo;
    const PlayerLogoQuery previous = installPlayerLogoQuery([](PlayerId p) {
        return p == PlayerId{3, 1} ? 5 : -1;
    });

    struct Case {
        const char* what;
        bool coupled;
        PlayerId driver;
        int legs, logo;
    };
    const Case cases[] = {
        {"coupled, the driver's logo", true, PlayerId{3, 1}, 0, 6},
        {"coupled, an independent driver", true, PlayerId{4, 1}, 0, 0},
        {"coupled, no driver", true, noPlayer(), 0, 0},
        {"free: legs down, the logo kept", false, PlayerId{3, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        if (!c.coupled) {
            s->detachFromTractor();
            t->detachSemiTrailerSide();
        }
        t->player = c.driver;
        s->updateSwitches();
        EXPECT_EQ(legs.index, c.legs) << c.what;
        EXPECT_EQ(logo.index, c.logo) << c.what;
    }
    installPlayerLogoQuery(previous);
    type.supportKey = fixtureLegs;
    type.icon = fixtureLogo;
}

}  // namespace
