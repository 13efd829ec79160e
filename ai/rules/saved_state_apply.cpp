// Applying the simulation's stream of a saved game to the world.
#include "ai/rules/saved_state_apply.h"

#include "ai/rules/competition.h"
#include "ai/rules/obstacles.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/present_placement.h"
#include "ai/rules/races.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"
#include "engine/warning_log.h"
#include "platform/storage.h"

namespace {


// The clock's advance between the save and the load being applied.
double rebaseShift = 0.0;

// Keeps the time left on each carried order the same as at the save. Callers pass the raw pointer
// of a truck or semitrailer unchecked, so a missing vehicle has to be accepted here.
void rebaseOrders(VehicleInstance* vehicle) {
    if (!vehicle) return;
    for (AI_Order& order : vehicle->cargo) {
        rebaseTime(order.deadline);
        rebaseTime(order.startTime);
    }
}

// Competitors are looked up by name in the player list, so this may run only once all saved
// players have been added; that is why it is apart from rebaseOrders.
void resolveOrders(VehicleInstance* vehicle) {
    if (!vehicle) return;
    for (AI_Order& order : vehicle->cargo)
        for (PlayerRef& ref : order.competitors) findPlayerByName(ref);
}

// Has to be the first step of applying a game: it sets rebaseShift, which every later rebaseTime
// call uses.
void applyGlobals(const SavedGlobals& g) {
    // With a saved clock of 1000 and a present clock of 50 the shift is -950, so a deadline saved
    // as 1600 becomes 650 and still lies 600 ahead.
    rebaseShift = aiTime() - g.savedClock;
    SimulationState& s = simulationState();
    CycleTimes& t = cycleTimes();
    t.previous = g.previousCycle;
    t.current = g.currentCycle;
    s.liveTownLoadTime = g.liveTownLoadTime;
    s.raceAnnouncementTime = g.raceAnnouncementTime;
    t.sinceGameStart = g.sinceGameStart;
    t.gameStart = g.gameStart;
    s.raceEndTime = g.raceEndTime;
    // These are points on the clock and move with it. sinceGameStart is left out of the list and
    // keeps its saved value.
    for (double* time : {&t.previous, &t.current, &s.liveTownLoadTime, &s.raceAnnouncementTime, &t.gameStart,
                         &s.raceEndTime})
        rebaseTime(*time);
    worldRandom().restoreWords(g.randomWords);
    // Cleared first because the loop writes just the entries the save holds; any beyond them must
    // read zero, not a count from before the load. The logo slots below follow the same pattern.
    s.modelCounters.fill(0);
    for (size_t i = 0; i < g.modelCounters.size(); ++i)
        s.modelCounters[i] = static_cast<int32_t>(g.modelCounters[i]);
    s.uniqueNameCounter = g.uniqueNameCounter;
    s.baseSpeed = g.baseSpeed;
    s.finishers = static_cast<int32_t>(g.finishers);
    s.raceAssembled = g.raceAssembled != 0;
    s.raceState = static_cast<int32_t>(g.raceState);
    s.logoSlots.fill(0);
    for (size_t i = 0; i < g.logoSlots.size(); ++i) s.logoSlots[i] = g.logoSlots[i];
    s.announcementDelay = g.announcementDelay;
    s.winThreshold = g.winThreshold;
    // Optional in the save: when either of these two is absent, the value already in the
    // simulation state stands.
    if (g.wantedCompetitors) s.wantedCompetitors = static_cast<int32_t>(*g.wantedCompetitors);
    if (g.placedAhead) s.placedAhead = static_cast<int32_t>(*g.placedAhead);
}

// The image is applied before the times are rebased, since it brings the saved times with it.
// References to other players stay unresolved until resolveReferences, because those players may
// not have been added yet.
void applyPlayer(PlayerImage&& image) {
    AI_Player& p = addPlayer("");
    applyPlayerImage(p, std::move(image));
    rebaseTime(p.raceStartTime);
    rebaseTime(p.wakeTime);
    for (double& expiry : p.licences) rebaseTime(expiry);
    rebaseOrders(p.truck.get());
    rebaseOrders(p.semitrailer.get());
    countNewPlayer(p.selfId);
}

void applyTown(SavedTown&& saved) {
    // A negative index marks a town that was not matched to this world. Its offers are dropped
    // with a notice and the load goes on; roads, ambushes and obstacles are handled the same way.
    if (saved.town < 0) {
        AI_REPORT(0, kAiSeverityNotice, "Can not find town", saved.name.c_str(), "");
        return;
    }
    AI_Town& town = *worldTables().towns[static_cast<size_t>(saved.town)];
    for (SavedTown::Offer& offer : saved.offers) {
        auto order = std::make_unique<TownOrder>(offer.order);
        // An order without merchandise is reported, with its cover and hidden goods logged, but it
        // is still placed in its node.
        if (order->merchandise.isNone()) {
            reportInternalError("05381", kAiSeverityWarning);
            warning("additional: ", order->coverMerchandise.value);
            warning("additional: ", order->hiddenMerchandise.value);
        }
        rebaseTime(order->expiryTime);
        // The node takes ownership of the order. If two offers name the same node, the later one
        // replaces the earlier.
        town.nodes[offer.node].order = std::move(order);
    }
}

// The times are moved before registerPresent, because the record is given away there and the
// pointer is empty afterwards.
void applyPresent(std::unique_ptr<PresentRecord> present) {
    rebaseTime(present->since);
    rebaseOrders(present->vehicle.get());
    registerPresent(std::move(present));
}

void applyRoad(const SavedRoad& saved) {
    if (saved.road < 0) {
        AI_REPORT(0, kAiSeverityNotice, "Can not find road", saved.name.c_str(), "");
        return;
    }
    // The saved flags replace the road's flags as a whole; nothing is merged with the bits already
    // set.
    roadNetwork().roads[static_cast<size_t>(saved.road)]->flags = saved.flags;
}

void applyAmbush(const SavedAmbush& saved) {
    if (saved.ambush < 0) {
        AI_REPORT(0, kAiSeverityNotice, "Can not find ambush", saved.name.c_str(), "");
        return;
    }
    AI_Ambush& ambush = *worldTables().ambushes[static_cast<size_t>(saved.ambush)];
    ambush.marked = saved.marked;
    ambush.moduleSwitch.on = saved.on ? 1 : 0;
    // Called after the saved state is in the switch, so that the switch passed on is already the
    // restored one. The attached player is filled in later by resolveReferences.
    applyModuleSwitch(ambush.moduleSwitch);
}

// Whether the obstacle closes its road, so the routes need tracing afresh.
bool applyObstacle(const SavedObstacle& saved) {
    if (saved.obstacle < 0) {
        AI_REPORT(0, kAiSeverityNotice, "Can not find obstacle", saved.name.c_str(), "");
        return false;
    }
    ObstacleRecord& obstacle = *worldTables().obstacles[static_cast<size_t>(saved.obstacle)];
    restoreObstacle(obstacle, saved.on != 0);
    // An obstacle that is on but belongs to no road returns false, so by itself it does not cause
    // the routes to be traced again.
    return saved.on != 0 && !obstacle.road.isNone();
}

// Runs after all players and presents are in their lists, since every lookup here goes by name.
// The game is taken by non-const reference because findPlayerByName writes the found id into the
// saved ambush's reference, which is then copied to the ambush.
void resolveReferences(SavedGame& game) {
    playerList().forEach([](PlayerId, AI_Player& p) {
        for (PlayerRef& ref : p.staff) findPlayerByName(ref);
        p.staffCursor = 0;
        findPlayerByName(p.employer);
        resolveOrders(p.truck.get());
        resolveOrders(p.semitrailer.get());
    });
    presentList().forEach([](PresentId, PresentRecord& present) { resolveOrders(present.vehicle.get()); });
    for (SavedAmbush& saved : game.ambushes) {
        if (saved.ambush < 0) continue;
        findPlayerByName(saved.attached);
        worldTables().ambushes[static_cast<size_t>(saved.ambush)]->attachedPlayer = saved.attached.player;
    }
}

// A dealer or a trucker for hire back in its parking slot.
void settleParkedPlayer(PlayerId id, AI_Player& p) {
    SimulationState& s = simulationState();
    // A parked player without a parking is reported and left unsettled: it takes no slot and is
    // not counted as for sale or for hire.
    if (p.parkingId == -1) {
        reportInternalError("9534", kAiSeverityNotice);
        return;
    }
    if (!requireValidId(ParkingId(p.parkingId))) return;
    AI_Parking& parking = *worldTables().parkings[static_cast<size_t>(p.parkingId)];
    // The sign is tested before the cast, since a negative slot would turn into a huge unsigned
    // index.
    if (p.parkingSlot < 0 || static_cast<size_t>(p.parkingSlot) >= parking.slots.size()) {
        reportInternalError("9535", kAiSeverityNotice);
        return;
    }
    ParkingSlot& slot = parking.slots[static_cast<size_t>(p.parkingSlot)];
    // fixupAfterLoad zeroes the sale and hire counters but not this one, which therefore relies on
    // the parking starting out empty.
    ++parking.occupiedSlots;
    slot.occupant = id;
    if (p.state == kStateForSale) {
        slot.flags |= 1;
        // Bit 8 wins over bit 0x20, and a slot with neither counts as new. Flags of 0x28 therefore
        // give kSaleStolen.
        const int category = (slot.flags & 8) ? kSaleStolen : (slot.flags & 0x20) ? kSaleUsed : kSaleNew;
        p.saleCategory = &s.saleCategories[static_cast<size_t>(category)];
        ++p.saleCategory->placed;
    } else {
        // The caller passes players in just two states, so this branch is the one for hire.
        slot.flags |= 2;
        ++s.hiredCount;
    }
}
}  // namespace

