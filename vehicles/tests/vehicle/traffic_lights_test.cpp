// The crossings' light cycle and what a simulation vehicle learns from the
// zones it meets.
#include "vehicles/vehicle/traffic_lights.h"

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "physics/hit_records.h"
#include "render/group_nodes.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle_zone_events.h"

namespace {

TEST(TrafficLightCycle, PhasesShowTheirSwitches) {
    struct Case {
        double t;
        int phase, go, a, b;
    };
    // Twelve phases of 2.5 s make a cycle of 30 s, so 45.0 s falls in phase 6 like 15.0 s. Switch
    // B shows what switch A showed 15 s earlier. In phases 4 and 10 the switches change inside the
    // phase, between its start and 0.5 s into it.
    const Case cases[] = {
        {0.0, 0, 0, 0, 3},   {9.9, 3, 0, 0, 3},   {10.0, 4, 0, 0, 3}, {10.5, 4, 0, 1, 4},
        {12.5, 5, 0, 2, 5},  {15.0, 6, 1, 3, 0},  {24.9, 9, 1, 3, 0}, {25.0, 10, 1, 3, 0},
        {25.5, 10, 1, 4, 1}, {27.5, 11, 0, 5, 2}, {30.0, 0, 0, 0, 3}, {45.0, 6, 1, 3, 0},
    };
    for (const Case& c : cases) {
        const TrafficLightState s = trafficLightStateAt(c.t);
        EXPECT_EQ(s.phase, c.phase) << c.t;
        EXPECT_EQ(s.go, c.go) << c.t;
        EXPECT_EQ(s.switchA, c.a) << c.t;
        EXPECT_EQ(s.switchB, c.b) << c.t;
    }
    // A clock set back or broken stays inside the cycle.
    EXPECT_GE(trafficLightStateAt(-1.0).phase, 0);
    EXPECT_GE(trafficLightStateAt(std::nan("")).phase, 0);
}

TEST(LightZones, CodeChoosesTheDirection) {
    struct Case {
        int code, flag, go;
    };
    // In these cases the codes 0, 15, 20, 35 and 45 pass the flag on as it is, while 5, 10 and 40
    // turn it over.
    for (const Case& c : {Case{0, 1, 1}, Case{0, 0, 0}, Case{5, 1, 0}, Case{5, 0, 1}, Case{15, 1, 1},
                          Case{10, 1, 0}, Case{35, 0, 0}, Case{40, 0, 1}, Case{45, 1, 1}, Case{20, 1, 1}})
        EXPECT_EQ(lightZoneGo(c.code, c.flag), c.go) << c.code << " with " << c.flag;
}

TEST(LightZones, DistanceIsPositiveOnlyBeforeTheLineDrivingTowardsIt) {
    // The stop line is the plane y = 10 with its normal along +y: behind it
    // (y < 10) s is negative.
    const float plane[4] = {0, 1, 0, -10};
    const float before[3] = {0, -2, 0}, after[3] = {0, 13, 0};
    const float ahead[3] = {0, 1, 0}, back[3] = {0, -1, 0};
    // The plane gives −2 − 10 = −12 here; driving along the normal turns the sign, so 12 remain to
    // the line. Past it, 13 − 10 = 3 becomes −3.
    EXPECT_FLOAT_EQ(stopLineDistance(plane, before, ahead), 12);
    EXPECT_FLOAT_EQ(stopLineDistance(plane, before, back), -12);
    EXPECT_FLOAT_EQ(stopLineDistance(plane, after, ahead), -3);
}

TEST(VehicleEvents, SlotsTakeCopiesAndEmpty) {
    VehicleEventSlots slots;
    VehicleEventRecord r;
    r.kind = 29;
    r.flag = 1;
    // The count is cut to kEventRecordValues when the record is stored.
    r.count = 9;  // more values than a record keeps
    r.values[0] = 12;
    setVehicleEvent(slots, &r, 0);
    // Changing the record after it was stored must not reach the slot, which holds a copy.
    r.values[0] = 99;
    ASSERT_NE(slots.at(0), nullptr);
    EXPECT_EQ(slots.at(0)->values[0], 12);
    EXPECT_EQ(slots.at(0)->count, kEventRecordValues);
    EXPECT_EQ(slots.at(1), nullptr);
    setVehicleEvent(slots, &r, 2);  // no such slot
    EXPECT_EQ(slots.at(1), nullptr);
    setVehicleEvent(slots, nullptr, 0);
    EXPECT_EQ(slots.at(0), nullptr);
}

// A world with one driven car and the two switch nodes the light task works on. Tests set the
// room's clock, run the task by hand and pass zone records straight to checkVehicleZone.
class ZoneCheck : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        clearPlayers();
        // Six entries, because the cycle puts the switches at 0 to 5.
        keyA.setListCount(6);
        keyB.setListCount(6);
        // The light task finds its switches by these names, so they are defined before any test
        // starts the lights.
        NameTable::define(TRFLights::kKeyA, static_cast<qvNode*>(&keyA));
        NameTable::define(TRFLights::kKeyB, static_cast<qvNode*>(&keyB));
        driver = addPlayer("driver").selfId;
        v = fromData(types.car, translationMatrix(0, -2, 1));
        v->player = driver;
    }
    void TearDown() override {
        // The light task outlives a test unless it is released here, and the test without lights
        // relies on finding none.
        scene.world.tasks().releaseAll();
        clearPlayers();
        VehicleWorld::TearDown();
    }
    void lightsAt(double t) {
        // The clock is set before the task starts or runs, since both the phase and its start
        // depend on it. The task is started once and reused by later calls in the same test.
        scene.world.totalTime = t;
        if (!trafficLightTask()) startTrafficLights(&scene.world);
        trafficLightTask()->run();
    }
    static NodeEventRecord zone(int kind, int code, const std::vector<uint32_t>& words) {
        NodeEventRecord e;
        e.kind = kind;
        e.subKind = code;
        // The flag carries the number of words. The record only points at them, so the vector must
        // live until the zone has been checked; a temporary passed in the same call expression
        // does.
        e.flag = static_cast<int>(words.size());
        e.data = words.empty() ? nullptr : words.data();
        return e;
    }
    static std::vector<uint32_t> floats(std::initializer_list<float> values) {
        std::vector<uint32_t> w;
        for (float f : values) {
            uint32_t bits;
            // Zone data are raw 32-bit words, so the float's bits are copied rather than its value
            // converted.
            std::memcpy(&bits, &f, sizeof bits);
            w.push_back(bits);
        }
        return w;
    }
    bool marked() const { return (playerRecord(driver).flags & kPlayerToBeRemoved) != 0; }

    qvCaseNode keyA{"TrafficLightKey0"}, keyB{"TrafficLightKey1"};
    PlayerId driver;
    _Vehicle* v = nullptr;
};

