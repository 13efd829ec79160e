// Police stops and fines on the spot.
#include "ai/rules/fines.h"

#include <gtest/gtest.h>

#include <functional>

#include "ai/rules/tests/law_fixture.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/law_values.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_values.h"

namespace {

// Fills in a driver's violation record, has the police settle it, and compares the money, the
// banners and the chase afterwards. cleanBeforeLaw adds up what is on the record, charges it under
// one banner, clears it and calls off the police car chasing the driver. fineForSpeeding charges
// the amount it is given and leaves the record alone. Both can push the money below zero, and then
// the bankruptcy check is queued.
class FinesTest : public LawTest {
protected:
    // The ambush has to be in the tables before a fine is settled: the 4 in the expected call "pin
    // 4 0" answers to its object number 2004.
    void SetUp() override {
        LawTest::SetUp();
        auto ambush = std::make_unique<AI_Ambush>();
        ambush->type = kAmbushPolice;
        ambush->objectNumbers = {2004};
        worldTables().ambushes.push_back(std::move(ambush));
    }
};

TEST_F(FinesTest, AStopChargesEveryOffenceOnce) {
    struct Case {
        const char* what;
        std::function<void(ViolationRecord&)> record;
        std::string banner;
        double paid;
    };
    // A lone offence has its own banner number, and its text is null except for an accident, which
    // names its violations. Several offences share banner 15, with the sum as amount and one line
    // for each.
    const Case cases[] = {
        {"speeding alone", [](ViolationRecord& v) { v.speeding = 120.0; }, "banner 10 120.000000 null",
         120.0},
        {"an accident with its violations",
         [](ViolationRecord& v) {
             // The bits name the violations and do not multiply the charge: two bits are set, and
             // 300 is paid once.
             v.accident = Charge{300.0, 0x1 | 0x20};
         },
         "banner 14 300.000000 wrong side\nnegligence", 300.0},
        {"every violation of an accident",
         [](ViolationRecord& v) {
             v.accident = Charge{10.0, 0x3F};
         },
         "banner 14 10.000000 wrong side\nreverse gear\nparking\nfull line\nlane\nnegligence", 10.0},
        {"an accident and a red light",
         [](ViolationRecord& v) {
             // 300 + 50 = 350. In the shared banner the accident is a single line, without the
             // name of its violation.
             v.accident = Charge{300.0, 0x1};
             v.redLight = 50.0;
         },
         "banner 15 350.000000 accident 300\nred light 50\n", 350.0},
        // The text of the data is a format with one number; anything else in
        // it is written as it stands.
        {"bribery and speeding",
         [](ViolationRecord& v) {
             // Bribery is entered first but listed second: the order of the lines is fixed and
             // does not follow the order of entry.
             v.bribery = 200.0;
             v.speeding = 10.0;
         },
         "banner 15 210.000000 speeding 10\nbribery 200 %s%n\n", 210.0},
        {"a red light alone", [](ViolationRecord& v) { v.redLight = 50.0; }, "banner 12 50.000000 null",
         50.0},
        {"bribery alone", [](ViolationRecord& v) { v.bribery = 500.0; }, "banner 11 500.000000 null", 500.0},
        {"illegal cargo without loads", [](ViolationRecord& v) { v.illegalCargo = 1; },
         "banner 9 0.000000 null", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Players and recorded calls of the previous case must go first, or its banner would be
        // compared again with this one's.
        clearPlayers();
        law.calls.clear();
        AI_Player& live = liveAt("t0");
        live.money = 1000.0;
        c.record(live.violations);
        live.violations.racketeerClaim = Charge{700.0, 3};
        live.violations.racketeerMark = 1;
        AI_Player& police = car("police", kKindPolice, "t5");
        police.chaseTarget = live.selfId;
        EXPECT_EQ(cleanBeforeLaw(live.selfId), 0);
        EXPECT_EQ(law.banners(), std::vector<std::string>{c.banner});
        EXPECT_EQ(live.money, 1000.0 - c.paid);
        EXPECT_EQ(penaltyTotal(), 0.0);
        // The racketeers' claim is still set here, so countViolations does not count it.
        EXPECT_EQ(countViolations(live.violations), 0);
        // The racketeers' part is not the police's.
        EXPECT_EQ(live.violations.racketeerClaim.amount, 700.0);
        EXPECT_EQ(live.violations.racketeerMark, 1);
        EXPECT_EQ(police.chaseTarget, noPlayer());
        EXPECT_TRUE(law.saw("pin 4 0"));
    }
}

TEST_F(FinesTest, AStolenTruckCostsFourFifthsOfItsValueAndIsNoLongerStolen) {
    AI_Player& live = liveAt("t0");
    worldTables().vehicleModels[size_t(kLorry.value)]->price = 10000.0;
    // The theft is noted twice, as a flag on the truck and as a mark on the record; the flag must
    // go too once the fine is paid.
    live.truck->flags |= kVehicleStolen;
    live.violations.stolenVehicle = 1;
    live.violations.speeding = 5.0;
    // Read before the fine, which changes the money and the truck's flag. With a value of 10000
    // the driver would end at -(5 + 8000) = -8005.
    const double value = virtualCapitalOf(live.selfId);
    ASSERT_GT(value, 0.0);
    live.money = 0.0;
    cleanBeforeLaw(live.selfId);
    EXPECT_DOUBLE_EQ(live.money, -(5.0 + 0.8 * value));
    EXPECT_FALSE(live.truck->flags & kVehicleStolen);
    // In debt now: the bankruptcy check follows.
    EXPECT_NE(aiTaskList().find("SeeIfBankrupted"), nullptr);
}

TEST_F(FinesTest, ACleanRecordChangesNothing) {
    AI_Player& live = liveAt("t0");
    live.money = 100.0;
    AI_Player& police = car("police", kKindPolice, "t5");
    police.chaseTarget = live.selfId;
    // The return value is 0 here as well as after a fine, so it does not tell whether anything was
    // charged.
    EXPECT_EQ(cleanBeforeLaw(live.selfId), 0);
    EXPECT_TRUE(law.banners().empty());
    EXPECT_EQ(live.money, 100.0);
    // With nothing to settle the chase goes on, unlike after a paid fine.
    EXPECT_EQ(police.chaseTarget, live.selfId);
    EXPECT_FALSE(law.saw("pin 4 0"));
}

TEST_F(FinesTest, SpeedingOnTheSpotLeavesTheRecord) {
    AI_Player& live = liveAt("t0");
    live.money = 100.0;
    live.violations.speeding = 40.0;
    EXPECT_EQ(fineForSpeeding(live.selfId, 120.0), 0);
    EXPECT_EQ(law.banners(), std::vector<std::string>{"banner 16 120.000000 null"});
    // 100 - 120 = -20: the amount passed in is charged, not the 40 on the record, which stays
    // there.
    EXPECT_EQ(live.money, -20.0);
    EXPECT_EQ(live.violations.speeding, 40.0);
    EXPECT_NE(aiTaskList().find("SeeIfBankrupted"), nullptr);
    law.calls.clear();
    // An amount of zero shows no banner and leaves the money as it was.
    fineForSpeeding(live.selfId, 0.0);
    EXPECT_TRUE(law.banners().empty());
    EXPECT_EQ(live.money, -20.0);
}

}  // namespace
