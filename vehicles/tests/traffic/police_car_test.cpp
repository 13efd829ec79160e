// Police and racketeer cars: the radar's verdicts, the chase's steps on the
// game clock, the stop, a disabled car, racketeers held off by the police,
// and the shots' directions from a seeded generator.
#include "vehicles/traffic/police_car.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ai/world/module_section_records.h"
#include "ai/world/world_registries.h"
#include "engine/game_clock.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "testkit/copter_planes.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/placement/world_vehicles.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/traffic/offences.h"

namespace {

// The speed is in m/s and the shown values in km/h: 30 * 3.6 = 108. The verdict works from 5 below
// the posted limit, so 60 is shown as 55. Yet 16.5 m/s, 59.4 km/h, is over 55 and still free,
// because the posted limit itself must be passed.
TEST(RadarVerdict, FinesByHowFarTheSpeedLiesOverTheLimit) {
    struct Case {
        double limit;
        float speed;
        int fineClass, shownLimit, measured;
    };
    const Case cases[] = {
        {60, 30, 3, 55, 108},                        // (55 + 40) / 3.6 = 26.4 < 30
        {60, 22, 2, 55, 79},                         // over (55 + 20) / 3.6 = 20.8
        {60, 20, 1, 55, 72},  {60, 16.5f, 0, 0, 0},  // under 60 km/h
        {60, 12, 0, 0, 0},    {1e28, 80, 0, 0, 0},   // a car posted at no ambush has no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const RadarVerdict v = radarVerdict(c.limit, c.speed);
        EXPECT_EQ(v.fineClass, c.fineClass);
        EXPECT_EQ(v.shownLimit, c.shownLimit);
        EXPECT_EQ(v.measuredSpeed, c.measured);
    }
}

// A police chase under way goes on: 3 and 10 stay. The alerted states 11 and 19 drop their ten and
// resume at 1 and 9. No chase, or one by racketeers such as 25, starts at 1.
TEST(RadarVerdict, AFineStartsOrResumesThePoliceChase) {
    const int cases[][2] = {{0, 1}, {3, 3}, {10, 10}, {11, 1}, {19, 9}, {20, 1}, {25, 1}};
    for (const auto& c : cases) EXPECT_EQ(pursuitStateAfterFine(c[0]), c[1]) << c[0];
}

TEST(PoliceShot, TurnsByTheDrawTimesTheSpread) {
    platform::crtSrand(7);
    const int draw = platform::crtRand();
    EXPECT_EQ(draw, 61);  // the generator's first value for this seed
    for (float spread : {kPoliceSpread, kRacketeerSpread}) {
        const qvVector d = policeShotDirection(qvVector(5, 5, 1), qvVector(5, 25, 1), draw, spread);
        // The draw counts from 50 as the middle: 61 - 50 = 11 steps of the spread to one side.
        const float angle = 11 * spread;
        EXPECT_NEAR(length(d), 1.0f, 1e-6f);
        // The side of the turn is left open here; the size of the angle is what counts. Both
        // points are at the same height, so the turn must stay level.
        EXPECT_NEAR(std::fabs(d.x), std::sin(angle), 1e-6f);
        EXPECT_NEAR(d.y, std::cos(angle), 1e-6f);
        EXPECT_EQ(d.z, 0.0f);
    }
    // A draw of 50 shoots straight.
    const qvVector straight = policeShotDirection(qvVector(), qvVector(0, 10, 0), 150, kPoliceSpread);
    // The draw passed is 150 and acts like 50: whole hundreds don't count, and 50 - 50 leaves no
    // turn.
    EXPECT_NEAR(straight.x, 0.0f, 1e-7f);
}

// The segments the shots sweep.
class ShotPlanes : public testkit::CopterPlanes {
public:
    // Notes the segment and then lets the base class answer, so recording a shot doesn't change
    // what it hits.
    CopterHit sweepNode(qvNode* room, const void* owner, float radius, const qvVector& a,
                        const qvVector& b) override {
        shots.push_back({a, b});
        return CopterPlanes::sweepNode(room, owner, radius, a, b);
    }
    struct Shot {
        qvVector a, b;
    };
    std::vector<Shot> shots;
};

class PoliceCar : public vehicletest::RoadCarWorld {
protected:
    void SetUp() override {
        RoadCarWorld::SetUp();
        // With the virtual clock the game time moves when a test advances it, so waits of 30
        // seconds cost nothing and the limits can be met to a tenth.
        platform::setVirtualClock(true);
        setCopterWorld(&planes);
        me = playerOfKind("me", kKindLive);
        truck = car(0, 1.75f, 0, me);
        link.followed = truck;
        truckCar = secondCarOf(*truck);
    }
    void TearDown() override {
        worldTables().ambushes.clear();
        // The copter world points at a member of this fixture and has to be released before that
        // is destroyed. The ambushes name players of this test and are emptied for the same
        // reason.
        setCopterWorld(nullptr);
        platform::setVirtualClock(false);
        RoadCarWorld::TearDown();
    }
    PlayerId playerOfKind(const char* name, int kind) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        p.setPosition(place);
        return p.selfId;
    }
    // A car of the player `along` ahead of the truck in the same lane.
    _CarVehicle* chaser(PlayerId player, float along) {
        // A negative distance puts the car behind the truck. The rows set below turn it along the
        // road, facing the same way as the lane.
        const qvVector c = getCoordinates(place) + forward * along + right * 1.75f;
        qvMatrix m = translationMatrix(c.x, c.y, 1.2f);
        m.row[0] = right;
        m.row[1] = forward;
        auto* v = new _CarVehicle(
            &scene.world, new _SecondCar(vehicletest::kRoadCar + 10, scene.room, m, types.car), player);
        // Bound to a computer player it went to the player's place.
        v->set_Pos(scene.room, m);
        // Measured in the truck's own frame, this makes sure that the car stands where the test
        // wants it and not at the player's place, where binding had put it.
        EXPECT_NEAR(length(truck->getInvM().transformPoint(v->getM().row[3])), std::fabs(along), 0.01f);
        return v;
    }
    // The speed limit belongs to the ambush and reaches the radar through the attached police
    // player; a car posted nowhere has no limit to enforce.
    void postAtRadar(PlayerId police, double limit) {
        auto a = std::make_unique<AI_Ambush>();
        a->attachedPlayer = police;
        a->speedLimit = limit;
        worldTables().ambushes.push_back(std::move(a));
    }
    // Sets the speed the rules read without moving the truck, so the distances chosen by a test
    // stay as they are.
    void truckSpeed(float v) { truckCar->speed = v; }
    // The clock takes nanoseconds: 0.2 seconds become 200000000.
    static void advanceSeconds(double s) { platform::advanceVirtualClock(static_cast<uint64_t>(s * 1e9)); }
    ViolationRecord& violations() { return findPlayerRecord(me)->violations; }

