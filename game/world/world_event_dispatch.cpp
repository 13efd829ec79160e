// The world event dispatcher and the game-side services of the simulation
// (cargo mass, mines, petrol pumps).
#include "game/world/world_event_dispatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/warning_log.h"
#include "game/app/checked_message.h"
#include "game/world/event_state.h"
#include "game/world/world_event_screens.h"
#include "game/world/world_event_services.h"
#include "render/collision_shape.h"

namespace {

// Record modes above this one hold back the events that change the game.
constexpr int kRecording = 1;

// Player flag words.
constexpr int kTradeInFlag = 0x2000000;
constexpr int kRacingFlag = 0x4000;
// Present flags: offered as an order; a semitrailer.
constexpr int kPresentOrder = 0x40;
constexpr int kPresentSemitrailer = 0x20;
// Second flag word: the player damaged a petrol station.
constexpr int kPumpDamageFlag = 0x20;

// Prices and amounts of the stations.
constexpr double kFuelPricePerUnit = 5.0;
// Compared with the missing amount of fuel, not with its price.
constexpr double kFuelNotWorthBuying = 5.0;
// Price of a damage of 1.0; a damage of 0.3 costs 1500.
constexpr double kRepairPricePerUnit = 5000.0;
constexpr double kNoRepairNeeded = 0.01;
// Amount of one lot; loadingPoint passes it negated to unload.
constexpr double kLoadQuantity = 10.0;
constexpr double kDealerRange = 20.0;
constexpr double kSemitrailerRange = 30.0;
constexpr double kPoliceRange = 200.0;
constexpr double kRedLightFine = 830.0;
// Multiplied by a degree of 1 to 3, which gives fines of 250, 500 or 750.
constexpr double kFinePerSpeedingDegree = 250.0;
constexpr double kCameraWarning = 0.5;
constexpr double kPumpDamageCharge = 6200.0;

// Message-table texts.
constexpr int kMessageRepairPaid = 10;
constexpr int kMessageRefuelPaid = 11;
constexpr int kMessageBuyHere = 57;
// What a point offers the truck as it is: a loading point to a truck that
// carries a load, an unloading point to one whose load goes elsewhere or
// that carries none.
constexpr int kMessageLoadAboard = 350;
constexpr int kMessageLoadGoesElsewhere = 351;
constexpr int kMessageUnloadingPoint = 352;
// A petrol station's line to a truck that buys nothing there: its tank is
// full, or its driver has no cash for fuel.
constexpr int kMessageTankFull = 353;
constexpr int kMessageNoCashForFuel = 354;
constexpr int kMessageTradeIn = 119;

// Banner types.
constexpr int kBannerLapDone = 3;
constexpr int kBannerWrongCheckPoint = 6;
constexpr int kBannerCheckPoint = 7;
constexpr int kBannerOffer = 8;

// Weather flags.
constexpr int kWiperRainFlags = 0x02 | 0x10;
constexpr int kWeatherCovered = 0x40;
constexpr int kWeatherSunHidden = 0x80;

// Event nodes already reported as too short.
std::set<const TagRecord*>& warnedEventNodes() {
    // Nodes are known by address, so each one warns once until resetWorldEventWarnings empties the
    // set.
    static std::set<const TagRecord*> nodes;
    return nodes;
}

// The event's data floats: false (with one warning per node) when the node
// carries fewer than `words`.
bool hasData(const TagRecord& e, int words) {
    if (e.words && e.wordCount >= words) return true;
    if (warnedEventNodes().insert(&e).second) warning("event node with too few data words, type", e.code);
    return false;
}

// Takes the stored bits as a float without converting the number. There is no bounds check here,
// so hasData must have passed for a count above `i`.
float dataFloat(const TagRecord& e, int i) {
    return std::bit_cast<float>(e.words[i]);
}

// Events listed here are refused while the record mode is above kRecording; weather, background,
// tunnel and shore events are not listed and still run. A new event that touches money, cargo, the
// race or the truck's fate belongs in this list.
bool changesTheGame(int type) {
    switch (type) {
        case kEventCheckPoint:
        case kEventPetrol:
        case kEventPetrolToo:
        case kEventRepair:
        case kEventDeepWater:
        case kEventLoadingPoint:
        case kEventDealer:
        case kEventInformation:
        case kEventCargoBoxes:
        case kEventSemitrailers:
        case kEventStartLine:
        case kEventTrafficLight:
        case kEventSpeedCamera:
        case kEventFatalZone:
            return true;
        default:
            return false;
    }
}

bool hasPlayer(WorldEventServices& s) {
    return !(s.currentPlayer() == noPlayer());
}

// Both mass and volume must have some room left; a truck full in either one has none. Whether a
// whole lot fits is not checked.
bool truckHasRoom(WorldEventServices& s) {
    return s.maxLoadMass() > s.loadMass() && s.maxLoadVolume() > s.loadVolume();
}

void offerBanner(WorldEventServices& s, int message) {
    // An offer never replaces a banner that is already up.
    if (s.bannerType() == 0) s.showBanner(kBannerOffer, message, 0, 0);
}

void loaded(WorldEventServices& s) {
    // The sums are read back from the carried loads, so this must run after the load has been
    // added.
    updatePlayerCargoMass(s);
    s.playSound("orderSound");
}

// Check points count only in ascending order from 0. A full race is three laps of points 0 to 4,
// the short network race one lap of 0 to 2. Outside race phase 1 the event is taken without
// effect.
int raceCheckPoint(const TagRecord& e, WorldEventServices& s, WorldEventState& st) {
    if (s.racePhase() != 1) return 1;
    const bool shortRace = s.networkRole() != 0 && s.networkWorldKind() == 1;
    const int lastOfLap = shortRace ? 2 : 4;
    const int laps = shortRace ? 1 : 3;
    const int v = e.value;
    // After point 1 only point 2 counts; crossing 1 again or jumping to 3 changes nothing.
    if (v == st.lastCheckPoint + 1) {
        s.onRaceCheckPoint(v);
        st.lastCheckPoint = v;
        if (v == lastOfLap) {
            // In a full race the first two laps show 1 and 2 of 3; the third resets the count and
            // finishes the player.
            if (++st.lapsDone >= laps) {
                st.lapsDone = 0;
                s.finishPlayer();
            } else {
                s.showBanner(kBannerLapDone, -1, st.lapsDone, laps);
            }
            // Makes 0 the next point expected, whether a new lap or a new race follows.
            st.lastCheckPoint = -1;
        } else if (v > 0) {
            // Point 0 is accepted without a banner.
            s.showBanner(kBannerCheckPoint, -1, 0, 0);
        }
    } else if (v == 2 && st.lastCheckPoint == 0) {
        // Only the jump from point 0 straight to 2 is announced as wrong.
        s.showBanner(kBannerWrongCheckPoint, -1, 0, 0);
    }
    return 1;
}

int petrolStation(WorldEventServices& s) {
    if (!hasPlayer(s) || !s.hasTruck()) return 1;
    const double capacity = s.fuelCapacity();
    // The fuel state is a fraction of the tank: at 0.5 a capacity of 400 lacks 200, which costs
    // 1000.
    const double missing = (1.0 - s.fuelState()) * capacity;
    // Nothing bought is heard of: the line says why, so that a driver who
    // stops beside a pump knows the station saw the truck.
    if (!(missing > kFuelNotWorthBuying)) {
        offerBanner(s, kMessageTankFull);
        return 1;
    }
    int price = static_cast<int>(missing * kFuelPricePerUnit);
    const double money = s.playerMoney();
    // Debts and a cash of 1 or less end here, before any fuel is set.
    if (!(money > 1)) {
        offerBanner(s, kMessageNoCashForFuel);
        return 1;
    }
    double unfilled = 0;
    if (price > money) {
        // Only what the cash pays.
        unfilled = missing - money / kFuelPricePerUnit;
        // With 600 in cash for a missing 200, the cash pays for 120; 80 stay unfilled and the
        // price drops to 600.
        price = static_cast<int>(money);
    }
    // Takes the tank's new content, not the amount added: 400 - 80 = 320 in that case.
    s.setFuel(capacity - unfilled);
    s.setPlayerMoney(money - price);
    s.pagerPrint(formatGameMessage(kMessageRefuelPaid, {price}));
    s.playSound("refuelSound");
    return 1;
}

int repairStation(WorldEventServices& s, WorldEventState& st) {
    WorldEventScreens& screens = worldEventScreens();
    const bool world = s.worldViewActive();
    // Outside the world view the mark works only while the service screen is already up; in the
    // world view it opens that screen.
    if (!world && !screens.serviceScreenActive()) return 1;
    if (world) screens.openServiceScreen();
    // Set before the tests for a player and for damage, so a sound truck is noted at the mark too.
    st.atServiceMark = true;
    if (!hasPlayer(s)) return 1;
    const double damage = s.truckDamage();
    if (!(damage > kNoRepairNeeded)) return 1;
    // Debts buy nothing: the repair never damages and never pays back.
    const double money = std::max(0.0, s.playerMoney());
    int price = static_cast<int>(damage * kRepairPricePerUnit);
    const bool tradeIn = (s.playerFlags() & kTradeInFlag) != 0;
    // A trade-in adds the truck's sale value to the bill.
    const double tradeInCharge = tradeIn ? s.truckSaleValue() : 0;
    double amount;
    // Too little cash buys a partial repair: 1000 pays for 0.2 of damage. The trade-in is then not
    // carried out and the vehicle marks stay.
    if (money < tradeInCharge + price) {
        price = static_cast<int>(money);
        amount = money / kRepairPricePerUnit;
    } else {
        price = static_cast<int>(tradeInCharge + price);
        // A full payment asks for slightly more than the measured damage, so a damage of 0.5
        // requests 0.6.
        amount = damage + 0.1;
        if (tradeIn) {
            if (const char* text = messageText(kMessageTradeIn)) s.pagerPrint(text);
            s.clearVehicleMarks();
        }
    }
    s.repairTruck(amount);
    // Cash is taken and the receipt printed only with network role 0.
    if (s.networkRole() == 0) {
        s.setPlayerMoney(money - price);
        s.pagerPrint(formatGameMessage(kMessageRepairPaid, {price}));
    }
    s.playSound("repairSound");
    return 1;
}

int loadingPoint(const TagRecord& e, WorldEventServices& s, WorldEventState& st) {
    if (!hasPlayer(s) || e.value < 0) return 1;
    // The value packs both numbers: 1203 is town 12, order 3. Order 0 marks the town's unloading
    // point.
    const int town = e.value / 100;
    const int order = e.value % 100;
    // Unloading is tried before any offer, so a truck that can unload here never reaches the
    // buying code below.
    if (order == 0 && s.playerCanUnload(town)) {
        if (s.loadMass() > 0) {
            s.loadOrder(town, 0, -kLoadQuantity, s.orderId(town, 0));
            updatePlayerCargoMass(s);
            s.showStatePanel();
        }
        st.info = {kEventLoadingPoint, e.value};
        return 1;
    }
    const int id = s.orderId(town, order);
    if (id == -1) {
        // An unloading point that takes nothing from this truck says why.
        if (order == 0) offerBanner(s, s.loadMass() > 0 ? kMessageLoadGoesElsewhere : kMessageUnloadingPoint);
        return 1;
    }
    // The request is cleared only when a lot is loaded; with a full truck it stays pending.
    if (st.buyRequested && truckHasRoom(s)) {
        s.loadOrder(town, order, kLoadQuantity, id);
        loaded(s);
        s.showStatePanel();
        st.buyRequested = 0;
    }
    // The buy key's offer stands for an empty truck: one that carries a
    // load (most of what it can take) gets no second lot here, so the line
    // says where the load goes instead.
    if (s.loadMass() <= 0)
        offerBanner(s, kMessageBuyHere);
    else
        offerBanner(s, order == 0 ? kMessageLoadGoesElsewhere : kMessageLoadAboard);
    st.info = {kEventLoadingPoint, e.value};
    return 1;
}

int dealer(WorldEventServices& s, WorldEventState& st) {
    if (!hasPlayer(s)) return 1;
    int flags = 0;
    const PlayerId seller = s.findDealerNear(kDealerRange, flags);
    if (seller == noPlayer()) return 0;
    // Cleared before the parking info is filled, so a failed fill leaves -1 and not the value of
    // an earlier event.
    st.info.eventValue = -1;
    if (s.fillParkingInfo(seller) != 0) return 0;
    // This bit in the flags found with the seller decides between hiring a driver and buying a
    // vehicle.
    const bool driverForHire = (flags & 0x400) != 0;
    st.info = {driverForHire ? kEventDriverForHire : kEventDealer, 0};
    // Without a request the offer is only noted in `info`, and the event counts as not taken.
    if (!st.buyRequested) return 0;
    // Used up before the attempt, so a refused purchase is not tried again at the next event.
    st.buyRequested = 0;
    if (driverForHire) {
        s.hireDriver(seller);
        return 1;
    }
    // Anything but 0 is a refusal; the vehicle is taken over only after the purchase went through.
    if (s.buyVehicle(seller) != 0) return 1;
    s.takeBoughtVehicle(seller);
    return 1;
}

int cargoBoxes(WorldEventServices& s, WorldEventState& st) {
    if (!hasPlayer(s)) return 1;
    int flags = 0;
    const PresentId present = s.findPresent(kPresentOrder, kPresentSemitrailer, kDealerRange, false, flags);
    if (present == noPresent()) return 1;
    s.presentOrderId(present);
    if (st.buyRequested && truckHasRoom(s)) {
        s.loadPresent(present);
        loaded(s);
        s.showStatePanel();
        st.buyRequested = 0;
        s.pickPresent(present);
        s.removePresentObject(present);
        // The present has just been removed, so it must not stay remembered as the one on offer.
        st.lastPresent = noPresent();
    } else {
        offerBanner(s, kMessageBuyHere);
        st.info.eventType = kEventCargoBoxes;
        // Keeps the offered present for later use, since nothing was loaded this time.
        st.lastPresent = present;
    }
    return 1;
}

int semitrailers(WorldEventServices& s, WorldEventState& st) {
    // Forgotten first, so that each early return below leaves no stale present behind.
    st.lastPresent = noPresent();
    if (!hasPlayer(s) || s.truckKind() != 1 || s.hasSemitrailer()) return 1;
    int flags = 0;
    const PresentId present = s.findPresent(kPresentSemitrailer, 0, kSemitrailerRange, true, flags);
    const bool found = !(present == noPresent());
    // Only a semitrailer that carries an order is put on offer; one without an order can still be
    // hitched below.
    if (found && (flags & kPresentOrder)) {
        st.info.eventType = kEventSemitrailers;
        st.lastPresent = present;
    }
    if (!st.trailerRequested) return 1;
    // Used up even when the hitching below fails, so each request makes one attempt.
    st.trailerRequested = 0;
    if (s.attachSemitrailer() != 0) return 1;
    if (found) {
        // The order's load is added only once the semitrailer is attached; a semitrailer without
        // an order adds none.
        if (flags & kPresentOrder) {
            s.loadPresent(present);
            updatePlayerCargoMass(s);
            s.showStatePanel();
        }
        s.pickPresent(present);
        st.lastPresent = noPresent();
    }
    return 1;
}

int weatherBoundary(const TagRecord& e, WorldEventServices& s) {
    if (!s.hasWeather() || !hasData(e, 4)) return 1;
    double p[3];
    s.truckPosition(p);
    // The four floats are a plane. With a unit normal the factor 0.02 spreads the change over 50
    // units: 25 units in front gives t = 0.5, and on or behind the plane t is 0, which sets the
    // full weight of 1.
    double t =
        (dataFloat(e, 0) * p[0] + dataFloat(e, 1) * p[1] + dataFloat(e, 2) * p[2] + dataFloat(e, 3)) * 0.02;
    // Must precede the clamp, which would let a NaN through to the weather.
    if (!std::isfinite(t)) return 1;
    t = std::clamp(t, 0.0, 1.0);
    s.setWeatherState(e.value - 1, 1.0 - t);
    return 1;
}

int trafficLight(const TagRecord& e, WorldEventServices& s, WorldEventState& st) {
    // The tens digit is the zone and the last digit the side: 31 is zone 3, side 1.
    const int zone = e.value / 10;
    const int side = e.value % 10;
    // Side and zone each may turn the answer round. With a nonzero phase, 31 is flipped twice and
    // allows passing, while 30 is flipped once and forbids it.
    bool pass = s.trafficLightPhase() != 0;
    if (side != 0) pass = !pass;
    if (zone == 1 || zone == 3) pass = !pass;
    if (zone != 4) {
        // Remembered for the stop line, zone 4, which judges by this value and not by the phase at
        // the moment of crossing.
        st.lightPassAllowed = pass ? 1 : 0;
        return 1;
    }
    // The stop line: crossing it on red with the police near is fined.
    if (!st.lightPassAllowed && s.policeCarWithin(kPoliceRange)) s.addFine(kRedLightFine);
    // Cleared after the line, so a second crossing is not fined unless another zone forbids
    // passing first.
    st.lightPassAllowed = 1;
    return 1;
}

int speedCamera(const TagRecord& e, WorldEventServices& s, WorldEventState& st) {
    if (!hasData(e, 4) || !s.hasTruck()) return 1;
    double forward[3];
    s.truckForward(forward);
    // The dot product of the truck's heading with the direction in floats 1 to 3; only a positive
    // value, driving along that direction, concerns the camera.
    const double facing =
        forward[0] * dataFloat(e, 1) + forward[1] * dataFloat(e, 2) + forward[2] * dataFloat(e, 3);
    // A value of -1 names no camera: such a node gives the warning and never a fine.
    if (e.value == -1) {
        if (facing > 0) s.setCameraWarning(kCameraWarning);
        return 1;
    }
    const double speed = s.truckSpeed();
    if (!(facing > 0)) return 1;
    s.setCameraWarning(kCameraWarning);
    const double kmh = speed * 3.6;
    const double limit = dataFloat(e, 0);
    if (!(kmh > limit)) return 1;
    bool disabled = false, flashing = false;
    // A camera still flashing is passed over, so one pass through its zone does not add up several
    // fines.
    if (!s.speedCamera(e.value, disabled, flashing) || disabled || flashing) return 1;
    s.flashSpeedCamera(e.value);
    if (s.recordMode() == kRecording) {
        s.recordObjectState(962, e.value, 0);
        s.recordObjectState(962, e.value, 1);
    }
    // The node's limit holds a margin of 5: a stored 55 is reported as a limit of 50.
    st.speedCameraLimit = static_cast<int>(limit) - 5;
    st.speedCameraKmh = static_cast<int>(kmh);
    const double base = limit - 5;
    // With a stored 55 the base is 50: above 90 km/h is degree 3, above 70 degree 2, and the rest
    // degree 1. So 95 km/h costs 750.
    const int degree = speed > (base + 40) / 3.6 ? 3 : speed > (base + 20) / 3.6 ? 2 : 1;
    s.fineForSpeeding(degree * kFinePerSpeedingDegree);
    return 1;
}

void coverWeather(WorldEventServices& s) {
    s.clearWiperFlags(kWiperRainFlags);
    if (s.hasWeather() && s.weatherHasSun()) s.setWeatherFlags(kWeatherSunHidden);
}

}  // namespace