TEST_F(ZoneCheck, TheTaskSetsTheSwitchesFromTheRoomClock) {
    lightsAt(15.0);
    EXPECT_EQ(trafficLightTask()->goFlag(), 1);
    EXPECT_EQ(keyA.index, 3);
    EXPECT_EQ(keyB.index, 0);
    // The clock goes back from 15.0 to 10.5 and the same task follows it, since the phase is
    // worked out from the time.
    lightsAt(10.5);
    EXPECT_EQ(keyA.index, 1);
    EXPECT_EQ(keyB.index, 4);
    EXPECT_STREQ(trafficLightTask()->name(), "TRFLights");
    scene.world.tasks().releaseAll();
    EXPECT_EQ(trafficLightTask(), nullptr);
}

// Outside the test body, so that the callback can reach it without a capture.
std::vector<int> noticedPhases;

TEST_F(ZoneCheck, AReceivedPhaseMovesTheCycleWithoutEchoingIt) {
    noticedPhases.clear();
    setTrafficPhaseNotice([](int phase, int) { noticedPhases.push_back(phase); });
    lightsAt(1.0);  // phase 0, 1 s into it
    ASSERT_EQ(noticedPhases, std::vector<int>{0});
    // Another station is in phase 6: the lights show it at once.
    EXPECT_EQ(applyTrafficPhase(6), 0);
    // Applying a phase keeps the time already spent in the current one: 1 s into phase 0 becomes 1
    // s into phase 6. Phase 7 therefore starts at 1.0 + 1.5 = 2.5 s on the room's clock, between
    // the two times checked below.
    EXPECT_EQ(trafficLightTask()->phase(), 6);
    EXPECT_EQ(trafficLightTask()->goFlag(), 1);
    EXPECT_EQ(keyA.index, 3);
    EXPECT_EQ(keyB.index, 0);
    // From there on the room's clock leads: 1.5 s later phase 7 begins,
    // and only the phases reached by the clock are told on.
    lightsAt(2.4);
    EXPECT_EQ(trafficLightTask()->phase(), 6);
    lightsAt(2.6);
    EXPECT_EQ(trafficLightTask()->phase(), 7);
    // The 6 is missing because it came from another station; sending it on would echo it.
    EXPECT_EQ(noticedPhases, (std::vector<int>{0, 7}));
    // Applying the phase the cycle already shows changes nothing; a phase
    // outside the cycle is refused.
    const double shift = trafficLightTask()->clockShift();
    EXPECT_EQ(applyTrafficPhase(7), 0);
    // The time within phase 7 is kept as well, so the shift stays exactly the same.
    EXPECT_DOUBLE_EQ(trafficLightTask()->clockShift(), shift);
    for (int bad : {-1, 12, 1000}) EXPECT_EQ(applyTrafficPhase(bad), -1) << bad;
    EXPECT_EQ(trafficLightTask()->phase(), 7);
    // An earlier phase moves the cycle on, round past its end.
    EXPECT_EQ(applyTrafficPhase(2), 0);
    // From phase 7 to phase 2 the cycle goes forward by 7 phases, through 11 and 0.
    EXPECT_EQ(trafficLightTask()->phase(), 2);
    EXPECT_EQ(trafficLightTask()->goFlag(), 0);
    // The callback is removed so that later tests with lights do not add to the list.
    setTrafficPhaseNotice(nullptr);
}

