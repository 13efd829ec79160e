// The trading world with places for presents: beside the chain t0..t3 (x =
// 0 to 300) the nodes "pos_hidden_a" (699.9 m from the origin) and
// "pos_hidden_b" (700 m), "pos_base_1" and "pos_base_2" near towns A and B,
// "pos_road_1" near town C, "pos_parking_1" and "pos_work_dr_33"; one
// roadside object of each kind and a second semitrailer model, a tanker.
#pragma once

#include <memory>

#include "ai/rules/present_placement.h"
#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"

// Extends the order world with named spur nodes, roadside objects and a tanker, so that presents
// of each class have somewhere to go. A test sets the wanted numbers with setTargets, lets the
// placing code run and reads the outcome through count, presents and firstPresentAt. The lists,
// counts and tables are global, so TearDown empties them before the base fixture takes down its
// own part.
class PresentTest : public OrderWorldTest {
protected:
    // Model ids are also indexes into vehicleModels. The tanker is appended in SetUp, so this id
    // holds only while the base world has exactly four models, 0 to 3.
    static constexpr VehicleId kTankTrailer{4};

    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder b = testkit::RoadNetworkBuilder::chain(4, 100.0, "t");
        const struct {
            const char* name;
            double x, y;
            int joinedTo;
        } spurs[] = {{"pos_hidden_a", 699.9, 0.0, 3},     {"pos_hidden_b", 0.0, 700.0, 0},
                     {"pos_base_1", 0.0, 100.0, 0},       {"pos_base_2", 100.0, 100.0, 1},
                     {"pos_road_1", 300.0, -100.0, 3},    {"pos_parking_1", 0.0, -100.0, 0},
                     {"pos_work_dr_33", 100.0, -100.0, 1}};
        // joinedTo is the index of a chain node, 0 to 3 for t0 to t3, which exist before the spurs
        // are added. "pos_hidden_a", for example, hangs on t3.
        for (const auto& s : spurs) b.road(s.joinedTo, b.node(s.name, {s.x, s.y, 0.0}));
        return b;
    }

    void SetUp() override {
        OrderWorldTest::SetUp();
        auto& kinds = worldTables().entityKinds;
        // The order of pushing matters: tests index entityKinds by position, with the parked car
        // at 0, fuel at 1, the container at 2 and road work at 3.
        for (int kind = kEntityParked; kind <= kEntityRoadwork; ++kind) {
            kinds.push_back(std::make_unique<EntityKind>());
            kinds.back()->entityKind = kind;
            kinds.back()->techIndex = 10 + kind;
            kinds.back()->kindNumber = kind;
        }
        auto tanker = std::make_unique<VehicleModel>();
        tanker->index = kTankTrailer;
        tanker->vehicleKind = kVehicleSemitrailer;
        tanker->techIndex = 3;
        tanker->modelFlags = kModelTanker;
        worldTables().vehicleModels.push_back(std::move(tanker));
        // Seeded after the world is built, so that each test's random picks start from the same
        // state.
        worldRandom().initialize(kWorldSeed);
        // Whatever was reported during the set-up is dropped, so tests can count their own
        // announcements.
        link.calls.clear();
        link.loadingSteps = 0;
    }
    void TearDown() override {
        worldTables().entityKinds.clear();
        presentList().clear();
        aiTaskList().clear();
        // Also resets the targets and the counts per class; counts left over would make the next
        // test's classes look full.
        simulationState() = SimulationState();
        OrderWorldTest::TearDown();
    }

    // The arguments do not follow the order of placing, in which semitrailers and missions come
    // before containers.
    void setTargets(int fuel, int containers, int semitrailers, int missions, int parked) {
        SimulationState& s = simulationState();
        s.fuelPresentTarget = fuel;
        s.containerPresentTarget = containers;
        s.semitrailerPresentTarget = semitrailers;
        s.missionPresentTarget = missions;
        s.parkingPresentTarget = parked;
    }
    int count(PresentClassIndex c) const { return simulationState().presentCounts[c]; }
    // The presents in list order.
    std::vector<PresentRecord*> presents() const {
        std::vector<PresentRecord*> out;
        // The walk hands out const records, so each one is looked up again by its id to get a
        // pointer the tests may write through.
        presentList().forEach(
            [&](PresentId id, const PresentRecord&) { out.push_back(presentList().find(id)); });
        return out;
    }
    PresentId firstPresentAt(const char* nodeName) const {
        PresentId found = noPresent();
        const NodeId n = findNodeByName(nodeName);
        presentList().forEach([&](PresentId id, const PresentRecord& r) {
            // The walk goes on after a match, so the test on found is what keeps the first present
            // in list order.
            if (found == noPresent() && r.node == n) found = id;
        });
        return found;
    }
};
