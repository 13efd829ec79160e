// The cargo container's rules, and the cargo as a vehicle carries it.
#include "vehicles/vehicle/cargo_container.h"

#include <gtest/gtest.h>

#include "vehicles/tests/vehicle_world.h"

namespace {

// One seventh of the payload of 5000 is 714.28575, the minimum load that the tests here pass in
// and that the fixture's lorries and tractors are expected to have.
constexpr float kSeventh = 0.14285715f;

// A body of capacity 6000 and body mass 1000: a payload of 5000.
CargoContainer body(float height, float square, float minimum = 0) {
    CargoContainer c;
    c.capacity = 6000;
    c.payloadLimit = 6000;
    // The minimum has to be in place before setParameters, which sizes the filler from it: the
    // tests read fillerMass straight after body() returns.
    c.minimumMass = minimum;
    // The volume limit comes from height × square, so body(2, 10) holds 20, and the payload limit
    // from capacity less body mass, 6000 − 1000 = 5000.
    c.setParameters(1000, height, square);
    return c;
}

// An offer is taken in proportion, so volume and mass keep their ratio. In the first row 20 of 30
// fit, two thirds, which brings 3333.33 of the 5000 mass and stays under the payload of 4000. In
// the second the mass allows 4000 / 5000 = 0.8, so 24 of the 30 volume go in although 50 would
// fit.
TEST(CargoContainer, FillTakesWhatTheTighterLimitAllows) {
    struct Case {
        float volumeLimit;  // height 1 × this square
        float payload;      // capacity − body mass
        float volume, mass;
        int code;
        float loadVolume, loadMass, volumeBack, massBack;
    };
    const Case cases[] = {
        {20, 4000, 30, 5000, 1, 20, 3333.33f, 10, 1666.67f},  // the volume limits
        {50, 4000, 30, 5000, 2, 24, 4000, 6, 1000},           // the payload limits
        {50, 4000, 30, 3000, 0, 30, 3000, 0, 0},              // everything fits
    };
    for (const Case& c : cases) {
        CargoContainer cargo = body(1, c.volumeLimit);
        // Replaces the 5000 worked out by body(), so that each row can make either limit the
        // tighter one.
        cargo.payloadLimit = c.payload;
        // Starts at a value other than 0 so that the last check of the loop shows fill() resetting
        // it.
        cargo.spareValue = 0.5f;
        // fill() writes what it could not take back through these pointers, so the row's own
        // values are copied first.
        float volume = c.volume, mass = c.mass;
        EXPECT_EQ(cargo.fill(&volume, &mass), c.code) << c.mass;
        EXPECT_NEAR(cargo.loadVolume, c.loadVolume, 0.01f);
        EXPECT_NEAR(cargo.loadMass, c.loadMass, 0.01f);
        EXPECT_NEAR(volume, c.volumeBack, 0.01f);
        EXPECT_NEAR(mass, c.massBack, 0.01f);
        EXPECT_EQ(cargo.spareValue, 0);
    }
}

// The filler makes up only what the load lacks to the minimum: 714.28575 − 100 = 614.28575. Body,
// load and filler together stay at 1000 + 714.28575, the same as for an empty container.
TEST(CargoContainer, FillerToppingUpASmallLoad) {
    CargoContainer cargo = body(2, 10, 5000 * kSeventh);
    EXPECT_FLOAT_EQ(cargo.fillerMass, 714.28575f);
    float volume = 10, mass = 100;
    EXPECT_EQ(cargo.fill(&volume, &mass), 0);
    EXPECT_FLOAT_EQ(cargo.loadMass, 100);
    EXPECT_FLOAT_EQ(cargo.fillerMass, 614.28575f);
    EXPECT_FLOAT_EQ(cargo.carriedMass(), 1714.28575f);
}

// Only 2 of the 20 volume fit while the filler outweighs the 100 offered. The load then takes the
// volume but no mass, and the mass handed back is the full 100, never more than was offered.
TEST(CargoContainer, AHardVolumeLimitOnALargeFillerHandsBackNoMoreThanOffered) {
    CargoContainer cargo = body(1, 2, 5000 * kSeventh);
    float volume = 20, mass = 100;
    EXPECT_EQ(cargo.fill(&volume, &mass), 1);
    EXPECT_FLOAT_EQ(cargo.loadVolume, 2);
    EXPECT_EQ(cargo.loadMass, 0);
    EXPECT_FLOAT_EQ(volume, 18);
    EXPECT_FLOAT_EQ(mass, 100);
}

TEST(CargoContainer, FillWithoutAnOfferEmptiesTheLoad) {
    CargoContainer cargo = body(2, 10, 500);
    float volume = 10, mass = 1000;
    // A load of 1000 is above the minimum of 500 and leaves no filler, so the 500 expected below
    // has to come from the refused offer emptying the load.
    cargo.fill(&volume, &mass);
    // A volume of 0 or a negative mass is no offer. The call still returns 0, and both values come
    // back as they were given.
    for (auto offer : {std::pair{0.0f, 100.0f}, std::pair{5.0f, -1.0f}}) {
        volume = offer.first;
        mass = offer.second;
        EXPECT_EQ(cargo.fill(&volume, &mass), 0);
        EXPECT_EQ(cargo.loadMass, 0);
        EXPECT_EQ(cargo.loadVolume, 0);
        EXPECT_FLOAT_EQ(cargo.fillerMass, 500);
        EXPECT_EQ(volume, offer.first);
        EXPECT_EQ(mass, offer.second);
    }
}

TEST(CargoContainer, AddedCargoTakesTheFillersPlaceFirst) {
    CargoContainer cargo = body(2, 10, 5000 * kSeventh);  // volume limit 20
    float volume = 10, mass = 100;
    // After this the load is 100 and the filler 614.28575, the state the first addition starts
    // from.
    cargo.fill(&volume, &mass);

    // Less than the filler: it all goes in the filler's place, and with no
    // mass left only the volume can limit.
    volume = 5;
    mass = 300;
    EXPECT_EQ(cargo.add(&volume, &mass), 0);
    EXPECT_FLOAT_EQ(cargo.loadMass, 400);
    // 614.28575 − 300 = 314.28575: the total mass carried does not change while the filler gives
    // way.
    EXPECT_FLOAT_EQ(cargo.fillerMass, 314.28575f);
    EXPECT_FLOAT_EQ(cargo.loadVolume, 15);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(mass, 0);

    // More than the filler: the filler is gone, the rest weighed against
    // the limits.
    volume = 5;
    mass = 500;
    // The filler covers 314.28575 of the 500, and the other 185.71425 adds to the weight carried.
    // The volume comes to exactly 20, which still fits, so the code is 0.
    EXPECT_EQ(cargo.add(&volume, &mass), 0);
    EXPECT_FLOAT_EQ(cargo.fillerMass, 0);
    EXPECT_FLOAT_EQ(cargo.loadMass, 900);
    EXPECT_FLOAT_EQ(cargo.loadVolume, 20);
}

TEST(CargoContainer, AddWithNoMassLeftIsLimitedByTheVolumeAlone) {
    CargoContainer cargo = body(2, 10, 1000);
    float volume = 15, mass = 100;
    cargo.fill(&volume, &mass);  // 15 of 20 on board, filler 900
    volume = 10;
    mass = 50;
    // All 50 of the mass goes in the filler's place, but only 5 of the 10 volume fit. The code
    // reports the volume limit even though no mass is handed back.
    EXPECT_EQ(cargo.add(&volume, &mass), 1);
    EXPECT_FLOAT_EQ(cargo.loadVolume, 20);
    EXPECT_FLOAT_EQ(cargo.loadMass, 150);
    EXPECT_FLOAT_EQ(volume, 5);
    EXPECT_EQ(mass, 0);

    volume = 0;
    mass = 10;
    EXPECT_EQ(cargo.add(&volume, &mass), 0);  // nothing offered: nothing changes
    EXPECT_FLOAT_EQ(cargo.loadMass, 150);
}

TEST(CargoContainer, TakeUnloadsAShareAndTopsTheFillerUpAgain) {
    CargoContainer cargo = body(2, 10, 500);
    float volume = 10, mass = 1000;
    cargo.fill(&volume, &mass);
    // The −1 marks outputs that take() has not written, which is how the call with a fraction of 0
    // is checked.
    float vOut = -1, mOut = -1;
    cargo.take(0, &vOut, &mOut);
    EXPECT_EQ(vOut, -1);  // nothing for a fraction of 0
    cargo.take(0.75f, &vOut, &mOut);
    EXPECT_FLOAT_EQ(vOut, 7.5f);
    EXPECT_FLOAT_EQ(mOut, 750);
    // The load drops from 1000 to 250, below the minimum of 500, so a filler of 250 comes back.
    EXPECT_FLOAT_EQ(cargo.fillerMass, 250);
    cargo.take(3, &vOut, &mOut);  // at most all of it
    // A fraction of 3 counts as 1: it yields the 250 still on board, not three times that.
    EXPECT_FLOAT_EQ(mOut, 250);
    EXPECT_EQ(cargo.loadMass, 0);
    EXPECT_FLOAT_EQ(cargo.fillerMass, 500);
}

TEST(CargoContainer, ClearKeepsTheTypesValuesAndTheMinimum) {
    CargoContainer cargo = body(2, 10, 500);
    float volume = 10, mass = 1000;
    cargo.fill(&volume, &mass);
    // After clear() the limits are gone, but capacity and minimum stay, so setParameters alone can
    // set the body up again: 6000 − 2000 = 4000 payload and a filler of 500.
    cargo.clear();
    EXPECT_EQ(cargo.configured, 0);
    EXPECT_EQ(cargo.loadMass, 0);
    EXPECT_EQ(cargo.payloadLimit, 0);
    EXPECT_EQ(cargo.volumeLimit, 0);
    EXPECT_EQ(cargo.capacity, 6000);
    EXPECT_EQ(cargo.minimumMass, 500);
    cargo.setParameters(2000, 1, 5);
    EXPECT_EQ(cargo.payloadLimit, 4000);
    EXPECT_EQ(cargo.fillerMass, 500);
}

// ---- the cargo of a vehicle

using VehicleCargo = vehicletest::VehicleWorld;

TEST_F(VehicleCargo, LorriesAndTractorsAreBuiltWithAMinimumLoad) {
    // The fixture types' bodies: capacity 6000, body mass 1000.
    _Vehicle* tractor = fromData(types.tractor);
    EXPECT_FLOAT_EQ(tractor->payloadLimit(), 5000);
    EXPECT_FLOAT_EQ(tractor->cargo.minimumMass, 714.28575f);
    EXPECT_FLOAT_EQ(tractor->cargo.fillerMass, 714.28575f);
    // The vehicle's mass includes body and filler, while loadMass() counts real cargo only and
    // stays 0.
    EXPECT_FLOAT_EQ(tractor->mass - tractor->baseMass, 1714.28575f);
    EXPECT_EQ(tractor->loadMass(), 0);

    // The lorry's own construction sets its body up again: the filler
    // stays, the physics hears of the body alone until the next load.
    _Vehicle* lorry = fromData(types.smallLorry);
    lorry->resetLoad();
    EXPECT_FLOAT_EQ(lorry->cargo.fillerMass, 714.28575f);
    EXPECT_FLOAT_EQ(lorry->mass - lorry->baseMass, 1000);
    float volume = 1, mass = 100;
    EXPECT_EQ(lorry->loadCargo(&volume, &mass), 0);
    // Loading 100 shrinks the filler to 614.28575 and passes the whole weight on to the vehicle
    // again, 1000 + 100 + 614.28575.
    EXPECT_FLOAT_EQ(lorry->mass - lorry->baseMass, 1714.28575f);
    EXPECT_FLOAT_EQ(lorry->cargoMass(), 100);
}

TEST_F(VehicleCargo, ABodyNotSetUpTakesNoCargo) {
    _Vehicle* car = fromData(types.car);
    const float mass0 = car->mass;
    EXPECT_EQ(car->payloadLimit(), -1);
    EXPECT_EQ(car->volumeLimit(), -1);
    EXPECT_EQ(car->loadMass(), 0);
    EXPECT_EQ(car->loadVolume(), 0);
    float volume = 1, mass = 100;
    // A body that is not set up answers −2 and leaves the offer as it was; the same volume and
    // mass are offered again further down.
    EXPECT_EQ(car->loadCargo(&volume, &mass), -2);
    EXPECT_EQ(car->addCargoScaled(&volume, &mass), -2);
    EXPECT_EQ(mass, 100);
    float vOut = -1, mOut = -1;
    car->unloadCargo(1, &vOut, &mOut);
    car->clearLoad();
    EXPECT_EQ(mOut, -1);
    EXPECT_EQ(car->mass, mass0);

    // Set up, loaded, cleared.
    car->setLoadParameters(200, 1, 2);
    // Setting up adds the body mass of 200 alone: the car has no minimum load, so no filler joins
    // it.
    EXPECT_FLOAT_EQ(car->mass, mass0 + 200);
    EXPECT_EQ(car->loadCargo(&volume, &mass), 0);
    EXPECT_FLOAT_EQ(car->mass, mass0 + 300);
    car->unloadCargoScaled(0.5f, &vOut, &mOut);
    EXPECT_FLOAT_EQ(mOut, 50);
    // Half of the 100 leaves again, and the body's 200 and the remaining 50 stay in the mass.
    EXPECT_FLOAT_EQ(car->mass, mass0 + 250);
    car->clearLoad();
    EXPECT_FLOAT_EQ(car->mass, mass0);
    // clearLoad() takes the body mass off too and returns the car to the state of not being set
    // up.
    EXPECT_EQ(car->payloadLimit(), -1);
}

TEST_F(VehicleCargo, SpareValueTravelsInTheStateBlock) {
    _Vehicle* a = fromData(types.smallLorry);
    a->setSpareValue(0.25f);
    float block[kVehicleStateWords];
    a->get_state(block);
    _Vehicle* b = fromData(types.smallLorry);
    b->set_state(block);
    EXPECT_FLOAT_EQ(b->getSpareValue(), 0.25f);
    float volume = 1, mass = 1;
    // Taking cargo on resets the spare value, as fill() does for the container itself.
    b->addCargo(&volume, &mass);
    EXPECT_EQ(b->getSpareValue(), 0);
}

}  // namespace
