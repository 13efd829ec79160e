// The ring of past places and the last good place, on a clock set by hand.
#include "vehicles/vehicle/vehicle_history.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/group_nodes.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

class VehicleHistoryTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.totalTime = 100;
        scene.world.frameStep = 0.06;
    }
    // One frame of `dt`; the vehicle stands at x = `x` (so that a sample
    // tells where it was taken) and records its history.
    void frame(_Vehicle* v, double dt, float x) {
        scene.world.frameStep = dt;
        scene.world.totalTime += dt;
        v->M.row[3].x = x;
        v->recordHistory();
    }
    static void setWheelsDown(_Vehicle* v, bool down, int airborneWheel = -1) {
        for (int i = 0; i < MAX_W; ++i) v->physicalModel()->wheel[i].onGround = down && i != airborneWheel;
    }
};

TEST_F(VehicleHistoryTest, SamplesWhenMoreThanTheIntervalHasPassed) {
    _Vehicle* v = onModel(types.smallLorry);
    const int first = v->history.newest;
    int samples = 0;
    for (int f = 1; f <= 12; ++f) {
        const int before = v->history.newest;
        frame(v, 0.06, static_cast<float>(f));
        if (v->history.newest != before) {
            ++samples;
            EXPECT_EQ(f % 4, 0) << "frame " << f;  // 0.24 s after the last sample
        }
    }
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(v->history.newest, (first + 3) % VehicleHistory::kSize);
    VehicleHistorySample s;
    ASSERT_TRUE(v->historySample(0, s));
    EXPECT_FLOAT_EQ(s.matrix.row[3].x, 12);
    EXPECT_EQ(s.motionMode, kVehinPhysics);
    EXPECT_STREQ(s.roomName, scene.room->getName());
    ASSERT_TRUE(v->historySample(1, s));
    EXPECT_FLOAT_EQ(s.matrix.row[3].x, 8);
    EXPECT_NEAR(s.time, 100 + 8 * 0.06, 1e-4);
}

TEST_F(VehicleHistoryTest, OutOfRangeSamplesChangeNothing) {
    _Vehicle* v = fromData(types.car);
    frame(v, 0.3, 7);
    for (int k : {-1, VehicleHistory::kSize}) {
        VehicleHistorySample s;
        s.frame = 1234;
        s.forwardSpeed = 5;
        EXPECT_FALSE(v->historySample(k, s)) << k;
        EXPECT_EQ(s.frame, 1234);
        EXPECT_EQ(s.forwardSpeed, 5);
    }
    VehicleHistorySample oldest;
    EXPECT_TRUE(v->historySample(VehicleHistory::kSize - 1, oldest));
}

TEST_F(VehicleHistoryTest, SampleKeepsForwardSpeedInTheBodyFrame) {
    _Vehicle* v = fromData(types.car);
    v->M = rotationZ(static_cast<float>(M_PI / 2));  // nose along −X
    v->invM = inverse(v->M);
    v->V = qvVector(-3, 0, 0);
    v->recordHistory();  // not yet due
    frame(v, 0.3, 0);
    VehicleHistorySample s;
    ASSERT_TRUE(v->historySample(0, s));
    EXPECT_NEAR(s.forwardSpeed, 3, 1e-5);
}

TEST_F(VehicleHistoryTest, LastGoodPlaceLagsFiveSamplesAndFreezesOnAWheelInTheAir) {
    _Vehicle* v = onModel(types.smallLorry);
    v->physicalModel()->blockedFlag = 0;
    setWheelsDown(v, true);
    float x = 0;
    for (int s = 0; s < 8; ++s) frame(v, 0.25, ++x);
    // Newest at x = 8; the good place is the sample a second before it.
    EXPECT_FLOAT_EQ(v->history.lastGoodM.row[3].x, 3);
    EXPECT_STREQ(v->history.lastGoodRoomName, scene.room->getName());

    setWheelsDown(v, true, 2);
    frame(v, 0.25, ++x);  // x = 9, a wheel in the air
    setWheelsDown(v, true);
    for (int s = 0; s < 4; ++s) {
        frame(v, 0.25, ++x);
        EXPECT_FLOAT_EQ(v->history.lastGoodM.row[3].x, 3) << "x " << x;
    }
    frame(v, 0.25, ++x);  // x = 14: five good samples since the jump
    EXPECT_FLOAT_EQ(v->history.lastGoodM.row[3].x, 9);

    // An overturned model keeps the place where it was.
    v->physicalModel()->blockedFlag = 1;
    for (int s = 0; s < 6; ++s) frame(v, 0.25, ++x);
    EXPECT_FLOAT_EQ(v->history.lastGoodM.row[3].x, 9);
}

TEST_F(VehicleHistoryTest, PositionedAndFlyingBodiesKeepTheirCurrentPlace) {
    struct Case {
        int mode;
        bool followsNow;
    };
    for (const Case c : {Case{kVehinPositioned, true}, Case{kVehinHelicopter, true},
                         Case{kVehinFromData, false}, Case{kVehinPosed, false}}) {
        _Vehicle* v = fromData(types.car);
        const float created = v->history.lastGoodM.row[3].x;
        v->vehinMode = c.mode;
        v->history.goodMarks[0] = 1;
        frame(v, 0.3, 42);
        EXPECT_FLOAT_EQ(v->history.lastGoodM.row[3].x, c.followsNow ? 42 : created) << c.mode;
        EXPECT_EQ(v->history.goodMarks[0], 0);
        delete v;
    }
}

TEST(VehicleHistoryRoomName, LongNamesAreCutToTheSlot) {
    RoomNode room(std::string(40, 'r').c_str());
    char slot[kHistoryRoomNameSize];
    copyHistoryRoomName(slot, &room);
    EXPECT_EQ(std::strlen(slot), 32u);
    copyHistoryRoomName(slot, nullptr);
    EXPECT_STREQ(slot, "");
}

}  // namespace