// kNever is a marker and not a moment, so shifting it would turn it into an ordinary time. The
// shift is the one left by the latest applyGlobals, and zero before any load.
void rebaseTime(double& t) {
    if (t != kNever) t += rebaseShift;
}

void applySavedState(SavedGame&& game) {
    applyGlobals(game.globals);
    for (PlayerImage& image : game.players) applyPlayer(std::move(image));
    for (SavedTown& town : game.towns) applyTown(std::move(town));
    for (auto& present : game.presents) applyPresent(std::move(present));
    for (const SavedRoad& road : game.roads) applyRoad(road);
    for (const SavedAmbush& ambush : game.ambushes) applyAmbush(ambush);
    bool roadsClosed = false;
    for (const SavedObstacle& obstacle : game.obstacles) roadsClosed |= applyObstacle(obstacle);
    // Done once after the loop, however many obstacles closed a road, and before references and
    // counters are rebuilt.
    if (roadsClosed) initRouteTracers();
    resolveReferences(game);
    fixupAfterLoad();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        // A player loaded with a message still open is a fatal internal error and is not
        // announced.
        if (playerRecord(id).messageOpen)
            reportInternalError("08457", kAiSeverityFatal);
        else
            announceNewPlayer(id);
    }
}

void loadAiState(const platform::Storage& storage) {
    const std::vector<uint8_t>* bytes = storage.readStream(kSavedStateStream);
    if (!bytes) {
        // A stream the storage lists but cannot give is a failed read.
        AI_REPORT(0, kAiSeverityFatalError,
                  storage.hasStream(kSavedStateStream) ? "Can not read the stream" : "Can not open stream",
                  "", "");
        return;
    }
    SavedGame game;
    SavedStateFault fault;
    // The whole stream is parsed into a local game first, so a damaged one is reported before
    // anything in the world has changed.
    if (!parseSavedState(bytes->data(), bytes->size(), game, fault)) {
        AI_REPORT(fault.code, kAiSeverityFatal, fault.message.c_str(), "", "");
        return;
    }
    applySavedState(std::move(game));
}

void fixupAfterLoad() {
    SimulationState& s = simulationState();
    // These totals must be zero before the loop, because settleParkedPlayer adds to them player by
    // player.
    for (ParkingData& category : s.saleCategories) category.placed = 0;
    s.hiredCount = 0;
    s.companies = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.competing) addToCompetition(id);
        if (p.state == kStateForSale || p.state == kStateForHire) settleParkedPlayer(id, p);
        if (p.state == kStateRacing) addToRace(id);
        // A company is counted for each player with at least one employee.
        if (!p.staff.empty()) ++s.companies;
    }
    s.presentCounts.fill(0);
    presentList().forEach([&s](PresentId, const PresentRecord& present) {
        if (present.node.isValid()) nodeAt(present.node).flags |= kNodeHasPresent;
        // A negative index means the present belongs to no counted class. Its node is still
        // flagged above.
        const int index = presentClassIndex(present.flags);
        if (index >= 0) ++s.presentCounts[static_cast<size_t>(index)];
    });
}