int dispatchWorldEvent(const WorldEvent& e, WorldEventServices& s, WorldEventState& st) {
    // Checked before the switch, so a refused event leaves the game and the state untouched and
    // answers 0.
    if (changesTheGame(e.code) && s.recordMode() > kRecording) return 0;
    switch (e.code) {
        case kEventNothing:
            return 1;
        case kEventRainStops:
            coverWeather(s);
            return 1;
        case kEventSunHidden:
            if (s.hasWeather() && s.weatherHasSun()) s.setWeatherFlags(kWeatherSunHidden);
            return 1;
        case kEventBackground:
            if (s.hasWeather()) s.setWeatherBackground(e.value);
            // The background is switched even in a world without weather.
            s.showBackground(e.value != 0);
            return 1;
        case kEventCheckPoint:
            return raceCheckPoint(e, s, st);
        case kEventPetrol:
        case kEventPetrolToo:
            return petrolStation(s);
        case kEventRepair:
            return repairStation(s, st);
        case kEventDeepWater:
            // The first float is a height; the truck is lost only when strictly below it.
            if (hasData(e, 1) && s.hasTruck() && s.truckHeight() < dataFloat(e, 0)) st.truckLost = 1;
            return 1;
        case kEventLoadingPoint:
            return loadingPoint(e, s, st);
        case kEventDealer:
            return dealer(s, st);
        case kEventInformation:
            // Answers 0 to a truck faster than 2, leaving `info` as it was; the negated test
            // refuses a NaN speed as well.
            if (!(s.truckSpeed() <= 2.0)) return 0;
            st.info = {kEventInformation, e.value};
            return 1;
        case kEventCargoBoxes:
            return cargoBoxes(s, st);
        case kEventTunnel:
            coverWeather(s);
            if (s.hasWeather()) s.setWeatherFlags(kWeatherCovered);
            // Set whether or not there is weather to cover.
            st.coveredThisFrame = 1;
            return 1;
        case kEventWeatherBoundary:
            return weatherBoundary(e, s);
        case kEventSemitrailers:
            return semitrailers(s, st);
        case kEventStartLine:
            // Value 0 restarts the start light while a race start is pending; any other value
            // disqualifies a player who is racing.
            if (e.value == 0) {
                if (s.raceStartPending()) s.restartStartLight();
            } else if (hasPlayer(s) && (s.playerFlags() & kRacingFlag)) {
                s.disqualifyCurrentRacer();
            }
            return 1;
        case kEventSeaShore:
            st.seaSoundLevel = 0.4;
            return 1;
        case kEventTrafficLight:
            return trafficLight(e, s, st);
        case kEventSpeedCamera:
            return speedCamera(e, s, st);
        case kEventFatalZone:
            st.truckLost = 1;
            return 1;
        default:
            return 0;
    }
}

