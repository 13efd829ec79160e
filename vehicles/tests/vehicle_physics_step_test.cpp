// The state clamp and the mean ground of the wheels.
#include "vehicles/vehicle_physics_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "render/collision_shape.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

using VehicleLimitTest = vehicletest::VehicleWorld;

// Builds a touching contact. Fields not set here, such as the query's hit tag, keep their
// defaults.
WheelContact contact(const qvVector& point, const qvVector& normal) {
    WheelContact c;
    c.point = point;
    c.normal = normal;
    c.onGround = 1;
    return c;
}

TEST_F(VehicleLimitTest, VelocityFallsBackToThePreviousOrIsTamed) {
    struct Case {
        const char* name;
        float v, previous;
        float want;  // the length kept
    };
    // The fallbacks in order: keep the current velocity if sane, else take the previous one, else
    // scale the current one down to length 50, and stop the vehicle when both are enormous.
    const Case cases[] = {
        {"sane velocity kept", 60, 20, 60},
        {"wild velocity, sane previous", 150, 20, 20},
        {"both wild: scaled to 50", 150, 150, 50},
        {"both beyond 100000: stopped", 200000, 200000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Vehicle* v = fromData(types.car);
        v->V = qvVector(c.v, 0, 0);
        v->prevV = qvVector(c.previous, 0, 0);
        // The result is 0 even when the velocity was corrected, so it does not tell whether the
        // clamp acted.
        EXPECT_EQ(v->limit(), 0);
        EXPECT_NEAR(v->V.x, c.want, 1e-3);
        EXPECT_EQ(v->V.y, 0);
        delete v;
    }
}

TEST_F(VehicleLimitTest, OnlyAnEnormousSpinIsReplaced) {
    _Vehicle* v = fromData(types.car);
    v->savePrevState();  // the previous spin is zero
    v->iW = qvVector(50, 0, 0);
    v->limit();
    // Kept by the clamp (the body's own setter then cuts it to 10).
    EXPECT_GT(v->iW.x, 9.9f);

    v->iW = qvVector(200000, 0, 0);
    v->limit();
    EXPECT_EQ(v->iW.x, 0);
}

TEST_F(VehicleLimitTest, PositionOutsideTheWorldGoesBackToTheStoredMatrix) {
    _Vehicle* v = fromData(types.car);
    v->savePrevState();
    // Copied before limit() runs, so the comparison does not depend on what the call does to
    // prevM.
    const qvVector kept = v->prevM.row[3];
    v->M.row[3] = qvVector(20000, 0, 0);
    v->limit();
    EXPECT_EQ(v->M.row[3].x, kept.x);

    v->M.row[3] = qvVector(0, 0, NAN);
    // The stored position is now outside the world too, so there is nothing to go back to and the
    // program stops.
    v->prevM.row[3] = qvVector(0, -16000, 0);
    // The child process that exits writes warn.log into the shared working directory, and the
    // parent reads it afterwards.
    EXPECT_EXIT(v->limit(), testing::ExitedWithCode(1), "");
    std::ifstream log("warn.log");
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("limit: #1"), std::string::npos) << text;
}

TEST_F(VehicleLimitTest, MeanGroundOfTheTouchingWheels) {
    _Vehicle* v = onModel(types.smallLorry);
    _Car_V& m = *v->physicalModel();
    for (WheelContact& w : m.wheel) w.onGround = 0;
    // The sevens are markers: with no wheel touching, the function returns false and must leave
    // both outputs alone.
    qvVector point(7, 7, 7), normal(7, 7, 7);
    EXPECT_FALSE(averageGroundContact(m, 4, point, normal));
    EXPECT_EQ(point.x, 7);

    m.wheel[0] = contact({0, 0, 0}, {0, 0, 1});
    m.wheel[2] = contact({2, 4, 0}, {0, 1, 0});
    m.wheel[5] = contact({100, 100, 100}, {1, 0, 0});  // beyond the count asked
    // Only touching wheels among the first four count, here 0 and 2: the point is ((0+2)/2,
    // (0+4)/2) = (1, 2). The normals are averaged without normalising, which gives (0, 0.5, 0.5).
    ASSERT_TRUE(averageGroundContact(m, 4, point, normal));
    EXPECT_FLOAT_EQ(point.x, 1);
    EXPECT_FLOAT_EQ(point.y, 2);
    EXPECT_FLOAT_EQ(normal.y, 0.5f);
    EXPECT_FLOAT_EQ(normal.z, 0.5f);
}

}  // namespace

