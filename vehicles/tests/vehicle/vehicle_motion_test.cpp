// The motion step by mode, on model outputs set by hand; the step rotation,
// the wheel visuals and the mode switch.
#include "vehicles/vehicle/vehicle_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_clock.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

constexpr float kEps = 1e-4f;

void expectNear(const qvVector& got, const qvVector& want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// A helicopter that flies on along a fixed velocity and records its calls.
class RecordingHelicopter : public HelicopterController {
public:
    void step() override {
        ++steps;
        pose.row[3] += v * 0.1f;
    }
    qvMatrix matrix() const override { return pose; }
    qvNode* room() const override { return where; }
    qvVector velocity() const override { return v; }
    qvVector angularVelocity() const override { return w; }
    void place(qvNode* r, const qvMatrix& m) override {
        ++placements;
        where = r;
        pose = m;
    }
    void setVelocity(const qvVector& nv) override { velocitySet = nv; }
    void setAngularVelocity(const qvVector& nw) override { spinSet = nw; }
    void setTouched() override { ++touches; }
    void drawStep() override { ++drawSteps; }

    int steps = 0, placements = 0, touches = 0, drawSteps = 0;
    qvMatrix pose;
    qvNode* where = nullptr;
    qvVector v{0, 5, 1}, w, velocitySet, spinSet;
};

class VehicleMotionTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.totalTime = 100;
        scene.world.frameStep = 0.1;
    }
    // A frame's start: the body's state saved as the move will find it.
    static void startFrame(_Vehicle* v) { v->savePrevState(); }
};

