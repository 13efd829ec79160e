// Police and racketeer chases and the racketeers' attack.
#include "ai/rules/chases.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/law_fixture.h"
#include "ai/world/game_link_tasks.h"

namespace {

using ChasesTest = LawTest;

// Checks who is sent after a player, what a chase does while it runs, and how it ends. The shared
// state is each car's chaseTarget: copsOnHim and mafiaOnHim set it, and updateChasedCars then
// steers the chaser, catches a computer-driven target or drops a chase whose target is gone.
// releaseChasers, clearPlayerFromTail and mafiaAttack end chases from outside. Cars stand on a
// chain of road nodes, so their distances to the target are known.
TEST_F(ChasesTest, TheTwoNearestFreeCarsGoAfterThePlayer) {
    // The cars stand 50, 100 and 500 m from the target at t0, the nearest
    // one first in the list order.
    struct Case {
        const char* what;
        uint32_t nearestFlags;
        int32_t targetState;
        bool nearSent, middleSent, farSent;
    };
    const Case cases[] = {
        {"all free", 0, kStateFree, true, true, false},
        {"the nearest posted", kPlayerAmbushed, kStateFree, false, true, true},
        {"the nearest waiting", kPlayerWaiting, kStateFree, false, true, true},
        {"a racing target", 0, kStateRacing, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        AI_Player& target = driver("target", kLorry);
        target.setPosition(PositionId(node("t0")));
        target.state = c.targetState;
        AI_Player& near = car("near", kKindPolice, "t1");
        // Created before the middle car, so picking by creation order instead of distance would
        // send the wrong one.
        AI_Player& far = car("far", kKindPolice, "t10");
        AI_Player& middle = car("middle", kKindPolice, "t2");
        // As near as the nearest police car: if kind were ignored, it would take one of the two
        // places and leave the middle car out.
        car("other kind", kKindMafia, "t1");
        near.flags |= c.nearestFlags;
        copsOnHim(target.selfId);
        // A posted or waiting car does not use up a place, which is why the far car is sent in
        // those two cases.
        for (auto [p, sent] : {std::pair{&near, c.nearSent}, {&middle, c.middleSent}, {&far, c.farSent}}) {
            EXPECT_EQ(p->chaseTarget == target.selfId, sent) << p->name();
            EXPECT_EQ(hasWayPoint(*p, kWayPointTarget), sent) << p->name();
        }
    }
}

TEST_F(ChasesTest, AChaserCatchesItsComputerTargetBelowThirtyMetres) {
    for (double gap : {29.9, 30.0}) {
        SCOPED_TRACE(gap);
        clearPlayers();
        AI_Player& target = driver("target", kLorry);
        target.setPosition(PositionId(node("t0")));
        target.truck->cargo = {carried(kCoal, TownId(1), 4.0)};
        AI_Player& chaser = car("chaser", kKindMafia, "t1");
        AI_Player& second = car("second", kKindMafia, "t9");
        AI_Player& police = car("police", kKindPolice, "t8");
        for (AI_Player* p : {&chaser, &second, &police}) p->chaseTarget = target.selfId;
        // Placed by coordinates alone: node t1 is 50 m from the target, so a catch at 29.9 shows
        // that this distance decides and not the node.
        chaser.coordinates = target.coordinates + dvector3(gap, 0.0, 0.0);
        updateChasedCars();
        const bool caught = gap < kCatchDistance;
        EXPECT_EQ(target.truck->cargo.empty(), caught);
        // Compared with caught itself, so the 30.0 pass also proves that this pause is not given
        // without a catch.
        EXPECT_EQ(chaser.wakeTime == aiTime() + kCatchPause, caught);
        EXPECT_EQ(target.wakeTime == aiTime() + kCatchPause, caught);
        // Every racketeer gives up on a catch; the police go on.
        EXPECT_EQ(chaser.chaseTarget == noPlayer(), caught);
        EXPECT_EQ(second.chaseTarget == noPlayer(), caught);
        EXPECT_EQ(police.chaseTarget, target.selfId);
        if (!caught) {
            EXPECT_TRUE(hasWayPoint(chaser, kWayPointTarget));
        }
    }
}

TEST_F(ChasesTest, ChasesOfTheLivePlayerAreTheGames) {
    AI_Player& live = liveAt("t0");
    AI_Player& police = car("police", kKindPolice, "t1");
    police.chaseTarget = live.selfId;
    updateChasedCars();
    // A computer target would be caught or pursued by this update; here the car gets no trajectory
    // and keeps its target.
    EXPECT_TRUE(police.trajectory.empty());
    EXPECT_EQ(police.chaseTarget, live.selfId);
    EXPECT_FALSE(police.flags & kPlayerWaiting);
}

TEST_F(ChasesTest, AChaseOfARemovedPlayerEndsQuietly) {
    AI_Player& target = driver("target", kLorry);
    // Copied first, because the reference to the target must not be read once the player is
    // erased.
    const PlayerId gone = target.selfId;
    AI_Player& police = car("police", kKindPolice, "t1");
    police.chaseTarget = gone;
    erasePlayer(gone);
    updateChasedCars();
    EXPECT_EQ(police.chaseTarget, noPlayer());
}

TEST_F(ChasesTest, CallingOffSendsTheCarsElsewhere) {
    AI_Player& target = driver("target", kLorry);
    target.setPosition(PositionId(node("t0")));
    AI_Player& police = car("police", kKindPolice, "t5");
    AI_Player& racketeer = car("racketeer", kKindMafia, "t6");
    copsOnHim(target.selfId);
    mafiaOnHim(target.selfId);
    ASSERT_EQ(police.chaseTarget, target.selfId);
    ASSERT_EQ(racketeer.chaseTarget, target.selfId);
    releaseChasers(target.selfId);
    EXPECT_EQ(police.chaseTarget, noPlayer());
    // releaseChasers withdraws the police alone; the racketeer stays on until clearPlayerFromTail
    // below.
    EXPECT_EQ(racketeer.chaseTarget, target.selfId);
    EXPECT_FALSE(police.route.empty());
    EXPECT_NE(police.route.back().node, node("t0"));
    EXPECT_FALSE(hasWayPoint(police, kWayPointTarget));
    copsOnHim(target.selfId);
    clearPlayerFromTail(target.selfId);
    EXPECT_EQ(police.chaseTarget, noPlayer());
    EXPECT_EQ(racketeer.chaseTarget, noPlayer());
}

TEST_F(ChasesTest, TheRacketeersTakeTheCargoWhenItIsWorthMoreThanTheClaim) {
    // Coal's full value is 10 x sqrt(100 x quantity): 64 units are worth
    // 800, 144 units 1200.
    struct Case {
        const char* what;
        double claim, quantity;
        std::vector<std::string> banners, later;
        double money;
    };
    // 800 is below the claim of 1000, so 5000 falls to 4000 and the coal stays; 1200 is above it,
    // so the coal goes, the money stays and a second banner follows later.
    const Case cases[] = {
        {"the claim", 1000.0, 64.0, {"banner 20 1000.000000 null"}, {}, 4000.0},
        {"the cargo", 1000.0, 144.0, {"banner 21 0.000000 null"}, {"banner 6 1200.000000 null"}, 5000.0},
        {"nothing", 0.0, 0.0, {"banner 20 0.000000 null"}, {}, 5000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        clearTasks();
        law.calls.clear();
        AI_Player& live = liveAt("t0");
        live.money = 5000.0;
        if (c.quantity > 0.0) live.truck->cargo = {carried(kCoal, TownId(1), c.quantity)};
        live.violations.racketeerClaim = Charge{c.claim, 7};
        AI_Player& racketeer = car("racketeer", kKindMafia, "t4");
        racketeer.chaseTarget = live.selfId;
        EXPECT_EQ(mafiaAttack(live.selfId), 0);
        EXPECT_EQ(law.banners(), c.banners);
        EXPECT_EQ(live.money, c.money);
        EXPECT_EQ(live.violations.racketeerClaim.amount, 0.0);
        EXPECT_EQ(live.violations.racketeerClaim.violationBits, 0);
        // One load is left in the claim case alone; an empty later list stands for cargo not
        // taken.
        EXPECT_EQ(live.truck->cargo.size(), c.later.empty() && c.quantity > 0.0 ? 1u : 0u);
        EXPECT_EQ(racketeer.chaseTarget, noPlayer());
        law.calls.clear();
        runTasksFor(kForfeitDelay - 1.0);
        EXPECT_TRUE(law.banners().empty());
        // The two runs add up to 0.5 past kForfeitDelay, so the banner must come in this second
        // stretch.
        runTasksFor(1.5);
        EXPECT_EQ(law.banners(), c.later);
    }
}

}  // namespace