int dispatchWorldEvent(const WorldEvent* event) {
    return event ? dispatchWorldEvent(*event, worldEventServices(), worldEventState()) : 0;
}

void updatePlayerCargoMass(WorldEventServices& s) {
    // Without a player both sums stay 0, which empties the truck's load figures.
    double mass = 0, volume = 0;
    if (hasPlayer(s)) {
        // The simulation holds few loads; the bound only stops a list that
        // never ends.
        constexpr int kMostLoads = 10000;
        double quantity = 0, unitMass = 0, unitVolume = 0;
        for (int n = 0; n < kMostLoads && s.carriedLoad(n, quantity, unitMass, unitVolume); ++n) {
            // Unit figures are per quantity: a lot of 10 with a unit mass of 0.8 adds 8.
            mass += quantity * unitMass;
            volume += quantity * unitVolume;
        }
    }
    // The new figures go in before the vehicle state is applied, so that the state can draw on
    // them.
    s.setTruckLoad(static_cast<float>(mass), static_cast<float>(volume));
    s.applyPlayerVehicleState();
}

void updatePlayerCargoMass() {
    updatePlayerCargoMass(worldEventServices());
}

void triggerMine(int objectId, WorldEventServices& s) {
    if (s.minesOff() || !s.hitsAllowed()) return;
    bool armed = false;
    int state = 0;
    // The token's mine may have unloaded since the wheel met it; a mine that cannot be found ends
    // the call here.
    if (!s.mine(objectId, armed, state)) return;
    // Only an armed mine in state 1 moves on to state 2 and is activated. The explosion below is
    // asked for either way.
    if (armed && state == 1) {
        // The recording receives state 1 and then 2, both before the mine itself changes.
        if (s.recordMode() == kRecording) {
            s.recordObjectState(956, objectId, 1);
            s.recordObjectState(956, objectId, 2);
        }
        s.setMineState(objectId, 2);
        s.activateMine(objectId);
    }
    s.mineExplosion(objectId);
}

void triggerMine(int objectId) {
    triggerMine(objectId, worldEventServices());
}

void hitPetrolPump(int objectId, int pump, bool hitterIsTruck, WorldEventServices& s) {
    const int state = s.pumpState(objectId);
    // A negative state stands for no usable station.
    if (state < 0) return;
    // State 0 means no pump is damaged yet, so the charge falls due only before the first damage,
    // and only for a truck.
    if (state == 0 && hitterIsTruck) {
        s.addDamageCharge(kPumpDamageCharge);
        s.setSecondFlags(kPumpDamageFlag);
    }
    // Two bits per pump in a 32-bit word: pumps 0 to 15. A pump already
    // damaged does not blow up again.
    if (pump < 0 || pump > 15) return;
    // Pump 3 owns bits 6 and 7, mask 0xC0; either bit set means it has already been hit.
    const unsigned bits = 3u << (2 * pump);
    if (static_cast<unsigned>(state) & bits) return;
    s.startPumpBlast(objectId, pump);
}

int getBenzoPumpState(int objectId) {
    // The raw word with two bits per pump, or a negative value, which hitPetrolPump treats as no
    // station.
    return worldEventServices().pumpState(objectId);
}

void resetWorldEventWarnings() {
    warnedEventNodes().clear();
}