TEST(StepRotation, AnglesOfTheTurnInTheMovesOrder) {
    struct Case {
        const char* name;
        qvMatrix turn;
        qvVector want;
    };
    const Case cases[] = {
        {"about Z", rotationZ(0.1f), {0, 0, 0.1f}},
        {"about X", rotationX(0.1f), {0.1f, 0, 0}},
        {"about Y", rotationY(0.1f), {0, 0.1f, 0}},
        {"small about Y is damped", rotationY(0.005f), {0, 0.003f, 0}},
        {"0.02 about Y is kept", rotationY(0.02f), {0, 0.02f, 0}},
        {"translation ignored", translationMatrix(3, 4, 5), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(stepRotationOf(c.turn), c.want, 2e-5f);
    }
}

TEST_F(VehicleMotionTest, KinematicModeIntegratesAccelerationAndSpin) {
    _Vehicle* v = fromData(types.car);
    ASSERT_EQ(v->vehinMode, kVehinFromData);
    v->setPointSet(1);
    startFrame(v);
    v->V = qvVector(1, 0, 0);
    v->acceleration = qvVector(0, 2, 0);
    v->iW = qvVector(0, 0, 1);
    v->make_new_Pos();
    expectNear(v->V, {1, 0.2f, 0});
    expectNear(v->stepDisplacement, {0.1f, 0.02f, 0});
    expectNear(v->stepRotation, {0, 0, 0.1f});
    EXPECT_EQ(v->pointSet, 0);
    EXPECT_NEAR(v->speedReadout, length(v->V), kEps);
    expectNear(v->lastSetV, v->V);
}

TEST_F(VehicleMotionTest, StepIsClampedToAQuarterSecond) {
    _Vehicle* v = fromData(types.car);
    scene.world.frameStep = 0.5;
    startFrame(v);
    v->V = qvVector(0, 4, 0);
    v->acceleration = qvVector();
    v->make_new_Pos();
    expectNear(v->stepDisplacement, {0, 1, 0});
}

TEST_F(VehicleMotionTest, PositionedModeFollowsTheModelWithWheelsAtHalfMeanTravel) {
    _Vehicle* v = fromData(types.smallLorry);
    ASSERT_GT(v->visualWheelCount, 0);
    v->set_vehin_mode(kVehinPositioned);
    EXPECT_EQ(v->vehinMode, kVehinPositioned);
    startFrame(v);
    const qvVector start = v->prevM.row[3];
    v->couplingOffset = qvVector(0, 1, 0);
    v->modelOutput.matrix = translationMatrix(start + qvVector(2, 3, 0));
    v->modelOutput.V = qvVector(0, 10, 0);
    v->make_new_Pos();

    float mean = 0;
    for (int i = 0; i < v->visualWheelCount; ++i) mean += 0.5f * v->suspensionTravel[i];
    mean /= v->visualWheelCount;
    for (int i = 0; i < v->visualWheelCount; ++i) {
        EXPECT_FLOAT_EQ(v->modelOutput.suspension[i], mean) << i;
        EXPECT_EQ(v->netVehIn.compression[i], v->netVehIn.compression[0]);
    }
    expectNear(v->stepDisplacement, {2, 2, 0});  // the coupling point one metre back
    expectNear(v->V, {0, 10, 0});
    EXPECT_EQ(v->pointSet, 1);
    EXPECT_FLOAT_EQ(v->speedReadout, 10);
}

// A positioned vehicle that draws no wheels has no mean travel to show: the
// springs keep what the model gave and the body still follows.
TEST_F(VehicleMotionTest, PositionedModeWithoutDrawnWheelsLeavesTheSpringsAlone) {
    _Vehicle* v = fromData(types.smallLorry);
    v->set_vehin_mode(kVehinPositioned);
    v->visualWheelCount = 0;
    startFrame(v);
    const qvVector start = v->prevM.row[3];
    v->modelOutput.suspension[0] = 0.25f;
    v->modelOutput.matrix = translationMatrix(start + qvVector(0, 2, 0));
    v->make_new_Pos();
    EXPECT_FLOAT_EQ(v->modelOutput.suspension[0], 0.25f);
    expectNear(v->stepDisplacement, {0, 2, 0});
}

TEST_F(VehicleMotionTest, PosedModeTakesTheMatrixAndKeepsVelocities) {
    _Vehicle* v = fromData(types.car);
    v->set_vehin_mode(kVehinPosed);
    startFrame(v);
    v->V = qvVector(0, 3, 0);
    qvMatrix target = rotationZ(0.05f);
    target.row[3] = v->prevM.row[3] + qvVector(0, 0.5f, 0);
    v->modelOutput.matrix = target;
    v->modelOutput.V = qvVector(9, 9, 9);
    v->make_new_Pos();
    expectNear(v->V, {0, 3, 0});
    expectNear(v->stepDisplacement, {0, 0.5f, 0});
    EXPECT_NEAR(v->stepRotation.z, 0.05f, 1e-5);
}

TEST_F(VehicleMotionTest, HelicopterBodyFollowsItsController) {
    _Vehicle* v = fromData(types.car);
    v->vehinMode = kVehinHelicopter;
    startFrame(v);
    v->make_new_Pos();  // no controller: the body stays
    expectNear(v->stepDisplacement, {0, 0, 0});
    expectNear(v->stepRotation, {0, 0, 0});

    RecordingHelicopter copter;
    copter.pose = v->prevM;
    v->helicopter = &copter;
    v->make_new_Pos();
    EXPECT_EQ(copter.steps, 1);
    expectNear(v->V, copter.v);
    expectNear(v->stepDisplacement, copter.v * 0.1f);

    // The setters reach the controller.
    v->set_V(qvVector(1, 2, 3), "test");
    expectNear(copter.velocitySet, {1, 2, 3});
    v->placeAt(scene.room, translationMatrix(5, 5, 5));
    EXPECT_EQ(copter.placements, 1);
    v->helicopter = nullptr;
}

TEST_F(VehicleMotionTest, DrawnWheelsBeyondTheSimulatedOnesTurnWithTheirNeighbours) {
    _Vehicle* v = fromData(types.lorry);  // six drawn wheels
    ASSERT_EQ(v->visualWheelCount, 6);
    v->physicalWheelCount = 2;
    v->visualWheelCount = 6;
    v->modelOutput.spin[0] = 0.5f;
    v->modelOutput.spin[1] = 1.0f;
    v->modelOutput.steering = kMaxSteeringAngle;
    v->updateWheelVisuals();
    EXPECT_FLOAT_EQ(v->wheelSpin[2], 0.5f + kNeighbourWheelSpin);
    EXPECT_FLOAT_EQ(v->wheelSpin[3], 1.0f + kNeighbourWheelSpin);
    EXPECT_FLOAT_EQ(v->wheelSpin[4], 0.5f - kNeighbourWheelSpin);
    EXPECT_FLOAT_EQ(v->wheelSpin[5], 1.0f - kNeighbourWheelSpin);
    EXPECT_EQ(v->netVehIn.steering, 127);
    EXPECT_FLOAT_EQ(v->steeringNormalised, 1);
}

TEST_F(VehicleMotionTest, WheelFramesShowSteeringAndCompression) {
    _Vehicle* v = fromData(types.smallLorry);
    const _Car_V_STR& rec = v->tech();
    const VehicleTypeNodes& type = vehicleTypeNodes[types.smallLorry];
    v->modelOutput.steering = -kMaxSteeringAngle / 2;
    for (int i = 0; i < v->visualWheelCount; ++i) v->modelOutput.suspension[i] = v->suspensionTravel[i];
    v->updateWheelVisuals();
    EXPECT_EQ(v->netVehIn.steering, -63);
    for (int i = 0; i < v->visualWheelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v->netVehIn.compression[i], 255);
        const qvVector rest = type.wheelMatrix[i].row[3];
        expectNear(v->wheelMatrix[i].row[3], rest - qvVector(0, 0, v->suspensionTravel[i]), 1e-5f);
        const bool turned = std::fabs(v->wheelMatrix[i].row[0].y) > 1e-3f;
        EXPECT_EQ(turned, rec.steeringWheels[i] != 0);
    }
}

