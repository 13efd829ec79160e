// The in-game talks and the take-over in a new single game on the sample
// world: the neighbour's tow through the game's own tow target, the
// picker with the sample dealer (who sells none of the picker's models),
// the change into an employed driver's truck, and the road view switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "engine/anm_registry.h"
#include "engine/button.h"
#include "game/in_game/talk_kinds.h"
#include "game/in_game/talk_screen.h"
#include "game/in_game/tow_service.h"
#include "game/in_game/vehicle_takeover.h"
#include "game/tests/sample_session_fixture.h"
#include "game/tests/simulation_talk_link.h"
#include "game/wiring/player_session_wiring.h"
#include "game/world/game_world.h"
#include "physics/car_tech.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/viewer.h"

namespace {

class MenusSessionDemoTest : public sample_session::SampleSessionTest {
protected:
    void TearDown() override {
        screen.reset();
        installTalkLink(nullptr);
        SampleSessionTest::TearDown();
    }
    PlayerId me() { return gameLink()->currentPlayerId(); }
    // The first player of the kind the simulation placed (with a truck
    // object when `withTruck`).
    PlayerId firstOfKind(int kind, bool withTruck) {
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
            const AI_Player& p = playerRecord(id);
            if (p.kind == kind && (!withTruck || (p.truck && p.qvId >= 0))) return id;
        }
        return noPlayer();
    }
    void talkFrame(double ms = 20) {
        link.clock += ms;
        screen->execute();
    }
    void openTalk(PlayerId partner) {
        installTalkLink(&link);
        screen = std::make_unique<TalkScreen>(app->baseView, SurfaceRect{0, 0, 799, 599}, kTalkNeighbour);
        screen->openWith(partner);
        talkFrame(kTalkShowMs);
        ASSERT_EQ(screen->state(), kTalkAsking);
    }
    // Asked, and through the player's question and the partner's answer.
    void ask(int question) {
        screen->onScreenCommand(question);
        talkFrame();
        talkFrame();
    }
    AnmObject* object(int id) { return app->world()->anmRegistry()->getObject(id); }

    talk::SimulationTalkLink link;
    std::unique_ptr<TalkScreen> screen;
};

// The sample world's first dealer is a man: he tows when the draw at an
// opening lets him (a woman or a competing partner never does).
TEST_F(MenusSessionDemoTest, TheNeighboursTowAndTheDealersPicker) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    // Off unless the settings switch it on.
    EXPECT_FALSE(vehicleGameLink().roadViewOn());
    frames(20);
    const PlayerId dealer = firstOfKind(kKindDealer, false);
    ASSERT_NE(dealer, noPlayer());
    TowTarget* truck = gameTowTarget();
    ASSERT_NE(truck, nullptr);
    const double cash = truck->money();
    const double cost = towCost(*truck, kTalkTowBase);
    ASSERT_GT(cash, cost);

    // Whether the partner will tow is drawn at each opening (a man asking
    // is refused half the time): a refusal takes nothing.
    ASSERT_NO_FATAL_FAILURE(openTalk(dealer));
    ASSERT_FALSE(screen->questionButton(kTalkNeighbourTowQuestion)->disabled);
    for (int openings = 1; screen->refuses(kTalkNeighbourTowQuestion) && openings < 30; ++openings) {
        ask(kTalkNeighbourTowQuestion);
        EXPECT_EQ(screen->state(), kTalkRefusal);
        EXPECT_DOUBLE_EQ(gameTowTarget()->money(), cash);
        screen->leave();
        ASSERT_NO_FATAL_FAILURE(openTalk(dealer));
    }
    ASSERT_FALSE(screen->refuses(kTalkNeighbourTowQuestion));
    ask(kTalkNeighbourTowQuestion);
    EXPECT_DOUBLE_EQ(screen->price(), cost);
    ASSERT_EQ(screen->state(), kTalkPrice);
    screen->onScreenCommand(kTalkOk);
    ASSERT_NE(gameTowTarget(), nullptr);
    EXPECT_DOUBLE_EQ(gameTowTarget()->money(), cash - cost);
    EXPECT_EQ(screen->state(), kTalkAsking);

    // The sample dealer sells the sample world's models only: the picker
    // shows none, OK buys nothing, Cancel goes back to the questions.
    ASSERT_FALSE(screen->questionButton(kTalkNeighbourVehicleQuestion)->disabled);
    ask(kTalkNeighbourVehicleQuestion);
    ASSERT_EQ(screen->state(), kTalkOffer);
    talkFrame();
    EXPECT_FALSE(screen->offerShown());
    screen->onScreenCommand(kTalkOk);
    EXPECT_EQ(screen->state(), kTalkOffer);
    EXPECT_DOUBLE_EQ(gameTowTarget()->money(), cash - cost);
    screen->onScreenCommand(kTalkCancel);
    EXPECT_EQ(screen->state(), kTalkAsking);
    screen->leave();
    frames(5);
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

TEST_F(MenusSessionDemoTest, ThePlayerTakesOverADriversTruck) {
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    frames(20);
    const PlayerId player = me();
    const PlayerId driver = firstOfKind(kKindAI, true);
    ASSERT_NE(driver, noPlayer());
    const int oldTruck = localPlayerTruckId();
    const int newTruck = playerRecord(driver).qvId;
    ASSERT_GE(oldTruck, 0);
    ASSERT_NE(newTruck, oldTruck);
    ASSERT_NE(playerVehicle(), nullptr);

    ASSERT_TRUE(takeOverDriverVehicle(player, driver));
    // The simulation swapped the two players' trucks; the world follows.
    EXPECT_EQ(playerRecord(player).qvId, newTruck);
    EXPECT_EQ(playerRecord(driver).qvId, oldTruck);
    EXPECT_EQ(localPlayerTruckId(), newTruck);
    _Vehicle* vehicle = playerVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->player, player);
    ASSERT_NE(theViewer, nullptr);
    EXPECT_EQ(theViewer->liveVehicle(), vehicle);
    // The old truck is the driver's now, brought in only on request.
    AnmObject* old = object(oldTruck);
    ASSERT_NE(old, nullptr);
    AnmObjRecord record;
    ASSERT_TRUE(loadAnmObjRecord(*old, vehicleCount, &record));
    EXPECT_EQ(record.player, driver);
    EXPECT_NE(old->flags & AnmObject::kLoadOnRequest, 0);
    EXPECT_EQ(object(newTruck)->flags & AnmObject::kLoadOnRequest, 0);

    // The game runs on in the new truck; the session's steps that load the
    // player's truck find it.
    frames(20);
    EXPECT_EQ(playerVehicle(), vehicle);
    EXPECT_EQ(theViewer->liveVehicle(), vehicle);
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

TEST_F(MenusSessionDemoTest, TheRoadViewIsDrawnWhenTheSettingsSwitchItOn) {
    ASSERT_NO_FATAL_FAILURE(setEffectsSetting("roadview=on"));
    ASSERT_NO_FATAL_FAILURE(startNewGame());
    EXPECT_TRUE(vehicleGameLink().roadViewOn());
    // The plan is drawn over the running world each frame.
    frames(20);
    EXPECT_EQ(warnings().find("FATAL"), std::string::npos) << warnings();
}

}  // namespace
