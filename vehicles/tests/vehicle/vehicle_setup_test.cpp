// Set-up from the type: inertia, cargo, ground point, number and variant.
#include <gtest/gtest.h>

#include "vehicles/tests/vehicle_world.h"

namespace {

using VehicleSetup = vehicletest::VehicleWorld;

// A vehicle whose cargo body the test describes.
class LoadedVehicle : public _Vehicle {
public:
    using _Vehicle::_Vehicle;
    // The four overrides hand the set-up whatever the test last wrote into the fields. While the
    // _Vehicle constructor runs, C++ still calls the base versions, so a test must call makeVehI
    // itself once the fields are set.
    float loadMass() const override { return load; }
    float payloadLimit() const override { return payload; }
    float loadVolume() const override { return volume; }
    float volumeLimit() const override { return volumeCap; }
    // A payload limit of -1 stands for a vehicle without a cargo body, which is how a
    // LoadedVehicle starts.
    float load = 0, payload = -1, volume = 0, volumeCap = 0;
};

// The expected values are those of a solid box, mass · (a² + b²) / 12, with Y as the length that
// counts. For the lorry the halved length matters a lot: 3000 · (1 + 16) / 12 = 4250 about x,
// where the whole 8 m would give 16250.
TEST_F(VehicleSetup, InertiaTakesTheWholeLengthOfShortLightAndSemitrailerBodies) {
    struct Case {
        int type;
        float mass;
        float X, L, Z;
        float Y;
    };
    // Body boxes from the fixture world: car 1.8 x 4.2 x 1.5, lorry 2.5 x 8 x 3.5,
    // small lorry 2.4 x 5 x 2.5, semitrailer 2.5 x 10 x 3.5.
    const Case cases[] = {
        {types.car, 1500, 1.8f, 4.2f, 1.5f, 4.2f},      // light: the whole length
        {types.lorry, 3000, 2.5f, 8, 3.5f, 4},          // 8 m at 3000 kg: half of it
        {types.smallLorry, 9000, 2.4f, 5, 2.5f, 5},     // 5 m: the whole length
        {types.semiTrailer, 9000, 2.5f, 10, 3.5f, 10},  // a semitrailer: the whole
    };
    for (const Case& c : cases) {
        _Vehicle* v = fromData(c.type);
        // The inertia is derived from the mass, so it has to be made again after the mass is
        // overwritten.
        v->mass = c.mass;
        v->makeVehI();
        // Without cargo the height counts as 1 m, not as the box's Z. The car gets 1500 · (1 +
        // 17.64) / 12 = 2330 about x.
        const float H = 1;
        EXPECT_NEAR(v->inertia.x, c.mass * (H * H + c.Y * c.Y) * 0.0833333f, 1e-2) << c.type;
        EXPECT_NEAR(v->inertia.y, c.mass * (H * H + c.X * c.X) * 0.0833333f, 1e-2) << c.type;
        EXPECT_NEAR(v->inertia.z, c.mass * (c.X * c.X + c.Y * c.Y) * 0.0833333f, 1e-2) << c.type;
        // The inertia is also held in out, and the two copies must agree after makeVehI.
        EXPECT_EQ(v->out.inertia.z, v->inertia.z);
        delete v;
    }
}

TEST_F(VehicleSetup, CargoRaisesTheEffectiveHeightAndAnEmptyBodyCountsNone) {
    LoadedVehicle* v = new LoadedVehicle(&scene.world, types.lorry, scene.room, translationMatrix(0, 0, 1));
    v->mass = 12000;
    const float X = 2.5f, Y = 4, Z = 3.5f;
    struct Case {
        float loadMass, payloadLimit, loadVolume, volumeLimit, H;
    };
    // The height grows from 1 m towards Z with the product of the two fill fractions: half and
    // half gives 0.25 · 2.5 + 1 = 1.625 m. Twice the payload limit counts as 1, so the height
    // stops at 3.5 m. An unguarded 0 ÷ 0 would be NaN and spread into the inertia.
    const Case cases[] = {
        {0, -1, 0, 0, 1},                                  // no cargo body
        {5000, 10000, 20, 40, 0.5f * 0.5f * (Z - 1) + 1},  // half the payload, half the volume
        {20000, 10000, 40, 40, Z},                         // over the limit: full
        {5000, 10000, 0, 0, 1},                            // an empty body: 0 ÷ 0 counts 0
    };
    for (const Case& c : cases) {
        v->load = c.loadMass;
        v->payload = c.payloadLimit;
        v->volume = c.loadVolume;
        v->volumeCap = c.volumeLimit;
        v->makeVehI();
        EXPECT_NEAR(v->inertia.x, 12000 * (c.H * c.H + Y * Y) * 0.0833333f, 1) << c.loadMass;
        // Height has no part in the inertia about z, so this stays near 22250 through all the
        // cases.
        EXPECT_NEAR(v->inertia.z, 12000 * (X * X + Y * Y) * 0.0833333f, 1);
    }
    delete v;
}

TEST_F(VehicleSetup, CargoMovesTheCentreOfMass) {
    _Vehicle* v = fromData(types.smallLorry);
    const qvVector own = vehicleTypeNodes[types.smallLorry].modelMatrix.row[3];
    v->clearLoad();  // the body and minimum load a lorry is built with
    EXPECT_FLOAT_EQ(v->baseMass, 5000);
    EXPECT_FLOAT_EQ(v->bodyFromNode.row[3].z, own.z);
    // The node's place in the world goes through the body, node to body and then body to world. It
    // is kept here to compare after the load has moved the body's centre.
    const qvVector nodeBefore = multiplyMatrix(v->nodeFromBody, v->M).row[3];

    // A load of zero must not pull the centre, even though its point lies away from the vehicle's
    // own.
    v->setCargoLoad(0, qvVector(0, -2, 2));
    EXPECT_FLOAT_EQ(v->mass, 5000);
    EXPECT_FLOAT_EQ(v->bodyFromNode.row[3].y, own.y);

    // The centre is the mean of both points weighted by mass. With 5000 kg on each side the
    // weights are one half.
    v->setCargoLoad(5000, qvVector(0, -2, 2));  // the base mass: half-way there
    EXPECT_FLOAT_EQ(v->mass, 10000);
    EXPECT_FLOAT_EQ(v->bodyFromNode.row[3].y, 0.5f * (own.y - 2));
    EXPECT_FLOAT_EQ(v->bodyFromNode.row[3].z, 0.5f * (own.z + 2));
    // The model stays where it was; the body's centre moved.
    const qvVector nodeAfter = multiplyMatrix(v->nodeFromBody, v->M).row[3];
    EXPECT_NEAR(nodeAfter.y, nodeBefore.y, 1e-4);
    EXPECT_NEAR(nodeAfter.z, nodeBefore.z, 1e-4);
    delete v;
}

TEST_F(VehicleSetup, WorldVehicleModelTakesTheLoad) {
    _Vehicle* v = onModel(types.smallLorry);
    v->setCargoLoad(2000, qvVector(0, 0, 1));
    // The base mass of 5000 and the load of 2000 must reach the physical model, which keeps a mass
    // of its own.
    EXPECT_FLOAT_EQ(v->physicalModel()->mass, 7000);
    delete v;
}

TEST_F(VehicleSetup, GroundPointLiesUnderTheWheelsAtHalfTravel) {
    _Vehicle* v = fromData(types.car);
    const float travel = vehicleTech[types.car].suspension[0];
    // The type lists its wheel points in the node's coordinates, while the ground point is in the
    // body's, so the wheel is transformed before the heights are compared.
    const float wheel0 = v->nodeFromBody.transformPoint(vehicleTech[types.car].wheelPoints[0]).z;
    EXPECT_NEAR(v->groundReference.z, wheel0 - vehicleTech[types.car].rwheel - travel * 0.5f, 1e-5);
    EXPECT_NEAR(v->groundReference.x, 0, 1e-5);
    EXPECT_NEAR(v->groundReference.y, v->nodeFromBody.row[3].y, 1e-5);
    delete v;
}

TEST_F(VehicleSetup, ClusterUsersCountedPerVariant) {
    VehicleTypeNodes& type = vehicleTypeNodes[types.car];
    Cluster* c1 = clusters[0].get();
    Cluster* c3 = clusters[1].get();
    ASSERT_EQ(type.cluster[0], c1);
    ASSERT_EQ(type.cluster[2], c3);

    // Both vehicles start on variant 0 and share its cluster. The cluster must stay loaded until
    // its last user leaves, by a change of variant or by deletion.
    _Vehicle* a = fromData(types.car);
    _Vehicle* b = fromData(types.car, translationMatrix(10, 0, 1));
    EXPECT_EQ(type.clusterUsers[0], 2);
    EXPECT_TRUE(c1->loaded());

    b->setVariant(2);
    EXPECT_EQ(b->variant, 2);
    EXPECT_EQ(type.clusterUsers[0], 1);
    EXPECT_EQ(type.clusterUsers[2], 1);
    EXPECT_TRUE(c1->loaded());
    EXPECT_TRUE(c3->loaded());

    for (int bad : {1, 6, -1, 2}) {  // no cluster, outside, outside, the current one
        // A refused variant leaves the counts alone. Setting the current one again must not count
        // the vehicle twice, or the cluster would stay loaded after the deletion below.
        b->setVariant(bad);
        EXPECT_EQ(b->variant, 2);
    }
    EXPECT_EQ(type.clusterUsers[2], 1);

    delete a;
    EXPECT_EQ(type.clusterUsers[0], 0);
    EXPECT_FALSE(c1->loaded());
    delete b;
    EXPECT_EQ(type.clusterUsers[2], 0);
    EXPECT_FALSE(c3->loaded());
}

TEST_F(VehicleSetup, RecordSizedForTheWheelsAndCornersAtRest) {
    _Vehicle* v = fromData(types.smallLorry);
    EXPECT_EQ(v->netVehIn.wheelCount, 4);
    EXPECT_EQ(v->netVehIn.shortSize, 36);
    EXPECT_EQ(v->netVehIn.fullSize, 46);
    for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(v->netVehIn.cornerNormals[j].z, 1);
        // The small allowance covers rounding; no corner of the resting box may lie above the
        // reference height.
        EXPECT_LE(v->netVehIn.cornerPoints[j].z, v->netVehIn.referenceHeight + 1e-5f);
    }
    EXPECT_FLOAT_EQ(v->instruments[kInstrumentTachWord], vehicleTech[types.smallLorry].tachWithMaxPower);
    EXPECT_EQ(v->ownTech[kExtinguisherSystem].levelCount, 2);
    delete v;
}

TEST_F(VehicleSetup, BodiesSmallerThanAMetreStopTheProgram) {
    _Vehicle* v = fromData(types.car);
    // The extent is changed after construction, so the exit can come from the makeVehI call alone.
    // That call runs in the death test's child process, and the type table must be put back here
    // for its other users.
    vehicleTech[types.car].cornerExtent.z = 0.5f;
    EXPECT_EXIT(v->makeVehI(), testing::ExitedWithCode(1), "");
    vehicleTech[types.car].cornerExtent.z = 1.5f;
    delete v;
}

}  // namespace
