// The truck state panel (F3) in a new single game on the sample world,
// headless: with a load taken at a town's loading place, its load mass and
// load volume bars show the load against the truck's capacities; the cash
// figure on its white bar is drawn dark there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ai/rules/player_data.h"
#include "ai/rules/town_orders.h"
#include "ai/world/goods_records.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/town_records.h"
#include "ai/world/world_registries.h"
#include "engine/tests/control_fakes.h"
#include "game/hud/hud_overlays.h"
#include "game/hud/hud_panels.h"
#include "game/tests/sample_session_fixture.h"

namespace {

using sample_session::SampleSessionTest;

class StatePanelSession : public SampleSessionTest {};

// The length of the bar the panel filled from (x, y), 0 when none.
int barFrom(const fakes::RecordingSurface& surface, int x, int y) {
    char start[32];
    std::snprintf(start, sizeof start, "fill %d %d ", x, y);
    for (const std::string& call : surface.calls) {
        if (call.rfind(start, 0) != 0) continue;
        int right = 0, bottom = 0;
        if (std::sscanf(call.c_str() + std::string(start).size(), "%d %d", &right, &bottom) == 2)
            return right - x + 1;
    }
    return 0;
}

TEST_F(StatePanelSession, TheLoadMassAndVolumeBarsShowATakenLoad) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    const PlayerId player = getLivePlayer();
    panelOrigin() = {};
    fakes::RecordingSurface empty;
    drawStatePanel(empty);
    EXPECT_EQ(barFrom(empty, 17, 628), 0);
    EXPECT_EQ(barFrom(empty, 96, 628), 0);

    // A town's offer put aboard as the simulation loads it (the headless
    // game's truck stands without the room the loading point asks for).
    const TownOrder* offer = nullptr;
    int source = -1;
    for (size_t t = 0; t < worldTables().towns.size() && !offer; ++t)
        for (size_t n = 1; n < worldTables().towns[t]->nodes.size() && !offer; ++n)
            if ((offer = worldTables().towns[t]->nodes[n].order.get())) source = static_cast<int>(t);
    ASSERT_NE(offer, nullptr) << "no town of the sample world has an offer";
    AI_Order load;
    initFromTownOrder(load, *offer, TownId(source), PositionId(), 4.0);
    load.quantity = 4.0;
    VehicleInstance* vehicle = requireLoadedVehicle(playerRecord(player));
    ASSERT_NE(vehicle, nullptr);
    vehicle->cargo.push_back(load);

    GetPlayerData d;
    getPlayerData(player, d);
    ASSERT_GT(d.massCapacity, 0);
    const MerchandiseRecord& goods = *worldTables().merchandise[static_cast<size_t>(load.merchandise.value)];
    const int mass = static_cast<int>(load.quantity * goods.massPerUnit * 76 / d.massCapacity);
    const int volume = panelBarLength(load.quantity * goods.volumePerUnit, d.volumeCapacity, 76);
    ASSERT_GT(mass, 0);

    fakes::RecordingSurface loaded;
    drawStatePanel(loaded);
    EXPECT_EQ(barFrom(loaded, 17, 628), mass);
    EXPECT_EQ(barFrom(loaded, 96, 628), volume);

    // The cash bar reaches past the figure's start at x 23: the figure is
    // drawn in the light text colour, then dark up to the bar's end.
    const int cash = panelBarLength(d.money, d.virtualCapital, 158);
    ASSERT_GT(cash, 23 - 17);
    char figure[32];
    std::snprintf(figure, sizeof figure, "'$%d'", static_cast<int>(d.money));
    std::vector<std::string> drawn;
    for (const std::string& call : loaded.calls)
        if (call.rfind("text 23 605 ", 0) == 0 && call.find(figure) != std::string::npos)
            drawn.push_back(call);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0].find(" c0 "), std::string::npos) << drawn[0];
    EXPECT_NE(drawn[1].find(" w" + std::to_string(17 + cash - 23) + " c223 "), std::string::npos) << drawn[1];
}

}  // namespace
