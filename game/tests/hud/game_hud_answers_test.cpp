// The head-up display's and the info panel's questions as the running game
// answers them: the player's truck record (the board's truck diagram and
// the cargo scanner), the last speed camera's figures, and the police stop
// that lets go of every control.
#include <gtest/gtest.h>

#include <memory>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "game/app/game_hooks.h"
#include "game/app/session_setup.h"
#include "game/front_end/front_end_hooks.h"
#include "game/hud/game_hud_link.h"
#include "game/hud/hud_link.h"
#include "game/hud/info_task.h"
#include "game/session/session_tables.h"
#include "game/world/event_state.h"
#include "testkit/recording_game_link.h"
#include "viewer/input_state.h"

namespace {

class CurrentPlayerLink : public testkit::RecordingGameLink {
public:
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

class GameHudAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        installGameLink(&link);
        installHudLink(nullptr);
        resetAI();
        resetWorldEventState();
        worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
        worldTables().vehicleModels.back()->index = VehicleId(0);
        AI_Player& me = addPlayer("me");
        me.kind = kKindLive;
        me.truck = std::make_unique<VehicleInstance>();
        me.truck->model = VehicleId(0);
        link.current = me.selfId;
    }
    void TearDown() override {
        resetAI();
        resetWorldEventState();
        worldTables().vehicleModels.clear();
        clearInputState(inputState);
        installGameLink(nullptr);
    }
    VehicleInstance& truck() { return *playerRecord(link.current).truck; }

    CurrentPlayerLink link;
};

TEST_F(GameHudAnswersTest, TheTruckSlotsAreTheLevelsOfThePlayersTruckRecord) {
    truck().equipment[kScannerEntry].level = 1;
    truck().equipment[9].level = 2;  // the second tyre variant
    truck().equipment[3].factor = 0.5;
    double slots[16];
    hudLink().truckSlots(slots);
    for (int i = 0; i < 16; ++i) {
        const double expected = i == kScannerEntry ? 1.0 : i == 9 ? 2.0 : 0.0;
        EXPECT_EQ(slots[i], expected) << "entry " << i;
    }
    // Without a player the board shows an empty truck.
    link.current = noPlayer();
    hudLink().truckSlots(slots);
    for (double slot : slots) EXPECT_EQ(slot, 0.0);
}

TEST_F(GameHudAnswersTest, TheCargoScannerIsTheTruckRecordsScanEntry) {
    GameInfoPanelData data;
    EXPECT_FALSE(data.scanner());
    truck().equipment[kScannerEntry].level = 1;
    EXPECT_TRUE(data.scanner());
    link.current = noPlayer();
    EXPECT_FALSE(data.scanner());
}

TEST_F(GameHudAnswersTest, TheSpeedCameraFiguresAreThoseOfTheLastFlash) {
    worldEventState().speedCameraLimit = 55;
    worldEventState().speedCameraKmh = 83;
    int limit = 0, speed = 0;
    hudLink().speedCameraFigures(limit, speed);
    EXPECT_EQ(limit, 55);
    EXPECT_EQ(speed, 83);
}

TEST_F(GameHudAnswersTest, APoliceStopAndTheRacketeersLetGoOfEveryControl) {
    // No player the simulation knows: only the controls and the clips.
    link.current = noPlayer();
    for (int kind : {2, 3}) {
        inputState.controls[38].down = 1;  // the up arrow, held
        inputState.axes[2].value = 0.75f;  // a wheel turned
        policeEvent(kind);
        EXPECT_EQ(inputState.controls[38].down, 0) << "event " << kind;
        EXPECT_EQ(inputState.axes[2].value, 0.0f) << "event " << kind;
    }
}

}  // namespace

// The display tells the host page's worlds apart: the ball world's score
// panel lists the stations by their points, and its board shows no race.
TEST_F(GameHudAnswersTest, TheNetworkWorldIsTheHostPagesChoiceAndNoneInASingleGame) {
    const GameHooks saved = gameHooks();
    const FrontEndHooks savedFrontEnd = frontEndHooks();
    static int chosen = 0;
    FrontEndHooks front = savedFrontEnd;
    front.hostChoices = [](SessionSetup& s) { s.worldKind = chosen; };
    installFrontEndHooks(front);
    static bool network = false;
    gameHooks().networkGame = [] { return network; };
    GameHudLink answers;
    struct Case {
        bool network;
        int world;
        int answer;
    };
    for (const Case& c : {Case{false, kWorldMtb, -1}, Case{true, kWorldMenv, kWorldMenv}, Case{true, 1, 1},
                          Case{true, kWorldMtb, kWorldMtb}}) {
        network = c.network;
        chosen = c.world;
        EXPECT_EQ(answers.networkWorldKind(), c.answer) << c.network << " " << c.world;
    }
    gameHooks() = saved;
    installFrontEndHooks(savedFrontEnd);
}
