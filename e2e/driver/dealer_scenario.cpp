// Buying a truck from a dealer: main menu -> Single -> New; along the
// roads from Town AA to the dealer's slot at Town BB, where the dealer's
// truck stands for sale; the sale panel and the banner offer it, the buy
// key buys it: the cash drops by its worth less the worth of the truck
// handed in, the player sits in the bought truck and drives it away while
// the old one stays parked for the dealer. Pictures of the truck for sale
// and of the bought one go to the gallery; what the run saw is one line
// the test reads:
//   e2e: dealer: stood=<dealer's trucks standing in their slots at the
//        start> loaded=<of them loaded when the truck stops there>
//        offered=<the banner offers the truck> panel=<the sale panel shows
//        the dealer's truck> worth=<the shown worth>
//        handed=<the old truck's worth> paid=<cash before less after>
//        changed=<the viewer sits in the bought truck> owner=<the bought
//        truck is the player's in the simulation> driven=<metres the
//        bought truck drove> parked=<metres the old truck moved>
//        forsale=<pixels of the truck for sale below the cab's roof>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/rules/parking_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/player_data.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "e2e/driver/autopilot.h"
#include "e2e/driver/road_route.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "engine/anm_registry.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "platform/window_messages.h"
#include "testkit/sim_world.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"

namespace e2e {

namespace {

constexpr int kSettleFrames = 10;
constexpr int kDriveFrames = 5000;
constexpr int kOfferFrames = 50;
constexpr int kBuyFrames = 50;
constexpr int kAwayFrames = 75;
// Metres a second on the open road.
constexpr double kCruise = 20;
// The truck stops within this of its last point.
constexpr double kStopRadius = 4;
// The truck stops this far short of the truck for sale: inside the
// dealer's zone and near enough to its truck, without running into it.
constexpr double kStopShort = 15;
// A vehicle standing this near the road's middle stands on the road; the
// truck passes it this far from the middle on the other side, taking this
// long before and after it to change sides.
constexpr double kOnTheRoad = 3;
constexpr double kFreeSide = 2.2;
constexpr double kPassBy = 30;
// The world's part of the cab view below the cab's own roof, where the
// truck for sale shows beside the road ahead.
constexpr Area kBelowTheCabRoof{0, 0.3, 1, 0.85};
// The parking place's road begins at the petrol station of Town BB.
constexpr const char* kParkingRoadStart = "bb_fuel";
// Player flag words: a vehicle for sale.
constexpr uint32_t kForSale = 0x40;
constexpr uint32_t kVkV = platform::kVkA + ('V' - 'A');

// The road node where a player stands, by its coordinates.
std::string nodeAt(double x, double y) {
    for (const testkit::SimNode& n : testkit::simWorldNodes())
        if (std::hypot(n.x - x, n.y - y) < 1.0) return n.name;
    return {};
}

// The vehicle a world object has loaded, or null.
_Vehicle* vehicleOf(int objectId) {
    AnmRegistry* registry = gameWorldRegistry();
    AnmObject* object = registry && objectId >= 0 ? registry->getObject(objectId) : nullptr;
    return object && object->state == AnmObject::kLoaded ? findVehicle(object->loaded) : nullptr;
}

// The dealers' trucks for sale: how many stand as world objects, how many
// of those are loaded, and the dealer of new vehicles.
struct Dealers {
    int standing = 0, loaded = 0;
    PlayerId newVehicles = noPlayer();
};

Dealers dealers() {
    Dealers d;
    AnmRegistry* registry = gameWorldRegistry();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player* p = findPlayerRecord(id);
        if (!p || !(checkPlayerId(id) & kForSale)) continue;
        if (!registry || p->qvId < 0 || !registry->getObject(p->qvId)) continue;
        ++d.standing;
        if (vehicleOf(p->qvId)) ++d.loaded;
        const bool used = p->truck && (p->truck->flags & kVehicleUsed);
        if (!used && d.newVehicles == noPlayer()) d.newVehicles = id;
        char line[200];
        std::snprintf(line, sizeof line, "a dealer's %s truck %d at %s%s", used ? "used" : "new", p->qvId,
                      nodeAt(p->coordinates.x, p->coordinates.y).c_str(), vehicleOf(p->qvId) ? ", loaded" : "");
        noteTime(line);
    }
    return d;
}

double distance(const qvVector& a, const qvVector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The way down the parking place's road from `from` to stop short of the
// truck for sale, as a driver takes it: past every vehicle that stands on
// the road on its free side, and to a stop beside the one for sale.
std::vector<RoutePoint> pastTheParkedOnes(const RoutePoint& from, const qvVector& target, _Vehicle* own) {
    const double length = std::hypot(target.x - from.x, target.y - from.y);
    const double dx = (target.x - from.x) / length, dy = (target.y - from.y) / length;
    // The side of the road's middle a point lies on (positive: left of the
    // way down) and how far along the way it is.
    auto along = [&](const qvVector& p) { return (p.x - from.x) * dx + (p.y - from.y) * dy; };
    auto aside = [&](const qvVector& p) { return (p.y - from.y) * dx - (p.x - from.x) * dy; };
    auto point = [&](const char* name, double s, double side) {
        return RoutePoint{name, from.x + dx * s - dy * side, from.y + dy * s + dx * side};
    };
    std::vector<RoutePoint> route{from};
    std::vector<double> stops;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        const qvVector at = v->getM().row[3];
        const double s = along(at);
        if (v == own || s < kPassBy || s > length - kStopShort - kPassBy || std::fabs(aside(at)) > kOnTheRoad)
            continue;
        const double free = aside(at) > 0 ? -kFreeSide : kFreeSide;
        route.push_back(point("before a parked one", s - kPassBy, free));
        route.push_back(point("after a parked one", s + kPassBy, free));
    }
    route.push_back(point("beside the truck for sale", length - kStopShort, aside(target) > 0 ? -kFreeSide : kFreeSide));
    return route;
}

}  // namespace

