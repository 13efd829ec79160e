// A race of the race mode on the track fixture: the driver, whom the test
// drives as the game would, and three computer racers go three laps round
// the check points and finish one after the other.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ai/rules/ai_rules.h"
#include "ai/rules/cycle_steps.h"
#include "ai/rules/race_assembly.h"
#include "ai/rules/race_progress.h"
#include "ai/rules/races.h"
#include "ai/rules/tests/race_fixture.h"
#include "ai/world/game_config.h"
#include "ai/world/node_pass.h"
#include "ai/world/road_moves.h"
#include "ai/world/vehicle_records.h"

namespace {

class RaceDemoTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        // Every racer takes a tractor of its own.
        WorldTables& t = worldTables();
        for (int i = 0; i < 3; ++i) {
            auto model = std::make_unique<VehicleModel>();
            model->index = VehicleId(static_cast<int32_t>(t.vehicleModels.size()));
            model->vehicleKind = kVehicleTractor;
            model->techIndex = 2;
            model->playerKind = kKindAI;
            t.vehicleModels.push_back(std::move(model));
        }
        t.vehicleModels[size_t(kTractor.value)]->techName = "tractor";
        keptConfiguration().liveTruckModel = "tractor";
        keptConfiguration().liveTruckKind = 0;
        aiStartState().gameMode = 1;
        SimulationState& s = simulationState();
        s.playerCounts[kKindLive] = 1;
        s.playerCounts[kKindAI] = 4;
        installRaceAndCompetitionSteps();
    }
    void TearDown() override {
        installNodePassHandler(nullptr);
        installRuleCycleSteps(RuleCycleSteps());
        keptConfiguration() = KeptConfiguration();
        RaceTest::TearDown();
    }
    // The game drives its driver along his route.
    static void driveLive(AI_Player& live, double metres) {
        double d = metres;
        advancePlayer(live.selfId, d);
        live.orientation[9] = live.coordinates.x;
        live.orientation[10] = live.coordinates.y;
        live.orientation[11] = live.coordinates.z;
    }
    // The players the game was told of with message kind 11, in order.
    std::vector<int> resultsInOrder() const {
        std::vector<int> slots;
        for (const std::string& c : reporting.calls) {
            int slot = -1, kind = -1;
            if (std::sscanf(c.c_str(), "player %d %d", &slot, &kind) == 2 && kind == kMessageResult)
                slots.push_back(slot);
        }
        return slots;
    }
};

TEST_F(RaceDemoTest, ThreeLapsRoundTheCheckPoints) {
    createRacePlayers();
    AI_Player& live = playerRecord(getLivePlayer());
    ASSERT_EQ(simulationState().racers.size(), 3u);
    EXPECT_EQ(live.position.node, node("start1_1"));
    std::map<int, int> slotOf;  // list slot -> racer slot
    for (PlayerId id : simulationState().racers) {
        const AI_Player& p = playerRecord(id);
        slotOf[id.slot] = p.racerSlot;
        EXPECT_EQ(p.position.node, node(("start1_" + std::to_string(p.racerSlot + 1)).c_str()));
    }
    slotOf[live.selfId.slot] = 0;

    // The start light: the game ends the racers' waits and starts the race.
    markRaceAssembled();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        if (playerRecord(id).flags & kPlayerRacing) playerRecord(id).flags &= ~kPlayerWaiting;
    ASSERT_EQ(startRaces(), 0);
    EXPECT_EQ(simulationState().competitors.size(), 3u);

    std::map<int, int> mostPassed;
    DeliveryReport winner;
    bool winnerSeen = false;
    const NodeId liveFinish = node("finish1_1");
    for (int cycle = 0; cycle < 4000 && resultsInOrder().size() < 4; ++cycle) {
        stepClock(0.5);
        if (live.state == kStateRacing) driveLive(live, 0.5 * 22.0);
        if (live.state == kStateRacing && live.position.node == liveFinish) finishPlayer(live.selfId);
        if (!winnerSeen && reporting.reports > 0) {
            winner = reporting.last;
            winnerSeen = true;
        }
        runPlayerCycle();
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
            mostPassed[id.slot] = std::max(mostPassed[id.slot], playerRecord(id).checkPointsPassed);
    }
    // Everybody passed the nine check points and reached the finish.
    const std::vector<int> order = resultsInOrder();
    ASSERT_EQ(order.size(), 4u);
    for (const auto& [slot, passed] : mostPassed) EXPECT_GE(passed, 10) << slot;
    std::vector<int> racerSlots;
    for (int slot : order) racerSlots.push_back(slotOf[slot]);
    // The driver, a little faster than the base speed, wins; the others
    // come home in the order of their starts.
    EXPECT_EQ(racerSlots, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_TRUE(winnerSeen);
    EXPECT_EQ(winner.spareTime, live.raceTime);
    EXPECT_GT(winner.spareTime, 300.0);
    EXPECT_EQ(winner.total, 0.0);  // no prize in the race mode
    EXPECT_GE(winner.licenceTime, 360.0);
    EXPECT_TRUE(simulationState().racers.empty());
    EXPECT_EQ(live.state, kStateFree);
}

}  // namespace
