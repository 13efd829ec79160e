// Pricing and paying bribes.
#include "ai/rules/bribes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/rules/tests/law_fixture.h"
#include "ai/world/module_section_records.h"

namespace {

class BribesTest : public LawTest {
protected:
    // The human driver with a lorry and money, and a taker of the kind.
    AI_Player& giver() {
        AI_Player& p = liveAt("t0");
        p.money = 10000.0;
        return p;
    }
    AI_Player& taker(int32_t kind, int32_t identity) {
        AI_Player& p = car("taker", kind, "t1");
        p.imageIndex = identity;
        return p;
    }
    // A load whose delivery on time earns no bonus.
    AI_Order mission() { return carried(kCoal, TownId(1), 4.0, kOrderMission); }
    void enterCompetition(AI_Player& p) {
        p.competing = 1;
        simulationState().competitors.push_back(p.selfId);
    }
};

TEST(StepBribe, RoundsUpToAStepThatGrowsWithThePrice) {
    struct Case {
        double x, stepped;
    };
    const Case cases[] = {{20.0, 20.0},         {21.0, 30.0},          {201.0, 300.0},   {0.4, 0.0},
                          {17.2, 17.0},         {123.0, 130.0},        {1234.5, 1300.0}, {-50.0, -50.0},
                          {1e30, 2147483647.0}, {-1e30, -2147483648.0}};
    for (const Case& c : cases) EXPECT_EQ(stepBribe(c.x), c.stepped) << c.x;
    EXPECT_EQ(stepBribe(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST_F(BribesTest, APoliceOfficerIsPaidTheRecordLessTheAllowance) {
    // The bribe base of a driver without cargo is the sum of his fines.
    struct Case {
        double base;
        int32_t officer;
        int result;
        double sum;
    };
    const Case cases[] = {
        {150.0, kCorruptOfficer, 1, -50.0},
        {1000.0, kCorruptOfficer, 0, 800.0},
        {1215.0, kCorruptOfficer, 0, 1100.0},
        {1000.0, kHonestOfficer, 2, 800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        clearPlayers();
        AI_Player& g = giver();
        g.violations.speeding = c.base;
        double sum = -1.0;
        EXPECT_EQ(queryBribeSum(g.selfId, taker(kKindPolice, c.officer).selfId, kBribeForgetRecord, sum),
                  c.result);
        EXPECT_EQ(sum, c.sum);
    }
}

TEST_F(BribesTest, APaidOfficerForgetsTheRecordOrTheRacketeers) {
    auto ambush = std::make_unique<AI_Ambush>();
    ambush->type = kAmbushPolice;
    ambush->objectNumbers = {7};
    worldTables().ambushes.push_back(std::move(ambush));
    AI_Player& g = giver();
    const PlayerId officer = taker(kKindPolice, kCorruptOfficer).selfId;
    g.violations.speeding = 1000.0;
    g.violations.racketeerClaim = Charge{100.0, 1};
    EXPECT_EQ(offerBribe(g.selfId, officer, kBribeForgetRecord), 0);
    EXPECT_EQ(g.money, 10000.0 - 800.0);
    EXPECT_EQ(g.violations.speeding, 0.0);
    EXPECT_EQ(g.violations.racketeerClaim.amount, 100.0);
    EXPECT_TRUE(g.flags & kPlayerBribeEffect2);
    EXPECT_TRUE(law.saw("pin 7 0"));
    // The racketeers' part: the remembered cargo worth (10,000 without a
    // load) and the claim, less the allowance of 500.
    EXPECT_EQ(offerBribe(g.selfId, officer, kBribeForgetRacketeers), 0);
    EXPECT_EQ(g.money, 10000.0 - 800.0 - 9600.0);
    EXPECT_EQ(g.violations.racketeerClaim.amount, 0.0);
    EXPECT_TRUE(g.flags & kPlayerBribeEffect1);
}

TEST_F(BribesTest, AnHonestOfficerChargesTheAttemptTwoSecondsLater) {
    AI_Player& g = giver();
    g.truck->cargo = {carried(kCoal, TownId(1), 4.0)};
    g.violations.speeding = 1000.0;
    AI_Player& rival = driver("rival", kLorry);
    enterCompetition(rival);
    const PlayerId officer = taker(kKindPolice, kHonestOfficer).selfId;
    EXPECT_EQ(offerBribe(g.selfId, officer, kBribeForgetRecord | kBribeChaseRival), 2);
    EXPECT_EQ(g.violations.bribery, 500.0);
    EXPECT_EQ(g.money, 10000.0);
    runTasksFor(1.5);
    EXPECT_TRUE(law.banners().empty());
    runTasksFor(1.0);
    EXPECT_EQ(law.banners(),
              std::vector<std::string>{"banner 15 1500.000000 speeding 1000\nbribery 500 %s%n\n"});
    EXPECT_EQ(g.money, 10000.0 - 1500.0);
    EXPECT_EQ(g.violations.bribery, 0.0);
}

TEST_F(BribesTest, NoFineForAnAttemptOfARemovedPlayer) {
    AI_Player& g = giver();
    g.violations.speeding = 1000.0;
    const PlayerId gone = g.selfId;
    EXPECT_EQ(offerBribe(gone, taker(kKindPolice, kHonestOfficer).selfId, kBribeForgetRecord), 2);
    erasePlayer(gone);
    runTasksFor(3.0);
    EXPECT_TRUE(law.banners().empty());
    EXPECT_EQ(aiTaskList().find("FineForBribing"), nullptr);
}

TEST_F(BribesTest, TheRacketeersMayKeepTheMoney) {
    AI_Player& g = giver();
    g.violations.racketeerClaim = Charge{1000.0, 1};
    const PlayerId racketeers = taker(kKindMafia, -1).selfId;
    double sum = 0.0;
    ASSERT_EQ(queryBribeSum(g.selfId, racketeers, kBribeRacketeersLeave, sum), 0);
    // (10,000 remembered worth + 1000 claim) x 0.7, stepped.
    EXPECT_EQ(sum, 7700.0);
    g.money = 1e6;
    int kept = 0, taken = 0;
    for (int i = 0; i < 20; ++i) {
        const double before = g.money;
        const int result = offerBribe(g.selfId, racketeers, kBribeRacketeersLeave);
        EXPECT_EQ(g.money, before - sum);
        if (result == 4) ++kept;
        if (result == 0) {
            ++taken;
            EXPECT_TRUE(g.flags & kPlayerBribeEffect1);
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(kept + taken, 20);
}

TEST_F(BribesTest, ARivalTruckerIsPaidFromTheCargoBonus) {
    AI_Player& g = giver();
    AI_Player& rival = taker(kKindAI, -1);
    double sum = -1.0;
    // Letting the driver pass needs a rival in the competition and a load.
    EXPECT_EQ(queryBribeSum(g.selfId, rival.selfId, kBribeTruckerLetsPass, sum), 1);
    enterCompetition(rival);
    EXPECT_EQ(queryBribeSum(g.selfId, rival.selfId, kBribeTruckerLetsPass, sum), 1);
    // A load without a bonus is priced as 1200, half of it for the rival.
    g.truck->cargo = {mission()};
    const int result = queryBribeSum(g.selfId, rival.selfId, kBribeTruckerLetsPass, sum);
    EXPECT_TRUE(result == 0 || result == 2) << result;
    EXPECT_EQ(sum, 600.0);
    // Without flags the rival takes nothing or refuses at random.
    EXPECT_NE(queryBribeSum(g.selfId, rival.selfId, 0, sum), 1);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(offerBribe(g.selfId, rival.selfId, 0), 0);
    EXPECT_EQ(g.money, 10000.0);
}

TEST_F(BribesTest, ABribedRivalGivesUpAndTheCompetitionShrinks) {
    AI_Player& g = giver();
    g.truck->cargo = {carried(kCoal, TownId(1), 4.0)};
    AI_Player& rival = driver("rival", kLorry);
    rival.setPosition(PositionId(node("t1")));
    rival.truck->cargo = {carried(kGrain, TownId(2), 4.0)};
    enterCompetition(rival);
    simulationState().wantedCompetitors = 4;
    // The bonus of the driver's load is half its price, 500; the rival
    // lets him pass for half of it.
    EXPECT_EQ(offerBribe(g.selfId, rival.selfId, kBribeTruckerLetsPass), 0);
    EXPECT_EQ(g.money, 10000.0 - 250.0);
    EXPECT_TRUE(rival.flags & kPlayerBribeEffect3);
    // Giving up costs the same share, stepped to 300.
    EXPECT_EQ(offerBribe(g.selfId, rival.selfId, kBribeTruckerGivesUp), 0);
    EXPECT_EQ(g.money, 10000.0 - 250.0 - 300.0);
    EXPECT_TRUE(rival.truck->cargo.empty());
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(simulationState().wantedCompetitors, 3);
    // Without a load the rival's flag of the bribe is gone.
    EXPECT_FALSE(rival.flags & kPlayerBribeEffect3);
}

TEST_F(BribesTest, ACollisionIsPricedByTheDamage) {
    law.damage = 0.1;
    AI_Player& g = giver();
    g.qvId = 17;
    double sum = 0.0;
    // 5000 x 0.1 + 500; a woman refuses whatever the price.
    const PlayerId woman = taker(kKindDumb, kWoman).selfId;
    EXPECT_EQ(queryBribeSum(g.selfId, woman, kBribeForgetCollision, sum), 2);
    EXPECT_EQ(sum, 1000.0);
    EXPECT_EQ(offerBribe(g.selfId, woman, kBribeForgetCollision), 2);
    EXPECT_EQ(g.money, 10000.0);
    // Without a vehicle object the giver pays the base.
    g.qvId = -1;
    queryBribeSum(g.selfId, woman, kBribeForgetCollision, sum);
    EXPECT_EQ(sum, 500.0);
    // Other takers of another kind have nothing to sell.
    EXPECT_EQ(queryBribeSum(g.selfId, g.selfId, kBribeForgetCollision, sum), 1);
}

TEST_F(BribesTest, BribedLawGoesAfterTheCompetitionLeader) {
    EXPECT_EQ(pickTargetCompetitor(), noPlayer());
    AI_Player& g = giver();
    // A bonus of 1500, 1000 above the allowance.
    AI_Order load = carried(kCoal, TownId(1), 4.0);
    load.price = 3000.0;
    g.truck->cargo = {load};
    AI_Player& behind = driver("behind", kLorry);
    AI_Player& leader = driver("leader", kLorry);
    AI_Player& equal = driver("equal", kLorry);
    for (AI_Player* p : {&behind, &leader, &equal}) {
        p->setPosition(PositionId(node("t6")));
        enterCompetition(*p);
    }
    behind.advancement = -900.0;
    leader.advancement = -100.0;
    equal.advancement = -100.0;
    EXPECT_EQ(pickTargetCompetitor(), leader.selfId);
    AI_Player& officer = taker(kKindPolice, kCorruptOfficer);
    EXPECT_EQ(offerBribe(g.selfId, officer.selfId, kBribeChaseRival), 0);
    EXPECT_EQ(officer.chaseTarget, leader.selfId);
    EXPECT_EQ(g.money, 10000.0 - 1000.0);
}

}  // namespace
