// The trading world with players made ready for races and competitions:
// the messages the contest rules show (each text its own key, the
// formatted ones with their number), the world generator seeded, and the
// contest globals back at their defaults after each test.
#pragma once

#include <string>

#include "ai/rules/tests/players_fixture.h"
#include "ai/rules/tests/reporting_link.h"
#include "ai/world/message_tables.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/message_fixture.h"

class ContestTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        installGameLink(&reporting);
        useKeysAsMessages({"COMPETITOR_ARRIVED", "DISQUALIFIED", "ORDER_LOST", "YOU_MADE"});
        // The numbered keys, by the number of players ahead.
        for (int n = 0; n < 10; ++n) {
            addMessage(placeKey("YOU_ARE_", n).c_str(), "YOU_ARE %d");
            addMessage(placeKey("YOU_CAME_", n).c_str(), "YOU_CAME %d");
        }
        addMessage("YOU_MADE", "YOU_MADE %.2f");
        addMessage("RACES_TO_TAKE_PLACE_IN", "RACE IN %.0f");
        addMessage("X_DAMAGED", "DAMAGED %.0f%%");
        addMessage("FORFEIT", "FORFEIT %.0f");
        worldRandom().initialize(kWorldSeed);
        simulationState() = SimulationState();
    }
    void TearDown() override {
        worldTables().messages.clear();
        simulationState() = SimulationState();
        PlayersWorldTest::TearDown();
        installGameLink(nullptr);
    }
    static void addMessage(const char* key, const char* text) {
        worldTables().messages.insert(worldTables().messages.begin(),
                                      makePair(schemeKernel(), makeIdentifier(key), makeString(text)));
    }
    // The human driver of this station with a lorry; the game has heard of
    // it.
    AI_Player& liveDriver(VehicleId truck = kLorry) {
        AI_Player& p = driver("human", truck);
        p.kind = kKindLive;
        p.messageOpen = 1;
        return p;
    }
    // A computer trucker the game has heard of.
    AI_Player& rival(const char* name, VehicleId truck = kLorry) {
        AI_Player& p = driver(name, truck);
        p.messageOpen = 1;
        return p;
    }
    // Whether the fake game was shown that line ("pager ...", "message 9 ...").
    bool shown(const std::string& line) const {
        for (const std::string& c : reporting.calls)
            if (c == line) return true;
        return false;
    }
    int countShown(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : reporting.calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    ReportingLink reporting;
};
