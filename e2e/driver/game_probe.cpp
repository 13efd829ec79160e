// Reads the state an end-to-end run checks; see game_probe.h.
#include "e2e/driver/game_probe.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "ai/rules/order_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/player_list.h"
#include "ai/world/world_registries.h"
#include "effects/room_effects.h"
#include "engine/task_manager.h"
#include "engine/view.h"
#include "game/app/game_options.h"
#include "game/app/still_picture.h"
#include "game/front_end/avi_screen.h"
#include "game/front_end/game_screens.h"
#include "game/front_end/main_menu_screen.h"
#include "game/front_end/popup_screen.h"
#include "game/hud/hud_panels.h"
#include "game/hud/info_task.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/in_game/esc_menu.h"
#include "game/in_game/replay_control_screen.h"
#include "game/in_game/result_screen.h"
#include "game/network/score_counters.h"
#include "game/session/game_session.h"
#include "game/wiring/game_app.h"
#include "game/wiring/player_session_wiring.h"
#include "game/wiring/save_wiring.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "game/world/world_event_services.h"
#include "moving/moving_item_list.h"
#include "moving/ovation_item.h"
#include "net/net_history.h"
#include "net/network_gate.h"
#include "net/system_view.h"
#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

// The names of the front-end pages, in the menu's order.
constexpr const char* kPageNames[kFrontEndPageCount] = {
    "controls", "graphics", "key help", "exit", "records", "multiplayer", "host", "driver", "single",
};

// A stored load count larger than this is not believed.
constexpr int kLoadLimit = 64;

// The in-game screens over the paused game, by name.
struct NamedScreen {
    // The number handed to inGameScreen to get the screen object.
    int screen;
    const char* name;
};
// Scenarios compare these strings exactly (the keys scenario waits on "radio"), so renaming one
// breaks its checks. A screen left out of the table is still reported, but under its C++ type name
// from the end of screenOf.
constexpr NamedScreen kInGameScreenNames[] = {
    {kScreenSave, "save"},     {kScreenLoad, "load"},       {kScreenExitSave, "exit save"},
    {kScreenResult, "result"}, {kScreenConnect, "connect"}, {kScreenSound, "sound"},
    {kScreenWheel, "wheel"},   {kScreenStatus, "status"},   {kScreenRadio, "radio"},
};

// Turns the active view into the name that conditions test. The first match wins, so the order of
// the tests is part of the result: states that override a view come before the view itself.
std::string screenOf(GameApp& app) {
    qvView* active = app.activeView;
    if (!active) return "starting";
    // Tested before the world, so that a world view already active during a load reads "loading"
    // and no wait for "world" ends early.
    if (session().loading) return "loading";
    GameWorld* world = app.world();
    // Being active is not enough: without the shown flag the world falls through to the tests
    // below and inWorld stays false.
    if (world && active == world && (world->flags & kViewShown)) return "world";
    if (escMenu() && active == escMenu()) return "esc menu";
    if (replayPanel() && active == replayPanel()) return "replay panel";
    // The lookup may give null, which is skipped; active is known to be non-null here, so a match
    // is a real screen.
    for (const NamedScreen& named : kInGameScreenNames)
        if (GameScreen* screen = inGameScreen(named.screen); screen && active == screen) return named.name;
    if (MainMenuScreen* menu = mainMenu()) {
        // Until the menu's first showing is done, its video, its pages and the menu itself all
        // read "starting", the same name as having no active view.
        if (!menu->firstShowDone()) return "starting";
        if (active == menu->videoScreen())
            return menu->videoScreen()->mode() == kMovieDemo ? "demo" : "intro";
        // The page number indexes kPageNames directly, so that table must keep the order of the
        // menu's pages.
        for (int page = 0; page < kFrontEndPageCount; ++page)
            if (menu->page(page) && active == menu->page(page))
                return std::string("main menu/") + kPageNames[page];
        if (active == menu) return menu->currentPage ? "main menu/page" : "main menu";
    }
    // Fallback for a view nothing above knows. The text of a type name depends on the compiler, so
    // it serves a failure report and not a comparison.
    return typeid(*active).name();
}

