// Players pushed apart along their roads: the every-cycle pass over the
// collision groups, the free place for one player and the clearing around
// the human driver.
#include "ai/world/player_spacing.h"

#include <gtest/gtest.h>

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
