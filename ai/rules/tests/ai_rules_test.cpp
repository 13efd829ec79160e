// The rules put into the simulation: every hook the simulation offers is
// filled, and the start's timers.
#include "ai/rules/ai_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/population_hooks.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/periodic_tasks.h"
#include "ai/world/simulation_state.h"

namespace {

// The hooks are installed through free functions and outlast a test, so TearDown puts default sets
// back before the world of the base fixture is taken down. Otherwise the next test would start
// with the rules still in place. A new kind of hook set installed by installAiRules needs its own
// line there.
class AiRulesTest : public PlayersWorldTest {
protected:
    void TearDown() override {
        installCycleHooks(CycleHooks());
        installLifeCycleHooks(LifeCycleHooks());
        installPeriodicTaskHandlers(PeriodicTaskHandlers());
        installRuleCycleSteps(RuleCycleSteps());
        installPopulationHooks(PopulationHooks());
        PlayersWorldTest::TearDown();
    }
};

// The hooks left empty, by name.
template <class... Hooks>
std::vector<std::string> empty(std::pair<const char*, Hooks>... hooks) {
    // The fold below visits the hooks in argument order: a filled one adds nothing and an empty
    // one adds its name. Comparing with an empty list makes a failure print the names of the
    // missing hooks.
    std::vector<std::string> out;
    ((hooks.second ? void() : out.push_back(hooks.first)), ...);
    return out;
}
// Pairs the member's own spelling with its value, so the reported name cannot drift from the hook
// tested.
#define HOOK(s, m) std::make_pair(#m, s.m)

// Each set is listed member by member, so a hook added to one of the structs goes unchecked until
// it is named here too.
TEST_F(AiRulesTest, EveryHookAndHandlerIsInstalled) {
    installAiRules();
    const CycleHooks& c = cycleHooks();
    EXPECT_EQ(empty(HOOK(c, livePlayerCoordinates), HOOK(c, livePlayerReportedPlace), HOOK(c, checkPlayers),
                    HOOK(c, afterTask), HOOK(c, resetSimulation), HOOK(c, afterCompetitionReschedule)),
              std::vector<std::string>{});
    const LifeCycleHooks& l = lifeCycleHooks();
    EXPECT_EQ(empty(HOOK(l, loadDataTables), HOOK(l, readGameSetup), HOOK(l, setRaceStartGate),
                    HOOK(l, shuffleEntityModels), HOOK(l, buildStationList), HOOK(l, resumeLoadedPlayers),
                    HOOK(l, populateWorld), HOOK(l, placeStartPresents), HOOK(l, markRaceAssembled),
                    HOOK(l, setStartTimers), HOOK(l, updatePlayerRooms), HOOK(l, settlePlayers)),
              std::vector<std::string>{});
    // The list includes handlers that installRuleTaskHandlers does not assign, such as
    // obstaclesTask and markAmbushes, so installAiRules has to fill those by another step.
    const PeriodicTaskHandlers& t = periodicTaskHandlers();
    EXPECT_EQ(
        empty(HOOK(t, formOrders), HOOK(t, updateRating), HOOK(t, updatePresents), HOOK(t, updateGhosts),
              HOOK(t, updateDealers), HOOK(t, obstaclesTask), HOOK(t, updateAmbushes),
              HOOK(t, provideRacesRegular), HOOK(t, provideCompetitionRegular), HOOK(t, updateCompanies),
              HOOK(t, expirePlayerOrders), HOOK(t, expirePresentOrders), HOOK(t, destroyStraySemitrailers),
              HOOK(t, expireParkedCars), HOOK(t, updateChasedCars), HOOK(t, markAmbushes),
              HOOK(t, detectJams), HOOK(t, recoverServices), HOOK(t, changeLanes)),
        std::vector<std::string>{});
    const RuleCycleSteps& r = ruleCycleSteps();
    EXPECT_EQ(
        empty(HOOK(r, killDelayedPlayers), HOOK(r, checkRaceCheckPoints), HOOK(r, checkTrialCheckPoints),
              HOOK(r, provideNoncontradictoryPositions), HOOK(r, checkRaceTimeLimit),
              HOOK(r, updateAdvancementsRegular), HOOK(r, reportCompetitionState), HOOK(r, updatePlayerRooms),
              HOOK(r, updatePlayerBoxes), HOOK(r, synchronizePlayers), HOOK(r, reUncontradict),
              HOOK(r, getNoncontradictoryPositionLong)),
        std::vector<std::string>{});
    const PopulationHooks& p = populationHooks();
    EXPECT_EQ(empty(HOOK(p, stockDealers), HOOK(p, goHireIt), HOOK(p, sendNewPlayer)),
              std::vector<std::string>{});
}

TEST_F(AiRulesTest, TheStartsTimers) {
    installAiRules();
    SimulationState& s = simulationState();
    // Both starting values differ from the results expected below, so an untouched timer can be
    // told from one that was set.
    s.liveTownLoadTime = 500.0;
    s.raceEndTime = 7.0;
    // A new game: only the last town load is forgotten.
    lifeCycleHooks().setStartTimers(900, false);
    EXPECT_EQ(s.liveTownLoadTime, -2000.0);
    EXPECT_EQ(s.raceEndTime, 7.0);
    // A loaded game prepares its next race the drawn time from now.
    lifeCycleHooks().setStartTimers(900, true);
    // The second call works on the state left by the first. Given 900, the next race is expected
    // 600 after the present clock, and the earlier 7.0 is overwritten.
    EXPECT_EQ(s.raceEndTime, aiTime() + 600.0);
}

}  // namespace
