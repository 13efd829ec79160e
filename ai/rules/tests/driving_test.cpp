// How far computer players advance, and what they do on arrival.
#include "ai/rules/driving.h"
#include "ai/rules/town_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/game_config.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_messages.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/route_requests.h"

namespace {

class DrivingTest : public PlayersWorldTest {
protected:
    AI_Player& trucker(const char* name) {
        AI_Player& p = driver(name, kLorry);
        p.setPosition(PositionId(node("t0")));
        return p;
    }
    static constexpr double kDt = 0.5;
};

TEST_F(DrivingTest, TheAdvancePrescribedFollowsSpeedsCompetitionPoliceDamageAndCruise) {
    struct Case {
        const char* what;
        int kind;
        bool object;     // the player has a world object, loaded
        double advised;  // the world's advice, negative for none
        double damage;
        bool competing;
        double liveAhead;  // the live player's advancement over the player's
        double cruise;     // 0: none
        double base;       // the base speed
        double expected;   // m/s
    };
    // With a cruise speed the speed is capped by the velocity too; at 60 m/s
    // the cap lies above these speeds.
    const Case cases[] = {
        {"advised", kKindPolice, true, 12.0, 0.5, false, 0.0, 0.0, 20.0, 12.0},
        {"plain", kKindAI, false, -1.0, 0.0, false, 0.0, 0.0, 20.0, 20.0},
        {"slow base", kKindAI, false, -1.0, 0.0, false, 0.0, 0.0, 5.0, kLeastSpeed},
        {"damaged", kKindAI, true, -1.0, 0.5, false, 0.0, 0.0, 20.0, 15.0},
        {"police", kKindPolice, false, -1.0, 0.0, false, 0.0, 0.0, 20.0, 26.0},
        {"300 m behind", kKindAI, false, -1.0, 0.0, true, 300.0, 0.0, 20.0, 28.0},
        {"far ahead", kKindAI, false, -1.0, 0.0, true, -600.0, 0.0, 20.0, 12.0},
        {"far ahead, slow", kKindAI, false, -1.0, 0.0, true, -600.0, 0.0, 10.0, kLeastCompetitorSpeed},
        {"cruise 30", kKindAI, true, -1.0, 0.0, false, 0.0, 30.0, 20.0, 20.0},
        {"cruise -5", kKindAI, true, -1.0, 0.0, false, 0.0, -5.0, 20.0, 20.0},
    };
    AI_Player& live = livePlayer(0.0);
    for (const Case& c : cases) {
        AI_Player& p = trucker(c.what);
        p.kind = c.kind;
        if (c.object) {
            p.setQvId(100 + static_cast<int>(p.selfId.slot));
            link.loadedObjects = {p.qvId};
        }
        link.advisedSpeed = c.advised;
        link.damage = c.damage;
        p.competing = c.competing;
        if (c.competing) p.flags |= kPlayerCompeting;
        live.advancement = p.advancement + c.liveAhead;
        if (c.cruise != 0.0) {
            p.cruiseOn = 0;
            p.cruiseSpeed = c.cruise;
            p.velocity = dvector3(60.0, 0.0, 0.0);
        }
        simulationState().baseSpeed = c.base;
        stepClock(kDt);
        EXPECT_NEAR(prescribeAdvance(p.selfId), kDt * c.expected, 1e-9) << c.what;
        // Outside (-5, 30) the cruise target stays 1.
        EXPECT_DOUBLE_EQ(p.speedFilter3.y1(), 1.0) << c.what;
    }
}

TEST_F(DrivingTest, ASlowCruiseSpeedSlowsAndCapsThePlayer) {
    AI_Player& p = trucker("cruiser");
    p.setQvId(7);
    link.loadedObjects = {7};
    p.cruiseOn = 0;
    p.cruiseSpeed = 10.0;
    p.velocity = dvector3(10.0, 0.0, 0.0);
    stepClock(kDt);
    const double d = prescribeAdvance(p.selfId);
    // The cap: v - 0.5 v^2 dt / (c + 0.1).
    EXPECT_LE(d, kDt * (10.0 - 0.5 * 100.0 * kDt / 10.1) + 1e-9);
    EXPECT_LT(p.speedFilter3.y1(), 1.0);
}

TEST_F(DrivingTest, RaceWinnersGetLicencesByTheirWinsInARow) {
    EXPECT_EQ(raceWinLicences(1), 1);
    EXPECT_EQ(raceWinLicences(3), 2);
    EXPECT_EQ(raceWinLicences(8), 3);

    aiStartState().gameMode = 1;
    AI_Player& a = trucker("winner");
    AI_Player& b = trucker("second");
    simulationState().competitors = {a.selfId, b.selfId};
    a.competitionWord = 2;
    a.checkPointsPassed = b.checkPointsPassed = 10;
    actOnArrival(a.selfId);
    EXPECT_EQ(a.competitionWord, 3);
    EXPECT_EQ(a.licences.size(), 2u);
    EXPECT_EQ(a.checkPointsPassed, 11);
    EXPECT_TRUE(a.flags & kPlayerWaiting);
    // A later finisher wins nothing and loses its run.
    b.competitionWord = 5;
    simulationState().finishers = 1;
    actOnArrival(b.selfId);
    EXPECT_EQ(b.competitionWord, 0);
    EXPECT_TRUE(b.licences.empty());
}

TEST_F(DrivingTest, AnArrivalTheGameTakesOverKeepsTheState) {
    AI_Player& p = trucker("taken over");
    sendPlayerMessage(p, kMessageAppeared);
    p.state = kStateCarryingOrder;
    link.answer = 0;
    actOnArrival(p.selfId);
    EXPECT_EQ(p.state, kStateCarryingOrder);
    EXPECT_TRUE(p.route.empty());
    EXPECT_TRUE(hasArrived(p));
    // Answered, a free trucker is sent on (to a town entry) and waits a
    // second.
    nodeAt(node("t3")).flags |= kNodeTownEntry;
    nodeAt(node("t3")).townLink[0] = 2;
    link.answer = 1;
    p.state = kStateFree;
    actOnArrival(p.selfId);
    EXPECT_FALSE(p.route.empty());
    EXPECT_TRUE(p.flags & kPlayerWaiting);
    EXPECT_DOUBLE_EQ(p.wakeTime, aiTime() + 1.0);
    // With every town marked there is no town to draw: it is still sent on.
    for (auto& town : worldTables().towns) town->flags |= kTownOutOfSearches;
    p.route.clear();
    p.flags &= ~kPlayerWaiting;
    actOnArrival(p.selfId);
    EXPECT_FALSE(p.route.empty());
    EXPECT_EQ(p.state, kStateFree);
    EXPECT_EQ(p.targetOrder, -1);
}

TEST_F(DrivingTest, WaitsEndAndPlayersMoveAlongTheirRoutes) {
    AI_Player& p = trucker("mover");
    addRouteRequest(p.selfId, PositionId(node("t3")), 1);
    p.setTimeout(1.0);
    simulationState().drivingStartPending = false;
    stepClock(0.5);
    processMove(p.selfId);
    EXPECT_TRUE(p.flags & kPlayerWaiting);
    stepClock(0.6);
    processMove(p.selfId);
    EXPECT_FALSE(p.flags & kPlayerWaiting);
    EXPECT_NEAR(p.coordinates.x - positionCoordinates(PositionId(node("t0"))).x, 0.6 * 20.0, 1e-6);
}

TEST_F(DrivingTest, AnExpiredHirelingIsDrawnOnlyWhenItsWaitIsOver) {
    AI_Player& waiting = trucker("waiting");
    waiting.state = kStateForHire;
    waiting.setTimeout(10.0);
    SubtractiveRandom random;
    EXPECT_EQ(pickExpiredHireling(firstPlayer(), noPlayer(), random), noPlayer());
    stepClock(11.0);
    EXPECT_EQ(pickExpiredHireling(firstPlayer(), noPlayer(), random), waiting.selfId);
}

TEST_F(DrivingTest, ATruckerDeliversAtTheTownsNameNodeWhereverTheTownListsIt) {
    // The towns list their offer node first and their name node second.
    for (size_t i = 0; i < worldTables().towns.size(); ++i)
        worldTables().towns[i]->engineIndex = QvIndex(static_cast<int32_t>(i) + 1);
    AI_Player& p = trucker("carrier");
    sendPlayerMessage(p, kMessageAppeared);
    AI_Order load;
    load.merchandise = kCoal;
    load.quantity = 2.0;
    load.destinationTown = TownId(1);
    load.deadline = aiTime() + 1000.0;
    p.truck->cargo = {load};
    p.state = kStateCarryingOrder;
    // Emptied, it is sent on to a town entry.
    nodeAt(node("t3")).flags |= kNodeTownEntry;
    nodeAt(node("t3")).townLink[0] = 2;
    link.answer = 1;
    actOnArrival(p.selfId);
    EXPECT_TRUE(p.truck->cargo.empty());
    const std::string reported =
        "player " + std::to_string(p.selfId.slot) + " " + std::to_string(kMessageResult);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), reported), link.calls.end());
    EXPECT_TRUE(p.flags & kPlayerWaiting);
}

