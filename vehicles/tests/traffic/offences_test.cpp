// The local player's offences, the pursuit state and the rules that switch
// a simulation vehicle between its two masters.
#include "vehicles/traffic/offences.h"

#include <gtest/gtest.h>

#include "ai/world/violation_record.h"
#include "vehicles/traffic/sync_rules.h"
#include "vehicles/vehicle/vehicle_zone_events.h"

namespace {

// The position in the table is the kind: kind 2 gives bit 16, kind 3 gives bit 2. Kinds 0 and 7
// have no bit, and a kind below the range gives 0 as well instead of reading outside a table.
TEST(Offences, KindBits) {
    const int bits[] = {0, 1, 16, 2, 4, 8, 32, 0};
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(offenceKindBit(kind), bits[kind]) << kind;
    EXPECT_EQ(offenceKindBit(-1), 0);
}

// One record runs through the whole test, so each amount is a running sum: 2000 for the police
// car, 1000 more for the witnessed car, then 300 for the body make 3300. Reordering the calls
// changes the expected numbers.
TEST(Offences, RammingCharges) {
    ViolationRecord v;
    // A police car without damage is still worth 1000, charged twice.
    EXPECT_TRUE(chargeRammedVehicle(v, RammedOwner::kPolice, 0, 1, false));
    EXPECT_DOUBLE_EQ(v.accident.amount, 2000);
    EXPECT_EQ(v.accident.violationBits, 1);
    EXPECT_TRUE(chargeRammedVehicle(v, RammedOwner::kRacketeer, 0.5f, 2, false));
    EXPECT_DOUBLE_EQ(v.racketeerClaim.amount, 2 * 3500);
    // Kind 2 leaves bit 16 in the racketeers' own claim; the accident charge is a separate sum and
    // still stands at 2000.
    EXPECT_EQ(v.racketeerClaim.violationBits, 16);
    // Anybody else counts only under a police witness.
    EXPECT_FALSE(chargeRammedVehicle(v, RammedOwner::kOther, 0, 3, false));
    EXPECT_DOUBLE_EQ(v.accident.amount, 2000);
    EXPECT_TRUE(chargeRammedVehicle(v, RammedOwner::kOther, 0, 3, true));
    EXPECT_DOUBLE_EQ(v.accident.amount, 3000);
    // The bits add up like the amounts: kind 3 brings bit 2 and keeps bit 1 of the police car.
    EXPECT_EQ(v.accident.violationBits, 1 | 2);
    chargeHitBody(v, 0.5, 4);  // too little to count
    EXPECT_DOUBLE_EQ(v.accident.amount, 3000);
    chargeHitBody(v, 300, 4);
    EXPECT_DOUBLE_EQ(v.accident.amount, 3300);
}

// The limit is exclusive: at exactly 180000 ms the sums stay, one millisecond later both go,
// together with their bits. The speeding fine does not lapse with them.
TEST(Offences, ForgottenAfterThreeMinutes) {
    ViolationRecord v;
    v.accident = {500, 3};
    v.racketeerClaim = {200, 1};
    v.speeding = 40;
    forgetOldOffences(v, 180000, 0);
    EXPECT_DOUBLE_EQ(v.accident.amount, 500);
    forgetOldOffences(v, 180001, 0);
    EXPECT_DOUBLE_EQ(v.accident.amount, 0);
    EXPECT_EQ(v.accident.violationBits, 0);
    EXPECT_DOUBLE_EQ(v.racketeerClaim.amount, 0);
    EXPECT_DOUBLE_EQ(v.speeding, 40);
}

// The next state follows from the old state and the open sums alone, so each row gets a fresh
// record. Police sums go first: state 23 with 150 open becomes 1. State 12 with 1500 open drops
// its ten and becomes 2.
TEST(Offences, PursuitStates) {
    struct Case {
        const char* what;
        int state;
        double accident, claim, speeding;
        int mark;
        int next;
    };
    const Case cases[] = {
        {"sum 150 alerts, then pursues at once", 0, 150, 0, 0, 0, 1},
        {"alerted pursues above 1000", 12, 1500, 0, 0, 0, 2},
        {"a small sum starts a pursuit", 0, 50, 0, 0, 0, 1},
        {"nothing open ends it", 5, 0, 0, 0, 0, 0},
        {"speeding keeps it", 5, 0, 0, 10, 0, 5},
        {"racketeers above 100", 0, 0, 150, 0, 0, 21},
        {"racketeers' mark alone", 0, 0, 0, 0, 1, 21},
        {"racketeers paid", 23, 0, 0, 0, 0, 0},
        {"police take over from racketeers", 23, 150, 0, 0, 0, 1},
        {"others' states stay", 34, 5000, 0, 0, 0, 34},
    };
    for (const Case& c : cases) {
        ViolationRecord v;
        v.accident.amount = c.accident;
        v.racketeerClaim.amount = c.claim;
        v.speeding = c.speeding;
        v.racketeerMark = static_cast<uint8_t>(c.mark);
        EXPECT_EQ(nextPursuitState(c.state, v), c.next) << c.what;
    }
}

// Between near and far lies a gap where neither holds, so a vehicle at 90 doesn't flip between
// masters. At 150 the second argument and flag 0x2 can still prevent far; at 301 they no longer
// do.
TEST(SyncRules, NearFarAndTheGapBetween) {
    EXPECT_TRUE(isNearLocalVehicle(79));
    EXPECT_FALSE(isNearLocalVehicle(90));
    EXPECT_FALSE(isFarFromLocalVehicle(90, 0, 0));  // 90 keeps whatever it is
    EXPECT_TRUE(isFarFromLocalVehicle(150, 0.4f, 0));
    EXPECT_FALSE(isFarFromLocalVehicle(150, 5, 0));
    EXPECT_FALSE(isFarFromLocalVehicle(150, 0.4f, 0x2));
    EXPECT_TRUE(isFarFromLocalVehicle(301, 20, 0x2));
}

// A fifth of the way from 0 to 10 is 2, and to -5 is -1. The lamps are on at 23 and 5 and off at
// 12; waiting keeps them off even at 23, and the unknown hour -1 counts as day.
TEST(SyncRules, TargetMovesAFifthAndLampsAtNight) {
    const qvVector p = smoothedTargetPoint(qvVector(0, 0, 0), qvVector(10, -5, 0));
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, -1);
    EXPECT_EQ(lampSwitchFor(23, 0), 1);
    EXPECT_EQ(lampSwitchFor(5, 0), 1);
    EXPECT_EQ(lampSwitchFor(23, kSyncWaiting), 0);
    EXPECT_EQ(lampSwitchFor(12, 0), 0);
    EXPECT_EQ(lampSwitchFor(-1, 0), 0);
}

