// The neighbour talk's vehicle picker with a dealer of the running
// simulation: the picker passes over the models the dealer does not sell,
// shows the dealer's own offer, and OK orders it through the simulation,
// which takes the price and stands the vehicle in the delivery yard.
#include <gtest/gtest.h>

#include <memory>

#include "ai/rules/dealers.h"
#include "ai/rules/parking_places.h"
#include "ai/rules/tests/dealer_fixture.h"
#include "ai/rules/vehicle_orders.h"
#include "ai/world/parking_records.h"
#include "engine/button.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/talk_screen.h"
#include "game/tests/screen_fixture.h"
#include "game/tests/simulation_talk_link.h"
#include "scheme/scheme_string.h"

namespace {

// The picker's Volvo tractor in its first colour.
constexpr int kVolvo = 11;

class TalkDealerTest : public DealersTest {
protected:
    void SetUp() override {
        DealersTest::SetUp();
        setPictureLookup(screens::lookUp);
        screens::pictures().clear();
        screens::pictures()["m_16\\BackF5nei.msk"] = {300, 400};
        screens::pictures()["m_16\\BackF5tru.msk"] = {280, 420};
        app = std::make_unique<screens::App>();
        installTalkLink(&link);

        // The dealer at t0 sells the lorry model under the picker's name;
        // the delivery yard at t3 lies beyond 500 m of it.
        worldTables().vehicleModels[size_t(kLorry.value)]->id = makeIdentifier(volvo().c_str());
        AI_Parking& shop = place({"t0"});
        shop.slots[0].assortment = {kLorry};
        AI_Parking& yard = place({"t3"}, kSlotDeliveryPoint);
        yard.slots[0].locationName = "the yard";
        yard.referencePoint = nodeAt(node("t3")).position;
        category(kSaleNew).wanted = 1;
        stockDealers(0.0);
        assignParkingNodes();
        dealer = dealers().at(0);
        dealer->coordinates = dvector3(-1000.0, 0.0, 0.0);
        AI_Player& me = livePlayer(0.0);
        me.money = 5000.0;
        link.player = me.selfId;
    }
    void TearDown() override {
        screen.reset();
        installTalkLink(nullptr);
        app.reset();
        setPictureLookup(nullptr);
        DealersTest::TearDown();
    }
    static std::string volvo() { return pickerModelName(kVolvo, 0); }
    AI_Player& me() { return playerRecord(link.player); }
    void frame(double ms = 20) {
        link.clock += ms;
        screen->execute();
    }

    talk::SimulationTalkLink link;
    std::unique_ptr<screens::App> app;
    std::unique_ptr<TalkScreen> screen;
    AI_Player* dealer = nullptr;
};

TEST_F(TalkDealerTest, ThePickerShowsTheDealersModelAndOkOrdersIt) {
    VehicleDelivery expected;
    ASSERT_EQ(prepareVehicleDelivery(me().selfId, dealer->selfId, volvo().c_str(), expected),
              kOrderDelivered);

    screen = std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kTalkNeighbour);
    screen->openWith(dealer->selfId);
    frame(kTalkShowMs);
    ASSERT_EQ(screen->state(), kTalkAsking);
    // A dealer deals with the player: the vehicle question is open.
    ASSERT_FALSE(screen->questionButton(kTalkNeighbourVehicleQuestion)->disabled);
    screen->onScreenCommand(kTalkNeighbourVehicleQuestion);
    frame();
    frame();
    ASSERT_EQ(screen->state(), kTalkOffer);
    frame();
    EXPECT_TRUE(screen->offerShown());
    EXPECT_EQ(screen->model(), kVolvo);
    EXPECT_EQ(screen->colour(), 0);

    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(screen->state(), kTalkAsking);
    EXPECT_DOUBLE_EQ(me().money, 5000.0 - expected.price);
    const ParkingSlot& delivered = worldTables().parkings[1]->slots[0];
    ASSERT_NE(delivered.occupant, noPlayer());
    EXPECT_EQ(playerRecord(delivered.occupant).truck->model, kLorry);
}

TEST_F(TalkDealerTest, InAnotherColourTheDealerSellsNothingAndOkDoesNothing) {
    screen = std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kTalkNeighbour);
    screen->openWith(dealer->selfId);
    frame(kTalkShowMs);
    screen->onScreenCommand(kTalkNeighbourVehicleQuestion);
    frame();
    frame();
    ASSERT_EQ(screen->state(), kTalkOffer);
    screen->onScreenCommand(kTalkNextColour);
    frame();
    EXPECT_FALSE(screen->offerShown());
    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(me().money, 5000.0);
    EXPECT_EQ(worldTables().parkings[1]->slots[0].occupant, noPlayer());
    screen->onScreenCommand(kTalkCancel);
    EXPECT_EQ(screen->state(), kTalkAsking);
}

}  // namespace
