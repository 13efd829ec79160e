// The other rules' steps in a simulation cycle: their order, the game modes
// that run them and the players they are run for.
#include "ai/rules/cycle_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/rules/ai_rules.h"
#include "ai/rules/driving.h"
#include "ai/rules/entity_loading.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/player_messages.h"

namespace {

// Each rule step is replaced by a recorder that appends its tag to this shared list. A test then
// sets the game mode and players, triggers a cycle, a reschedule or an arrival, and compares the
// whole list, so a missing, extra or misplaced step fails. Steps run for single players add the
// player's name after the tag. The recorders are installed and the list emptied before each test,
// and an empty step table goes back in afterwards.
std::vector<std::string> steps;

// Each tag makes a separate plain function, so a recorder knows its step without carrying any
// state.
template <const char* Name>
void record() {
    steps.push_back(Name);
}
template <const char* Name>
void recordFor(PlayerId player) {
    steps.push_back(std::string(Name) + " " + playerRecord(player).name());
}

// The tags are named arrays because a string literal cannot be a template argument.
constexpr char kKill[] = "kill";
constexpr char kRace[] = "race";
constexpr char kTrial[] = "trial";
constexpr char kSpacing[] = "spacing";
constexpr char kTimeLimit[] = "time limit";
constexpr char kAdvancements[] = "advancements";
constexpr char kCompetition[] = "competition";
constexpr char kRooms[] = "rooms";
constexpr char kBoxes[] = "boxes";
constexpr char kSync[] = "sync";

class CycleStepsTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        simulationState().playerCounts = {};
        simulationState().drivingStartPending = false;
        // reUncontradict stays at its default here; the test that needs it fills it in itself.
        RuleCycleSteps s;
        s.killDelayedPlayers = record<kKill>;
        s.checkRaceCheckPoints = recordFor<kRace>;
        s.checkTrialCheckPoints = recordFor<kTrial>;
        s.provideNoncontradictoryPositions = record<kSpacing>;
        s.checkRaceTimeLimit = record<kTimeLimit>;
        s.updateAdvancementsRegular = record<kAdvancements>;
        s.reportCompetitionState = record<kCompetition>;
        s.updatePlayerRooms = record<kRooms>;
        s.updatePlayerBoxes = record<kBoxes>;
        s.synchronizePlayers = record<kSync>;
        installRuleCycleSteps(s);
        steps.clear();
    }
    void TearDown() override {
        installRuleCycleSteps(RuleCycleSteps());
        PlayersWorldTest::TearDown();
    }
    // A trucker standing at a town, waiting for a long while.
    AI_Player& standing(const char* name) {
        AI_Player& p = driver(name, kLorry);
        p.setPosition(PositionId(node("t0")));
        // The wait must outlast the cycle: a player that moved on and arrived could add check
        // point steps of its own.
        p.setTimeout(1e6);
        return p;
    }
};

TEST_F(CycleStepsTest, TheRegularGameRunsEveryStepInOrderAndChecksOnlyRacers) {
    standing("trucker");
    AI_Player& racer = standing("racer");
    // The state alone tells the two players apart, so "race trucker" must not appear in the list.
    racer.state = kStateRacing;
    runPlayerCycle();
    EXPECT_EQ(steps, (std::vector<std::string>{"kill", "race racer", "spacing", "time limit", "advancements",
                                               "competition", "rooms", "boxes", "sync"}));
}

TEST_F(CycleStepsTest, RacesCheckEveryPlayerAndTrialsTheirOwnPoints) {
    standing("a");
    standing("b");
    // Neither player is in the racing state, yet mode 1 checks both, and the time limit and
    // advancements drop out.
    aiStartState().gameMode = 1;
    runPlayerCycle();
    EXPECT_EQ(steps, (std::vector<std::string>{"kill", "race a", "race b", "spacing", "competition", "rooms",
                                               "boxes", "sync"}));
    // Without this the second run would be appended to the eight entries of the first.
    steps.clear();
    aiStartState().gameMode = 2;
    runPlayerCycle();
    EXPECT_EQ(steps, (std::vector<std::string>{"kill", "trial a", "trial b", "spacing", "competition",
                                               "rooms", "boxes", "sync"}));
}

TEST_F(CycleStepsTest, ANetworkGameLeavesAnotherStationsPlayersToIt) {
    standing("ours");
    AI_Player& theirs = standing("theirs");
    // Mode 1 would otherwise check this player too; the steps for the whole world still run.
    theirs.flags |= kPlayerRemoteDriver;
    aiStartState().gameMode = 1;
    aiStartState().networkGame = true;
    runPlayerCycle();
    EXPECT_EQ(steps, (std::vector<std::string>{"kill", "race ours", "spacing", "competition", "rooms",
                                               "boxes", "sync"}));
}

TEST_F(CycleStepsTest, BringingTheCompetitionForwardRestartsLoadingAndSpacing) {
    installAiRules();
    RuleCycleSteps s = ruleCycleSteps();
    s.reUncontradict = record<kSpacing>;
    installRuleCycleSteps(s);
    simulationState().loadingDistanceLimit = kSteadyDistance;
    rescheduleCompetitionTask();
    EXPECT_EQ(steps, std::vector<std::string>{"spacing"});
    EXPECT_EQ(simulationState().loadingCalls, kLoadingAtOnce);
    EXPECT_EQ(simulationState().loadingDistanceLimit, 0.0);
    // The TearDown above empties only the step table, so the hooks are taken out here. The checks
    // before this are EXPECTs, which let the test run on to it after a failure.
    installCycleHooks(CycleHooks());
    installLifeCycleHooks(LifeCycleHooks());
}

TEST_F(CycleStepsTest, ARacerArrivingBeforeTheFinishHasItsCheckPointsChecked) {
    AI_Player& racer = standing("racer");
    sendPlayerMessage(racer, kMessageAppeared);
    // standing() left the player waiting; it has to be under way to arrive.
    racer.flags &= ~kPlayerWaiting;
    racer.state = kStateRacing;
    racer.checkPointsPassed = 3;
    // With 0 the game would take the arrival over; 1 lets the rules act on it.
    link.answer = 1;
    actOnArrival(racer.selfId);
    EXPECT_EQ(steps, std::vector<std::string>{"race racer"});
    EXPECT_EQ(racer.state, kStateRacing);
}

}  // namespace
