// The computer drivers' overlay: the lines round a car on the fixture road
// (its inputs, what holds it, the strips of its last scan and its target),
// and the settings switch read once.
#include "vehicles/traffic/car_show.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/profile.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/traffic/driving_laws.h"

namespace {

class CarShowTest : public vehicletest::RoadCarWorld {
protected:
    // A car 1.75 right of the centre line (lane 0's line on a 3.5 lane).
    _SecondCar& standing() {
        _Vehicle* v = car(0, 1.75f, 0, driver());
        _SecondCar& c = *secondCarOf(*v);
        c.laneWidth = 3.5;
        c.targetHalfLane = 0;
        c.cmd.analogThrottle = 0.5f;
        c.cmd.analogBrake = 0.25f;
        return c;
    }
    // How far right of the road's centre line, and how far ahead of the
    // place, a point lies.
    float across(const qvVector& p) const { return dot(p - getCoordinates(place), right); }
    float along(const qvVector& p) const { return dot(p - getCoordinates(place), forward); }
};

TEST_F(CarShowTest, InputsForwardLineStripsAndTarget) {
    _SecondCar& c = standing();
    c.sideHalfLanes = 6;
    c.occupancy = (1 << 5) | (1 << 6);
    CarShowLines lines;
    carShowLines(*c.vehicle, lines);
    // Three input lines, strips 2 to 8, the two crosses.
    ASSERT_EQ(lines.count, 3 + 7 + 4);
    const ShowLine& throttle = lines.line[0];
    const ShowLine& brake = lines.line[1];
    EXPECT_NEAR(length(throttle.to - throttle.from), 0.5f * kShowInputScale, 1e-4);
    EXPECT_NEAR(length(brake.to - brake.from), 0.25f * kShowInputScale, 1e-4);
    EXPECT_LT(across(throttle.from), across(brake.from)) << "throttle left, brake right";
    const ShowLine& ahead = lines.line[2];
    EXPECT_NEAR(along(ahead.to) - along(ahead.from), c.vehicle->tech().cornerExtent.y, 1e-3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines.line[static_cast<size_t>(i)].colour, kShowInputsColour);

    const float roadZ = getCoordinates(place).z;
    for (int j = 2; j <= 8; ++j) {
        SCOPED_TRACE(j);
        const ShowLine& s = lines.line[static_cast<size_t>(3 + j - 2)];
        EXPECT_NEAR(across(s.from), (j - 4) * 1.75f, 1e-3);
        EXPECT_NEAR(across(s.to), (j - 3) * 1.75f, 1e-3);
        EXPECT_NEAR(s.from.z, roadZ + kShowStripHeight, 1e-4);
        EXPECT_EQ(s.colour, j == 5 || j == 6 ? kShowTakenColour : kShowFreeColour);
    }
    // Both crosses centred on the target line, 1.75 right of the centre.
    float arms[4];
    for (int k = 0; k < 4; ++k) {
        const ShowLine& l = lines.line[static_cast<size_t>(10 + k)];
        const qvVector mid = (l.from + l.to) * 0.5f;
        EXPECT_NEAR(across(mid), 1.75f, 1e-3);
        arms[k] = length(l.to - l.from) / 2;
    }
    EXPECT_NEAR(arms[0], kShowSmallCross, 1e-4);
    EXPECT_NEAR(arms[3], kShowLargeCross, 1e-4);

    // Fewer side half-lanes, fewer strips.
    c.sideHalfLanes = 2;
    carShowLines(*c.vehicle, lines);
    EXPECT_EQ(lines.count, 3 + 4 + 4);
}

TEST_F(CarShowTest, ABlockedCarOrAStopAheadShowsOneBarInstead) {
    _SecondCar& c = standing();
    CarShowLines lines;
    c.stopDistance = 12;
    carShowLines(*c.vehicle, lines);
    ASSERT_EQ(lines.count, 4);
    EXPECT_EQ(lines.line[3].colour, kShowTakenColour);
    EXPECT_NEAR(along(lines.line[3].from) - along(c.vehicle->getM().transformPoint(c.vehicle->out.refPoint)),
                12, 1e-3);
    c.laneFlags |= kLaneBlocked;
    carShowLines(*c.vehicle, lines);
    ASSERT_EQ(lines.count, 4);
    EXPECT_EQ(lines.line[3].colour, kShowInputsColour);
}

TEST_F(CarShowTest, ACarWithoutPlayerShowsOnlyItsInputs) {
    _Vehicle* v = car(0, 1.75f, 0, noPlayer());
    CarShowLines lines;
    carShowLines(*v, lines);
    EXPECT_EQ(lines.count, 3);
}

TEST_F(CarShowTest, TheSwitchIsReadOnce) {
    const auto write = [](const char* value) {
        std::ofstream("truck.ini") << "[EFFECTS]\ncarshow=" << value << "\n";
        platform::profileFlushCache();
    };
    write("on");
    forgetCarShowSwitch();
    EXPECT_TRUE(carShowOn());
    write("off");
    EXPECT_TRUE(carShowOn()) << "not read again";
    forgetCarShowSwitch();
    EXPECT_FALSE(carShowOn());
    // Nothing to draw into: nothing happens.
    setCarShow(true);
    showCarShow(*car(0, 0, 0, noPlayer()), nullptr);
    forgetCarShowSwitch();
}

}  // namespace