namespace {

class PhysicsTransferTest : public vehicletest::VehicleWorld {
protected:
    // A lorry whose body frame is the world's, its wheels off the ground.
    _Vehicle* lorry() {
        _Vehicle* v = onModel(types.smallLorry);
        // Both matrices are set together to identity, so the world points given to the wheels
        // equal the body coordinates expected in the record.
        v->M = v->invM = qvMatrix();
        for (WheelContact& w : v->physicalModel()->wheel) w.onGround = 0;
        return v;
    }
};

TEST_F(PhysicsTransferTest, CornersOutOfReachOfTheRecordAreNotInContact) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    TagRecord road;
    road.code = 1;
    const float ref = v->netVehIn.referenceHeight;
    m.wheel[0] = contact({-1, 2, ref - 0.2f}, {0, 0, 1});
    m.wheel[0].query.hitTag = &road;
    m.wheel[1] = contact({1, 2, ref - 4}, {0, 0, 1});  // 4 below: beyond the record's reach
    v->takePhysicsStep(nullptr);
    // The mask still shows wheels 0 and 1 as touching. Reach is judged apart from it, in
    // cornerFlags.
    EXPECT_EQ(v->netVehIn.contactMask, 0x3);
    EXPECT_EQ(v->netVehIn.cornerFlags[0], 1);
    EXPECT_FLOAT_EQ(v->netVehIn.cornerPoints[0].z, ref - 0.2f);
    EXPECT_EQ(v->netVehIn.cornerFlags[1], 0);
    // A corner out of reach gets neutral values, a zero height and an upward normal, rather than
    // the far contact point.
    EXPECT_EQ(v->netVehIn.cornerPoints[1].z, 0);
    EXPECT_EQ(v->netVehIn.cornerNormals[1].z, 1);
    EXPECT_EQ(v->netVehIn.cornerFlags[2], 0);
    // road is a local, while the vehicle and its model live until TearDown, so the pointer must
    // not outlast this test.
    m.wheel[0].query.hitTag = nullptr;
}

TEST_F(PhysicsTransferTest, StepRecordTakesTheGroundOfTheTouchingWheels) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    VehicleStepRecord r;
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.contacts, 0);
    EXPECT_EQ(r.groundValid, 0);

    // Three wheels on a slope rising along Y.
    m.wheel[0] = contact({-1, 2, 0.2f}, {0, 0, 1});
    m.wheel[1] = contact({1, 2, 0.2f}, {0, 0, 1});
    m.wheel[2] = contact({-1, -2, -0.2f}, {0, 0, 1});
    v->takePhysicsStep(&r);
    // Not a plain count of touching wheels: it is 2 here with three down, and 2 again below with
    // two.
    EXPECT_EQ(r.contacts, 2);
    ASSERT_EQ(r.groundValid, 1);
    // The normal comes from the three points, not from the contact normals, which all point
    // straight up. The ground rises 0.4 over 4 along Y, a slope of 0.1, and -0.1 / sqrt(1.01) is
    // about -0.0995.
    EXPECT_NEAR(r.groundNormal.y, -0.0995f, 1e-3);
    EXPECT_GT(r.groundNormal.z, 0.99f);
    // Mean height of the three points: (0.2 + 0.2 - 0.2) / 3.
    EXPECT_NEAR(r.groundPoint.z, 0.2f / 3, 1e-5);
    EXPECT_EQ(r.surface[3], nullptr);

    // A wall under the wheels is no ground.
    m.wheel[1] = contact({1, 2, 0.2f}, {1, 0, 0});
    // Leaves two touching wheels, whose points alone fix no plane.
    m.wheel[2].onGround = 0;
    m.upNormal = qvVector(1, 0, 0);
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.groundValid, 0);
    EXPECT_EQ(r.contacts, 2);
}

}  // namespace

namespace {

class PhysicsDetailTest : public vehicletest::VehicleWorld {};

TEST_F(PhysicsDetailTest, StepsFullyCloseToItsObserverLateralDistanceCountingDouble) {
    _Vehicle* observer = onModel(types.car, translationMatrix(0, 0, 1.2f));
    struct Case {
        float x, y;
        int mode;
    };
    // The doubling applies to squares: 2x² + y² gives 625, 1250, 825 and 1600 for the four cases.
    // The first and third step fully, so the limit lies between 825 and 1250. Doubling x itself
    // would put the third case, at 1625, beyond the fourth.
    for (const Case c : {Case{0, 25, 3}, Case{25, 0, 1}, Case{20, 5, 3}, Case{0, 40, 1}}) {
        SCOPED_TRACE(c.x * 100 + c.y);
        _Vehicle* v = onModel(types.smallLorry, translationMatrix(c.x, c.y, 1.2f));
        // Starting values that differ from the close-by result, so a change made by
        // choosePhysicsDetail shows.
        v->physicalModel()->stepMode = 1;
        v->reset_Box_Collision_Detail(_MovingBox::MOVE_BOX_AS_BALL);
        v->choosePhysicsDetail();
        EXPECT_EQ(v->physicalModel()->stepMode, 1);  // no observer: left as it is
        v->firstObserver = observer;
        v->choosePhysicsDetail();
        EXPECT_EQ(v->physicalModel()->stepMode, c.mode);
        // Close by, the body asks for its box detail (granted when it is free).
        EXPECT_EQ(v->try_set_box, c.mode == 3 ? _MovingBox::MOVE_BOX_AS_BOX : 0);
        // Removes the lorry so that the next case has only the observer beside it.
        delete v;
    }
}

}  // namespace
