// The helicopter controller's state: construction, road keeping, the blink
// light, the manual channels and a step of no time.
#include "vehicles/helicopters/helicopter.h"

#include <gtest/gtest.h>

#include "engine/pos_angles.h"
#include "render/group_nodes.h"
#include "testkit/copter_planes.h"
#include "testkit/manual_physics_clock.h"

namespace {

// Checks the helicopter's state one method at a time instead of flying it: a test builds a
// _Helicopter, sets its state, V and placement by hand, makes a call such as trackRoad or
// updateLights and reads the fields back. The tests share a world with level ground and one
// straight road along x = 0, from y = -2000 to 2000. The controller reaches that world through
// setCopterWorld, so it has to be set before a helicopter is built and is cleared in TearDown,
// before the fixture's members are destroyed.
class HelicopterState : public testing::Test {
protected:
    void SetUp() override {
        world.addStraightRoad("room_a", &roomNode, qvVector(0, -2000, 0), qvVector(0, 2000, 0));
        world.addGround();
        setCopterWorld(&world);
    }
    void TearDown() override { setCopterWorld(nullptr); }

    testkit::ManualPhysicsClock clock{0.02};
    testkit::CopterPlanes world;
    qvGroupNode roomNode{"room_a"};
};

TEST_F(HelicopterState, ConstructionPlacesItOnTheRoad) {
    _Helicopter h(&roomNode, translationMatrix(5, 100, 30), 450);
    EXPECT_FALSE(h.disabled());
    EXPECT_EQ(h.state, kHeliManual);
    EXPECT_EQ(h.radius, 450);
    EXPECT_EQ(h.homeRoomId, 0);
    EXPECT_EQ(h.home.y, 100);
    EXPECT_EQ(h.way.top(), 1);
    EXPECT_TRUE(h.way.pairAt(0));
    EXPECT_EQ(h.controls.lookAhead, 120);
    EXPECT_FLOAT_EQ(h.dampForward, 0.99f);
    EXPECT_EQ(h.room(), &roomNode);
}

TEST_F(HelicopterState, RoadKeepingPutsItBackOverTheRoadOrHome) {
    _Helicopter h(&roomNode, translationMatrix(0, 0, 12), 600);
    h.state = kHeliHover;
    h.V = qvVector(3, 0, 0);
    h.setPlacement(&roomNode, translationMatrix(199, 10, 12));
    h.trackRoad();
    EXPECT_EQ(h.matrix().row[3].x, 199) << "within 200 m it flies on";
    // One metre past the 200 m limit the helicopter is put at the road's nearest point: x goes
    // from 201 to 0, y stays 10 and z becomes 10. Its speed is dropped as well.
    h.setPlacement(&roomNode, translationMatrix(201, 10, 12));
    h.trackRoad();
    EXPECT_NEAR(length(h.matrix().row[3] - qvVector(0, 10, 10)), 0, 1e-4f) << "10 m above the road";
    EXPECT_EQ(length(h.velocity()), 0);

    h.V = qvVector(0, 40, 0);
    // Flying outward at 40, it is left alone at 547 and sent home at 549, so the turning point
    // lies well inside the radius of 600.
    h.setPlacement(&roomNode, translationMatrix(0, 547, 12));
    h.trackRoad();
    EXPECT_EQ(h.matrix().row[3].y, 547);
    h.setPlacement(&roomNode, translationMatrix(0, 549, 12));
    h.trackRoad();
    EXPECT_NEAR(length(h.matrix().row[3] - qvVector(0, 0, 12)), 0, 1e-4f) << "back home";
    EXPECT_EQ(length(h.velocity()), 0);
}

TEST_F(HelicopterState, NoRoadSendsItAlongTheWayHome) {
    _Helicopter h(&roomNode, translationMatrix(0, 0, 12), 600);
    h.state = kHeliHover;
    // The road goes only after construction, so the helicopter is built beside a road and then
    // loses it.
    world.roads.clear();
    h.trackRoad();
    EXPECT_EQ(h.state, kHeliReturnAlongWay);
}

TEST_F(HelicopterState, BlinkLightFlashesAFifthOfASecondInEveryOneAndAHalf) {
    _Helicopter h(&roomNode, translationMatrix(0, 0, 12), 600);
    // Starts the blink period at the first sample. Samples are 0.02 s apart, so number 76 falls at
    // 1.52 s, just inside the second period, and number 90 at 1.80 s, after the flash has ended.
    h.blinkTime = static_cast<float>(clock.now());
    std::vector<int> shown;
    for (int i = 0; i < 160; ++i) {  // 3.2 s
        h.updateLights();
        shown.push_back(h.blinkState);
        clock.tick();
    }
    int on = 0;
    for (int s : shown) on += s;
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[76], 1) << "a new period after 1.5 s";
    EXPECT_EQ(shown[90], 0) << "0.2 s later it is off";
    // Flashes start at 1.5 s and 3.0 s, each about 10 samples long, so some 20 of the 160 are lit;
    // the bounds leave room for rounding at the edges.
    EXPECT_GT(on, 15);
    EXPECT_LT(on, 25);
}

TEST_F(HelicopterState, ManualChannelsRampAndStepsOfNoTimeDoNothing) {
    HeliControls c;
    c.liftUp = 1;
    c.update(10, 0.02f);
    EXPECT_EQ(c.direction[kHeliLift], 1);
    EXPECT_NEAR(c.output[kHeliLift], 0.06f * 1.6666666f, 1e-5f);
    // The step is again 0.02 s, yet the output goes from about 0.1 to full: the ramp follows the
    // time in the first argument, not the number of updates.
    c.update(10.6f, 0.02f);
    EXPECT_EQ(c.output[kHeliLift], 1);
    c.turnUp = c.turnDown = 1;
    c.update(11, 0.02f);
    EXPECT_EQ(c.direction[kHeliTurn], 0) << "both held: neither";
    c.enabled[kHeliPitch] = 0;
    c.pitchDown = 1;
    c.update(11, 0.02f);
    EXPECT_EQ(c.direction[kHeliPitch], 0) << "a disabled channel keeps still";

    _Helicopter h(&roomNode, translationMatrix(0, 0, 12), 600);
    h.V = qvVector(0, 10, 0);
    clock.setStep(0);
    h.step();
    EXPECT_EQ(h.matrix().row[3].y, 0);
}

}  // namespace
