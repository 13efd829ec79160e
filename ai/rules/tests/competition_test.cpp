// Membership of the delivery competition, its size, who may join, and the
// places shown to the driver.
#include "ai/rules/competition.h"

#include <gtest/gtest.h>

#include <set>

#include "ai/rules/competition_places.h"
#include "ai/rules/rival_candidates.h"
#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/player_list.h"

namespace {

// Checks the delivery competition's shared state, chiefly the competitors list and wanted size in
// simulationState, against the fields kept on the players. Adding and removing keep the two sides
// in step, and dropFromCompetitionIfIdle decides from cargo, game mode and state whether a rival
// leaves or the driver ends it. Separate predicates settle who may join. Places are worked out
// from the players' advancement, where the greater value is further ahead, and
// reportCompetitionState stores the driver's place and shows it.
class CompetitionTest : public ContestTest {};

TEST_F(CompetitionTest, MembersJoinOnceAndLeaveWithTheirPlacesCleared) {
    AI_Player& live = liveDriver();
    AI_Player& a = rival("a");
    addToCompetition(a.selfId);
    addToCompetition(a.selfId);
    addToCompetition(live.selfId);
    EXPECT_EQ(simulationState().competitors, (std::vector<PlayerId>{a.selfId}));
    EXPECT_EQ(a.competing, 1);
    EXPECT_NE(a.flags & kPlayerCompeting, 0u);
    // The driver is never in the list.
    EXPECT_EQ(live.competing, 0);

    // Given by hand, so that the resets below can be seen; the shown place goes back to -1, not 0.
    a.fieldSize = 4;
    a.competitionPlace = 2;
    a.shownPlace = 2;
    removeFromCompetition(a.selfId);
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(a.competing, 0);
    EXPECT_EQ(a.flags & kPlayerCompeting, 0u);
    EXPECT_EQ(a.fieldSize, 0);
    EXPECT_EQ(a.competitionPlace, 0);
    EXPECT_EQ(a.shownPlace, -1);

    // Taken out for good: nobody replaces it.
    addToCompetition(a.selfId);
    simulationState().wantedCompetitors = 5;
    takeOutOfCompetition(a.selfId);
    EXPECT_EQ(simulationState().wantedCompetitors, 4);
    EXPECT_TRUE(simulationState().competitors.empty());
}

TEST_F(CompetitionTest, TheSizeIsDrawnFromTheDensity) {
    struct Case {
        double density;
        int lowest, highest;
    } cases[] = {{1.0, 3, 7}, {0.0, 3, 4}, {2.0, 3, 10}};
    for (const Case& c : cases) {
        aiStartState().ghostFactor = c.density;
        std::set<int> sizes, ahead;
        // Both end sizes must turn up, and a much shorter loop could miss one by chance.
        for (int i = 0; i < 400; ++i) {
            drawCompetitionSize();
            sizes.insert(simulationState().wantedCompetitors);
            ahead.insert(simulationState().placedAhead);
        }
        // The set is sorted, so begin and rbegin are the smallest and largest size drawn; density
        // 2.0 raises the top to 10 while the bottom stays 3.
        EXPECT_EQ(*sizes.begin(), c.lowest) << c.density;
        EXPECT_EQ(*sizes.rbegin(), c.highest) << c.density;
        EXPECT_EQ(ahead, (std::set<int>{0, 1, 2, 3})) << c.density;
    }
}

TEST_F(CompetitionTest, IdlePlayersDropOut) {
    AI_Player& live = liveDriver();
    AI_Player& a = rival("a");
    AI_Player& b = rival("b");
    b.truck->cargo.emplace_back();
    addToCompetition(a.selfId);
    addToCompetition(b.selfId);

    // A rival without cargo leaves, one with cargo stays.
    dropFromCompetitionIfIdle(a.selfId);
    dropFromCompetitionIfIdle(b.selfId);
    EXPECT_EQ(simulationState().competitors, (std::vector<PlayerId>{b.selfId}));

    // The driver with an order's cargo keeps the competition.
    live.truck->cargo.emplace_back();
    live.truck->cargo.back().kind = kOrderFromTown;
    live.shownPlace = 3;
    dropFromCompetitionIfIdle(live.selfId);
    EXPECT_EQ(simulationState().competitors.size(), 1u);

    // In the race modes, and while racing, nothing happens.
    live.truck->cargo.clear();
    // The cargo is already gone here, so it is the game mode that keeps the competition, and after
    // it the racing state.
    aiStartState().gameMode = 1;
    dropFromCompetitionIfIdle(live.selfId);
    EXPECT_EQ(simulationState().competitors.size(), 1u);
    aiStartState().gameMode = 0;
    live.state = kStateRacing;
    dropFromCompetitionIfIdle(live.selfId);
    EXPECT_EQ(simulationState().competitors.size(), 1u);

    // Without an order's cargo the driver ends it and a new size is drawn.
    live.state = kStateFree;
    simulationState().finishers = 2;
    // The lowest size drawn is 3, so finding 3 or more afterwards shows that a new size replaced
    // this zero.
    simulationState().wantedCompetitors = 0;
    dropFromCompetitionIfIdle(live.selfId);
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(simulationState().finishers, 0);
    EXPECT_EQ(b.competing, 0);
    EXPECT_GE(simulationState().wantedCompetitors, 3);
    EXPECT_EQ(live.shownPlace, -1);
}

TEST_F(CompetitionTest, CompatibilityFollowsTheDriversTruck) {
    struct Case {
        const char* what;
        VehicleId live, candidate;
        bool oddMember;
        bool compatible;
    } cases[] = {
        {"lorry with lorry", kLorry, kLorry, false, true},
        {"lorry with tractor", kLorry, kTractor, false, true},
        {"lorry with car", kLorry, kCar, false, false},
        {"car with car", kCar, kCar, false, true},
        {"car with lorry alone", kCar, kLorry, false, false},
        {"car with lorry beside a car", kCar, kLorry, true, true},
    };
    for (const Case& c : cases) {
        AI_Player& live = driver("live", c.live);
        AI_Player& candidate = driver("candidate", c.candidate);
        std::vector<PlayerId> members;
        // The odd member is a car already in the field; with it a car driver accepts a lorry,
        // which is refused while the field is empty.
        if (c.oddMember) members.push_back(driver("odd", kCar).selfId);
        EXPECT_EQ(isFieldCompatible(live, candidate, members), c.compatible) << c.what;
    }
}

TEST_F(CompetitionTest, CandidatesAreIdleTruckersOfTheirVehicleKind) {
    AI_Player& lorry = rival("lorry");
    AI_Player& tractor = rival("tractor", kTractor);
    EXPECT_TRUE(isCompetitionCandidate(lorry));
    EXPECT_FALSE(isCompetitionCandidate(tractor));
    EXPECT_TRUE(isRaceCandidate(tractor));
    EXPECT_FALSE(isRaceCandidate(lorry));
    // A waiting lorry may still compete; a waiting tractor does not race.
    lorry.flags |= kPlayerWaiting;
    tractor.flags |= kPlayerWaiting;
    EXPECT_TRUE(isCompetitionCandidate(lorry));
    EXPECT_FALSE(isRaceCandidate(tractor));
    // The waiting flag is still set but was just shown to be no bar, so it is the state that rules
    // the lorry out.
    for (int32_t state : {kStateForSale, kStateForHire, kStateRacing}) {
        lorry.state = state;
        EXPECT_FALSE(isCompetitionCandidate(lorry)) << state;
    }
    // Back to a free state, so that the refusal below comes from competing alone.
    lorry.state = kStateFree;
    lorry.competing = 1;
    EXPECT_FALSE(isCompetitionCandidate(lorry));
}

// Starts with the driver and three rivals already in the competition. Pointers to the players are
// kept while more are added, so player records must not move when the list grows.
class PlacesTest : public CompetitionTest {
protected:
    void SetUp() override {
        CompetitionTest::SetUp();
        live = &liveDriver();
        for (const char* name : {"a", "b", "c"}) {
            AI_Player& p = rival(name);
            addToCompetition(p.selfId);
            rivals.push_back(&p);
        }
        // Off the regular game the probes are not tried.
        aiStartState().gameMode = 1;
    }
    AI_Player* live = nullptr;
    std::vector<AI_Player*> rivals;
};

TEST_F(PlacesTest, ThePlaceCountsTheRivalsNotBehind) {
    live->advancement = -500.0;
    rivals[0]->advancement = -100.0;
    rivals[1]->advancement = -800.0;
    rivals[2]->advancement = -480.0;
    int place = -1;
    double mindelta = 0.0;
    calculateNewPlace(place, mindelta);
    // -100 and -480 are ahead of -500 and -800 is behind, which gives 2; the nearest rival is the
    // one at -480, 20 m off.
    EXPECT_EQ(place, 2);
    EXPECT_DOUBLE_EQ(mindelta, 20.0);

    simulationState().finishers = 1;
    reportCompetitionState();
    // Two rivals ahead plus one finisher make 3.
    EXPECT_EQ(live->competitionPlace, 3);
    EXPECT_EQ(live->fieldSize, 4);
    EXPECT_TRUE(shown("message 9 YOU_ARE 3 00"));
    // Shown once while it stays.
    reportCompetitionState();
    EXPECT_EQ(countShown("message 9 YOU_ARE"), 1);
}

TEST_F(PlacesTest, ARivalWithinTwelveMetresFreezesThePlace) {
    live->advancement = -500.0;
    // Differs from the 1 that the positions below would give, so a frozen place can be told from a
    // recalculated one.
    live->competitionPlace = 2;
    rivals[0]->advancement = -100.0;
    rivals[1]->advancement = -900.0;
    rivals[2]->advancement = -511.0;  // 11 m behind
    recalculateCompetitionPlace();
    EXPECT_EQ(live->competitionPlace, 2);
    // 13 m is outside the limit, so the place is worked out again: one rival ahead gives 1.
    rivals[2]->advancement = -513.0;
    recalculateCompetitionPlace();
    EXPECT_EQ(live->competitionPlace, 1);
}

TEST_F(PlacesTest, PlacesFromTenOnShowAsNine) {
    live->advancement = -500.0;
    for (AI_Player* p : rivals) p->advancement = -100.0;
    simulationState().finishers = 9;  // place 12
    reportCompetitionState();
    // Nine finishers plus three rivals ahead; both fields keep 12 and just the message is capped
    // at 9.
    EXPECT_EQ(live->competitionPlace, 12);
    EXPECT_EQ(live->shownPlace, 12);
    EXPECT_TRUE(shown("message 9 YOU_ARE 9 00"));
}

}  // namespace
