// The small trading world with players: identities of every role, the
// models given player kinds (the car drives traffic and police, the lorry
// and the tractor are truckers' with the semitrailer as their
// combination) and the pools the players take them from.
#pragma once

#include <memory>
#include <string>

#include "ai/rules/hiring.h"
#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_company.h"
#include "ai/world/simulation_state.h"

class PlayersWorldTest : public OrderWorldTest {
protected:
    void SetUp() override {
        OrderWorldTest::SetUp();
        WorldTables& t = worldTables();
        t.vehicleModels[size_t(kCar.value)]->playerKind = kKindDumb;
        t.vehicleModels[size_t(kLorry.value)]->playerKind = kKindAI;
        t.vehicleModels[size_t(kLorry.value)]->price = 10240.0;  // a hire fee of 10
        t.vehicleModels[size_t(kTractor.value)]->playerKind = kKindAI;
        t.vehicleModels[size_t(kTractor.value)]->combinations = {kTrailer};
        for (int role : {kRoleTrucker, kRoleTrucker, kRoleTrucker, kRolePolice, kRoleMafia}) {
            auto identity = std::make_unique<IdentityRecord>();
            identity->role = role;
            identity->personName = "person " + std::to_string(t.identities.size());
            t.identities.push_back(std::move(identity));
        }
        for (int i = 0; i < 4; ++i) vehicleTech[i].fuelConsumption = 0.5f * float(i + 1);
        SimulationState& s = simulationState();
        s.vehiclePools[kKindAI] = {kLorry, kTractor};
        s.vehiclePools[kKindDumb] = {kCar, kLorry};
        s.vehiclePools[kKindDealer] = {kCar};
        cycleTimes().previous = aiTime();
    }
    void TearDown() override {
        worldTables().identities.clear();
        aiStartState() = AiStartState();
        OrderWorldTest::TearDown();
    }
    // The boss, given a licence and the money, hires the driver.
    static void hire(AI_Player& boss, AI_Player& hired) {
        boss.licences = {1e9};
        boss.money = 1e6;
        ASSERT_EQ(playerHire(boss.selfId, hired.selfId), 0);
    }
    // Moves the clock by dt as a cycle would see it.
    void stepClock(double dt) {
        cycleTimes().previous = aiTime();
        setAiTime(aiTime() + dt);
    }
};