TEST(SyncRules, ARedLightStopsForOneStep) {
    VehicleEventSlots slots;
    VehicleEventRecord red;
    red.kind = kZoneTrafficLight;
    red.flag = 0;
    red.count = 1;
    // The first value is the distance to the stop line, handed back unchanged as the stop
    // distance; -1 stands for no stop.
    red.values[0] = 12;
    setVehicleEvent(slots, &red, kEventSlotCurrent);
    EXPECT_DOUBLE_EQ(takeStopDistance(slots), 12);
    EXPECT_DOUBLE_EQ(takeStopDistance(slots), -1);  // used up

    // With an earlier event pending the new one is not taken.
    setVehicleEvent(slots, &red, kEventSlotPrevious);
    setVehicleEvent(slots, &red, kEventSlotCurrent);
    EXPECT_DOUBLE_EQ(takeStopDistance(slots), -1);
    // Green, or a line already behind, is no stop.
    setVehicleEvent(slots, nullptr, kEventSlotPrevious);
    red.flag = 1;
    setVehicleEvent(slots, &red, kEventSlotCurrent);
    EXPECT_DOUBLE_EQ(takeStopDistance(slots), -1);
    red.flag = 0;
    red.values[0] = -3;
    setVehicleEvent(slots, &red, kEventSlotCurrent);
    EXPECT_DOUBLE_EQ(takeStopDistance(slots), -1);
}

}  // namespace
