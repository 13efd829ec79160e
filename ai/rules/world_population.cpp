// The regular game's population.
#include "ai/rules/world_population.h"

#include <vector>

#include "ai/rules/multiplayer.h"
#include "ai/rules/order_tracing.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/population_hooks.h"
#include "ai/rules/race_assembly.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/game_config.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "scheme/scheme_pair.h"

namespace {

constexpr int32_t kRoadAgainstStart = 0x8;  // the start place is driven against the road
constexpr int32_t kNotAStartRoad = kCurveSkippedBySearch | kCurveClosedBothWays;

void cannotTrace(const AI_Player& player) {
    AI_REPORT(0, kAiSeverityFatal, "Cannot trace player", player.nameOrNull(), "");
}

// Sends a new player on its way: a trucker to its closest order, any other
// player to a destination from `from`.
void sendOn(AI_Player& player, const PositionId& from) {
    if (player.kind == kKindAI)
        sendForClosestOrder(player.selfId);
    else
        traceToArbitraryDestination(player.selfId, from);
    checkPosition(player.position);
    if (player.route.empty()) cannotTrace(player);
}

// The rows of a network game's start: two stations' drivers side by side
// in a row, each further row this far back along the road.
constexpr int kStartRowWidth = 2;
constexpr double kStartRowSpacing = 15.0;

// At the game's start coordinates, or `rowsBack` rows behind them along
// the road there.
void placeAtWorldStart(AI_Player& player, int rowsBack = 0) {
    dvector3 start = keptConfiguration().startPosition;
    PositionId place = getPositionId(start);
    if (rowsBack > 0 && !place.road.isNone()) {
        const qvVector ahead = getOrientation(place).row[1];
        const double back = rowsBack * kStartRowSpacing;
        start = dvector3(start.x - ahead.x * back, start.y - ahead.y * back, start.z - ahead.z * back);
        place = getPositionId(start);
    }
    LocalRoadParameters rp;
    getRoadParameters(place, rp);
    if (rp.laneFlags & kRoadAgainstStart) place.flags |= kPositionAgainstRoad;
    player.setPosition(place);
    player.orientation[9] = start.x;
    player.orientation[10] = start.y;
    player.orientation[11] = start.z;
    player.flags |= kPlayerDrivenByGame;
}

// Draws start places until a route from one reaches the store node; a
// world without that node keeps the first place drawn.
PositionId placeWhereTheStoreIsReachable(AI_Player& player, NodeId store) {
    for (int draw = 0; draw < kStartPlaceDraws; ++draw) {
        const PositionId place = pickFreeRoadPosition();
        player.setPosition(place);
        if (store.isNone() || tryRouteRequest(player.selfId, PositionId(store), kWayPointDestination))
            return place;
    }
    cannotTrace(player);
    return player.position;
}

// At most this many truckers are sent for hire at the start of a game.
constexpr int kMostStartHirelings = 100;

void createDealersAtStart() {
    if (aiStartState().gameMode != 0 || !populationHooks().stockDealers) return;
    populationHooks().stockDealers(0.0);
}

// Idle truckers sent to the hiring places until every place is assigned;
// each starts at the end of its way there, as if it had driven it.
void placeInitialHirelings() {
    if (aiStartState().gameMode != 0 || !populationHooks().goHireIt) return;
    const SimulationState& s = simulationState();
    for (int i = 0; i < kMostStartHirelings && s.hiredCount < keptConfiguration().carsForHire; ++i) {
        const PlayerId id = pickIdleTrucker(firstPlayer(), noPlayer(), worldRandom());
        if (id == noPlayer()) return;
        AI_Player& trucker = playerRecord(id);
        resetPlayerAtPosition(id, trucker.position);
        populationHooks().goHireIt(id);
        if (!trucker.route.empty()) setPlayerPosition(id, nodeAt(trucker.route.back().node).position, false);
        aiLoadProgressTick();
    }
}

}  // namespace

PositionId pickFreeRoadPosition() {
    PositionId place;
    for (int draw = 0; draw < kStartPlaceDraws; ++draw) {
        place = pickRandomRoadPosition();
        if (place.road.isNone()) return place;
        LocalRoadParameters rp;
        getRoadParameters(place, rp);
        if (!(rp.laneFlags & kNotAStartRoad)) return place;
    }
    return place;
}

