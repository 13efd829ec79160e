// The vehicle's drawing: the debug switch, a replica's wheels from its
// record, the body's texture variant, and the lamp flares' request.
#include "vehicles/visuals/vehicle_visuals.h"

#include <gtest/gtest.h>

#include "render/leaf_nodes.h"
#include "render/texture_variants.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/recording_effect_sink.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

TEST(TestKey, ShowsStepModeAndDetailOnlyForOthersAtHighTraceLevels) {
    struct Case {
        int level;
        bool vip, full;
        int detail, child;
    };
    const Case cases[] = {
        {1, false, false, 0, 0}, {2, true, false, 0, 0},  {2, false, true, 0, 4},  {2, false, true, 1, 4},
        {2, false, true, 2, 2},  {3, false, true, 3, 0},  {2, false, false, 1, 4}, {2, false, false, 2, 3},
        {2, false, false, 3, 1}, {3, false, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 1000 + c.vip * 100 + c.full * 10 + c.detail);
        EXPECT_EQ(testKeyChild(c.level, c.vip, c.full, c.detail), c.child);
    }
}

class VehicleVisualsTest : public vehicletest::VehicleWorld {
protected:
    testkit::RecordingVehicleGameLink link;
};

TEST_F(VehicleVisualsTest, ReplicasFrontWheelsTurnWithTheSteeringByte) {
    _Vehicle* v = fromData(types.smallLorry, translationMatrix(0, 0, 1), 41);
    v->netVehIn.steering = 127;
    v->netVehIn.compression[2] = 255;
    v->poseWheelsFromRecord();
    const VehicleTypeNodes& type = vehicleTypeNodes[types.smallLorry];
    // Full steering turns the front wheels by the largest angle about Z.
    for (int i : {0, 1}) {
        EXPECT_NEAR(std::fabs(v->wheelMatrix[i].row[1].x), std::sin(kMaxSteeringAngle), 1e-5);
        EXPECT_NEAR(v->wheelMatrix[i].row[1].y, std::cos(kMaxSteeringAngle), 1e-5);
    }
    EXPECT_NEAR(v->wheelMatrix[2].row[1].y, 1, 1e-6);  // rear wheels never steer
    EXPECT_NEAR(v->wheelMatrix[2].row[3].z, type.wheelMatrix[2].row[3].z - v->suspensionTravel[2], 1e-5);
    EXPECT_NEAR(v->wheelMatrix[3].row[3].z, type.wheelMatrix[3].row[3].z, 1e-6);
}

TEST_F(VehicleVisualsTest, AVehicleAskedForItsFlaresIsNotDrawnAndShowsThemOnce) {
    _Vehicle* v = fromData(types.car);
    v->requestFlares();
    EXPECT_EQ(v->flaresRequested(), 1);
    EXPECT_EQ(v->updateVisuals(nullptr, 0), 0);
    EXPECT_EQ(v->drawingFlag, 0);
    // Served once: the lamp lights of one night frame, camera close behind.
    vehicletest::RecordingEffectSink sink;
    sink.hour = 23.5;
    v->brakeFlag = 1;
    link.camera = v->getM().transformPoint(qvVector(0, -20, 1));
    v->serveFlares();
    v->serveFlares();
    EXPECT_EQ(sink.count('A'), 2);
    EXPECT_EQ(v->flaresRequested(), 0);
}

TEST_F(VehicleVisualsTest, TheBodyIsDrawnInTheVehiclesTextureVariant) {
    // The car's type has clusters for variants 0 and 2, so its model can be
    // dressed; the small lorry's has none.
    VehicleTypeNodes& car = vehicleTypeNodes[types.car];
    EXPECT_EQ(textureVariantsOf(vehicleTypeNodes[types.smallLorry]), nullptr);
    _Vehicle* v = fromData(types.car);
    v->updateVisuals(nullptr, 0);
    EXPECT_EQ(v->refNode.textureVariant, 0);
    EXPECT_EQ(v->refNode.textureVariants, nullptr);
    v->setVariant(2);
    ASSERT_EQ(v->variant, 2);
    v->updateVisuals(nullptr, 0);
    ASSERT_NE(v->refNode.textureVariants, nullptr);
    EXPECT_EQ(v->refNode.textureVariants, textureVariantsOf(car));
    EXPECT_EQ(v->refNode.textureVariant, 2);
    // Back to the first variant on the next drawing.
    v->setVariant(0);
    v->updateVisuals(nullptr, 0);
    EXPECT_EQ(v->refNode.textureVariant, 0);
    // A vehicle asked for its flares is not drawn and keeps its last look.
    v->setVariant(2);
    v->requestFlares();
    v->updateVisuals(nullptr, 0);
    EXPECT_EQ(v->refNode.textureVariant, 0);
}

}  // namespace
