// A regular race in the sample world, as the regular game runs it with no
// driver at the gate: once the rest after the (initial) last race is over,
// four truckers with tractors are gathered at the race ground's starts and
// the race is announced; it starts when the announcement delay has passed,
// every racer drives the nine legs round the triangle of check points to
// its own finish and is told its race time, and the race is over. Nothing
// of it is reported in the report log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/driving.h"
#include "ai/rules/race_assembly.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/position_search.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "platform/fs.h"
#include "testkit/sim_run.h"

namespace {

constexpr int32_t kRaceRunning = 1;
constexpr int32_t kRaceAnnounced = 2;
constexpr int32_t kRaceOver = 3;

// What a racer was told at its finish, and where it stood then.
struct Finish {
    PlayerId racer;
    int slot = -1;
    int checkPointsPassed = 0;
    double raceTime = 0.0;
    dvector3 at;
};

struct RaceWatch : testkit::SimRunLink {
    std::vector<Finish> finishes;
    int onWorldEvent(PlayerId id, int kind, void* data) override {
        const AI_Player* p = findPlayerRecord(id);
        if (kind == kMessageResult && data && p && p->state == kStateRacing)
            finishes.push_back({id, p->racerSlot, p->checkPointsPassed,
                                static_cast<const RaceResult*>(data)->raceTime, p->coordinates});
        return SimRunLink::onWorldEvent(id, kind, data);
    }
};

dvector3 nodePlace(const std::string& name) {
    const NodeId node = findNodeId(name.c_str());
    return node.isNone() ? dvector3(1e9, 1e9, 1e9) : nodeAt(node).position;
}

bool roadClosedAt(const dvector3& point) {
    LocalRoadParameters rp;
    getRoadParameters(getPositionId(point), rp);
    return rp.laneFlags & kCurveClosedBothWays;
}

int truckKind(const AI_Player& p) {
    return p.truck && !p.truck->model.isNone() ? vehicleModelAt(p.truck->model).vehicleKind : 0;
}

// Runs the game in steps of ten seconds until `done`, at most `limit`
// seconds; whether it came.
bool runUntil(testkit::SimRun& sim, const std::function<bool()>& done, double limit) {
    for (double t = 0.0; t < limit && !done(); t += 10.0) sim.runFor(10.0);
    return done();
}

TEST(SampleWorldRace, FourTruckersWithTractorsRaceToTheirFinishes) {
    testkit::SimStart start;
    auto owned = std::make_unique<RaceWatch>();
    RaceWatch& watch = *owned;
    start.link = std::move(owned);
    testkit::SimRun sim(std::move(start));
    ASSERT_TRUE(sim.started());
    const SimulationState& s = simulationState();

    // Race number 1 closes the gate's first road and keeps its second open.
    EXPECT_EQ(s.raceNumber, 1);
    EXPECT_TRUE(roadClosedAt(kRaceGateOne));
    EXPECT_FALSE(roadClosedAt(kRaceGateTwo));

    ASSERT_TRUE(runUntil(
        sim, [&] { return s.raceState == kRaceAnnounced; }, 900.0));
    ASSERT_EQ(s.racers.size(), 4u);
    const std::vector<PlayerId> racers = s.racers;
    for (size_t slot = 0; slot < racers.size(); ++slot) {
        SCOPED_TRACE(slot);
        const AI_Player& p = playerRecord(racers[slot]);
        EXPECT_EQ(p.kind, kKindAI);
        EXPECT_EQ(truckKind(p), kVehicleTractor);
        EXPECT_EQ(p.state, kStateRacing);
        EXPECT_EQ(p.racerSlot, static_cast<int>(slot));
        EXPECT_TRUE(p.flags & kPlayerWaiting);
        EXPECT_LT(distance(p.coordinates, nodePlace("start1_" + std::to_string(slot + 1))), 1e-6);
    }
    // The driver, far from the gate, is told the minutes to the start.
    EXPECT_GT(s.announcementDelay, 0.0);

    ASSERT_TRUE(runUntil(
        sim, [&] { return s.raceState == kRaceRunning; }, s.announcementDelay + 60.0));
    ASSERT_TRUE(runUntil(
        sim, [&] { return s.raceState == kRaceOver; }, 1800.0));
    EXPECT_TRUE(s.racers.empty());

    ASSERT_EQ(watch.finishes.size(), 4u);
    double fastest = 1e9;
    for (const Finish& f : watch.finishes) {
        SCOPED_TRACE(f.slot);
        // Each racer was among the four, finished at its own slot's
        // finish after the nine legs and the turn to the finish.
        EXPECT_NE(std::find(racers.begin(), racers.end(), f.racer), racers.end());
        EXPECT_EQ(f.checkPointsPassed, 10);
        EXPECT_LT(distance(f.at, nodePlace("finish1_" + std::to_string(f.slot + 1))), 1.0);
        // Nine legs of about 500 m and the way to the finish take a while.
        EXPECT_GT(f.raceTime, 60.0);
        fastest = std::min(fastest, f.raceTime);
        const AI_Player& p = playerRecord(f.racer);
        EXPECT_FALSE(p.flags & kPlayerRacing);
        EXPECT_NE(p.state, kStateRacing);
    }
    EXPECT_LT(fastest, 1800.0);

    const auto log = platform::readFile(kAiReportLog);
    EXPECT_TRUE(!log || log->empty()) << std::string(log->begin(), log->end());
}

}  // namespace
