// The truck state panel (F3) in a new single game on the sample world,
// headless: with a load taken at a town's loading place, its load mass and
// load volume bars show the load against the truck's capacities; the cash
// figure on its white bar is drawn dark there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ai/rules/order_info.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/player_data.h"
#include "ai/world/goods_records.h"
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

    // The first offer of a town that fits the truck.
    double quantity = 0;
    int taken = -1;
    for (const auto& town : worldTables().towns) {
        for (size_t n = 1; n < town->nodes.size() && taken < 0; ++n) {
            if (!town->nodes[n].order) continue;
            quantity = 10.0;
            int id = -1;
            if (loadOrder(player, town->engineIndex, static_cast<int>(n), quantity, id) == 0 && quantity > 0)
                taken = id;
        }
        if (taken >= 0) break;
    }
    ASSERT_GE(taken, 0) << "no town's offer fits the player's truck";

    GetPlayerData d;
    getPlayerData(player, d);
    ASSERT_GT(d.massCapacity, 0);
    ASSERT_GT(d.volumeCapacity, 0);
    OrderInfo load;
    ASSERT_EQ(getOrderInfo(player, 0, load), 0);
    ASSERT_EQ(getOrderInfo(player, 1, load), kNoSuchOrder);
    ASSERT_EQ(getOrderInfo(player, 0, load), 0);
    const MerchandiseRecord& goods = *worldTables().merchandise[static_cast<size_t>(load.merchandise)];
    const int mass = static_cast<int>(load.quantity * goods.massPerUnit * 76 / d.massCapacity);
    const int volume = static_cast<int>(load.quantity * goods.volumePerUnit * 76 / d.volumeCapacity);
    ASSERT_GT(mass + volume, 0);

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
