// Players pushed apart along their roads: the every-cycle pass over the
// collision groups, the free place for one player and the clearing around
// the human driver.
#include "ai/world/player_spacing.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "ai/world/ai_cycle.h"
#include "ai/world/tests/spacing_world_fixture.h"

namespace {

using PlayerSpacingTest = SpacingWorldTest;

TEST_F(PlayerSpacingTest, GroupedTravellersGoingOneWayMoveApartByAMetrePerCycle) {
    AI_Player& behind = traveller("behind", 40.0);
    AI_Player& ahead = traveller("ahead", 50.0);
    provideNoncontradictoryPositions();
    EXPECT_NEAR(metres(behind), 39.0, 1e-9);
    EXPECT_NEAR(metres(ahead), 51.0, 1e-9);
    for (int cycle = 0; cycle < 10; ++cycle) provideNoncontradictoryPositions();
    // 20 m apart now: no longer pushed.
    EXPECT_NEAR(metres(behind), 35.0, 1e-9);
    EXPECT_NEAR(metres(ahead), 55.0, 1e-9);
}

TEST_F(PlayerSpacingTest, OnlyTravellersOfOneGroupAndOneDirectionArePushed) {
    struct Case {
        const char* what;
        int secondGroup;
        int secondFlags;  // of its place
        int32_t secondKind;
        uint32_t secondPlayer;  // its flag word
        bool pushed;
    };
    const Case cases[] = {
        {"same group, same way", 7, 0, kKindAI, 0, true},
        {"opposite directions", 7, kPositionAgainstRoad, kKindAI, 0, false},
        {"groups 7 and 8", 8, 0, kKindAI, 0, false},
        {"no group", kNoCollisionGroup, 0, kKindAI, 0, false},
        {"a waiting player does not travel", 7, 0, kKindAI, kPlayerWaiting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        AI_Player& first = traveller("first", 40.0);
        AI_Player& second = traveller("second", 50.0, c.secondGroup);
        second.kind = c.secondKind;
        second.flags = c.secondPlayer;
        second.setPosition(at(ab, 50.0, c.secondFlags));
        provideNoncontradictoryPositions();
        EXPECT_EQ(metres(first) != 40.0, c.pushed);
    }
}

TEST_F(PlayerSpacingTest, TheGameDrivenPlayerPushesButIsNotMoved) {
    AI_Player& driven = traveller("driven", 40.0);
    driven.flags = kPlayerDrivenByGame;
    driven.orientation[9] = 40.0;  // where the game put it
    AI_Player& other = traveller("other", 45.0);
    provideNoncontradictoryPositions();
    EXPECT_NEAR(metres(driven), 40.0, 1e-12);
    EXPECT_NEAR(metres(other), 46.0, 1e-9);
}

TEST_F(PlayerSpacingTest, CoincidentPlayersArePushedByTheDrawnJitter) {
    AI_Player& first = traveller("first", 50.0);
    AI_Player& second = traveller("second", 50.0);
    // One close pair: three draws, the third kept, modulo 100.
    SubtractiveRandom expected = worldRandom();
    expected(0);
    expected(0);
    const uint32_t r = expected(0) % 100u;
    provideNoncontradictoryPositions();
    EXPECT_EQ(worldRandom().words(), expected.words());
    EXPECT_EQ(worldRandom().firstIndex(), expected.firstIndex());
    // The later player is pushed by +jitter on every axis: forwards.
    const double step = r > 0 ? 1.0 : 0.0;
    EXPECT_NEAR(metres(second), 50.0 + step, 1e-9);
    EXPECT_NEAR(metres(first), 50.0 - step, 1e-9);
}

TEST_F(PlayerSpacingTest, AFreePlaceForOnePlayerMovesNobody) {
    AI_Player& newcomer = traveller("newcomer", 40.0, kNoCollisionGroup);
    AI_Player& standing = traveller("standing", 51.0, kNoCollisionGroup);
    // Both step 2 m a pass: 11, 15, 19, 23 m apart after three passes.
    const PositionId free = getNoncontradictoryPositionLong(newcomer.selfId);
    EXPECT_EQ(free.road, ab);
    EXPECT_NEAR(metresOf(free), 34.0, 1e-9);
    EXPECT_NEAR(metres(newcomer), 40.0, 1e-12);
    EXPECT_NEAR(metres(standing), 51.0, 1e-12);
    // A waiting neighbour holds its place, so the newcomer goes 2 m a pass
    // alone: five passes to 21 m.
    standing.flags = kPlayerWaiting;
    EXPECT_NEAR(metresOf(getNoncontradictoryPositionLong(newcomer.selfId)), 30.0, 1e-9);
}

TEST_F(PlayerSpacingTest, TheOwnPlaceWhenThereIsNothingToClear) {
    AI_Player& p = traveller("p", 40.0);
    // Alone within 160 m.
    traveller("far", 100.0).setPosition(at(cd, 50.0));
    EXPECT_TRUE(getNoncontradictoryPositionLong(p.selfId).samePlace(p.position));
    traveller("near", 41.0);
    p.flags = kPlayerDrivenByGame;
    EXPECT_TRUE(getNoncontradictoryPositionLong(p.selfId).samePlace(p.position));
    p.flags = 0;
    p.kind = kKindLive;
    EXPECT_TRUE(getNoncontradictoryPositionLong(p.selfId).samePlace(p.position));
}

TEST_F(PlayerSpacingTest, ClearingAroundTheDriverMovesOnlySimulatedPlayers) {
    AI_Player& live = traveller("live", 45.0);
    live.kind = kKindLive;
    live.flags = kPlayerDrivenByGame;
    AI_Player& truck = traveller("truck", 50.0);
    AI_Player& waiting = traveller("waiting", 40.0);
    waiting.flags = kPlayerWaiting;
    reUncontradict();
    EXPECT_NEAR(metres(live), 45.0, 1e-12);
    EXPECT_NEAR(metres(waiting), 40.0, 1e-12);
    // 5 m from the driver, 2 m a pass: 21 m after eight passes.
    EXPECT_NEAR(metres(truck), 66.0, 1e-9);
    EXPECT_NEAR(truck.coordinates.x, 66.0, 1e-9);
}

// A crowd spends the generator's draws pair by pair, in the order the
// players were gathered, and a pair of coincident players is parted by the
// draw that falls to it: the places found and the number of draws taken
// are pinned.
TEST_F(PlayerSpacingTest, ACrowdIsClearedWithTheDrawsOfEveryClosePairInTurn) {
    const double crowd[] = {120.0, 121.0, 121.0, 123.5, 124.0, 126.0, 127.5, 130.0, 131.0, 133.0, 136.0, 150.0};
    AI_Player* players[std::size(crowd)];
    for (size_t i = 0; i < std::size(crowd); ++i) {
        players[i] = &traveller(("p" + std::to_string(i)).c_str(), 0.0, kNoCollisionGroup);
        players[i]->setPosition(at(bc, crowd[i] - 100.0));
    }
    // The draws between a saved state of the generator and its state now.
    const auto drawsSince = [](SubtractiveRandom r) {
        for (int n = 0; n < 100000; ++n) {
            if (r.words() == worldRandom().words() && r.firstIndex() == worldRandom().firstIndex()) return n;
            r(0);
        }
        return -1;
    };
    const SubtractiveRandom beforeFreePlace = worldRandom();
    const PositionId free = getNoncontradictoryPositionLong(players[4]->selfId);
    EXPECT_EQ(free.road, bc);
    EXPECT_NEAR(metresOf(free), 20.0, 1e-9);
    EXPECT_EQ(drawsSince(beforeFreePlace), 4596);

    players[0]->kind = kKindLive;
    players[0]->flags = kPlayerDrivenByGame;
    const SubtractiveRandom beforeClearing = worldRandom();
    reUncontradict();
    EXPECT_EQ(drawsSince(beforeClearing), 5076);
    struct Place {
        RoadId road;
        double metres;
    };
    const Place expected[] = {{bc, 20.0}, {ab, 39.0}, {ab, 59.0}, {ab, 79.5}, {bc, 0.0},  {bc, 40.0},
                              {bc, 81.5}, {bc, 60.0}, {cd, 3.0},  {cd, 23.0}, {cd, 44.0}, {cd, 64.0}};
    for (size_t i = 0; i < std::size(crowd); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(players[i]->position.road, expected[i].road);
        EXPECT_NEAR(metres(*players[i]), expected[i].metres, 1e-9);
    }
}

TEST_F(PlayerSpacingTest, ClearingWithoutADriverDoesNothing) {
    AI_Player& a = traveller("a", 40.0);
    traveller("b", 41.0);
    reUncontradict();
    EXPECT_NEAR(metres(a), 40.0, 1e-12);
}

TEST_F(PlayerSpacingTest, CollisionGroupsAreSetAndReset) {
    AI_Player& p = traveller("p", 40.0, kNoCollisionGroup);
    setPlayerCollisionGroup(p.selfId, 3);
    EXPECT_EQ(p.collisionGroup, 3);
    resetPlayerCollisionGroup(p.selfId);
    EXPECT_EQ(p.collisionGroup, kNoCollisionGroup);
}

TEST(PlayerSpacingDeathTest, AStaleIdEndsTheProgram) {
    EXPECT_DEATH(setPlayerCollisionGroup(PlayerId(), 3), "");
}

}  // namespace