TEST_F(VehicleMotionTest, DrivenVehicleEntersTheReducedSetOnlyAfterASecondClear) {
    _Vehicle* v = onModel(types.smallLorry);
    v->freeMoving = 0;  // the model is not run: its published pose stands
    v->physicalModel()->blockedFlag = 0;
    struct Case {
        const char* name;
        float sinceContact;
        bool touching;
        int want;
    };
    for (const Case& c : {Case{"half a second after a contact", 0.5f, false, 0},
                          Case{"clear for over a second", 1.5f, false, 1}, Case{"first touch", 5, true, 0}}) {
        SCOPED_TRACE(c.name);
        v->collisionTime = physicsTime() - c.sinceContact;
        v->collisionFlags = c.touching ? _MovingItem::kContact : 0;
        startFrame(v);
        v->make_new_Pos();
        EXPECT_EQ(v->pointSet, c.want);
        EXPECT_EQ(v->motionFlags & kMotionModelPending, 0);
    }
}

// An overturned model leaves the body to tumble as a rigid box; standing on
// its nose or tail (forward axis within 30° of the contact normal) it is
// kicked about its X axis by 2·(|forward z| − 0.866), away from the side it
// stands on.
TEST_F(VehicleMotionTest, AnOverturnedVehicleOnItsNoseOrTailIsKickedOver) {
    struct Case {
        const char* name;
        float forwardZ;
        float kick;
    };
    const float k = 2 * (0.97f - 0.866f);
    for (const Case& c : {Case{"on its nose", 0.97f, -k}, Case{"on its tail", -0.97f, k}}) {
        SCOPED_TRACE(c.name);
        qvMatrix at;
        const float across = std::sqrt(1 - c.forwardZ * c.forwardZ);
        at.row[1] = qvVector(0, across, c.forwardZ);
        at.row[2] = qvVector(0, -c.forwardZ, across);
        at.row[3] = qvVector(0, 0, 3);
        // The same fall against the ground (normal up) and against a wall
        // across the forward axis: only the first stands it on its end.
        float spin[2] = {};
        for (int ground = 0; ground < 2; ++ground) {
            _Vehicle* v = onModel(types.smallLorry, at);
            _Car_V& m = *v->physicalModel();
            // Body and model stand on end (their construction puts them on
            // their wheels).
            v->M = m.pos = at;
            v->invM = m.invPos = inverse(at);
            m.blockedFlag = 1;
            startFrame(v);
            v->collisionFlags = _MovingItem::kContact;
            v->lastNormal = ground ? qvVector(0, 0, 1) : qvVector(1, 0, 0);
            v->make_new_Pos();
            EXPECT_NE(v->physicalModel()->blockedFlag, 0) << "the model stays overturned";
            EXPECT_EQ(v->motionFlags & kMotionModelPending, kMotionModelPending) << "the model did not run";
            spin[ground] = v->iW.x;
            delete v;
        }
        EXPECT_NEAR(spin[1] - spin[0], c.kick, kEps);
    }
}