// Leaves the player's fields untouched when there is no live player or its id does not check out;
// hasPlayer tells that case from a player with no cash and no loads.
void readPlayer(GameState& state) {
    const PlayerId player = getLivePlayer();
    if (player == noPlayer() || checkPlayerId(player) == 0) return;
    state.hasPlayer = true;
    state.cash = getPlayerMoney(player);
    OrderInfo info;
    // getOrderInfo answers 0 for an order that exists, so the loads are counted by asking for
    // index 0, 1, 2 and so on until it refuses. With two orders the calls for 0 and 1 succeed, the
    // call for 2 fails and loads ends at 2. The limit ends the loop if no call ever fails.
    while (state.loads < kLoadLimit && getOrderInfo(player, state.loads, info) == 0) {
        if (state.loads == 0) {
            state.firstLoadPayment = info.payment;
            // The game names towns by their engine index, as its loading
            // points do; the simulation's order by its table position.
            const TownId town(info.destinationTown);
            if (town.isValid()) state.firstLoadTown = townAt(town).engineIndex.value;
        }
        ++state.loads;
    }
}

// Needs state.replaying set beforehand, since that decides whether the viewer's vehicle may stand
// in for a missing player's truck. Without either, hasTruck and the other truck fields keep their
// initial values.
void readTruck(GameState& state) {
    _Vehicle* truck = playerVehicle();
    // A replay has no simulation: the truck is the vehicle the viewer
    // follows.
    if (!truck && state.replaying && theViewer) truck = theViewer->liveVehicle();
    if (!truck) return;
    state.hasTruck = true;
    state.truckNetId = truck->objectNetId;
    const qvVector place = truck->getM().row[3];
    state.x = place.x;
    state.y = place.y;
    state.z = place.z;
    state.speed = truck->readouts.speed;
    // The vehicle may have no physical model; the engine, gear and mass figures then keep their
    // initial values though hasTruck is true.
    if (const _Car_V* model = truck->physicalModel()) {
        state.engineState = model->engineState;
        state.gear = model->T.gear;
        state.stepMode = model->stepMode;
        // Any non-zero contact model counts as 1, which is what the keys scenario expects of a
        // simulation game.
        state.realism = model->cmd.contactModel != 0 ? 1.0f : 0.0f;
        state.tach = model->T.tach;
        state.mass = model->mass;
        state.engineTorque = model->tech[TS_ENGINE].value();
    }
    if (const qvNode* room = truck->getRoom(); room && room->getName()) state.room = room->getName();
    const qvVector forward = truck->getM().row[1];
    state.forwardX = forward.x;
    state.forwardY = forward.y;
    // The height part of the truck's own up axis: near 1 when it stands level, about 0 on its
    // side, negative on its roof.
    state.upZ = truck->getM().row[2].z;
    WorldEventServices& services = worldEventServices();
    // The fuel state is taken as the filled share of the tank: at 0.75 of a capacity of 200, 50 is
    // missing.
    state.fuelMissing = (1.0 - services.fuelState()) * services.fuelCapacity();
    state.loadMass = services.loadMass();
    state.maxLoadMass = services.maxLoadMass();
    state.buyRequested = worldEventState().buyRequested != 0;
}

// The vehicles that copy another station's (in a replay: every recorded
// one), and those this station announces.
void readReplicas(GameState& state) {
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        const qvVector place = v->getM().row[3];
        if (!v->isReplica) {
            // An own vehicle with net id 0 is left out of the announced list.
            if (v->objectNetId != 0) {
                const AI_Player* player = findPlayerRecord(v->player);
                // A vehicle whose player has no record is listed with kind -1.
                state.announcedVehicles.push_back({v->objectNetId, v->anmIndex, player ? player->kind : -1,
                                                   v->helicopter != nullptr, place.x, place.y,
                                                   v->getM().row[2].z});
            }
            continue;
        }
        // The count before the increment picks out the first replica, whose place alone goes into
        // replicaX and replicaY; replicaPlaces gets them all.
        if (state.replicas++ == 0) {
            state.replicaX = place.x;
            state.replicaY = place.y;
        }
        const qvMatrix& m = v->getM();
        state.replicaPlaces.push_back({v->objectNetId, place.x, place.y, m.row[1].x, m.row[1].y, m.row[2].z});
    }
}

}  // namespace

