// The small trading world with parking places for the dealer and vehicle
// order rules: dealers drive lorries; the driver stands far away.
#pragma once

#include <memory>
#include <vector>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/parking_records.h"

// Nodes t0..t3 lie 100 m apart along x.
class DealersTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        cycleTimes().livePlayer = dvector3(-10000.0, 0.0, 0.0);
        simulationState().vehiclePools[kKindDealer] = {kLorry};
    }
    void TearDown() override {
        worldTables().parkings.clear();
        PlayersWorldTest::TearDown();
    }
    AI_Parking& place(std::vector<const char*> nodes, uint32_t flags = 0) {
        auto parking = std::make_unique<AI_Parking>();
        for (const char* n : nodes) {
            ParkingSlot slot;
            slot.node = node(n);
            slot.flags = flags;
            parking->slots.push_back(slot);
        }
        worldTables().parkings.push_back(std::move(parking));
        return *worldTables().parkings.back();
    }
    ParkingData& category(int c) { return simulationState().saleCategories[size_t(c)]; }
    std::vector<AI_Player*> dealers() {
        std::vector<AI_Player*> out;
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
            if (playerRecord(id).kind == kKindDealer) out.push_back(&playerRecord(id));
        return out;
    }
};
