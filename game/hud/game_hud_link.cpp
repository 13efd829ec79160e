// The head-up display's questions answered from the running game.
#include "game/hud/game_hud_link.h"

#include <algorithm>
#include <cmath>

#include "ai/rules/order_info.h"
#include "ai/rules/player_data.h"
#include "ai/rules/present_taking.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "engine/game_clock.h"
#include "game/app/game_hooks.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/front_end_hooks.h"
#include "game/network/game_messages.h"
#include "game/session/game_session.h"
#include "game/world/event_state.h"
#include "game/world/world_event_screens.h"
#include "physics/car_v.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/input_state.h"
#include "viewer/viewer.h"

namespace {

// The orders the board counts are the player's loads.
constexpr int kMostOrders = 64;
// The board's race indicator has a glyph for each of a race's four slots.
constexpr int kRaceIndicatorTypes = 4;

PlayerId livePlayer() {
    const PlayerId p = gameLink() ? gameLink()->currentPlayerId() : noPlayer();
    return findPlayerRecord(p) ? p : noPlayer();
}

}  // namespace

GameHudLink& gameHudLink() {
    static GameHudLink link;
    return link;
}

double GameHudLink::gameTimeMs() {
    return gameTime();
}

double GameHudLink::worldClock() {
    return worldTime();
}

double GameHudLink::worldTime() {
    GameLink* link = gameLink();
    return link ? link->roomClock() : 0.0;
}

int GameHudLink::worldFrameCount() {
    GameLink* link = gameLink();
    TaskManager* tasks = link ? link->roomTaskManager() : nullptr;
    return tasks ? tasks->frameCounter() : 0;
}

int GameHudLink::networkWorldKind() {
    const GameHooks& hooks = gameHooks();
    // The host page's world, which the ball world's board, score panel
    // and result table tell apart from the first two.
    return hooks.networkGame && hooks.networkGame() ? ::networkWorldKind() : -1;
}

HudTruck GameHudLink::truck() {
    HudTruck t;
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    if (!vehicle) return t;
    t.present = true;
    t.kind = vehicle->kind();
    if (t.kind == 1) t.trailerCoupled = static_cast<_VEH_Tractor*>(vehicle)->coupledSemiTrailer() != nullptr;
    t.matrix = vehicle->getM();
    t.speed = vehicle->speed;
    // A copy driven by its record (a replay's truck, another station's) has
    // no physical model: its record's readouts give the engine and gear.
    t.engineSpeed = vehicle->readouts.engineSpeed;
    t.gear = vehicle->readouts.gear;
    if (_Car_V* model = vehicle->physicalModel()) {
        t.physical = true;
        t.speed = std::fabs(model->shownVel);
        t.gear = model->shownGear;
        t.automatic = model->T.autoGear != 0;
        t.engineSpeed = model->shownTach;
        t.fuelState = model->tech[TS_FUEL].state();
        for (int i = 0; i < 7; ++i) t.techState[i] = model->tech[i].state();
        t.damageLevel = std::clamp(1.0 - model->damageSpeedFactor(), 0.0, 1.0);
        t.damageCounters[0] = model->shownGearBoxDamage;
        t.damageCounters[1] = model->shownSteeringDamage;
        t.tyreDamage = static_cast<unsigned>(model->shownWheelDamage);
    }
    if (vehicle->isReplica) {
        // A copy's model does not run (a replay's truck, another station's
        // truck followed): what its owner's model showed came with its
        // record.
        const VehicleReadouts& r = vehicle->readouts;
        t.speed = std::fabs(r.speed);
        t.gear = r.gear;
        t.engineSpeed = r.engineSpeed;
        t.fuelState = r.fuel;
        t.damageCounters[0] = r.gearBoxDamage;
        t.damageCounters[1] = r.steeringDamage;
    }
    return t;
}

HudPlayer GameHudLink::player() {
    HudPlayer p;
    // The race world's compass follows the world events' check points.
    p.lastCheckPoint = worldEventState().lastCheckPoint;
    const PlayerId id = livePlayer();
    if (id == noPlayer()) return p;
    GetPlayerData d;
    getPlayerData(id, d);
    p.attached = true;
    p.flags = static_cast<int>(d.flags);
    p.competing = (d.flags & kPlayerRacing) != 0;
    p.place = p.competing ? d.competitionPlace : -1;
    p.racers = d.fieldSize;
    p.raceTime = d.raceTime;
    p.orderTime = d.timeLeft;
    if (p.competing) {
        // The glyph of the racer's start slot (four to a race); how far the
        // truck strays beyond its road's edge makes it blink and warn.
        const AI_Player* record = findPlayerRecord(id);
        const int slot = record ? record->racerSlot : -1;
        p.indicator = slot >= 0 && slot < kRaceIndicatorTypes ? slot + 1 : 0;
        p.raceProximity = roadEdgeDistance;
    }
    for (int i = 0; i < kMostOrders; ++i) {
        OrderInfo order;
        if (getOrderInfo(id, i, order) != 0 || !order.valid) break;
        ++p.orders;
    }
    return p;
}

void GameHudLink::looseSemitrailer() {
    if (const PlayerId id = livePlayer(); !(id == noPlayer())) ::looseSemitrailer(id);
}

const char* GameHudLink::driverName() {
    const auto& hooks = frontEndHooks();
    return hooks.driverName ? hooks.driverName() : "";
}

void GameHudLink::announceStation() {
    announceStationJoined();
}

bool GameHudLink::serviceScreenActive() {
    return worldEventScreens().serviceScreenActive();
}

void GameHudLink::playSound(const char* name, float left, float right, bool looped) {
    auto* sound = static_cast<SoundSource*>(findObject(name));
    if (!sound) return;
    if (looped)
        sound->playLooped(left, right, 0);
    else
        sound->play(left, right);
}

void GameHudLink::clearInput() {
    clearInputState(inputState);
}

void GameHudLink::playMovie(const char* name, int mode) {
    ::playMovie(name, mode);
}

void GameHudLink::truckSlots(double slots[16]) {
    // The levels of the player's truck record: 0 where nothing is fitted.
    Equipment record{};
    if (const PlayerId id = livePlayer(); !(id == noPlayer())) getTruckEquipment(id, record);
    for (int i = 0; i < 16; ++i) slots[i] = i < static_cast<int>(record.size()) ? record[i].level : 0.0;
}

void GameHudLink::speedCameraFigures(int& limit, int& speed) {
    const WorldEventState& state = worldEventState();
    limit = state.speedCameraLimit;
    speed = state.speedCameraKmh;
}