// Builds a new state on each call, in an order that matters: the screen name gives inWorld, and
// the world's history gives replaying, before readTruck and readReplicas use them. The frame
// number is the caller's; GameDriver keeps one state per number, the latest read.
GameState readGameState(GameApp& app, long frame) {
    GameState state;
    state.frame = frame;
    state.screen = screenOf(app);
    state.displayWidth = app.width;
    state.displayHeight = app.height;
    state.inWorld = state.screen == "world";
    if (GameWorld* world = app.world()) {
        state.frameStep = world->frameStep;
        state.recording = world->history.recording != 0;
        state.replaying = world->history.playback != 0;
        state.historyFrame = world->history.frameCounter;
        state.replaySpeed = world->history.replaySpeed;
        state.roomFrames = world->tasks().frameCounter();
    }
    readPlayer(state);
    readTruck(state);
    if (state.inWorld || state.replaying) readReplicas(state);
    // The type is taken only while the result screen is the active one, so a result screen that
    // merely exists does not count.
    if (auto* result = dynamic_cast<ResultScreen*>(inGameScreen(kScreenResult));
        result && state.screen == "result")
        state.resultType = result->type();
    // The line is tested too, because assigning a null character pointer to a std::string is
    // undefined.
    if (Pager* pager = currentPager(); pager && pager->displayLine()) state.pagerLine = pager->displayLine();
    if (MessageBanner* banner = currentBanner()) {
        state.bannerType = banner->type();
        state.bannerText = banner->text();
    }
    for (const InfoLine& line : lastDrawnInfoPanel().lines) state.infoPanelLines.push_back(line.text);
    if (MainMenuScreen* menu = mainMenu())
        if (PopupScreen* popup = menu->popup(kPopupMessage); popup && popup->isOpen())
            state.popupMessage = popup->message();
    state.statePanel = panelSwitches().state != 0;
    state.scorePanel = panelSwitches().score != 0;
    // One entry per station, in station order, so an index into scoreCounters is the station
    // number.
    for (int i = 0; i < kScoreStations; ++i) state.scoreCounters.push_back(scoreCounter(i));
    for (const RaceEntry& e : raceResults().entries) state.resultTable.push_back({e.name, e.value});
    state.resultOutcome = raceResults().outcome;
    const MovingItemArray items = movingItemArray();
    // The array mixes kinds of moving items; the cast gives null for the others, which are passed
    // over.
    for (int i = 0; i < items.count; ++i)
        if (const auto* ball = dynamic_cast<const _OvationItem*>(items.items[i])) {
            const qvVector at = ball->M.row[3];
            state.balls.push_back({at.x, at.y, at.z, ball->isReplica != 0});
        }
    state.recordingMode = gameOptions().recordingMode;
    state.networkRole = gameOptions().networkRole;
    state.hostPort = processGate().hostPort();
    // Outside the world the hour keeps its initial value.
    if (state.inWorld) state.hour = sessionEnvironment().hour;
    return state;
}

// Gives the whole state as one line, which GameDriver::fail prints for each state it remembers.
std::string GameState::describe() const {
    char place[300];
    // The size limit cuts an overlong text short instead of overrunning the buffer. A figure added
    // here needs a conversion that matches its type.
    std::snprintf(
        place, sizeof place,
        "truck %s (%.2f %.2f %.2f) speed %.2f engine %d gear %d tach %.2f mass %.0f torque %.0f step %d",
        hasTruck ? "yes" : "no", x, y, z, speed, engineState, gear, tach, mass, engineTorque, stepMode);
    char figures[200];
    std::snprintf(figures, sizeof figures, "player %s cash %.2f loads %d to town %d fuel missing %.2f",
                  hasPlayer ? "yes" : "no", cash, loads, firstLoadTown, fuelMissing);
    // Texts of free length, such as the room's name and the banner, are joined as strings here,
    // outside the fixed buffers.
    return "frame " + std::to_string(frame) + " screen \"" + screen + "\" display " +
           std::to_string(displayWidth) + "x" + std::to_string(displayHeight) + " " + figures + " " + place +
           " room \"" + room + "\"" + " pager \"" + pagerLine + "\" state panel " +
           (statePanel ? "on" : "off") + " cargo " + std::to_string(loadMass) + "/" +
           std::to_string(maxLoadMass) + (buyRequested ? " buying" : "") + " banner " +
           std::to_string(bannerType) + " \"" + bannerText + "\" recording " + std::to_string(recordingMode) +
           " role " + std::to_string(networkRole) + " port " + std::to_string(hostPort) + " hour " +
           std::to_string(hour) + (recording ? " recording" : "") + (replaying ? " replaying" : "") +
           " history frame " + std::to_string(historyFrame) + " room frames " + std::to_string(roomFrames) +
           " replicas " + std::to_string(replicas) + " truck net id " + std::to_string(truckNetId) +
           (resultType >= 0 ? " result " + std::to_string(resultType) : "");
}

// Counts the tasks in the effects' room whose name equals `name` exactly, case included. 0 also
// stands for having no room, so a zero alone does not show that a room was searched.
int tasksNamed(const char* name) {
    NetSystemBase* room = roomEffects().room;
    if (!room) return 0;
    int n = 0;
    for (Task* t = room->taskManager().firstTask(); t; t = static_cast<Task*>(t->next()))
        if (t->name() && std::strcmp(t->name(), name) == 0) ++n;
    return n;
}

}  // namespace e2e