TEST(TrafficPhaseWithoutLights, IsRefused) {
    ASSERT_EQ(trafficLightTask(), nullptr);
    EXPECT_EQ(applyTrafficPhase(3), -1);
}

TEST_F(ZoneCheck, LightZoneLeavesTheDistanceToTheStopLine) {
    // Without the light task no light zone counts.
    checkVehicleZone(zone(kZoneTrafficLight, 0, {}), *v);
    EXPECT_EQ(v->zoneEvents.at(kEventSlotCurrent), nullptr);

    lightsAt(0.0);  // red for direction 0
    const std::vector<uint32_t> noWords;
    checkVehicleZone(zone(kZoneTrafficLight, 0, noWords), *v);
    const VehicleEventRecord* e = v->zoneEvents.at(kEventSlotCurrent);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, kZoneTrafficLight);
    EXPECT_EQ(e->flag, 0);
    EXPECT_EQ(e->count, 1);
    // Without a stop line there is no distance to give, and this constant takes its place.
    EXPECT_FLOAT_EQ(e->values[0], kLightWithoutPlane);
    EXPECT_EQ(v->zoneEvents.at(kEventSlotPrevious), nullptr);

    // A stop line 10 ahead of y = 0 along the car's forward axis; the car
    // stands about 2 behind y = 0.
    const std::vector<uint32_t> plane = floats({0, 1, 0, -10});
    checkVehicleZone(zone(kZoneTrafficLight, 5, plane), *v);
    e = v->zoneEvents.at(kEventSlotCurrent);
    ASSERT_NE(e, nullptr);
    // Code 5 turns the red of direction 0 over, so this direction may go.
    EXPECT_EQ(e->flag, 1);
    EXPECT_NEAR(e->values[0], 10 - v->getM().row[3].y, 1e-4);
    // Each new light event moves the one before it to the previous slot, here the one without a
    // plane.
    ASSERT_NE(v->zoneEvents.at(kEventSlotPrevious), nullptr);
    EXPECT_FLOAT_EQ(v->zoneEvents.at(kEventSlotPrevious)->values[0], kLightWithoutPlane);

    // Fewer than four words make no plane.
    const std::vector<uint32_t> cut = floats({0, 1});
    checkVehicleZone(zone(kZoneTrafficLight, 0, cut), *v);
    EXPECT_FLOAT_EQ(v->zoneEvents.at(kEventSlotCurrent)->values[0], kLightWithoutPlane);
}

TEST_F(ZoneCheck, AlarmedPoliceCarGetsNoLightEvent) {
    lightsAt(0.0);
    // The driver is police throughout and only the alarm changes, so it is the alarm that holds
    // the event back.
    playerRecord(driver).kind = kKindPolice;
    v->policeAlarm = 1;
    checkVehicleZone(zone(kZoneTrafficLight, 0, {}), *v);
    EXPECT_EQ(v->zoneEvents.at(kEventSlotCurrent), nullptr);
    v->policeAlarm = 0;
    checkVehicleZone(zone(kZoneTrafficLight, 0, {}), *v);
    EXPECT_NE(v->zoneEvents.at(kEventSlotCurrent), nullptr);
}

TEST_F(ZoneCheck, DeadlyPlacesAndMinimumHeightsEndThePlayer) {
    // The heights are taken from where the car really stands, so the limits lie 1 below and 1
    // above it.
    const float z = v->getM().row[3].z;
    checkVehicleZone(zone(kZoneMinimumHeight, 0, floats({z - 1})), *v);
    EXPECT_FALSE(marked());
    // Without a word there is no height to compare with, and the zone is ignored, as is the
    // unknown kind 77 after it.
    checkVehicleZone(zone(kZoneMinimumHeight, 0, {}), *v);
    EXPECT_FALSE(marked());
    checkVehicleZone(zone(77, 0, {}), *v);
    EXPECT_FALSE(marked());
    checkVehicleZone(zone(kZoneMinimumHeight, 0, floats({z + 1})), *v);
    EXPECT_TRUE(marked());
    // The mark is taken off again so that the deadly zone has to set it by itself.
    playerRecord(driver).flags &= ~kPlayerToBeRemoved;
    checkVehicleZone(zone(kZoneDeadly, 0, {}), *v);
    EXPECT_TRUE(marked());
    // A player already removed is left alone.
    erasePlayer(driver);
    // The car still holds the id of the erased player; the check has to cope with that and return.
    checkVehicleZone(zone(kZoneDeadly, 0, {}), *v);
}

}  // namespace
