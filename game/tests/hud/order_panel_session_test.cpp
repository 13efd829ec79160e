// The order panel of a town's loading place in a new single game on the
// sample world, headless, for the trucks a driver may start in: every
// network game's lorry make carries goods and the panel offers the load and
// its pay; a truck that cannot carry the goods (a tractor without its
// semitrailer, the tractor make among them) is told so in place of a job
// that pays nothing. A driver who
// starts in a network game's make drives a truck with a load room, and the
// buy key at the loading place puts the offer aboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "ai/world/goods_records.h"
#include "ai/world/player_list.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/world_registries.h"
#include "game/hud/info_task.h"
#include "game/links/viewer_wiring.h"
#include "game/tests/sample_session_fixture.h"
#include "game/world/event_state.h"
#include "platform/window_messages.h"
#include "testkit/network_trucks.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace {

using sample_session::SampleSessionTest;

constexpr int kTownLoadingPlace = 17;
constexpr int kPayLineY = 612, kMassLineY = 652, kVolumeLineY = 672;

class OrderPanelSession : public SampleSessionTest {
protected:
    // A town's offer of goods that are not fuel (any dry truck takes them).
    InfoPanelEvent dryOffer() {
        const auto& goods = worldTables().merchandise;
        for (const auto& town : worldTables().towns)
            for (size_t n = 1; n < town->nodes.size(); ++n) {
                const TownOrder* offer = town->nodes[n].order.get();
                if (!offer || offer->merchandise.isNone()) continue;
                if (goods[static_cast<size_t>(offer->merchandise.value)]->flags & kMerchandiseFuel) continue;
                return {kTownLoadingPlace, town->engineIndex.value * 100 + static_cast<int>(n)};
            }
        return {};
    }

    // The live player's truck becomes the model, without a semitrailer.
    void driveAlone(const char* model) {
        AI_Player& p = playerRecord(getLivePlayer());
        const VehicleId id = findVehicleModel(model);
        ASSERT_FALSE(id.isNone()) << model;
        p.truck->model = id;
        p.semitrailer.reset();
    }

    static std::string lineAt(const InfoPanel& panel, int y, bool* warning = nullptr) {
        for (const InfoLine& line : panel.lines)
            if (line.y == y) {
                if (warning) *warning = line.warningFont;
                return line.text;
            }
        return "";
    }
};

TEST_F(OrderPanelSession, EveryNetworkMakeCarriesAndATractorAloneIsToldItHasNoRoom) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    const InfoPanelEvent offer = dryOffer();
    ASSERT_EQ(offer.eventType, kTownLoadingPlace) << "a town of the sample world offers dry goods";
    GameInfoPanelData data;

    std::vector<std::string> trucks, tractors;
    for (const testkit::NetworkTruckMake& make : testkit::networkTruckMakes())
        (make.tractor ? tractors : trucks)
            .push_back(make.model + std::to_string(testkit::kNetworkTruckColours));
    ASSERT_FALSE(trucks.empty());
    for (const std::string& truck : trucks) {
        ASSERT_NO_FATAL_FAILURE(driveAlone(truck.c_str()));
        const InfoPanel panel = layoutInfoPanel(offer, data);
        bool warning = true;
        const std::string pay = lineAt(panel, kPayLineY, &warning);
        ASSERT_FALSE(pay.empty()) << truck;
        EXPECT_EQ(pay[0], '$') << truck << ": " << pay;
        EXPECT_GT(std::atoi(pay.c_str() + 1), 0) << truck << ": " << pay;
        EXPECT_FALSE(warning) << truck;
        // The load it would take: within both its mass and its volume.
        OrderInfo info;
        ASSERT_TRUE(data.order(offer.eventValue / 100, offer.eventValue % 100, info));
        EXPECT_GT(info.mass, 0) << truck;
        EXPECT_GT(info.volume, 0) << truck;
    }

    // A tractor of the computer truckers, and the network game's tractor
    // make, without a semitrailer: no room.
    tractors.push_back("RENAULT_L");
    for (const std::string& tractor : tractors) {
        ASSERT_NO_FATAL_FAILURE(driveAlone(tractor.c_str()));
        const InfoPanel alone = layoutInfoPanel(offer, data);
        bool warning = false;
        EXPECT_EQ(lineAt(alone, kPayLineY, &warning), "Not enough space") << tractor;
        EXPECT_TRUE(warning) << tractor;
        EXPECT_EQ(lineAt(alone, kMassLineY), "") << tractor;
        EXPECT_EQ(lineAt(alone, kVolumeLineY), "") << tractor;
    }
}

// The new game's driver starts in a network game's make (the Volvo in its
// second colour) at the loading place of the world's first town.
class NetworkMakeSession : public OrderPanelSession {
protected:
    testkit::SimWorldLiveTruck liveTruck() const override {
        return {testkit::networkTruckTechName(testkit::networkTruckMakes()[kVolvo]), 2};
    }
    static constexpr int kVolvo = 3;
    // Frames the buy key is held at most: the truck settles in the zone.
    static constexpr int kBuyFrames = 100;
};

TEST_F(NetworkMakeSession, TheTruckHasALoadRoomAndTheBuyKeyPutsTheOfferAboard) {
    // The viewer's keys reach the game as the program wires them.
    installViewerWiring();
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(2);
    _Vehicle* truck = theViewer ? theViewer->liveVehicle() : nullptr;
    ASSERT_NE(truck, nullptr);
    EXPECT_GT(truck->payloadLimit(), 0.0f);
    EXPECT_GT(truck->volumeLimit(), 0.0f);
    EXPECT_EQ(truck->loadMass(), 0.0f);

    const PlayerId player = getLivePlayer();
    OrderInfo load;
    // The buy key held: the keyboard repeats its press while it is down.
    for (int k = 0; k < kBuyFrames && getOrderInfo(player, 0, load) != 0; ++k) {
        sample_session::pressKey(static_cast<int>(platform::kVkAdd));
        frames(1);
    }
    ASSERT_EQ(getOrderInfo(player, 0, load), 0) << "the buy key loaded nothing\n" << warnings();
    EXPECT_GT(load.quantity, 0);
    EXPECT_GT(load.payment, 0);
    // The truck the game drives carries it, within its room.
    EXPECT_GT(truck->loadMass(), 0.0f);
    EXPECT_LE(truck->loadMass(), truck->payloadLimit());
}

}  // namespace