int dealerScenario(GameDriver& driver, const ScenarioArgs& args) {
    Gallery gallery(args.text("pictures"));
    GameState now = startNewSingleGame(driver);
    const Dealers atStart = dealers();
    const AI_Player* seller = findPlayerRecord(atStart.newVehicles);
    driver.check(seller != nullptr, "no dealer of new vehicles stands in the sample world");
    const int boughtId = seller->qvId;
    const PlayerId sellerId = seller->selfId;
    const std::string slot = nodeAt(seller->coordinates.x, seller->coordinates.y);

    // Along the roads to the parking place, and down its road to the truck
    // for sale.
    _Vehicle* forSale = vehicleOf(boughtId);
    driver.check(forSale != nullptr, "the truck for sale is not loaded");
    _Vehicle* old = theViewer ? theViewer->liveVehicle() : nullptr;
    std::vector<RoutePoint> route = roadRoute(now.x, now.y, kParkingRoadStart);
    driver.check(!route.empty(), "no road to the parking place");
    const std::vector<RoutePoint> parking = pastTheParkedOnes(route.back(), forSale->getM().row[3], old);
    route.insert(route.end(), parking.begin() + 1, parking.end());
    now = driveRoute(driver, route, kCruise, kStopRadius, kDriveFrames);
    noteTime("beside the truck for sale at " + slot + " at frame " + std::to_string(driver.frameCount()) +
             " after");
    const int loaded = dealers().loaded;

    // The sale panel shows it and the banner offers it while the truck
    // stands in the dealer's zone.
    const GameState offered = driver.waitFor(
        "the dealer's offer",
        [sellerId](const GameState& s) { return !s.bannerText.empty() && worldEventState().parking.car == sellerId; },
        kOfferFrames);
    const Picture shown = gallery.take("for-sale", "The dealer's truck for sale at Town BB, with the sale panel");
    const ParkingInfo panel = worldEventState().parking;
    const bool panelShowsIt = panel.car == sellerId && (panel.flags & kParkingCarForSale);
    const double worth = panel.capital;
    GetPlayerData own;
    getPlayerData(getLivePlayer(), own);
    const double handedIn = own.capital - own.money;

    // The buy key.
    const qvVector oldPlace = old ? old->getM().row[3] : qvVector{};
    const double cashBefore = driver.state().cash;
    driver.keyDown(platform::kVkAdd);
    driver.waitFor(
        "the bought truck", [&](const GameState&) { return theViewer && theViewer->liveVehicle() != old; },
        kBuyFrames);
    driver.keyUp(platform::kVkAdd);
    const GameState bought = driver.state();
    _Vehicle* mine = theViewer->liveVehicle();
    const bool changed = mine == forSale;
    const AI_Player* me = findPlayerRecord(getLivePlayer());
    const bool owner = me && me->qvId == boughtId && mine && mine->player == getLivePlayer() && old &&
                       old->player == sellerId;

    // Away in it.
    const qvVector from = mine->getM().row[3];
    driver.press(platform::kVkSpace);
    driver.frames(kSettleFrames);
    driver.hold(platform::kVkUp, kAwayFrames);
    driver.frames(kSettleFrames);
    const double driven = distance(mine->getM().row[3], from);
    const double parked = old ? distance(old->getM().row[3], oldPlace) : -1;
    driver.press(kVkV);
    driver.frames(kSettleFrames);
    gallery.take("bought", "Driving the bought truck away from the dealer's slot");

    char line[400];
    std::snprintf(line, sizeof line,
                  "dealer: stood=%d loaded=%d offered=%d panel=%d worth=%.2f handed=%.2f paid=%.2f changed=%d owner=%d "
                  "driven=%.1f parked=%.1f forsale=%d at %s, banner \"%s\"",
                  atStart.standing, loaded, offered.bannerText.empty() ? 0 : 1, panelShowsIt ? 1 : 0, worth, handedIn, cashBefore - bought.cash,
                  changed ? 1 : 0, owner ? 1 : 0, driven, parked, countIn(shown, playerLorryColours(), kBelowTheCabRoof) + countIn(shown, truckerLorryColours(), kBelowTheCabRoof),
                  slot.c_str(), offered.bannerText.c_str());
    noteTime(line);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
