// Races on the track fixture: leg weights, check points, the start, the
// finish with its prize, the time limit and disqualification.
#include "ai/rules/races.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/rules/competition.h"
#include "ai/rules/race_progress.h"
#include "ai/rules/tests/race_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"

namespace {

using testkit::kCheckPointA;
using testkit::kCheckPointB;
using testkit::kCheckPointC;

// Straight distance in the plane, leaving out height; it gives the expected leg lengths without
// asking the road network.
double gap(const testkit::RoadPoint& a, const testkit::RoadPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(RaceTest, LegWeightsSumTheLegsLeftInTheDirectionOfTheRace) {
    const double ab = gap(kCheckPointA, kCheckPointB), bc = gap(kCheckPointB, kCheckPointC),
                 ca = gap(kCheckPointC, kCheckPointA);
    // Legs are listed in running order from A: race 1 goes A, B, C, A and race 2 goes A, C, B, A,
    // so its legs are the same three reversed.
    struct Case {
        int race;
        double legs[3];
    } cases[] = {{1, {ab, bc, ca}}, {2, {ca, bc, ab}}};
    for (const Case& c : cases) {
        simulationState().raceNumber = c.race;
        simulationState().legWeights.fill(0.0);
        calculateWeigthsPerSubstate();
        const auto& w = simulationState().legWeights;
        for (int k = 0; k < 12; ++k) {
            double left = 0.0;
            // Three laps make nine legs, and entry k holds the sum of legs k to 8. In race 1 entry
            // 7 is bc + ca; from entry 9 on nothing is left and the weight is 0.
            for (int leg = k; leg < 9; ++leg) left += c.legs[leg % 3];
            EXPECT_NEAR(w[size_t(k)], left, 1e-6) << "race " << c.race << " k " << k;
        }
    }
    // Another race number keeps the legs it had and sums them again.
    simulationState().raceNumber = 3;
    // The sums run in place from each entry to the end: entry 0 becomes 5 + 7 = 12, entry 4 keeps
    // its 7 and entry 5 stays 0. Entries must therefore hold single legs, not sums, before the
    // call.
    auto& w = simulationState().legWeights;
    w.fill(0.0);
    w[0] = 5.0;
    w[4] = 7.0;
    calculateWeigthsPerSubstate();
    EXPECT_EQ(w[0], 12.0);
    EXPECT_EQ(w[4], 7.0);
    EXPECT_EQ(w[5], 0.0);
}

// The racer stands near A, so the next check point is check_point2 in race 1 and check_point3 in
// race 2, while traffic is sent the opposite way round. At 99 m the check point counts, at 101 m
// it does not.
TEST_F(RaceTest, ACheckPointWithinAHundredMetresTurnsTheRacerToTheNext) {
    struct Case {
        const char* what;
        int race;
        int kind;
        double fromA;        // metres along the road from A towards B
        const char* target;  // none: nothing changes
    } cases[] = {
        {"race 1", 1, kKindAI, 99.0, "check_point2"},
        {"race 2", 2, kKindAI, 99.0, "check_point3"},
        {"traffic, race 1", 1, kKindDumb, 99.0, "check_point3"},
        {"traffic, race 2", 2, kKindDumb, 99.0, "check_point2"},
        {"too far", 1, kKindAI, 101.0, nullptr},
    };
    for (const Case& c : cases) {
        simulationState().raceNumber = c.race;
        // The race number changes between cases, so the track is forgotten and the leg weights are
        // worked out again before the racer is placed.
        forgetRaceTrack();
        calculateWeigthsPerSubstate();
        AI_Player& p = racerAt(c.what, dvector3(c.fromA, 0, 0));
        p.kind = c.kind;
        // Guards the premise of the case: placing the racer on the road must not have shifted its
        // distance from A.
        ASSERT_NEAR(distance(p.coordinates, at(kCheckPointA)), c.fromA, 1e-6);
        checkRaceCheckPoints(p.selfId);
        if (!c.target) {
            EXPECT_EQ(p.checkPointsPassed, 0) << c.what;
            EXPECT_TRUE(p.route.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(p.checkPointsPassed, 1) << c.what;
        EXPECT_EQ(routeEnd(p), node(c.target)) << c.what;
        // Minus the way to the target and the legs after it.
        double way = 0.0;
        routeDistance(0, p.position, PositionId(node(c.target)), way);
        // With one check point passed the racer is on leg 0, measured by its actual way to the
        // target; entry 1 adds the eight whole legs after it.
        EXPECT_NEAR(p.advancement, -way - simulationState().legWeights[1], 1e-6) << c.what;
        // A second look at the same place changes nothing.
        checkRaceCheckPoints(p.selfId);
        // The racer is still within reach of A, but it now looks for the next check point, so A is
        // not counted twice.
        EXPECT_EQ(p.checkPointsPassed, 1) << c.what;
    }
}

// The count starts at A, so nine passes end at C on the third lap and the tenth is A again. That
// pass closes the last leg and turns the racer to its finish; slot 2 belongs to finish1_3.
TEST_F(RaceTest, AfterNineCheckPointsTheRacerHeadsForItsOwnFinish) {
    AI_Player& p = racerAt("racer", dvector3(30, 0, 0), 2);
    p.checkPointsPassed = 9;
    checkRaceCheckPoints(p.selfId);
    EXPECT_EQ(p.checkPointsPassed, 10);
    EXPECT_EQ(routeEnd(p), node("finish1_3"));
    // From now on only the advancement follows it.
    checkRaceCheckPoints(p.selfId);
    EXPECT_EQ(p.checkPointsPassed, 10);
    double way = 0.0;
    routeDistance(0, p.position, PositionId(node("finish1_3")), way);
    // No legs remain after the finish, so the advancement is only minus the way to it.
    EXPECT_NEAR(p.advancement, -way, 1e-6);
}

TEST_F(RaceTest, StartingWithoutAnAssembledRaceChangesNothing) {
    AI_Player& live = liveDriver();
    live.setPosition(PositionId(node("start1_1")));
    // A copy taken beforehand, so the refused starts can be compared with the state they found.
    const SimulationState before = simulationState();
    EXPECT_EQ(startRaces(), -1);
    EXPECT_EQ(startRaceClock(), -1);
    EXPECT_EQ(live.state, kStateFree);
    EXPECT_EQ(simulationState().raceState, before.raceState);
    // Off the regular game the start light leaves the clock alone.
    aiStartState().gameMode = 1;
    // The same call that failed with -1 in the regular game now returns 0, though there is still
    // no assembled race.
    EXPECT_EQ(startRaceClock(), 0);
}

TEST_F(RaceTest, TheDriverStartsAnAssembledRace) {
    AI_Player& live = liveDriver();
    live.setPosition(PositionId(node("start1_1")));
    AI_Player& a = racerAt("a", at({-80, 0, 0}), 1);
    a.setTimeoutNever();
    addToRace(a.selfId);
    simulationState().raceAssembled = true;
    // A leftover count from an earlier race; the start must reset it, or the first one home would
    // be placed third.
    simulationState().finishers = 2;
    ASSERT_EQ(startRaces(), 0);
    EXPECT_FALSE(simulationState().raceAssembled);
    EXPECT_EQ(simulationState().raceState, 1);
    EXPECT_EQ(simulationState().finishers, 0);
    // Only the computer racer is entered as a competitor; the driver is the one it competes
    // against.
    EXPECT_EQ(simulationState().competitors, (std::vector<PlayerId>{a.selfId}));
    EXPECT_EQ(live.state, kStateRacing);
    EXPECT_NE(live.flags & kPlayerRacing, 0u);
    EXPECT_EQ(live.raceStartTime, aiTime());
    EXPECT_EQ(routeEnd(live), node("check_point1"));
    // The start is 40 m before the first check point, and entry 0 adds all nine legs still to run.
    EXPECT_NEAR(live.advancement, -40.0 - simulationState().legWeights[0], 1e-6);
}

// Sets up a running race with the driver at his finish 300 s after the start and one rival still
// on the track.
class RaceFinishTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        live = &liveDriver();
        live->setPosition(PositionId(node("finish1_1")));
        rivalRacer = &racerAt("rival", at({0, -200, 0}), 1);
        addToRace(rivalRacer->selfId);
        addToCompetition(rivalRacer->selfId);
        addToRace(live->selfId);
        live->raceStartTime = aiTime() - 300.0;
        simulationState().raceState = 1;
    }
    AI_Player* live = nullptr;
    AI_Player* rivalRacer = nullptr;
};

TEST_F(RaceFinishTest, TheFirstHomeWinsThePrizeAndLicences) {
    live->competitionWord = 1;
    live->money = 100.0;
    EXPECT_EQ(finishPlayer(live->selfId), 0);
    // The place counts those already home, so the winner is told 0 and the second 1.
    EXPECT_TRUE(shown("pager YOU_CAME 0"));
    EXPECT_TRUE(shown("pager YOU_MADE 20000.00"));
    // The prize of 20000 is added to the 100 he had.
    EXPECT_EQ(live->money, 20100.0);
    EXPECT_EQ(live->competitionWord, 2);
    EXPECT_EQ(live->licences.size(), 1u);  // trunc(sqrt(3))
    EXPECT_EQ(reporting.reports, 1);
    EXPECT_EQ(reporting.last.total, kRacePrize);
    EXPECT_EQ(reporting.last.licenceFlags, 3);
    EXPECT_EQ(reporting.last.spareTime, 300.0);
    EXPECT_GE(reporting.last.licenceTime, 360.0);
    EXPECT_LT(reporting.last.licenceTime, 720.0);
    // He no longer races, and his competition is over; the rival still
    // races, so the race is not over.
    EXPECT_EQ(live->state, kStateFree);
    // The driver's finish clears the competition at once, although the rival has not arrived.
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_EQ(simulationState().raceState, 1);
}

TEST_F(RaceFinishTest, TheSecondHomeGetsNothing) {
    // The rival must finish first: this raises the finisher count to 1, and that costs the driver
    // the prize.
    finishRacingPlayer(rivalRacer->selfId);
    EXPECT_EQ(simulationState().finishers, 1);
    EXPECT_EQ(rivalRacer->raceTime, aiTime() - rivalRacer->raceStartTime);
    EXPECT_TRUE(shown("message 9 COMPETITOR_ARRIVED 00"));
    live->competitionWord = 4;
    finishPlayer(live->selfId);
    EXPECT_TRUE(shown("pager YOU_CAME 1"));
    EXPECT_EQ(countShown("pager YOU_MADE"), 0);
    EXPECT_EQ(live->money, 0.0);
    // A win raised this value from 1 to 2; coming second sets it back to 0 whatever it was.
    EXPECT_EQ(live->competitionWord, 0);
    EXPECT_TRUE(live->licences.empty());
    EXPECT_EQ(reporting.last.total, 0.0);
}

TEST_F(RaceFinishTest, OverTheTimeLimitTheDriverIsDisqualified) {
    // Exactly 1800 s is still within the limit; half a second more disqualifies.
    live->raceStartTime = aiTime() - 1800.0;
    checkRaceTimeLimit();
    EXPECT_EQ(live->state, kStateRacing);
    live->raceStartTime = aiTime() - 1800.5;
    live->competitionWord = 3;
    checkRaceTimeLimit();
    EXPECT_TRUE(shown("player " + std::to_string(live->selfId.slot) + " 13"));
    EXPECT_TRUE(shown("pager DISQUALIFIED\n"));
    EXPECT_EQ(live->state, kStateFree);
    EXPECT_EQ(live->flags & kPlayerRacing, 0u);
    EXPECT_EQ(live->competitionWord, 0);
    EXPECT_EQ(live->raceTime, 1800.5);

    // The last racer out ends the race.
    removeFromRace(rivalRacer->selfId);
    // Removing the last racer does not itself change the race state; this check sees that nobody
    // races any more and stamps the end time.
    checkRacesOver();
    EXPECT_EQ(simulationState().raceState, 3);
    EXPECT_EQ(simulationState().raceEndTime, aiTime());
}

TEST_F(RaceFinishTest, WhileTheDriverRacesTheRaceIsNotOver) {
    removeFromRace(rivalRacer->selfId);
    // The racer list is empty by now, but the driver's own racing state keeps the race going.
    checkRacesOver();
    EXPECT_EQ(simulationState().raceState, 1);
    // Only a racer is disqualified.
    live->state = kStateFree;
    live->competitionWord = 2;
    disqualifyCurrentRacer();
    EXPECT_EQ(live->competitionWord, 2);
    EXPECT_EQ(countShown("pager DISQUALIFIED"), 0);
}

TEST_F(RaceFinishTest, RacersJoinOnceAndLeaveFree) {
    addToRace(rivalRacer->selfId);
    // SetUp has already added the rival, so this second call must not list it twice. The driver
    // joined as well but is not kept in this list.
    EXPECT_EQ(simulationState().racers, (std::vector<PlayerId>{rivalRacer->selfId}));
    // Gives the racer a route so that the test can see leaving the race clear it.
    rivalRacer->route = {Hop(node("check_point1"), RoadId())};
    removeFromRace(rivalRacer->selfId);
    EXPECT_TRUE(simulationState().racers.empty());
    EXPECT_EQ(rivalRacer->state, kStateFree);
    EXPECT_TRUE(rivalRacer->route.empty());
    EXPECT_EQ(rivalRacer->flags & kPlayerRacing, 0u);
}

}  // namespace
