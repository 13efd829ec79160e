// What the vehicles, the viewer and the helicopters ask of a running game,
// answered by the game itself: a new single game on the sample world,
// headless, in which the arcade choice and the outside view reach the
// truck, the road's zones set the truck's pursuit level, the truck's
// collision verdict is its violation on the overlay, the helicopters hear
// the sound screen's effects volume, the extinguisher puts a fire out and
// another player's finish shows the result screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "effects/weather.h"
#include "game/front_end/game_screens.h"
#include "game/in_game/event_screen_entries.h"
#include "game/in_game/result_screen.h"
#include "game/in_game/sound_screen.h"
#include "game/links/world_event_answers.h"
#include "game/tests/sample_session_fixture.h"
#include "game/world/world_event_screens.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "render/collision_shape.h"
#include "render/node.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "viewer/jump_to_event.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace {

using sample_session::SampleSessionTest;

constexpr int kZonePursuitLevel = 34;
constexpr int kCopterFrames = 100;
constexpr float kDropGap = 0.1f;   // metres between the body's sphere and the floor
constexpr float kDropSpeed = 10;  // metres a second down

// The result screen, and the world events' way to it, as the program's
// front end installs them.
void registerResultScreen() {
    registerInGameScreen(kScreenResult, makeResultScreen);
    installEventScreenEntries();
}

class VehicleAnswersSession : public SampleSessionTest {
protected:
    void TearDown() override {
        SampleSessionTest::TearDown();
        resetWorldEventScreens();
    }
    _Vehicle* truck() { return theViewer ? theViewer->liveVehicle() : nullptr; }
    void zone(int value) {
        TagRecord event;
        event.code = kZoneEvent;
        event.value = value;
        viewerEventCallback(&event, nullptr);
    }
    PlayerId otherPlayer(PlayerId me) {
        for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p))
            if (!(p == me)) return p;
        return noPlayer();
    }
};

// One game, started with the arcade choice and the outside view in the
// settings, answers each question in turn.
TEST_F(VehicleAnswersSession, TheGameAnswersTheTrucksTheViewersAndTheHelicoptersQuestions) {
    setEffectsSetting("arcad=1");
    setEffectsSetting("vmode=on");
    ASSERT_NO_FATAL_FAILURE(startNewGame(registerResultScreen));
    frames(2);
    _Vehicle* v = truck();
    ASSERT_NE(v, nullptr);

    // The arcade choice is the truck's realism, the outside view the
    // viewer's first mode; the single game's start light holds the truck.
    ASSERT_NE(v->physicalModel(), nullptr);
    EXPECT_EQ(v->physicalModel()->cmd.contactModel, 0);
    EXPECT_EQ(theViewer->outside_mode, 1);
    EXPECT_TRUE(viewerLink().startLightRunning());

    // The road's zones set the truck's pursuit level.
    v->pursuitLevel = 3;
    zone(3);
    EXPECT_EQ(v->pursuitLevel, 3);
    zone(2);  // into the calm zone: the chase is off
    EXPECT_EQ(v->pursuitLevel, 0);
    zone(1);  // back into the watched zone straight from the forbidden one
    EXPECT_EQ(v->pursuitLevel, kZonePursuitLevel);
    zone(2);
    EXPECT_EQ(v->pursuitLevel, 0);

    // The collision verdict is the truck's violation on the overlay; a
    // vehicle that is gone has none.
    int kind = -1;
    float value = -1;
    EXPECT_FALSE(viewerLink().vehicleViolation(v, kind, value));
    EXPECT_EQ(kind, 0);
    v->collisionReport.kind = 5;
    v->collisionReport.severity = 2.5f;
    EXPECT_TRUE(viewerLink().vehicleViolation(v, kind, value));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(value, 2.5f);
    EXPECT_FALSE(viewerLink().vehicleViolation(reinterpret_cast<_Vehicle*>(&kind), kind, value));

    // The helicopters hear the sound screen's effects volume and the
    // weather's hour.
    SoundScreen* sounds = soundScreen();
    ASSERT_NE(sounds, nullptr);
    sounds->volumes.effects = 20;
    EXPECT_EQ(copterGameLink().effectsVolumePercent(), 20);
    sounds->volumes.effects = 100;
    EXPECT_EQ(copterGameLink().effectsVolumePercent(), 100);
    const weatherandtime* weather = currentWeather();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(copterGameLink().hourOfDay(), weather->hour);

    // The extinguisher puts the truck's fire out (its "shieldSound" goes
    // to the sound library, which a headless test cannot hear).
    ASSERT_NE(vehicleGlobalNodes.shieldSound, nullptr) << "the sample world has a \"shieldSound\"";
    v->fire.ignite();
    ASSERT_EQ(v->fire.state(), 2);
    v->extinguish(1);
    EXPECT_EQ(v->fire.state(), 4);

    // Another player finished the race first: the game is lost.
    GameLink* link = gameLink();
    ASSERT_NE(link, nullptr);
    const PlayerId me = link->currentPlayerId();
    ASSERT_FALSE(me == noPlayer());
    const PlayerId other = otherPlayer(me);
    ASSERT_FALSE(other == noPlayer()) << "the sample world has computer players";
    EXPECT_EQ(onWorldEvent(other, kEventRaceFinished, nullptr), -1);
    auto* result = dynamic_cast<ResultScreen*>(inGameScreen(kScreenResult));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type(), kResultLostToRival);
    ASSERT_NE(findObject(kTimeOutSound), nullptr) << "the sample world has a \"timeoutSound\"";
    EXPECT_EQ(onWorldEvent(me, kEventTimeOut, nullptr), -1);
}

}  // namespace

namespace {

// A helicopter of the sample world dropped onto the floor under it hears
// from its body, moved by the game, that it touched the floor.
TEST_F(VehicleAnswersSession, AHelicopterDroppedOntoTheFloorHearsItsBodyTouchIt) {
    ASSERT_NO_FATAL_FAILURE(startNewGame(registerResultScreen));
    // The base's helicopter comes with the town's trigger, in the first
    // frames of play.
    _Vehicle* body = nullptr;
    for (int k = 0; k < kCopterFrames && !body; ++k) {
        frames(1);
        for (_Vehicle* v = firstVehicle(); v && !body; v = nextVehicle(v))
            if (v->isHelicopter() && v->helicopter && !v->isReplica) body = v;
    }
    ASSERT_NE(body, nullptr) << "the sample world's Town AA has a helicopter base";
    auto* copter = dynamic_cast<_Helicopter*>(body->helicopter);
    ASSERT_NE(copter, nullptr);
    frames(2);
    EXPECT_EQ(copter->touched, 0) << "the helicopter hovers clear of everything";

    const qvVector at = body->getM().row[3];
    NodeQuery ground;
    ASSERT_TRUE(segment_node_collision(body->queryOwner(), body->getRoom(), at + qvVector(0, 0, 50),
                                       at - qvVector(0, 0, 200), ground));
    // Its body's sphere a little above the floor, falling fast.
    qvMatrix low = body->getM();
    low.row[3].z = ground.hitPoint.z + body->out.clearance1 + kDropGap;
    copter->setPlacement(body->getRoom(), low);
    body->set_Pos(body->getRoom(), low);
    copter->setVelocity(qvVector(0, 0, -kDropSpeed));
    body->set_V(qvVector(0, 0, -kDropSpeed), "a helicopter dropped");
    frames(1);
    EXPECT_EQ(copter->touched, 1);
    EXPECT_GE(body->getM().row[3].z, ground.hitPoint.z) << "the floor held the helicopter";
}

}  // namespace