TEST_F(VehicleMotionTest, AJointPushIsTakenByAModelInPlainSteppingAsOneStepsForce) {
    // Two lorries side by side, one pushed forwards at its centre.
    _Vehicle* pushed = onModel(types.smallLorry, translationMatrix(-4, 0, 1.2f));
    _Vehicle* alone = onModel(types.smallLorry, translationMatrix(4, 0, 1.2f));
    const qvVector impulse(0, 2000, 0);
    for (_Vehicle* v : {pushed, alone}) v->physicalModel()->setSpecialMode(1);
    _Car_V& m = *pushed->physicalModel();
    m.jointPushPending = 1;
    m.jointPushImpulse = impulse;
    m.jointPushPoint = m.pos.row[3];
    for (_Vehicle* v : {pushed, alone}) {
        startFrame(v);
        v->make_new_Pos();
    }
    EXPECT_EQ(m.jointPushPending, 0);
    const float gained = pushed->physicalModel()->V.y - alone->physicalModel()->V.y;
    EXPECT_NEAR(gained, impulse.y / m.mass, 0.1f * impulse.y / m.mass);

    // In full stepping the push waits.
    m.setSpecialMode(3);
    m.jointPushPending = 1;
    startFrame(pushed);
    pushed->make_new_Pos();
    EXPECT_EQ(m.jointPushPending, 1);
}

TEST_F(VehicleMotionTest, LeavingDrivenModeClearsTheModelsStepMode) {
    _Vehicle* v = onModel(types.smallLorry);
    v->physicalModel()->stepMode = 3;
    v->set_vehin_mode(kVehinPositioned);
    EXPECT_EQ(v->physicalModel()->stepMode, 0);
    v->modelOutput.V = qvVector(1, 1, 1);
    v->set_vehin_mode(kVehinPositioned);
    expectNear(v->modelOutput.V, {0, 0, 0});
    v->V = qvVector(0, 120, 0);
    v->set_vehin_mode(kVehinPhysics);  // from positioned, a wild V is dropped
    EXPECT_EQ(v->vehinMode, kVehinPhysics);
    expectNear(v->V, {0, 0, 0});
    EXPECT_EQ(v->physicalModel()->stepMode, 3);
}

TEST_F(VehicleMotionTest, OwnerSetterMakesTheVehicleThePlayersOrNot) {
    _Vehicle* v = onModel(types.smallLorry);
    v->setOwner(1);
    EXPECT_TRUE(v->isVip());
    EXPECT_EQ(v->physicalModel()->cmd.playerDriven, 1);
    EXPECT_EQ(v->physicalModel()->cmd.fuelUse, 1);
    v->setOwner(0);
    EXPECT_FALSE(v->isVip());
    EXPECT_EQ(v->physicalModel()->cmd.playerDriven, 0);
    EXPECT_EQ(v->physicalModel()->cmd.fuelUse, 0);
}

// A copy of another station's ball, run as copies are.
class BallCopy : public testkit::TestBall {
public:
    BallCopy(testkit::MovingScene& scene, const qvVector& at) : TestBall(scene, 7000, at, 0.5f) {}
    void run() override { slave_run(); }
};

// Beside the truck its player drives on this station a copy moves with
// collisions, so that the truck meets it and pushes it; beside any other
// truck it stands where its host placed it. (Placed, a copy in the way of
// the player's truck let the truck drive through it.)
TEST_F(VehicleMotionTest, ACopyBesideThePlayersTruckDrivenHereMovesWithCollisions) {
    struct Case {
        const char* name;
        int netId;  // 0: hosted here
        int owner;
        bool withCollisions;
    };
    const Case cases[] = {
        {"the player's truck driven here", 0, 1, true},
        {"a truck no player drives", 0, 0, false},
        {"a copy of another station's player's truck", 9000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qvMatrix at = translationMatrix(0, 0, 1.2f);
        _Vehicle* truck = c.netId ? fromData(types.smallLorry, at, c.netId) : onModel(types.smallLorry, at);
        truck->setOwner(c.owner);
        BallCopy copy(scene, qvVector(0, 1.8f, 0.5f));  // within its reach
        copy.stepDisplacement = qvVector(99, 99, 99);
        copy.slave_run();
        EXPECT_EQ(copy.stepDisplacement.x != 99, c.withCollisions);
        delete truck;
    }
}

}  // namespace