void createPlayersRegular() {
    TraceScope trace("createPlayersRegular()");
    const SimulationState& s = simulationState();
    const NodeId store = findNodeByName(kStoreNodeName);

    if (createdPlayers(kKindLive) < s.playerCounts[kKindLive]) {
        // Every station makes its own live player; the station's index in
        // the name keeps their names apart in a network game.
        AI_Player& live = createNewPlayer(kKindLive, getStationIndex(), VehicleId());
        countNewPlayer(live.selfId);
        // Each station makes its driver at the same start coordinates: the
        // station's index is the driver's slot, as at a race's start, whose
        // lane the truck is placed in (two side by side), each pair a row
        // further back.
        const int slot = getStationIndex();
        live.racerSlot = slot;
        placeAtWorldStart(live, slot / kStartRowWidth);
        handNewPlayerToStation(live.selfId);
        announceNewPlayer(live.selfId);
    }
    if (!aiStartState().createOtherPlayers) return;

    bool storeWarned = false;
    for (int type = 0; type < kPlayerKindCount && type <= kKindDealer; ++type) {
        if (type == kKindGhost || type == kKindDealer) continue;
        SchemeRef rest = s.playerDescriptions[static_cast<size_t>(type)];
        while (createdPlayers(type) < s.playerCounts[static_cast<size_t>(type)]) {
            aiLoadProgressTick();
            AI_Player* player = nullptr;
            if (startsWithDescription(rest)) {
                player = &createNewPlayer(type, firstDescription(rest));
                countNewPlayer(player->selfId);
                sendOn(*player, player->position);
            } else {
                player = &createNewPlayer(type, 0, VehicleId());
                countNewPlayer(player->selfId);
                if (type == kKindLive || roadNetwork().nodes.empty()) {
                    placeAtWorldStart(*player);
                } else {
                    if (store.isNone() && !storeWarned) {
                        AI_REPORT(0, kAiSeverityWarning, "Node not found", kStoreNodeName, "");
                        storeWarned = true;
                    }
                    const PositionId from = placeWhereTheStoreIsReachable(*player, store);
                    sendOn(*player, from);
                }
            }
            handNewPlayerToStation(player->selfId);
            if (type != kKindLive && type != kKindAI) player->rating.value = 0.0;
            announceNewPlayer(player->selfId);
            if (rest.type() == kTypePair)
                rest = laterDescriptions(rest);
            else if (!rest.isNull())
                DataEntry(kGameConfigFile, "player descriptions", rest)
                    .wrongType(rest, "Pair", "DESCRIPTIONS");
        }
    }
}

void createInitialPlayers() {
    const int mode = aiStartState().gameMode;
    if (mode == 1 || mode == 2)
        createRacePlayers();
    else
        createPlayersRegular();
}

void populateWorld() {
    SimulationState& s = simulationState();
    createInitialPlayers();
    s.worldPopulated = false;
    createDealersAtStart();
    placeInitialHirelings();
    s.worldPopulated = true;
    for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
        AI_Player& player = playerRecord(p);
        checkPosition(player.position);
        if (player.route.empty() && !player.trajectory.empty())
            reportInternalError("325700", kAiSeverityFatalError);
    }
    s.drivingStartPending = false;
}

bool isHireableTrucker(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    return holdsModel(p.truck.get()) && findPlayerRecord(p.employer.player) == nullptr && p.staff.empty() &&
           p.kind == kKindAI && p.state != kStateForHire;
}

PlayerId pickIdleTrucker(PlayerId first, PlayerId last, SubtractiveRandom& random) {
    std::vector<PlayerId> candidates;
    for (PlayerId p = first; !(p == last) && !(p == noPlayer()); p = nextPlayer(p)) {
        AI_Player& player = playerRecord(p);
        const bool loaded = anmObjectLoaded(player.qvId);
        if (loaded || (player.flags & kPlayerDrivenByGame) || player.state == kStateForSale ||
            player.state == kStateForHire || player.isCompeting() || !isHireableTrucker(p))
            continue;
        candidates.push_back(p);
    }
    if (candidates.empty()) return last;
    return candidates[random(static_cast<uint32_t>(candidates.size()))];
}
