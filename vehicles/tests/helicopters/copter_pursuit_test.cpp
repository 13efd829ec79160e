// The helicopter's pursuit: which vehicles it chases, how long it keeps an
// unseen target, the pursuit stages and their police events, the pursuit
// radius, the state changes, and the demo of a whole chase on flat ground.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/tests/copter_test_world.h"

namespace {

using coptertest::CopterWorldTest;

// Checks how a helicopter picks, keeps and gives up a target, from the reading of pursuit levels
// up to a whole chase. Most tests place a car and a helicopter, write the target, stage and times
// straight into the helicopter, and call one decision method. The others repeat step and tick, so
// that the decisions follow from one another. Elapsed time is made either by advancing the clock
// or by setting a stored time back from physicsTime.
TEST(CopterLevels, EffectiveLevel) {
    // The levels tried from 21 to 29 count as 0, while 20 and 30 on either side of them keep their
    // value.
    const int cases[][2] = {{0, 0}, {5, 5}, {20, 20}, {21, 0}, {25, 0}, {29, 0}, {30, 30}, {34, 34}};
    for (const auto& c : cases) EXPECT_EQ(effectiveLevel(c[0]), c[1]) << c[0];
}

using CopterPursuit = CopterWorldTest;

TEST_F(CopterPursuit, ChasesLevelFiveButNeverTwentyFive) {
    struct Case {
        int level;
        bool chased;
    };
    // Level 25 has an effective level of 0, so the car is left alone although it stands just as
    // near as the one with level 5.
    for (const Case c : {Case{25, false}, Case{5, true}}) {
        SCOPED_TRACE(c.level);
        _Vehicle* v = car(qvVector(0, 60, 1), 0, c.level);
        _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
        bool chased = false;
        for (int i = 0; i < 20; ++i) {
            h.step();
            tick();
            // Remembered over the steps, because the state may move on between chase states before
            // the loop ends.
            chased = chased || h.state == kHeliApproach || h.state == kHeliEscort || h.state == kHeliAttack;
        }
        EXPECT_EQ(chased, c.chased);
        delete v;
        // The next round needs a scene without this helicopter, just as the car has been deleted.
        helicopters.clear();
    }
}

TEST_F(CopterPursuit, SightIsLostAfterAWhileByTheSpeeds) {
    struct Case {
        float speed;
        float at;
        int result;
    };
    // The answer turns from 0 to 2 after 25 s at rest but after 45 s at 50 m/s, and becomes 1
    // after 60 s at either speed. The times lie 0.1 s to each side of a limit.
    const Case cases[] = {{0, 24.9f, 0},  {0, 25.1f, 2},  {0, 59.9f, 2}, {0, 60.1f, 1},
                          {50, 44.9f, 0}, {50, 45.1f, 2}, {50, 60.1f, 1}};
    // A wall between the helicopter and its target.
    planes.addPlane(qvVector(0, 30, 0), qvVector(0, -1, 0), false);
    _Vehicle* v = car(qvVector(0, 60, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s at " << c.at << " s");
        _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
        h.target = v;
        // Sight is dated to now, so advancing by c.at makes the target unseen for just that long;
        // the wall at y = 30 prevents a new sighting.
        h.lastSightTime = physicsTime();
        v->V = qvVector(0, c.speed, 0);
        h.V = qvVector(0, c.speed, 0);
        advance(c.at);
        EXPECT_EQ(h.checkTargetLost(), c.result);
    }
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
    EXPECT_EQ(h.checkTargetLost(), -1) << "no target";
}

TEST_F(CopterPursuit, StagesFollowThePursuitLevel) {
    struct Case {
        const char* name;
        int level, stage;
        float sinceStage;
        int wantStage, wantLevel, wantState;
        std::vector<int> events;
    };
    // A call changes the level or the stage, and the next call builds on it. At level 1 and stage
    // 2 the close warning raises the level to 2 and leaves the stage; from level 2 and stage 2 the
    // next row moves to stage 3. There, 11 s in the stage bring event 1 and level 3.
    const Case cases[] = {
        {"seen: stage 0 to 2", 1, 0, 0, 2, 1, kHeliHover, {}},
        {"close warning", 1, 2, 0, 2, 2, kHeliApproach, {0}},
        {"level 2 approaches", 2, 2, 0, 3, 2, kHeliApproach, {}},
        {"second warning after 10 s", 2, 3, 11, 3, 3, kHeliApproach, {1}},
        {"level 3 waits", 3, 2, 0, 4, 3, kHeliHover, {}},
        {"level 3 rises after 20 s", 3, 4, 21, 4, 4, kHeliHover, {}},
        {"level 4 escorts", 4, 3, 0, 5, 4, kHeliEscort, {}},
        {"level 1 falls back", 1, 4, 0, 2, 1, kHeliHover, {}},
        {"level 0 ends it", 0, 3, 0, 0, 0, kHeliHover, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game object is shared by the rows, so events of an earlier row would be counted
        // again.
        game.events.clear();
        _Vehicle* v = car(qvVector(0, 40, 1), 10, c.level);
        // The warnings are reported for the player's car only, so without this the rows that
        // expect events would get none.
        game.player = v;
        _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
        h.target = v;
        h.pursuitStage = c.stage;
        h.stageTime = physicsTime() - c.sinceStage;
        h.lastSightTime = physicsTime() - 2;
        h.pursue();
        EXPECT_EQ(h.pursuitStage, c.wantStage);
        EXPECT_EQ(v->pursuitLevel, c.wantLevel);
        EXPECT_EQ(h.state, c.wantState);
        EXPECT_EQ(game.events, c.events);
        delete v;
    }
}

TEST_F(CopterPursuit, WarningsOnlyForThePlayer) {
    _Vehicle* v = car(qvVector(0, 40, 1), 10, 1);
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
    h.target = v;
    // The same situation as the "close warning" row, but the car is not made the player's.
    h.pursuitStage = 2;
    h.lastSightTime = physicsTime() - 2;
    h.pursue();
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(v->pursuitLevel, 2) << "the level still rises";
}

TEST_F(CopterPursuit, GivesUpBeyondItsRadius) {
    _Vehicle* v = car(qvVector(310, 40, 1), 10, 5);
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliApproach, 300);
    h.target = v;
    // The helicopter is put 301 m from its start, just past the radius of 300. The car is only
    // about 41 m from it, so the distance to the target is not what ends the chase.
    h.setPlacement(h.room(), translationMatrix(301, 0, 12));
    h.decide();
    EXPECT_EQ(h.state, kHeliReturnHome);
    EXPECT_EQ(h.target, nullptr);
}

TEST_F(CopterPursuit, StateChangesKeepTheChaseToReturnTo) {
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
    h.controls.goalValid = 1;
    h.setState(kHeliEscort);
    EXPECT_EQ(h.controls.goalValid, 0);
    EXPECT_EQ(h.escortPhase, 0);
    // Set by hand to stand for a chase that was interrupted. The return along the way keeps it,
    // and the later change to hovering clears it.
    h.savedState = kHeliEscort;
    h.setState(kHeliReturnAlongWay);
    EXPECT_EQ(h.savedState, kHeliEscort) << "leaving the chase keeps it";
    h.setState(kHeliHover);
    EXPECT_EQ(h.savedState, 0);

    _Vehicle* v = car(qvVector(0, 60, 1), 0, 0, false);
    // This number is the key that command searches by; 99 matches no vehicle and leaves the state
    // as it was.
    v->setNumber(17);
    h.command(kHeliApproach, 99);
    EXPECT_EQ(h.state, kHeliHover) << "no vehicle with that key";
    h.command(kHeliApproach, 17);
    EXPECT_EQ(h.state, kHeliApproach);
    EXPECT_EQ(h.target, nullptr) << "the vehicle found is not made the target";
}

TEST_F(CopterPursuit, FindsPursuedVehiclesAndOnlyInSight) {
    _Vehicle* near = car(qvVector(0, 30, 1), 0, 0, false);
    _Vehicle* pursued = car(qvVector(0, 200, 1), 0, 3, false);
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
    // The unmarked car at 30 m is nearer, yet the one at 200 m is chosen for its level of 3. The
    // plain search takes the nearer one.
    EXPECT_EQ(h.findNearestVip(), pursued) << "a pursued vehicle counts without the VIP mark";
    EXPECT_EQ(h.findNearest(), near);
    pursued->pursuitLevel = 0;
    EXPECT_EQ(h.findNearestVip(), nullptr);
    // The wall at y = 20 stands before both cars, so neither is in sight.
    planes.addPlane(qvVector(0, 20, 0), qvVector(0, -1, 0), false);
    EXPECT_EQ(h.findNearest(), nullptr) << "behind a wall";
}

// On the flat world a helicopter at its start point hovers 12 m up, takes
// a VIP truck driving at 10 m/s with pursuit level 4, escorts it with
// alternating shots, and returns home a second after the truck stops.
TEST_F(CopterPursuit, DemoChaseOnFlatGround) {
    _Helicopter& h = copter(qvVector(0, 0, 30), kHeliReturnHome);
    // Lets the craft come down from 30 m and settle before the truck appears.
    for (int i = 0; i < 1000; ++i) {
        h.step();
        tick();
    }
    EXPECT_NEAR(h.matrix().row[3].z, 12, 0.5f);
    EXPECT_EQ(h.state, kHeliReturnHome);

    _Vehicle* truck = car(qvVector(0, 40, 1), 10, 4);
    std::vector<int> shots;
    // Taken before the chase, so that just the shots fired from here on are counted.
    float lastLeft = h.leftShotTime, lastRight = h.rightShotTime;
    bool escorted = false;
    for (int i = 0; i < 1500; ++i) {
        // The test drives the truck: place and velocity are both set at each step, so that they
        // agree.
        moveTo(truck, truck->getM().row[3] + qvVector(0, 10 * kStep, 0));
        truck->V = qvVector(0, 10, 0);
        h.step();
        tick();
        escorted = escorted || h.state == kHeliEscort;
        // A changed time stands for a shot. The comma keeps both actions under the if: the gun is
        // noted and the time remembered.
        if (h.leftShotTime != lastLeft) shots.push_back(0), lastLeft = h.leftShotTime;
        if (h.rightShotTime != lastRight) shots.push_back(1), lastRight = h.rightShotTime;
    }
    EXPECT_TRUE(escorted);
    // With fewer than two shots the loop below would compare nothing and pass.
    ASSERT_GE(shots.size(), 2u);
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i], shots[i - 1]) << "guns alternate";
    EXPECT_EQ(h.state, kHeliEscort);

    // The truck also stays where it is from here on, since moveTo is no longer called.
    truck->V = qvVector();
    int framesToHome = 0;
    // The limit of 500 steps ends the loop if the helicopter never turns home.
    while (h.state != kHeliReturnHome && framesToHome < 500) {
        h.step();
        tick();
        ++framesToHome;
    }
    EXPECT_EQ(h.state, kHeliReturnHome);
    EXPECT_NEAR(framesToHome * kStep, 1.0, 0.1) << "a second after the truck stopped";
    EXPECT_EQ(truck->pursuitLevel, 0);
}

}  // namespace