TEST_F(DrivingTest, AHirelingReachingTheHiringPlaceTakesItsSlotAndWaits) {
    auto parking = std::make_unique<AI_Parking>();
    parking->slots.resize(2);
    worldTables().parkings.push_back(std::move(parking));
    keptConfiguration().carsForHire = 4;
    linkTownNodes();  // where a withdrawn hireling looks for orders
    // One hireling waits already, its wait over; another's is not.
    AI_Player& over = trucker("over");
    over.state = kStateForHire;
    over.setTimeout(-1.0);
    AI_Player& early = trucker("early");
    early.state = kStateForHire;
    early.setTimeout(100.0);
    simulationState().hiredWaitingCount = 1;

    AI_Player& p = trucker("hireling");
    sendPlayerMessage(p, kMessageAppeared);
    p.state = kStateForHire;
    p.parkingId = 0;
    p.parkingSlot = 1;
    link.answer = 1;
    actOnArrival(p.selfId);
    EXPECT_TRUE(p.flags & kPlayerAtHiringPlace);
    EXPECT_TRUE(p.flags & kPlayerWaiting);
    EXPECT_GE(p.wakeTime, aiTime() + 1200.0);
    EXPECT_LT(p.wakeTime, aiTime() + 2700.0);
    EXPECT_EQ(worldTables().parkings[0]->slots[1].flags & 2u, 2u);
    EXPECT_EQ(worldTables().parkings[0]->slots[0].flags, 0u);
    EXPECT_EQ(simulationState().hiredWaitingCount, 2);
    EXPECT_EQ(p.state, kStateForHire);
    // Two waiting of four places is not yet too many.
    EXPECT_EQ(over.state, kStateForHire);

    // With more waiting than the places leave room for, the one whose wait
    // is over is withdrawn.
    keptConfiguration().carsForHire = 3;
    p.flags &= ~kPlayerWaiting;
    actOnArrival(p.selfId);
    // Three waiting, then the one withdrawn stops waiting for hire.
    EXPECT_EQ(simulationState().hiredWaitingCount, 2);
    EXPECT_EQ(over.state, kStateFree);
    EXPECT_EQ(early.state, kStateForHire);
    worldTables().parkings.clear();
    keptConfiguration() = KeptConfiguration();
}

using DrivingDeathTest = DrivingTest;

TEST_F(DrivingDeathTest, ARouteEmptyWithWayPointsLeftIsAnInternalError) {
    AI_Player& p = trucker("lost");
    p.trajectory.push_back(TrajectoryPoint{PositionId(node("t2")), 1});
    EXPECT_EXIT(actOnSemiArrival(p.selfId), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 325696"), std::string::npos);
}

}  // namespace
