// The cargo scanner in a new single game on the sample world, headless:
// bought as the service screen buys it, it lets the info panel of a town's
// loading place show a disguised offer's real goods every other second (in
// the warning font) and the goods the offer shows in between, as the game
// answers the panel's questions (the simulation's offer for the current
// player, the truck's record and the world's clock).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/world/goods_records.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/town_records.h"
#include "ai/world/world_registries.h"
#include "game/hud/info_task.h"
#include "game/tests/sample_session_fixture.h"
#include "game/world/event_state.h"

namespace scanner_panel_session_test {

using sample_session::SampleSessionTest;

constexpr int kTownLoadingPlace = 17;
constexpr int kGoodsLineY = 572;

class ScannerPanelSession : public SampleSessionTest {};

// The goods line of the panel laid out for the event; an empty text
// without one.
InfoLine goodsLine(const InfoPanelEvent& event, InfoPanelData& data) {
    for (const InfoLine& line : layoutInfoPanel(event, data).lines)
        if (line.y == kGoodsLineY) return line;
    return {};
}

TEST_F(ScannerPanelSession, TheScannerShowsADisguisedOffersGoodsEveryOtherSecond) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    // An offer of a town, disguised as the simulation disguises one (its
    // real goods illegal, the goods it shows legal): the sample world's
    // towns make such offers once the player's share of the trade is
    // above a quarter.
    int illegal = -1;
    const auto& goods = worldTables().merchandise;
    for (size_t i = 0; i < goods.size() && illegal < 0; ++i)
        if (goods[i]->flags & kMerchandiseIllegal) illegal = static_cast<int>(i);
    ASSERT_GE(illegal, 0) << "the sample world trades illegal goods";
    int townIndex = -1, order = -1;
    std::string shown;
    for (const auto& town : worldTables().towns) {
        for (size_t n = 1; n < town->nodes.size() && order < 0; ++n) {
            TownOrder* offer = town->nodes[n].order.get();
            if (!offer || offer->merchandise.value == illegal) continue;
            shown = goods[static_cast<size_t>(offer->merchandise.value)]->displayName;
            offer->coverMerchandise = offer->merchandise;
            offer->hiddenMerchandise = MerchandiseId(illegal);
            offer->merchandise = MerchandiseId(illegal);
            townIndex = town->engineIndex.value;
            order = static_cast<int>(n);
        }
        if (order >= 0) break;
    }
    ASSERT_GE(order, 0) << "a town of the sample world has an offer";
    const std::string real = goods[static_cast<size_t>(illegal)]->displayName;
    const InfoPanelEvent atTheLoadingPlace{kTownLoadingPlace, townIndex * 100 + order};
    GameInfoPanelData data;

    // Without the scanner the panel shows only the goods the offer shows.
    for (int second = 0; second < 2; ++second) {
        const InfoLine line = goodsLine(atTheLoadingPlace, data);
        EXPECT_EQ(line.text, shown);
        EXPECT_FALSE(line.warningFont);
        const double start = data.seconds();
        while (std::floor(data.seconds()) == std::floor(start)) frames(1);
    }

    // The scanner bought as the service screen buys it.
    const PlayerId player = getLivePlayer();
    Equipment equipment{};
    ASSERT_EQ(getTruckEquipment(player, equipment), 0);
    equipment[kScannerEntry].level = 1;
    ASSERT_EQ(playerPay(player, equipment), 0);
    ASSERT_TRUE(data.scanner());
    bool sawReal = false, sawShown = false;
    for (int second = 0; second < 3; ++second) {
        const bool odd = static_cast<long>(data.seconds()) % 2 == 1;
        const InfoLine line = goodsLine(atTheLoadingPlace, data);
        EXPECT_EQ(line.text, odd ? real : shown) << "at " << data.seconds() << " s";
        EXPECT_EQ(line.warningFont, odd);
        (odd ? sawReal : sawShown) = true;
        const double start = data.seconds();
        while (std::floor(data.seconds()) == std::floor(start)) frames(1);
    }
    EXPECT_TRUE(sawReal && sawShown);
}

}  // namespace scanner_panel_session_test
