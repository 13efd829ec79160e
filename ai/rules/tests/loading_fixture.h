// The trading world of the order tests made ready for loading: towns with
// engine numbers 10, 11 and 12, an offer of coal from town A to town B at A's
// offer node, the messages the loading rules show (the formatted ones with
// their number), and a game link that keeps the last delivery report.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "ai/rules/order_loading.h"
#include "ai/rules/tests/order_world_fixture.h"
#include "ai/rules/tests/reporting_link.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_task.h"
#include "ai/world/simulation_state.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

class LoadingTest : public OrderWorldTest {
protected:
    static constexpr QvIndex kTownA{10};
    static constexpr QvIndex kTownB{11};
    static constexpr int kUnloadSlot = 1;

    void SetUp() override {
        OrderWorldTest::SetUp();
        installGameLink(&reporting);
        for (int i = 0; i < 3; ++i) townAt(TownId(i)).engineIndex = QvIndex(10 + i);
        auto& messages = worldTables().messages;
        messages.clear();
        for (auto [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"NEED_A_PETROL_SEMITRAILER", "NEED_A_PETROL_SEMITRAILER"},
                 {"LOAD_AT_AN_OIL_TANK", "LOAD_AT_AN_OIL_TANK"},
                 {"COMPETITOR_ARRIVED", "COMPETITOR_ARRIVED"},
                 {"NOT_ENOUGH_SPACE", "NOT_ENOUGH_SPACE"},
                 {"LOAD_SEIZED", "LOAD_SEIZED"},
                 {"X_INTEGRITY", "X_INTEGRITY %d%%"},
                 {"YOU_MADE", "YOU_MADE %.2f"},
                 {"FORFEIT", "FORFEIT %.0f"}})
            messages.push_back(makePair(schemeKernel(), makeIdentifier(key), makeString(text)));
        offerAt(0, kOfferSlot, kCoal, TownId(1));
        worldRandom().initialize(kWorldSeed);
    }
    void TearDown() override {
        worldTables().messages.clear();
        simulationState() = SimulationState();
        // A task a test scheduled and never ran (a fine due later) would
        // run in the next test of the process, for a player of this one;
        // and a list that ran a task waits for the next cycle's start.
        aiTaskList() = AiTaskList();
        OrderWorldTest::TearDown();
        installGameLink(nullptr);
    }

    TownOrder& offerAt(int town, size_t slot, MerchandiseId goods, TownId destination,
                       double deliveryTime = 100.0) {
        TownNode& n = townAt(TownId(town)).nodes[slot];
        n.order = std::make_unique<TownOrder>();
        n.order->merchandise = goods;
        n.order->destinationTown = destination;
        n.order->expiryTime = aiTime() + 300.0;
        n.order->deliveryTime = deliveryTime;
        return *n.order;
    }
    // A load already carried: `quantity` units of the goods for the town.
    static AI_Order carried(MerchandiseId goods, TownId destination, double quantity,
                            int kind = kOrderFromTown) {
        AI_Order o;
        o.merchandise = goods;
        o.destinationTown = destination;
        o.quantity = quantity;
        o.kind = kind;
        o.price = 1000.0;
        return o;
    }
    // The human driver of this station with a lorry; the game has heard of it.
    AI_Player& liveDriver(VehicleId truck = kLorry, VehicleId trailer = VehicleId()) {
        AI_Player& p = driver("human", truck, trailer);
        p.kind = kKindLive;
        p.messageOpen = 1;
        return p;
    }
    int load(AI_Player& p, QvIndex town, int slot, double quantity, int* orderId = nullptr) {
        int id = -2;
        const int result = loadOrder(p.selfId, town, slot, quantity, id);
        if (orderId) *orderId = id;
        return result;
    }
    // What the fake game was shown, as "pager ..." and "message 9 ..." lines.
    bool shown(const std::string& line) const {
        for (const std::string& c : reporting.calls)
            if (c == line) return true;
        return false;
    }

    ReportingLink reporting;
};