    ShotPlanes planes;
    testkit::RecordingVehicleGameLink link;
    PlayerId me;
    _Vehicle* truck = nullptr;
    _SecondCar* truckCar = nullptr;
};

TEST_F(PoliceCar, DemoARadarCarFinesTheSpeedingTruckAndStartsTheChase) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    postAtRadar(police, 60);
    struct Case {
        float along, speed;
        double fine;
        int pursuit;
        std::vector<int> events;
    };
    const Case cases[] = {
        {55, 30, 0, 0, {}},     // beyond the radar's 50 (the reach the rule names)
        {40, 12, 0, 0, {}},     // under the limit
        {40, 30, 750, 2, {0}},  // class 3: fined, first warning given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.along);
        _CarVehicle* radar = chaser(police, c.along);
        // What the last row left behind is cleared, so that each row starts without a chase, a
        // fine or an event.
        truck->pursuitState = 0;
        violations().speeding = 0;
        link.policeEvents.clear();
        truckSpeed(c.speed);
        runPoliceCar(*radar, kPlayerAmbushed);
        // The warning follows the distance alone: 0.55 at 55, already beyond the reach of the
        // fine, and 0.4 at 40, whether or not the truck speeds.
        EXPECT_NEAR(truck->radarWarning, c.along * 0.01f, 1e-3f);
        EXPECT_EQ(violations().speeding, c.fine);
        // State 2 and not 1: the fine starts the chase at 1, and the first warning in the same
        // call moves it on.
        EXPECT_EQ(truck->pursuitState, c.pursuit);
        EXPECT_EQ(link.policeEvents, c.events);
        EXPECT_EQ(radar->policeAlarm, c.pursuit ? 1 : 0);
        // The link keeps the values of the last fine, so they mean something only in a row that
        // was fined. They match the radar's verdict for 60 and 30 m/s.
        if (c.fine > 0) {
            EXPECT_EQ(link.fineLimit, 55);
            EXPECT_EQ(link.fineSpeed, 108);
            EXPECT_EQ(truckCar->trafficSwitch, 0);
        }
        // The next row puts another car of the same player on the road, so this one has to go
        // first.
        delete radar;
    }
}

TEST_F(PoliceCar, TheChaseStepsOnTheGameClock) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    struct Case {
        int from;
        double wait;  // seconds after the timer was set
        int to;
        std::vector<int> events;
        size_t shots;
    };
    const Case cases[] = {
        {2, 29.9, 2, {}, 0},    {2, 30.1, 3, {1}, 0},  // the second warning
        {12, 30.1, 12, {0}, 0},                        // alerted: the first warning again
        {3, 19.9, 3, {}, 0},    {3, 20.1, 4, {}, 0},   // shooting begins
        {4, 0.1, 4, {}, 0},     {4, 0.2, 4, {}, 1},    // a shot every 150 ms
    };
    _CarVehicle* chasing = chaser(police, -60);
    truckSpeed(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " after " << c.wait);
        truck->pursuitState = c.from;
        // The timer is set to the present before the clock advances, so each wait counts from 0
        // and the rows don't depend on the time used by earlier ones.
        truckCar->pursuitTimer = gameTime();
        link.policeEvents.clear();
        planes.shots.clear();
        advanceSeconds(c.wait);
        runPoliceCar(*chasing, 0);
        EXPECT_EQ(truck->pursuitState, c.to);
        EXPECT_EQ(link.policeEvents, c.events);
        // Counted from the recorded sweeps: after 0.1 seconds the 150 ms are not over and nothing
        // is fired, after 0.2 there is one shot.
        EXPECT_EQ(planes.shots.size(), c.shots);
        EXPECT_EQ(chasing->policeAlarm, 1);
    }
    EXPECT_GT(chasing->chaseTime, 0.0);
}

TEST_F(PoliceCar, AShotFliesAtTheTruckTurnedByTheSeededGenerator) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    _CarVehicle* chasing = chaser(police, -60);
    truckSpeed(5);
    truck->pursuitState = 4;
    truckCar->pursuitTimer = gameTime();
    // One second is more than six shot intervals, yet a single call fires once: missed shots are
    // not made up for.
    advanceSeconds(1);
    // Seeded right before the step, so the shot takes the first value, 61. A draw made in between
    // would turn the shot by another angle.
    platform::crtSrand(7);
    runPoliceCar(*chasing, 0);
    // Must stop the test on failure, as the first shot is read below.
    ASSERT_EQ(planes.shots.size(), 1u);
    const qvVector from = chasing->getM().row[3];
    const qvVector expected =
        from + 300.0f * policeShotDirection(from, truck->getM().row[3], 61, kPoliceSpread);
    // The shot starts at the police car's own position and sweeps 300 along the turned direction,
    // well past the truck 60 ahead.
    EXPECT_NEAR(length(planes.shots[0].a - from), 0.0f, 1e-4f);
    EXPECT_NEAR(length(planes.shots[0].b - expected), 0.0f, 1e-3f);
}

TEST_F(PoliceCar, StandingBesideTheTruckStopsThePlayer) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    _CarVehicle* chasing = chaser(police, 30);
    truckSpeed(0);
    truck->pursuitState = 2;
    // With the timer just set, no warning or shot is due, so the event and the new state can come
    // only from the truck standing still near the police car.
    truckCar->pursuitTimer = gameTime();
    runPoliceCar(*chasing, 0);
    EXPECT_EQ(link.policeEvents, std::vector<int>{2});
    EXPECT_EQ(truck->pursuitState, 0);
    EXPECT_NE(secondCarOf(*chasing)->driveFlags & kDriveHoldNear, 0);  // it stays with the truck
}

TEST_F(PoliceCar, ADisabledCarNeverChases) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    _CarVehicle* chasing = chaser(police, 30);
    // Dead lamps pull the equipment's condition down to the limit of 0.2 or below, where the car
    // counts as disabled; the check after it guards that link.
    chasing->lampsWorking = 0;  // a heavy hit: nothing of the equipment works
    ASSERT_LE(chasing->equipmentCondition(), 0.2f);
    truckSpeed(20);
    truck->pursuitState = 1;
    chasing->policeAlarm = 1;
    runPoliceCar(*chasing, 0);
    // Compared for equality: no other drive flag may remain, so the car neither follows nor holds
    // near the truck.
    EXPECT_EQ(secondCarOf(*chasing)->driveFlags, kDriveDisabled);
    EXPECT_EQ(chasing->policeAlarm, 0);
    // The car drops out by itself: its alarm goes off, but the truck's pursuit is left as it was
    // and no event is sent.
    EXPECT_EQ(truck->pursuitState, 1);
    EXPECT_TRUE(link.policeEvents.empty());
}

TEST_F(PoliceCar, RacketeersKeepAwayFromThePolice) {
    const PlayerId racketeer = playerOfKind("racketeer", kKindMafia);
    _CarVehicle* chasing = chaser(racketeer, -50);
    truckSpeed(10);
    // The same step runs three times from state 21 with one condition changed each time: nothing
    // owed, then owed with police near, then owed with the police gone.
    truck->pursuitState = 21;

    // Nothing owed: no chase.
    runPoliceCar(*chasing, 0);
    EXPECT_TRUE(link.policeEvents.empty());

    violations().racketeerMark = 1;
    // A police car 150 from the racketeers.
    _Vehicle* witness = car(-200, 1.75f, 0, playerOfKind("police", kKindPolice));
    // The car at -200 is 150 from the racketeers at -50. Without this check a witness out of range
    // would make the test fail for an unclear reason.
    ASSERT_TRUE(policeWitnessNear(chasing->getM().row[3]));
    runPoliceCar(*chasing, 0);
    EXPECT_TRUE(link.policeEvents.empty());
    EXPECT_EQ(truck->pursuitState, 21);
    EXPECT_EQ(chasing->policeAlarm, 0);

    // Police are looked for among the vehicles in the world, so removing the car is enough. The
    // claim still stands, and the next step gives the racketeers' warning and moves 21 to 22.
    delete witness;
    runPoliceCar(*chasing, 0);
    EXPECT_EQ(link.policeEvents, std::vector<int>{4});
    EXPECT_EQ(truck->pursuitState, 22);
}

}  // namespace
